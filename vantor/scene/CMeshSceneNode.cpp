/*
 * Draws a mesh one buffer at a time. Registration gives the scene manager one entry per buffer,
 * and renderInternal later gets an entry's render data and draws the one buffer it names. The mesh
 * is read again at that point, so replacing it between the two steps changes what is drawn.
 */
#include "vantor/scene/CMeshSceneNode.h"

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CDriverBinding.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

namespace vantor::scene {

CMeshSceneNode::CMeshSceneNode(const Ptr<IMesh>& mesh, int32_t id, const core::vector3df& position,
                               const core::quaternion& rotation, const core::vector3df& scale)
    : IMeshSceneNode(id, position, rotation, scale), m_mesh(mesh) {}

CMeshSceneNode::~CMeshSceneNode() {
    m_mesh.reset();
}

void CMeshSceneNode::renderInternal(void* renderData) {
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    if (!m_mesh || driver == nullptr) {
        return;
    }
    // Undoes the + 1 of registration: render data 3 draws buffer 2. Render data 0 wraps to the
    // largest index, for which a CMesh answers null, and the check below ends the draw.
    const auto index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(renderData)) - 1;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    const Ptr<CMeshBuffer> buffer = m_mesh->getMeshBuffer(index);
    if (!buffer) {
        return;
    }
    driver->setMaterial(m_mesh->getMaterial(index).get(), m_mesh->getMaterialVertexAttributeMap(index).get());
    driver->drawMeshBuffer(*buffer);
}

bool CMeshSceneNode::onRegisterSceneNodeInternal(const void* context) {
    CSceneManager* manager = getSceneManager();
    if (!m_mesh || m_mesh->getMeshBufferCount() == 0 || manager == nullptr) {
        return true;
    }
    const bool targetPass = (getFlags() & ESNF_TARGET_PASS) != 0;
    const uint32_t count = m_mesh->getMeshBufferCount();
    for (uint32_t index = 0; index < count; ++index) {
        const Ptr<video::CMaterial> material = m_mesh->getMaterial(index);
        // The number itself travels in the pointer, so nothing is allocated and there is no
        // address to follow.
        void* renderData = reinterpret_cast<void*>(uintptr_t{index} + 1);
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, material.get(), renderData,
                                                               ESNRP_AUTOMATIC, nullptr, kNodeRenderingLayer);
        // Comes on top of the automatic entry: a flagged node with 3 buffers registers 6 entries.
        if (targetPass) {
            manager->getNodeRegisterer()->registerNodeForRendering(this, context, material.get(), renderData,
                                                                   ESNRP_RENDER_TARGET, nullptr, kNodeRenderingLayer);
        }
    }
    return true;
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const {
    // Static because the method returns a reference, which must stay valid after the call.
    static const core::aabbox3df none = core::aabbox3df::empty();
    return m_mesh ? m_mesh->getBoundingBox() : none;
}

Ptr<video::CMaterial> CMeshSceneNode::getMaterial(uint32_t index) {
    return m_mesh && index < m_mesh->getMeshBufferCount() ? m_mesh->getMaterial(index) : nullptr;
}

uint32_t CMeshSceneNode::getMaterialCount() const {
    return m_mesh ? m_mesh->getMeshBufferCount() : 0;
}

void CMeshSceneNode::setAutomaticCulling(const void* /*cullingData*/, E_CULLING_TYPE type) {
    m_culling = type;
}

E_CULLING_TYPE CMeshSceneNode::getAutomaticCulling(const void* /*cullingData*/) const {
    return m_culling;
}

Ptr<ISceneNode> CMeshSceneNode::clone() {
    // With a CMesh the copy gets its own entry list, so a material set on one node's mesh does not
    // reach the other's.
    const Ptr<CMeshSceneNode> copy(
        new CMeshSceneNode(m_mesh ? m_mesh->clone() : nullptr, getID(), getPosition(), getRotation(), getScale()));
    copy->cloneMembers(*this);
    return copy;
}

} // namespace vantor::scene

/*
 * Places a mesh in the scene and draws it buffer by buffer. Registration gives the renderer one
 * entry per usable mesh buffer, with the buffer's index packed into a pointer; renderInternal and
 * getRenderDataSortKey unpack it again. The draw itself sits in drawBuffer, so that it can run on
 * the render thread while renderInternal waits. Boxes, materials and names are answered from the
 * mesh or the node record, and a node without a mesh registers and draws nothing.
 */
#include "vantor/collada/CMeshSceneNode.h"

#include "bkf/ThreadRegistry.h"
#include "vantor/core/computeBoundingBox.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/task/CTask.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/SMapBufferScope.h"

namespace vantor::collada {

namespace {

// Stored one higher than the index, so that buffer 0 does not become a null pointer: 0 is passed
// as 1 and 2 as 3. Readers subtract the one again.
void* renderDataOf(uint32_t index) {
    return reinterpret_cast<void*>(uintptr_t{index} + 1);
}

} // namespace

CMeshSceneNode::CMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record, int32_t id,
                               const core::vector3df& position, const core::quaternion& rotation,
                               const core::vector3df& scale)
    : IMeshSceneNode(id, position, rotation, scale), m_record(record), m_mesh(mesh) {}

CMeshSceneNode::~CMeshSceneNode() = default;

bool CMeshSceneNode::onRegisterSceneNodeInternal(const void* context) {
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    if (m_mesh == nullptr || driver == nullptr) {
        return true;
    }
    const bool targetPass = (getFlags() & scene::ESNF_TARGET_PASS) != 0;
    const uint32_t count = m_mesh->getMeshBufferCount();
    for (uint32_t index = 0; index < count; ++index) {
        // CMesh keeps a null entry for a buffer whose record is invalid, so gaps are skipped here
        // and the later indices still match their materials.
        if (m_mesh->getMeshBuffer(index) == nullptr) {
            continue;
        }
        const uint32_t prepared = m_mesh->onPrepareBuffer(0, driver, index);
        if (prepared == kBoundingBoxOnly) {
            m_mesh->getBoundingBox();
            continue;
        }
        if (prepared != kBufferPrepared && prepared != kBufferUnprocessed) {
            continue;
        }
        const Ptr<video::CMaterial> material = m_mesh->getMaterial(index);
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, material.get(), renderDataOf(index),
                                                               scene::ESNRP_AUTOMATIC, nullptr,
                                                               scene::kNodeRenderingLayer);
        // The second entry carries the same render data, so the buffer is drawn for the render
        // target as well as in its automatic pass.
        if (targetPass) {
            manager->getNodeRegisterer()->registerNodeForRendering(this, context, material.get(), renderDataOf(index),
                                                                   scene::ESNRP_RENDER_TARGET, nullptr,
                                                                   scene::kNodeRenderingLayer);
        }
    }
    return true;
}

void CMeshSceneNode::renderInternal(void* renderData) {
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    if (m_mesh == nullptr || driver == nullptr) {
        return;
    }
    // The node's own matrix: the mesh decides what the world transform becomes.
    m_mesh->setTransform(driver, ISceneNode::getAbsoluteTransformation());
    // Null render data would wrap round to 4294967295, an index for which CMesh returns no buffer,
    // so the check below ends the call.
    const auto index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(renderData)) - 1;
    if (m_mesh->getMeshBuffer(index) == nullptr) {
        return;
    }
    bool finish = false;
    // The mask has one bit for each of the first 32 buffers; buffer 3 is tested with 8. Higher
    // indices are caught first, since shifting a 32-bit value by 32 or more is undefined, and
    // count as not pending. A pending buffer is neither prepared here nor finished after the draw.
    if (index >= 32 || (m_mesh->getPendingBufferMask() & (1u << index)) == 0) {
        finish = (m_mesh->onPrepareBuffer(1, driver, index) & kBufferPrepared) != 0;
    }
    if (bkf::IsRenderThread() || !bkf::HasRenderThread()) {
        drawBuffer(index);
    } else {
        // GL calls belong to the render thread: hand it the draw and wait for it.
        task::CTask draw(task::makeFunction(this, &CMeshSceneNode::drawBuffer, index));
        // The task lives in this stack frame and must be done before the frame is left. Waiting
        // also keeps onPostRenderBuffer behind the draw.
        draw.push();
        draw.wait(0);
    }
    if (finish) {
        m_mesh->onPostRenderBuffer(driver, index);
    }
}

// May run as a task on another thread, so it gets only the index and looks up the driver and
// buffer itself. The local Ptr holds the buffer during the draw.
void CMeshSceneNode::drawBuffer(uint32_t index) {
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    const Ptr<scene::CMeshBuffer> buffer = m_mesh != nullptr ? m_mesh->getMeshBuffer(index) : nullptr;
    if (driver == nullptr || buffer == nullptr) {
        return;
    }
    driver->setMaterial(m_mesh->getMaterial(index).get(), m_mesh->getMaterialVertexAttributeMap(index).get());
    driver->drawMeshBuffer(*buffer);
}

void CMeshSceneNode::onAnimate(float elapsedMs) {
    IMeshSceneNode::onAnimate(elapsedMs);
    if (m_mesh != nullptr && (getFlags() & scene::ESNF_ANIMATED) != 0) {
        m_mesh->onAnimate(elapsedMs);
    }
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const {
    // The function returns a reference, so nodes without a mesh share this one lasting empty box.
    static const core::aabbox3df none = core::aabbox3df::empty();
    return m_mesh != nullptr ? m_mesh->getBoundingBox() : none;
}

// With kBoxFromVertices set, the world box is built from the transformed vertices and the
// children's boxes, then kept until ESNF_BOX_STALE is set again. Without it the base class
// decides.
const core::aabbox3df& CMeshSceneNode::getTransformedBoundingBox() {
    const uint32_t flags = getFlags();
    if ((flags & kBoxFromVertices) == 0) {
        return IMeshSceneNode::getTransformedBoundingBox();
    }
    if ((flags & scene::ESNF_BOX_STALE) == 0) {
        return m_worldBox;
    }
    core::aabbox3df box = core::aabbox3df::empty();
    const uint32_t count = m_mesh != nullptr ? m_mesh->getMeshBufferCount() : 0;
    for (uint32_t index = 0; index < count; ++index) {
        const Ptr<scene::CMeshBuffer> buffer = m_mesh->getMeshBuffer(index);
        const video::CVertexStreams* streams = buffer != nullptr ? buffer->getVertexStreams().get() : nullptr;
        if (streams == nullptr || streams->begin() == streams->end() || streams->begin()->buffer == nullptr) {
            continue;
        }
        // The first stream is taken to hold the positions; the mapping lasts until the end of this
        // loop pass.
        const video::SVertexStream& positions = *streams->begin();
        const video::SMapBufferScope mapped(positions.buffer, video::IBuffer::kAccessRead);
        const auto* data = static_cast<const uint8_t*>(mapped.getData());
        if (data == nullptr || streams->getVertexCount() == 0) {
            continue;
        }
        core::aabbox3df bufferBox = core::aabbox3df::empty();
        core::computeBoundingBoxWithTransformationByType(
            data + positions.offset, positions.componentType, positions.componentCount, positions.stride,
            streams->getVertexCount(), bufferBox, getAbsoluteTransformation());
        if (!bufferBox.isEmpty()) {
            // Two opposite corners are enough for axis-aligned boxes: (0,0,0)-(1,1,1) joined with
            // (2,0,0)-(3,1,1) gives (0,0,0)-(3,1,1).
            box.addInternalPoint(bufferBox.MinEdge);
            box.addInternalPoint(bufferBox.MaxEdge);
        }
    }
    for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const core::aabbox3df& childBox = child->getTransformedBoundingBox();
        if (!childBox.isEmpty()) {
            box.addInternalPoint(childBox.MinEdge);
            box.addInternalPoint(childBox.MaxEdge);
        }
    }
    m_worldBox = box;
    // The flags are read afresh, so that a flag changed since the start of the call is not
    // overwritten with its old value.
    setFlags(getFlags() & ~scene::ESNF_BOX_STALE);
    return m_worldBox;
}

const char* CMeshSceneNode::getUID() const {
    if (m_record) {
        // A record with a null id gives an empty string and does not fall back to the mesh's id.
        const char* id = m_record.get(SNode::id);
        return id != nullptr ? id : "";
    }
    return m_mesh != nullptr ? m_mesh->getId() : "";
}

Ptr<video::CMaterial> CMeshSceneNode::getMaterial(uint32_t index) {
    return m_mesh != nullptr ? m_mesh->getMaterial(index) : nullptr;
}

uint32_t CMeshSceneNode::getMaterialCount() const {
    // Materials are counted by mesh buffer, so getMaterial can still return null for an index
    // below this count.
    return m_mesh != nullptr ? m_mesh->getMeshBufferCount() : 0;
}

void CMeshSceneNode::setAutomaticCulling(const void* /*cullingData*/, scene::E_CULLING_TYPE type) {
    m_culling = type;
}

scene::E_CULLING_TYPE CMeshSceneNode::getAutomaticCulling(const void* /*cullingData*/) const {
    return m_culling;
}

const void* CMeshSceneNode::getExtraData() const {
    return m_record ? m_record.get(SNode::extra).bytes() : nullptr;
}

const char* CMeshSceneNode::getUserProperties() const {
    return m_record ? m_record.get(SNode::extra).followString(0) : nullptr;
}

int32_t CMeshSceneNode::getRenderDataSortKey(void* renderData) const {
    // Vertex count serves as the sort key. Null render data, a missing buffer or missing streams
    // give 0.
    const auto data = reinterpret_cast<uintptr_t>(renderData);
    const Ptr<scene::CMeshBuffer> buffer =
        m_mesh != nullptr && data > 0 ? m_mesh->getMeshBuffer(static_cast<uint32_t>(data - 1)) : nullptr;
    return buffer != nullptr && buffer->getVertexStreams()
               ? static_cast<int32_t>(buffer->getVertexStreams()->getVertexCount())
               : 0;
}

void CMeshSceneNode::onVisibilityChanged(bool visible) {
    if (m_mesh == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < m_mesh->getMeshBufferCount(); ++i) {
        const Ptr<scene::CMeshBuffer> buffer = m_mesh->getMeshBuffer(i);
        scene::IMeshBufferBatch* batch = buffer != nullptr ? buffer->getBatch() : nullptr;
        void* segment = buffer != nullptr ? buffer->getBatchSegment() : nullptr;
        if (batch == nullptr || segment == nullptr) {
            continue;
        }
        // Nodes can share a mesh buffer and so its batch segment. The owner is the node whose
        // material and transformation were last set up there: if a second node shows the buffer,
        // the segment is set up anew, and again when the first is next shown. Repeated calls from
        // the owner skip this.
        if (visible && buffer->getBatchOwner() != this) {
            const Ptr<video::CMaterial> material = m_mesh->getMaterial(i);
            const Ptr<video::CMaterialVertexAttributeMap> maps = m_mesh->getMaterialVertexAttributeMap(i);
            video::CVertexAttributeMap* firstPass =
                material != nullptr && maps != nullptr ? maps->getAttributeMap(material->getTechnique(), 0) : nullptr;
            batch->setUpSegment(segment, *buffer, m_batchAttributeMask, 1, material.get(), firstPass,
                                getAbsoluteTransformation());
            buffer->setBatchOwner(this);
        }
        batch->setSegmentVisible(segment, visible);
    }
}

} // namespace vantor::collada

/*
 * Draws a mesh node that holds several lists of meshes, one list per level of detail, and shows
 * the list a selector picks. onAnimate chooses the level once a frame and marks the boxes for
 * recomputation when it changes. Registration then queues each buffer with a packed value of
 * level, mesh and buffer, and rendering unpacks it, makes that mesh the current one and lets the
 * base class draw it. The base class works on one current mesh, so the methods here switch it
 * before they call the base. The local and world boxes are cached, each behind its own dirty mark.
 */
#include "vantor/collada/CColladaLODMeshSceneNode.h"

#include "vantor/core/computeBoundingBox.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/SMapBufferScope.h"

namespace vantor::collada {

namespace {

// Render data packs the level in bits 24 to 31, the mesh in bits 16 to 23 and the buffer plus one
// in the low 16 bits. Level 2, mesh 1, buffer 4 is 0x02010005. The fields hold levels and meshes
// up to 255.
constexpr uint32_t levelOf(uintptr_t renderData) {
    return static_cast<uint32_t>(renderData >> 24 & 0xFF);
}
constexpr uint32_t meshOf(uintptr_t renderData) {
    return static_cast<uint32_t>(renderData >> 16 & 0xFF);
}
constexpr uint32_t bufferOf(uintptr_t renderData) {
    // The stored number is one higher than the index, so 5 in the low bits means buffer 4.
    return static_cast<uint32_t>(renderData & 0xFFFF) - 1;
}

// An empty box is skipped because its corners are not real points and would distort the result.
void extend(core::aabbox3df& box, const core::aabbox3df& other) {
    if (!other.isEmpty()) {
        box.addInternalPoint(other.MinEdge);
        box.addInternalPoint(other.MaxEdge);
    }
}

// The world box of the mesh's vertices under the transformation.
void extendByVertices(core::aabbox3df& box, const IMesh& mesh, const core::matrix4& transformation) {
    for (uint32_t index = 0; index < mesh.getMeshBufferCount(); ++index) {
        const Ptr<scene::CMeshBuffer> buffer = mesh.getMeshBuffer(index);
        const video::CVertexStreams* streams = buffer != nullptr ? buffer->getVertexStreams().get() : nullptr;
        // The first stream is taken as the positions. The test for an empty stream list must come
        // before `begin()` is dereferenced, and a buffer without data or vertices adds nothing to
        // the box.
        if (streams == nullptr || streams->begin() == streams->end() || streams->begin()->buffer == nullptr ||
            streams->getVertexCount() == 0) {
            continue;
        }
        const video::SVertexStream& positions = *streams->begin();
        // The mapping lasts until the end of this loop pass, so `data` must not be kept beyond it.
        const video::SMapBufferScope mapped(positions.buffer, video::IBuffer::kAccessRead);
        const auto* data = static_cast<const uint8_t*>(mapped.getData());
        if (data == nullptr) {
            continue;
        }
        // Each buffer gets a box of its own, which `extend` merges, so a buffer with an empty
        // result leaves the total untouched.
        core::aabbox3df bufferBox = core::aabbox3df::empty();
        core::computeBoundingBoxWithTransformationByType(data + positions.offset, positions.componentType,
                                                         positions.componentCount, positions.stride,
                                                         streams->getVertexCount(), bufferBox, transformation);
        extend(box, bufferBox);
    }
}

} // namespace

// The base starts without a current mesh, as the meshes arrive later through addMesh. The number
// of levels is fixed here: the selector's count, or a single level without a selector.
CColladaLODMeshSceneNode::CColladaLODMeshSceneNode(const Ptr<scene::ILODSelector>& selector,
                                                   const TResRef<SNode>& record, int32_t id,
                                                   const core::vector3df& position, const core::quaternion& rotation,
                                                   const core::vector3df& scale)
    : CMeshSceneNode(nullptr, record, id, position, rotation, scale), m_selector(selector),
      m_levels(selector ? selector->getLevelCount() : 1) {}

// A null mesh or a level outside the fixed range is ignored. The local box covers the current
// level alone, so a mesh added to another level does not make it dirty.
void CColladaLODMeshSceneNode::addMesh(uint32_t level, const Ptr<IMesh>& mesh) {
    if (level < m_levels.size() && mesh) {
        m_levels[level].push_back(mesh);
        m_boxDirty = m_boxDirty || level == m_level;
    }
}

// Checks the level and mesh fields against the lists and returns null if either is out of range.
// The buffer field is not checked here. The pointer refers into the level's list, so a later
// addMesh to that level can invalidate it.
const Ptr<IMesh>* CColladaLODMeshSceneNode::findMesh(uintptr_t renderData) const {
    const uint32_t level = levelOf(renderData);
    const uint32_t mesh = meshOf(renderData);
    if (level >= m_levels.size() || mesh >= m_levels[level].size()) {
        return nullptr;
    }
    return &m_levels[level][mesh];
}

// The indices are used unchecked, so callers must pass an existing mesh and a buffer that is
// present. A buffer without a material goes to the solid pass.
void CColladaLODMeshSceneNode::registerBuffer(const void* context, uint32_t level, uint32_t mesh, uint32_t buffer,
                                              bool targetPass) {
    scene::CSceneManager* manager = getSceneManager();
    const Ptr<video::CMaterial> material = m_levels[level][mesh]->getMaterial(buffer);
    const bool transparent =
        material != nullptr && (material->getTechniqueFlags() & video::CMaterialRenderer::ETF_TRANSPARENT) != 0;
    void* renderData = makeRenderData(level, mesh, buffer);
    manager->getNodeRegisterer()->registerNodeForRendering(this, context, material.get(), renderData,
                                                           transparent ? scene::ESNRP_TRANSPARENT : scene::ESNRP_SOLID,
                                                           nullptr, scene::kNodeRenderingLayer);
    // The target pass is an additional entry with the same render data; the buffer stays in its
    // solid or transparent pass as well.
    if (targetPass) {
        manager->getNodeRegisterer()->registerNodeForRendering(
            this, context, material.get(), renderData, scene::ESNRP_RENDER_TARGET, nullptr, scene::kNodeRenderingLayer);
    }
}

// Registers the buffers of the current level, after each mesh has been asked to prepare them.
bool CColladaLODMeshSceneNode::onRegisterSceneNodeInternal(const void* context) {
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    if (driver == nullptr || m_level >= m_levels.size()) {
        return true;
    }
    const bool targetPass = (getFlags() & scene::ESNF_TARGET_PASS) != 0;
    const std::vector<Ptr<IMesh>>& meshes = m_levels[m_level];
    for (uint32_t m = 0; m < meshes.size(); ++m) {
        for (uint32_t b = 0; b < meshes[m]->getMeshBufferCount(); ++b) {
            if (meshes[m]->getMeshBuffer(b) == nullptr) {
                continue;
            }
            const uint32_t prepared = meshes[m]->onPrepareBuffer(0, driver, b);
            // Prepared and unprocessed buffers are queued alike. Any other result leaves the
            // buffer out of this registration, and for kBoundingBoxOnly the mesh is just asked for
            // its box.
            if (prepared == kBufferPrepared || prepared == kBufferUnprocessed) {
                registerBuffer(context, m_level, m, b, targetPass);
            } else if (prepared == kBoundingBoxOnly) {
                meshes[m]->getBoundingBox();
            }
        }
    }
    return true;
}

// Unlike the internal variant, this registers the buffers of every level, without preparing them
// and without the target pass. Entries of different levels stay distinct because the level is part
// of the render data.
bool CColladaLODMeshSceneNode::onRegisterSceneNode(const void* context) {
    if (getSceneManager() == nullptr || getSceneManager()->getVideoDriver() == nullptr) {
        return true;
    }
    for (uint32_t level = 0; level < m_levels.size(); ++level) {
        for (uint32_t m = 0; m < m_levels[level].size(); ++m) {
            for (uint32_t b = 0; b < m_levels[level][m]->getMeshBufferCount(); ++b) {
                if (m_levels[level][m]->getMeshBuffer(b) != nullptr) {
                    registerBuffer(context, level, m, b, false);
                }
            }
        }
    }
    return true;
}

void CColladaLODMeshSceneNode::renderInternal(void* renderData) {
    const auto data = reinterpret_cast<uintptr_t>(renderData);
    const Ptr<IMesh>* mesh = findMesh(data);
    setCurrentMesh(mesh != nullptr ? *mesh : nullptr);
    // The base receives the buffer number plus one, without level and mesh: 0x02010005 is passed
    // on as 5. The current mesh has to be set first, as those two fields are gone from here on.
    CMeshSceneNode::renderInternal(reinterpret_cast<void*>(uintptr_t{bufferOf(data)} + 1));
}

void CColladaLODMeshSceneNode::render(void* renderData) {
    // Render data that names no existing mesh is dropped, so the base is not called with a null
    // current mesh from here.
    if (findMesh(reinterpret_cast<uintptr_t>(renderData)) != nullptr) {
        renderInternal(renderData);
    }
}

void CColladaLODMeshSceneNode::onAnimate(float elapsedMs) {
    const uint32_t frame = os::Timer::getFrameCounter();
    // The level is chosen once per frame, however often the node is animated in it. The steps
    // after this block run on every call.
    if (m_frameStamp != frame) {
        m_frameStamp = frame;
        scene::CSceneManager* manager = getSceneManager();
        scene::ICameraSceneNode* camera = manager != nullptr ? manager->getActiveCamera().get() : nullptr;
        uint32_t level = m_level;
        if (camera != nullptr && m_selector) {
            // The selector is given the box as it stands for the old level, because m_level and
            // the stale marks change afterwards.
            level = m_selector->selectLevel(camera, getTransformedBoundingBox(), m_level, -1.0f);
        }
        if (level != m_level) {
            // A new level has other meshes, so both caches must go: m_boxDirty covers the local
            // box, the flag covers the world box.
            m_boxDirty = true;
            setFlags(getFlags() | scene::ESNF_BOX_STALE);
        }
        m_level = level;
        // The culler is told once per frame, even when the level stayed the same.
        if (manager != nullptr && manager->getCuller() != nullptr) {
            manager->getCuller()->onNodeChanged(getParent(), this);
        }
    }
    // Rendering and visibility changes leave another mesh as the current one, so the level's first
    // mesh is put back before the base animates. The level is tested because the selector's result
    // is stored unchecked.
    if (m_level < m_levels.size() && !m_levels[m_level].empty()) {
        setCurrentMesh(m_levels[m_level].front());
    }
    CMeshSceneNode::onAnimate(elapsedMs);
}

// The key is the vertex count of the buffer, or 0 if the mesh, the buffer or its streams are
// missing.
int32_t CColladaLODMeshSceneNode::getRenderDataSortKey(void* renderData) const {
    const auto data = reinterpret_cast<uintptr_t>(renderData);
    const Ptr<IMesh>* mesh = findMesh(data);
    const Ptr<scene::CMeshBuffer> buffer = mesh != nullptr ? (*mesh)->getMeshBuffer(bufferOf(data)) : nullptr;
    return buffer != nullptr && buffer->getVertexStreams()
               ? static_cast<int32_t>(buffer->getVertexStreams()->getVertexCount())
               : 0;
}

const core::aabbox3df& CColladaLODMeshSceneNode::getBoundingBox() const {
    // The box is rebuilt on the first request after a change, and a level without meshes gives an
    // empty box. The method is const, so the cached box and its mark are changed from a const
    // call.
    if (m_boxDirty) {
        m_localBox = core::aabbox3df::empty();
        if (m_level < m_levels.size()) {
            for (const Ptr<IMesh>& mesh : m_levels[m_level]) {
                extend(m_localBox, mesh->getBoundingBox());
            }
        }
        m_boxDirty = false;
    }
    return m_localBox;
}

const core::aabbox3df& CColladaLODMeshSceneNode::getTransformedBoundingBox() {
    // The vertex path is taken just for nodes with kBoxFromVertices. It transforms the vertices
    // themselves, which costs a pass over the buffers each time the box is stale.
    if ((getFlags() & kBoxFromVertices) == 0) {
        // The scene node's computation from getBoundingBox.
        return scene::ISceneNode::getTransformedBoundingBox();
    }
    if ((getFlags() & scene::ESNF_BOX_STALE) != 0) {
        m_worldBox = core::aabbox3df::empty();
        if (m_level < m_levels.size()) {
            for (const Ptr<IMesh>& mesh : m_levels[m_level]) {
                extendByVertices(m_worldBox, *mesh, getAbsoluteTransformation());
            }
        }
        // Children are merged into the cached box too, so a change in a child shows up here only
        // once this node's stale flag is raised again.
        for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            extend(m_worldBox, child->getTransformedBoundingBox());
        }
        setFlags(getFlags() & ~scene::ESNF_BOX_STALE);
    }
    return m_worldBox;
}

// The identifier comes from the first source available: the node record, the current mesh, the
// first mesh of the current level, and last an empty string. Without a record it can therefore
// change with the level.
const char* CColladaLODMeshSceneNode::getUID() const {
    if (getNodeRecord()) {
        return CMeshSceneNode::getUID();
    }
    if (getColladaMesh()) {
        return getColladaMesh()->getId();
    }
    if (m_level < m_levels.size() && !m_levels[m_level].empty()) {
        return m_levels[m_level].front()->getId();
    }
    return "";
}

void CColladaLODMeshSceneNode::onVisibilityChanged(bool visible) {
    if (m_level >= m_levels.size()) {
        return;
    }
    // The base call is repeated with each mesh of the level as the current one. The last mesh
    // stays current until something sets another, as onAnimate does. Meshes of other levels are
    // not visited.
    for (const Ptr<IMesh>& mesh : m_levels[m_level]) {
        setCurrentMesh(mesh);
        CMeshSceneNode::onVisibilityChanged(visible);
    }
}

Ptr<scene::ISceneNode> CColladaLODMeshSceneNode::clone() {
    // The constructor shares the selector with the copy and creates its levels as empty lists. All
    // further state is left to cloneMembers.
    const Ptr<CColladaLODMeshSceneNode> copy(
        new CColladaLODMeshSceneNode(m_selector, getNodeRecord(), getID(), getPosition(), getRotation(), getScale()));
    copy->cloneMembers(*this);
    return copy;
}

} // namespace vantor::collada

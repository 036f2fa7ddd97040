/*
 * Turns a caster mesh and its lights into shadow volumes on the CPU and draws them from client
 * memory in the shadow pass. rebuildVolumes maps the mesh buffers, hands their triangles to
 * m_builder and fills a pool whose first m_inUse slots count; rendering reads that pool without
 * rebuilding it, so a stale pool draws stale shadows. Registration queues the node under a pass
 * number, which renderInternal turns into a technique of the one material these nodes share.
 * Writing to a file rebuilds first and so also replaces what the next frame draws.
 */
#include "vantor/scene/CShadowVolumeSceneNode.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CShadowVolumeEffect.h"
#include "vantor/scene/writeShadowVolumes.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SMapBufferScope.h"

#include <optional>

namespace vantor::scene {

namespace {

// A mesh buffer's triangle list mapped for reading while the object lives. Only indexed triangle lists of
// 16- or 32-bit indices over three-float positions are read; the view is empty for anything else and for
// ranges that do not lie inside their buffers.
class CMappedTriangleList {
public:
    // The checks run before anything is mapped and m_view is filled last, so an early return
    // leaves the empty view and callers need no error code.
    explicit CMappedTriangleList(const CMeshBuffer& buffer) {
        const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
        const video::CVertexStreams* streams = buffer.getVertexStreams().get();
        const uint32_t indexSize = video::getIndexTypeSize(primitives.indexType);
        if (streams == nullptr || !primitives.isIndexed() || primitives.primitiveType != video::EPT_TRIANGLES ||
            (indexSize != 2 && indexSize != 4)) {
            return;
        }
        const video::SVertexStream* position = streams->findStream(video::EVA_POSITION);
        if (position == streams->end() || !position->buffer || position->componentType != video::EVAVT_FLOAT ||
            position->componentCount < 3 || streams->isQuantized(video::EVA_POSITION)) {
            return;
        }
        // Worked out in 64 bits so that a large count cannot wrap past the size check: 0x80000000
        // indices of 2 bytes end at 2^32, which 32 bits would turn into 0.
        const uint64_t indexEnd = uint64_t{primitives.indexOffset} + uint64_t{primitives.count} * indexSize;
        const uint32_t vertexCount = streams->getVertexCount();
        const uint32_t stride = position->stride != 0 ? position->stride : 12;
        // The last vertex needs its 12 position bytes, not a full stride. With offset 8, stride 20
        // and 24 vertices the end is 8 + 23 * 20 + 12 = 480, so a 480-byte interleaved buffer
        // passes; counting 24 whole strides would give 488 and refuse it. The zero case keeps
        // vertexCount - 1 from wrapping.
        const uint64_t positionEnd =
            vertexCount == 0 ? 0 : uint64_t{position->offset} + uint64_t{vertexCount - 1} * stride + 12;
        if (indexEnd > primitives.indexBuffer->getSize() || positionEnd > position->buffer->getSize()) {
            return;
        }
        m_indices.emplace(primitives.indexBuffer, video::IBuffer::kAccessRead);
        m_positions.emplace(position->buffer, video::IBuffer::kAccessRead);
        // If one mapping fails the view stays empty, even when the other succeeded.
        if (m_indices->getData() == nullptr || m_positions->getData() == nullptr) {
            return;
        }
        // The stream offsets are added here, so readers of the view count indices and vertices
        // from 0.
        m_view.indices = static_cast<const uint8_t*>(m_indices->getData()) + primitives.indexOffset;
        m_view.indexCount = primitives.count;
        m_view.indexSize = indexSize;
        m_view.positions = static_cast<const uint8_t*>(m_positions->getData()) + position->offset;
        m_view.positionStride = stride;
        m_view.vertexCount = vertexCount;
    }

    const STriangleListView& getView() const { return m_view; }

private:
    // m_view points into these two mappings, so a copy of the view must not be used after this
    // object is gone. They are optional because a refused buffer is not mapped at all.
    std::optional<video::SMapBufferScope> m_indices;
    std::optional<video::SMapBufferScope> m_positions;
    STriangleListView m_view;
};

// A light without a transform leaves the transformation at the value SLight starts with.
CShadowVolumeBuilder::SLight describeLight(const video::CLight& light) {
    CShadowVolumeBuilder::SLight described;
    described.type = light.getType();
    described.castShadows = light.castsShadows();
    described.radius = light.getRadius();
    if (const core::matrix4* transformation = light.getTransform()) {
        described.transformation = *transformation;
    }
    return described;
}

} // namespace

// Each flag tests the mode's bit against a set of modes. kGameMode, 0x80, misses 0x0F but hits
// 0xAA and 0xCC, which gives a non-static, depth-fail, silhouette node. m_dirty starts set for the
// static modes, whose first build has no kept data to reuse.
CShadowVolumeSceneNode::CShadowVolumeSceneNode(video::IVideoDriver* driver, const Ptr<IMesh>& mesh, int32_t id,
                                               uint32_t modeMask, float infinity)
    : IShadowVolumeSceneNode(id), m_mesh(mesh), m_dirty((modeMask & kStaticModes) != 0) {
    m_builder.infinity = infinity;
    m_builder.isStatic = (modeMask & kStaticModes) != 0;
    m_builder.depthFail = (modeMask & kDepthFailModes) != 0;
    m_builder.useSilhouette = (modeMask & kSilhouetteModes) != 0;
    // Must be matched one for one by the leave in the destructor, or the count of live nodes no
    // longer tells when the effect can go.
    CShadowVolumeEffect::join(driver);
}

CShadowVolumeSceneNode::~CShadowVolumeSceneNode() {
    CShadowVolumeEffect::leave();
}

// The volumes of the old mesh stay in use and are drawn until the next rebuildVolumes. The dirty
// flag is raised in every mode, so that a static builder does not go on with data kept from the
// old mesh.
bool CShadowVolumeSceneNode::setCasterMesh(const Ptr<IMesh>& mesh) {
    m_mesh = mesh;
    m_dirty = true;
    return true;
}

core::matrix4 CShadowVolumeSceneNode::getParentTransformation() const {
    return getParent() != nullptr ? getParent()->getAbsoluteTransformation() : core::matrix4();
}

// Refills the pool from slot 0. m_inUse drops to zero before the mesh is tested, so a node without
// a mesh draws nothing, and m_dirty keeps its value for the next build that has one.
void CShadowVolumeSceneNode::rebuildVolumes() {
    m_inUse = 0;
    if (!m_mesh) {
        return;
    }
    CSceneManager* manager = getSceneManager();
    const video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    // The node's own list wins over the driver's lights as soon as it holds one entry, even a null
    // one. With an empty list and no driver the count is 0, which is why the loop can use driver
    // without testing it.
    const uint32_t lightCount = !m_lights.empty()   ? static_cast<uint32_t>(m_lights.size())
                                : driver != nullptr ? driver->getDynamicLightCount()
                                                    : 0;
    const core::matrix4 parentTransformation = getParentTransformation();
    for (uint32_t l = 0; l < lightCount; ++l) {
        const video::CLight* light =
            !m_lights.empty() ? m_lights[l].get() : driver->getDynamicLight(static_cast<uint16_t>(l)).get();
        if (light == nullptr) {
            continue;
        }
        // A light that yields no vector takes no slots. With three lights, two buffers and the
        // first light skipped, volumes 0 and 1 belong to the second light and 2 and 3 to the
        // third, so a volume index does not give the light number. A slot still meets the same
        // mesh buffer as before, since a skipped light removes a whole run of buffers.
        const std::optional<core::vector3df> vector =
            CShadowVolumeBuilder::getLightVector(describeLight(*light), parentTransformation);
        if (!vector) {
            continue;
        }
        for (uint32_t b = 0; b < m_mesh->getMeshBufferCount(); ++b) {
            // The Ptr holds the buffer for the whole build; a null buffer takes no slot.
            if (const Ptr<CMeshBuffer> buffer = m_mesh->getMeshBuffer(b)) {
                buildVolume(*buffer, *vector, light->getType());
            }
        }
    }
    // Cleared after the loops because buildVolume passes the flag on for each volume; clearing it
    // earlier would report the mesh as unchanged to the volumes still to come.
    m_dirty = false;
}

void CShadowVolumeSceneNode::buildVolume(const CMeshBuffer& buffer, const core::vector3df& light,
                                         video::E_LIGHT_TYPE type) {
    // The pool grows by one when its slots are used up. The volumes sit behind unique_ptr, so
    // references from getVolume stay valid when the vector grows, though a rebuild overwrites
    // their contents.
    if (m_inUse == m_volumes.size()) {
        m_volumes.push_back(std::make_unique<SVolume>());
    }
    SVolume& volume = *m_volumes[m_inUse++];
    // The mapping has to last until build returns, since the view reads straight from it. An
    // unreadable buffer still takes its slot and goes in as an empty view.
    const CMappedTriangleList triangles(buffer);
    m_builder.build(volume.entry, triangles.getView(), &buffer, light, type, m_dirty);
}

bool CShadowVolumeSceneNode::prepareDraw(SVolume& volume, video::IVideoDriver& driver) {
    SShadowVolumeEntry& entry = volume.entry;
    if (entry.indexCount == 0) {
        return false;
    }
    // The sizes cover the whole arrays; indexCount and the vertex range below limit what is drawn.
    // The buffers use the entry's memory in place, so the arrays must not be resized between this
    // call and the draw.
    const auto vertexBytes = static_cast<uint32_t>(entry.vertices.size() * sizeof(core::vector3df));
    void* vertexData = entry.vertices.data();
    const auto indexBytes =
        static_cast<uint32_t>(entry.hasWideIndices() ? entry.indices32.size() * 4 : entry.indices16.size() * 2);
    void* indexData = const_cast<void*>(entry.getIndexData());
    if (!volume.streams) {
        volume.vertexBuffer =
            driver.createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, vertexBytes, vertexData, false);
        volume.indexBuffer =
            driver.createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, indexBytes, indexData, false);
        // streams is set only once both buffers exist, so it marks a finished setup: after a
        // failed creation the next draw tries again.
        if (!volume.vertexBuffer || !volume.indexBuffer) {
            return false;
        }
        volume.streams = video::CVertexStreams::allocate(1u << video::EVA_POSITION);
        video::SVertexStreamData position;
        position.buffer = volume.vertexBuffer;
        position.componentType = video::EVAVT_FLOAT;
        position.componentCount = 3;
        position.stride = sizeof(core::vector3df);
        volume.streams->setStreams(&position, 1u << video::EVA_POSITION, false);
    } else {
        // The arrays may have moved since the last draw; either way their contents changed.
        volume.vertexBuffer->reset(vertexBytes, vertexData, false, false);
        volume.indexBuffer->reset(indexBytes, indexData, false, false);
    }
    volume.streams->setVertexCount(entry.vertexCapacity);
    volume.primitives.indexBuffer = volume.indexBuffer;
    volume.primitives.indexOffset = 0;
    volume.primitives.count = entry.indexCount;
    volume.primitives.firstVertex = entry.rangeStart;
    volume.primitives.endVertex = entry.rangeEnd;
    volume.primitives.indexType = entry.hasWideIndices() ? video::EIT_32BIT : video::EIT_16BIT;
    volume.primitives.primitiveType = video::EPT_TRIANGLES;
    return true;
}

bool CShadowVolumeSceneNode::onRegisterSceneNodeInternal(const void* context) {
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr) {
        return true;
    }
    video::CMaterial* material = CShadowVolumeEffect::getMaterial().get();
    // The render data is a pass number carried in a pointer, not an address, and must not be
    // dereferenced. The node registers even when no volume is in use; rendering then returns at
    // once.
    manager->getNodeRegisterer()->registerNodeForRendering(this, context, material, reinterpret_cast<void*>(kFirstPass),
                                                           ESNRP_SHADOW, nullptr, kNodeRenderingLayer);
    if (!isSinglePass()) {
        manager->getNodeRegisterer()->registerNodeForRendering(
            this, context, material, reinterpret_cast<void*>(kSecondPass), ESNRP_SHADOW, nullptr, kNodeRenderingLayer);
    }
    return true;
}

void CShadowVolumeSceneNode::renderInternal(void* renderData) {
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    if (m_inUse == 0 || driver == nullptr) {
        return;
    }
    // The vertices are in the parent's space, so the parent's transformation places them and the
    // node's own plays no part.
    driver->setTransform(video::ETS_WORLD, getParentTransformation());
    video::CMaterial* material = CShadowVolumeEffect::getMaterial().get();
    // The technique left in the shared material may be another node's or the other pass's, so it
    // has to be chosen again before setMaterial. A kGameMode node with render data 2 takes
    // ET_DEPTH_FAIL_SECOND_PASS.
    if (material != nullptr) {
        const auto pass = reinterpret_cast<uintptr_t>(renderData);
        const bool depthFail = m_builder.depthFail;
        if (pass == kFirstPass) {
            material->setTechnique(
                CShadowVolumeEffect::getTechnique(depthFail ? CShadowVolumeEffect::ET_DEPTH_FAIL_FIRST_PASS
                                                            : CShadowVolumeEffect::ET_DEPTH_PASS_FIRST_PASS));
        } else if (pass == kSecondPass) {
            material->setTechnique(
                CShadowVolumeEffect::getTechnique(depthFail ? CShadowVolumeEffect::ET_DEPTH_FAIL_SECOND_PASS
                                                            : CShadowVolumeEffect::ET_DEPTH_PASS_SECOND_PASS));
        }
    }
    driver->setMaterial(material, nullptr);
    for (uint32_t v = 0; v < m_inUse; ++v) {
        SVolume& volume = *m_volumes[v];
        if (prepareDraw(volume, *driver)) {
            // A binding that draw leaves here is freed right after the draw rather than kept for
            // the next one; deleting null is harmless.
            video::CDriverBinding* binding = nullptr;
            driver->draw(volume.streams.get(), volume.primitives, &binding);
            delete binding;
        }
    }
}

uint32_t CShadowVolumeSceneNode::writeVolumes(io::IWriteFile* file, bool write, const core::matrix4& transformation,
                                              bool bigEndian) {
    // Refusing before the rebuild means that a call with write false leaves the node's volumes as
    // they were.
    if (!write || file == nullptr) {
        return 0;
    }
    rebuildVolumes();
    // Pointers into the pool, not copies, so nothing may rebuild the volumes before the write is
    // done.
    std::vector<const SShadowVolumeEntry*> entries;
    entries.reserve(m_inUse);
    for (uint32_t v = 0; v < m_inUse; ++v) {
        entries.push_back(&m_volumes[v]->entry);
    }
    // The transformation argument counts only for a node without a parent.
    const core::matrix4 placement = getParent() != nullptr ? getParentTransformation() : transformation;
    return writeShadowVolumes(*file, entries, m_builder.depthFail, m_box, placement, bigEndian);
}

uint32_t CShadowVolumeSceneNode::saveVolumes(const char* fileName, bool write, const core::matrix4& transformation) {
    CSceneManager* manager = getSceneManager();
    io::IFileSystem* fileSystem = manager != nullptr ? manager->getFileSystem() : nullptr;
    // Tested before the file is created, so a call with write false leaves no empty file behind.
    if (!write || fileSystem == nullptr || fileName == nullptr) {
        return 0;
    }
    const Ptr<io::IWriteFile> file = fileSystem->createAndWriteFile(fileName, false, false);
    // A file that cannot be opened gets nothing written.
    return file ? writeVolumes(file.get(), true, transformation, false) : 0;
}

} // namespace vantor::scene

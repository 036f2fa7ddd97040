/*
 * Blends a base mesh with weighted morph targets and serves the result as ordinary mesh buffers.
 * The constructor collects the meshes and weights, setupBuffers gives each buffer streams of its
 * own, and onPrepareBuffer calls blendBuffer for the buffers marked in m_blendMask. Weight changes
 * are found by comparison with a stored copy, so code that writes through a weight slot need not
 * report them. Without a base, m_targets and m_buffers both stay empty; a buffer index in range
 * therefore implies that target entry 0 exists.
 */
#include "vantor/collada/CMorphingMesh.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/detail/blendMorphStreams.h"
#include "vantor/os/Printer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

namespace {

constexpr SBufferSettings kBaseSettings{2, 2, 0};
// The position in this array is also the index into m_storage: 0 holds positions, 1 holds normals.
constexpr uint32_t kBlendedAttributes[2] = {video::EVA_POSITION, video::EVA_NORMAL};

} // namespace

CMorphingMesh::CMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                             const TResRef<SController>& controller, CRootSceneNode* root)
    : IMesh(database), m_record(controller.get(SController::data).as<SMorph>()), m_root(root), m_driver(driver) {
    setId(controller.get(SController::name));
    const TResTableRef<SInt32Value> targets = m_record.get(SMorph::targets);
    const auto targetCount = static_cast<uint32_t>(targets.size());
    m_targets.reserve(targetCount + 1);
    const char* baseName = skipReferenceMark(m_record.get(SMorph::baseReference));
    Ptr<IMesh> base = database.constructGeometry(driver, baseName);
    if (base == nullptr) {
        base = database.constructController(driver, baseName, root);
    }
    if (base == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: morph \"%s\" has no base \"%s\"", database.getFileName(), getId(),
                          baseName != nullptr ? baseName : "");
        return;
    }
    // The 1 is only a starting value: blendBuffer derives the base weight anew from the target
    // weights before each blend.
    m_targets.push_back({base, 1.0f});
    const TResTableRef<SFloatValue> weights(m_record.get(SMorph::weights), static_cast<int32_t>(targetCount));
    if (targetCount != 0 && static_cast<uint32_t>(weights.size()) != targetCount) {
        os::Printer::logf(ELL_ERROR, "database %s: morph \"%s\" weights lie outside the file", database.getFileName(),
                          getId());
    }
    for (uint32_t i = 0; i < targetCount; ++i) {
        const TResRef<SGeometry> geometry = database.getMorphTarget(m_record, static_cast<int32_t>(i));
        // A target that could not be built still gets an entry, so target numbers keep matching
        // the record and its weights.
        m_targets.push_back({database.constructGeometryFromRecord(driver, geometry),
                             weights[static_cast<int32_t>(i)].get(SFloatValue::value)});
    }
    // The entries start without a buffer, so getMeshBuffer returns null until setupBuffers has
    // filled them.
    m_buffers.resize(base->getMeshBufferCount());
    // Comes last, so a mesh that found no base never enters the root's list.
    if (m_root != nullptr) {
        m_root->addMorphingMesh(this);
    }
}

CMorphingMesh::~CMorphingMesh() {
    // The root was given a bare this pointer, so the mesh has to leave its list before it goes.
    // After detachRoot there is no root left to tell.
    if (m_root != nullptr) {
        m_root->removeMorphingMesh(this);
    }
}

Ptr<scene::CMeshBuffer> CMorphingMesh::getMeshBuffer(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].buffer : nullptr;
}

Ptr<video::CMaterial> CMorphingMesh::getMaterial(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

Ptr<video::CMaterialVertexAttributeMap> CMorphingMesh::getMaterialVertexAttributeMap(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

void CMorphingMesh::setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                                const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (index >= m_buffers.size()) {
        return;
    }
    m_targets[0].mesh->setMaterial(index, material, attributeMap);
    m_buffers[index].material = material;
    m_buffers[index].attributeMap = attributeMap;
}

const core::aabbox3df& CMorphingMesh::getBoundingBox() const {
    static const core::aabbox3df none = core::aabbox3df::empty();
    return m_targets.empty() ? none : m_targets[0].mesh->getBoundingBox();
}

TResRef<SMesh> CMorphingMesh::getMeshData() const {
    return m_targets.empty() ? TResRef<SMesh>() : m_targets[0].mesh->getMeshData();
}

void CMorphingMesh::setupBuffers() {
    setupBuffers(m_driver, false, kBaseSettings);
}

void CMorphingMesh::setupBuffers(video::IVideoDriver* driver, bool /*perDrawStorage*/,
                                 const SBufferSettings& /*settings*/) {
    if (m_targets.empty()) {
        return;
    }
    IMesh& base = *m_targets[0].mesh;
    // The base goes first because the loop below reads its buffers, their streams and their vertex
    // counts.
    base.setupBuffers();
    for (uint32_t index = 0; index < m_buffers.size(); ++index) {
        const Ptr<scene::CMeshBuffer> source = base.getMeshBuffer(index);
        if (source == nullptr || source->getVertexStreams() == nullptr) {
            continue;
        }
        const video::CVertexStreams& from = *source->getVertexStreams();
        SBuffer& buffer = m_buffers[index];
        // A repeated call keeps the buffer object and refreshes its streams, so a buffer already
        // handed out by getMeshBuffer remains the one in use.
        if (buffer.buffer == nullptr) {
            buffer.buffer = new scene::CMeshBuffer(video::CVertexStreams::allocate(from.getAttributeMask()),
                                                   source->getPrimitiveStream());
        }
        video::CVertexStreams& streams = *buffer.buffer->getVertexStreams();
        streams.setVertexCount(from.getVertexCount());
        // The mask leaves out Position and Normal: those two must point at this mesh's own
        // storage, or the blend would write over the base's data.
        streams.copyStreams(from, from.getAttributeMask() & ~((1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL)),
                            0, false);
        // Position and Normal: float triples over the mesh's own storage, shared by its buffers. The blended
        // data is kept between frames.
        const uint32_t size = from.getVertexCount() * 12;
        for (uint32_t k = 0; k < 2; ++k) {
            video::SVertexStream* stream = streams.findStream(kBlendedAttributes[k]);
            if (stream == streams.end()) {
                continue;
            }
            // Storage is replaced only when it is missing or too small. A vertex takes three
            // 4-byte floats, so 100 vertices need 1200 bytes.
            if (driver != nullptr && size != 0 && (m_storage[k] == nullptr || m_storage[k]->getSize() < size)) {
                m_storage[k] =
                    driver->createBuffer(video::EBT_VERTEX, video::EBU_DYNAMIC, size, new uint8_t[size](), true);
            }
            *stream = video::SVertexStream{m_storage[k],       0, static_cast<uint16_t>(kBlendedAttributes[k]),
                                           video::EVAVT_FLOAT, 3, 12};
        }
        streams.updateFlags(false);
        // The masks have 32 bits and a shift by 32 or more is undefined, so buffers from index 32
        // on go without a bit.
        if (index < 32) {
            m_keptMask |= 1u << index;
            m_blendMask |= 1u << index;
        }
    }
}

void CMorphingMesh::setTargetWeight(uint32_t target, float weight) {
    // Entry 0 is refused because the base's weight is computed, not set.
    if (target >= 1 && target < m_targets.size()) {
        m_targets[target].weight = weight;
    }
}

void CMorphingMesh::armOnNewWeights() {
    // The sizes differ on the first call, when the stored copy is still empty, which forces the
    // first arming. The test also keeps the loop's index inside m_armedWeights.
    bool changed = m_armedWeights.size() != m_targets.size();
    for (uint32_t i = 1; !changed && i < m_targets.size(); ++i) {
        changed = m_armedWeights[i] != m_targets[i].weight;
    }
    if (!changed) {
        return;
    }
    m_armedWeights.resize(m_targets.size());
    for (uint32_t i = 1; i < m_targets.size(); ++i) {
        m_armedWeights[i] = m_targets[i].weight;
    }
    // Buffers are prepared one at a time, but new weights concern them all. The first buffer
    // prepared sets every bit; the next ones find the weights equal and still see their own bit
    // set.
    m_blendMask = 0xFFFFFFFF;
}

uint32_t CMorphingMesh::onPrepareBuffer(uint32_t pass, video::IVideoDriver* driver, uint32_t index) {
    if (m_targets.empty()) {
        return kBufferUnprocessed;
    }
    // The base prepares its buffer before the blend reads it, and its result is what the caller
    // gets whether or not a blend follows.
    const uint32_t baseResult = m_targets[0].mesh->onPrepareBuffer(pass, driver, index);
    if (pass != 0 || index >= m_buffers.size()) {
        return baseResult;
    }
    armOnNewWeights();
    const uint32_t bit = index < 32 ? 1u << index : 0;
    // A buffer without a mask bit cannot be remembered as done, so it is blended at every pass 0.
    if (bit == 0 || (m_blendMask & bit) != 0) {
        blendBuffer(index);
        m_blendMask &= ~bit;
    }
    return baseResult;
}

void CMorphingMesh::blendBuffer(uint32_t index) {
    if (index >= m_buffers.size() || m_buffers[index].buffer == nullptr) {
        return;
    }
    const Ptr<scene::CMeshBuffer> base = m_targets[0].mesh->getMeshBuffer(index);
    if (base == nullptr) {
        return;
    }
    std::vector<float> targetWeights;
    for (uint32_t i = 1; i < m_targets.size(); ++i) {
        targetWeights.push_back(m_targets[i].weight);
    }
    // The base weight depends on the morph method and all target weights, so it has to be known
    // before the sources are gathered below.
    m_targets[0].weight = detail::getMorphBaseWeight(m_record.get(SMorph::method), targetWeights.data(),
                                                     static_cast<uint32_t>(targetWeights.size()));
    std::vector<detail::SMorphSource> sources;
    // The sources carry bare stream pointers; these references keep the buffers behind them alive
    // until the blend is done.
    std::vector<Ptr<scene::CMeshBuffer>> held;
    for (const STarget& target : m_targets) {
        const Ptr<scene::CMeshBuffer> buffer = target.mesh != nullptr ? target.mesh->getMeshBuffer(index) : nullptr;
        held.push_back(buffer);
        // A target without a mesh or buffer passes null streams but keeps its place and weight in
        // the list.
        sources.push_back({buffer != nullptr ? buffer->getVertexStreams().get() : nullptr, target.weight});
    }
    // Only the vertex range that the base buffer's primitives name is blended.
    const video::CPrimitiveStream& range = base->getPrimitiveStream();
    detail::blendMorphStreams(*m_buffers[index].buffer->getVertexStreams(), sources.data(),
                              static_cast<uint32_t>(sources.size()), range.firstVertex, range.endVertex);
}

} // namespace vantor::collada

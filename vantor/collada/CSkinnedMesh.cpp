/*
 * Deforms the buffers of a source mesh, a geometry or another controller, by the bones of a skin.
 * For each buffer selectTechnique chooses GPU or software skinning from what the material's
 * current technique offers, prepareSelected has the chosen technique build the buffer, and
 * onPrepareBuffer repeats both while skinning is on before it hands over to the technique's
 * onRender. Both techniques work on one shared m_state, in which onAnimate and setRootNode mark
 * what has gone stale. The constructor leaves either both a source mesh and a skin or neither, so
 * a test of one covers the other.
 */
#include "vantor/collada/CSkinnedMesh.h"

#include "bkf/SpinLock.h"
#include "vantor/CObjectFactory.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"
#include "vantor/collada/detail/addSkinBonesToBox.h"
#include "vantor/core/rowMatrixProduct34.h"
#include "vantor/io/CFileBlockReader.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

namespace {

constexpr SBufferSettings kSourceSettings{2, 2, 0};

// What a material technique offers GPU skinning: the attributes its passes' shaders read and the size of its
// "Bone Matrices" array (0 without one).
void describeTechnique(const video::CMaterial& material, uint8_t technique, uint32_t& attributeMask,
                       uint32_t& boneArraySize) {
    attributeMask = 0;
    boneArraySize = 0;
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (renderer == nullptr || technique >= renderer->getTechniqueCount()) {
        return;
    }
    attributeMask = detail::ISkinTechnique::getTechniqueAttributeMask(*renderer, technique);
    const video::SRenderPass* first = renderer->getPass(technique, 0);
    const video::IShader* shader = first != nullptr ? first->shader.get() : nullptr;
    if (shader == nullptr) {
        return;
    }
    // The attribute mask is taken for the whole technique, but the array size from the shader of
    // its first pass; the first of the two stages that has the parameter decides.
    for (uint32_t stage = 0; stage < 2; ++stage) {
        const uint16_t index = shader->getParameterIndexBySemantic(video::ESPS_BONE_MATRICES, stage);
        if (index != video::IShader::kNone) {
            const uint16_t size = shader->getParameters(stage)[index].arraySize;
            // Size 0xFFFF counts as one matrix, so that 0 keeps meaning that the shader has no
            // such parameter.
            boneArraySize = size == 0xFFFF ? 1 : size;
            return;
        }
    }
}

} // namespace

CSkinnedMesh::CSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                           const TResRef<SController>& controller, CRootSceneNode* root, bool keepDefault)
    : ISkinnedMesh(database), m_controller(controller), m_driver(driver) {
    setId(controller.get(SController::name));
    const bool streamed = database.getRoot().get(SResRoot::controllerStreamed) != 0;
    const TResRef<SSkin> record =
        streamed ? acquireStreamedRecord(database) : controller.get(SController::data).as<SSkin>();
    // From here on an early return leaves an empty mesh, with no source, no skin and no buffers,
    // which the other methods test for.
    if (streamed && !record) {
        return;
    }
    const char* sourceName = skipReferenceMark(record.get(SSkin::geometryReference));
    m_sourceMesh = database.constructGeometry(driver, sourceName);
    if (m_sourceMesh == nullptr) {
        m_sourceMesh = database.constructController(driver, sourceName, root);
    }
    if (m_sourceMesh == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: skin \"%s\" has no geometry \"%s\"", database.getFileName(), getId(),
                          sourceName != nullptr ? sourceName : "");
        return;
    }
    // The source mesh has to exist first, because its buffer count sets how many influence lists
    // the skin reads.
    m_skin = m_stream != nullptr ? m_stream->getSkinData(m_sourceMesh->getMeshBufferCount(), database.getFileName())
                                 : CSkinData::get(database, record, m_sourceMesh->getMeshBufferCount());
    if (m_skin == nullptr) {
        m_sourceMesh = nullptr;
        return;
    }
    m_box = m_sourceMesh->getBoundingBox();
    m_buffers.resize(m_sourceMesh->getMeshBufferCount());
    CObjectFactory* factory = getObjectFactory();
    // Both techniques are made up front because the buffers choose between them one by one and may
    // change over when a material's technique changes.
    m_softwareTechnique.reset(factory->createSoftwareSkinTechnique(m_skin.get(), &m_state));
    m_hardwareTechnique.reset(factory->createHardwareSkinTechnique(m_skin.get(), &m_state));
    m_softwareTechnique->setKeepDefault(keepDefault);
}

TResRef<SSkin> CSkinnedMesh::acquireStreamedRecord(const CColladaDatabase& database) {
    CResFile* file = database.getFile();
    if (file == nullptr) {
        return {};
    }
    const Ptr<io::IReadFile> source = file->openForStreaming();
    const Ptr<io::CFileBlockReader> reader(source != nullptr ? new io::CFileBlockReader(source) : nullptr);
    // The file is opened before the lock is taken, which keeps that work out of the locked
    // section. The lock covers the acquire and pairs with the use count test in the destructor.
    bkf::ScopedLock hold(CStreamedBlock::getLock());
    m_stream = CControllerDataStream::acquire(*file, m_controller.get(SController::dataStream), reader.get());
    return m_stream != nullptr ? m_stream->getSkinRecord() : TResRef<SSkin>();
}

CSkinnedMesh::~CSkinnedMesh() {
    if (m_stream == nullptr) {
        return;
    }
    // The last user of a streamed skin lets go of what borrows the skin's data before the block goes: its own
    // mesh buffers, then the skin's GPU buffer, which copies the data when it is still used elsewhere.
    bkf::ScopedLock hold(CStreamedBlock::getLock());
    // The count is read under the lock that acquireStreamedRecord takes, so no other mesh built
    // there can pick up the block between this test and the release.
    if (m_stream->getUseCount() == 1) {
        for (SSkinBuffer& buffer : m_buffers) {
            buffer.buffer = nullptr;
        }
        if (m_skin != nullptr) {
            m_skin->releaseDataBuffer();
        }
    }
    // Reset here, inside the lock's scope; left to the member's own destructor it would happen
    // after the lock is given up.
    m_stream = nullptr;
}

const scene::CMeshBuffer* CSkinnedMesh::getSourceBuffer(uint32_t index) const {
    if (m_sourceMesh == nullptr || index >= m_buffers.size()) {
        return nullptr;
    }
    return m_sourceMesh->getMeshBuffer(index).get();
}

Ptr<scene::CMeshBuffer> CSkinnedMesh::getMeshBuffer(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].buffer : nullptr;
}

Ptr<video::CMaterial> CSkinnedMesh::getMaterial(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

Ptr<video::CMaterialVertexAttributeMap> CSkinnedMesh::getMaterialVertexAttributeMap(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

void CSkinnedMesh::setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                               const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (index >= m_buffers.size()) {
        return;
    }
    SSkinBuffer& buffer = m_buffers[index];
    buffer.material = material;
    buffer.attributeMap = attributeMap;
    // Two materials can both stand at technique 0 with different shaders, so comparing the numbers
    // would miss the change; kNone forces a new choice and a new preparation.
    buffer.materialTechnique = SSkinBuffer::kNone;
    buffer.preparedTechnique = SSkinBuffer::kNone;
    m_sourceMesh->setMaterial(index, material, attributeMap);
}

const core::aabbox3df& CSkinnedMesh::getBoundingBox() const {
    if (m_skin == nullptr || !m_state.isStale(SSkinState::kBoxStale)) {
        return m_box;
    }
    // The bones are updated through the hardware technique even if every buffer is skinned in
    // software, as both techniques share m_state. The box starts empty because the bones are then
    // added to it; otherwise it would keep growing from pose to pose.
    m_hardwareTechnique->updateBoneNodes();
    m_box = core::aabbox3df::empty();
    detail::addSkinBonesToBox(*m_skin, m_state.boneMatrices.data(), static_cast<uint32_t>(m_state.boneMatrices.size()),
                              m_box);
    m_state.clear(SSkinState::kBoxStale);
    return m_box;
}

void CSkinnedMesh::onAnimate(float elapsedMs) {
    if (m_sourceMesh != nullptr) {
        m_sourceMesh->onAnimate(elapsedMs);
    }
    m_state.mark(SSkinState::kAnimated);
}

void CSkinnedMesh::setRootNode(scene::ISceneNode* root) {
    m_root = root;
    if (m_skin == nullptr) {
        return;
    }
    // Both techniques get the root, since a buffer may switch between them later, and everything
    // derived from the old nodes is marked stale.
    m_hardwareTechnique->setRootNode(root);
    m_softwareTechnique->setRootNode(root);
    m_state.mark(SSkinState::kAll);
}

void CSkinnedMesh::selectTechnique(uint32_t index) {
    SSkinBuffer& buffer = m_buffers[index];
    const uint8_t technique = buffer.material != nullptr ? buffer.material->getTechnique() : 0;
    // The choice is kept while the material stays on the same technique number, which keeps
    // repeated calls cheap. A buffer without a material counts as technique 0 and offers no
    // attributes and no bone array.
    if (buffer.technique != nullptr && technique == buffer.materialTechnique) {
        return;
    }
    buffer.materialTechnique = technique;
    uint32_t attributeMask = 0;
    uint32_t boneArraySize = 0;
    if (buffer.material != nullptr) {
        describeTechnique(*buffer.material, technique, attributeMask, boneArraySize);
    }
    const uint32_t bones = m_skin->getBoneCount();
    buffer.technique = m_hardwareTechnique->isSupported(attributeMask, boneArraySize, bones)
                           ? static_cast<detail::ISkinTechnique*>(m_hardwareTechnique.get())
                           : m_softwareTechnique.get();
}

void CSkinnedMesh::prepareSelected(uint32_t index, video::IVideoDriver* driver) {
    SSkinBuffer& buffer = m_buffers[index];
    const scene::CMeshBuffer* source = getSourceBuffer(index);
    if (source == nullptr || source->getVertexStreams() == nullptr) {
        return;
    }
    // Relies on selectTechnique having run just before, so that materialTechnique is current. The
    // buffer is rebuilt when that number differs from the one it was prepared for, and a buffer
    // that is still null is tried again on each call.
    if (buffer.buffer != nullptr && buffer.preparedTechnique == buffer.materialTechnique) {
        return;
    }
    setBufferBit(index, buffer.technique->prepareBuffer(buffer, *source, driver, m_keepOff, m_settings) != 0);
    buffer.preparedTechnique = buffer.materialTechnique;
}

void CSkinnedMesh::setupBuffers() {
    setupBuffers(m_driver, m_keepOff, m_settings);
}

void CSkinnedMesh::setupBuffers(video::IVideoDriver* driver, bool keepOff, const SBufferSettings& settings) {
    if (m_sourceMesh == nullptr) {
        return;
    }
    // The source has to be set up before the loop, which builds this mesh's buffers from the
    // source's. A morphing source gets the caller's driver but fixed settings, not the caller's.
    if (auto* morph = dynamic_cast<CMorphingMesh*>(m_sourceMesh.get())) {
        morph->setupBuffers(driver, false, kSourceSettings);
    } else {
        m_sourceMesh->setupBuffers();
    }
    // Kept for prepareBuffer and setSkinningEnabled, which are given no driver or settings of
    // their own.
    m_driver = driver;
    m_keepOff = keepOff;
    m_settings = settings;
    const TResRef<SMesh> meshData = m_sourceMesh->getMeshData();
    const TResTableRef<SMeshBuffer> records = meshData.get(SMesh::buffers);
    for (uint32_t index = 0; index < m_buffers.size(); ++index) {
        const int32_t first = records[static_cast<int32_t>(index)].get(SMeshBuffer::firstVertex);
        m_buffers[index].firstVertex = first > 0 ? static_cast<uint32_t>(first) : 0;
        // The skin pair must lie inside the skin's vertex data.
        const scene::CMeshBuffer* source = getSourceBuffer(index);
        // With firstVertex 100 and a source stream running from 10 to 60, the skin must hold at
        // least 100 + 60 - 10 = 150 vertices. The sum is taken in 64 bits so that it cannot wrap.
        if (source != nullptr && uint64_t{m_buffers[index].firstVertex} + source->getPrimitiveStream().endVertex -
                                         source->getPrimitiveStream().firstVertex >
                                     m_skin->getVertexCount()) {
            os::Printer::logf(ELL_ERROR, "database %s: skin \"%s\" has fewer vertices than buffer %u",
                              getDatabase().getFileName(), getId(), index);
            continue;
        }
        selectTechnique(index);
        prepareSelected(index, driver);
    }
}

uint32_t CSkinnedMesh::onPrepareBuffer(uint32_t pass, video::IVideoDriver* driver, uint32_t index) {
    if (m_sourceMesh == nullptr || index >= m_buffers.size()) {
        return kBufferUnprocessed;
    }
    // The source is prepared even with skinning off; its result is then the answer.
    const uint32_t sourceResult = m_sourceMesh->onPrepareBuffer(pass, driver, index);
    if (pass == 1 && (sourceResult & kBufferPrepared) != 0) {
        // One flag serves the whole mesh, so onPostRenderBuffer has to follow a buffer before the
        // next one is prepared; otherwise just the first post-render call reaches the source.
        m_sourceNeedsPostRender = true;
    }
    if (!m_skinningEnabled) {
        return sourceResult;
    }
    selectTechnique(index);
    prepareSelected(index, driver);
    SSkinBuffer& buffer = m_buffers[index];
    const scene::CMeshBuffer* source = getSourceBuffer(index);
    if (buffer.buffer == nullptr || source == nullptr) {
        return 0;
    }
    return buffer.technique->onRender(pass, index, driver, buffer, *source);
}

void CSkinnedMesh::onPostRenderBuffer(video::IVideoDriver* driver, uint32_t index) {
    if (m_sourceNeedsPostRender && m_sourceMesh != nullptr) {
        m_sourceMesh->onPostRenderBuffer(driver, index);
        m_sourceNeedsPostRender = false;
    }
}

TResRef<SMesh> CSkinnedMesh::getMeshData() const {
    return m_sourceMesh != nullptr ? m_sourceMesh->getMeshData() : TResRef<SMesh>();
}

void CSkinnedMesh::prepareBuffer(uint32_t index) {
    if (m_skin == nullptr || index >= m_buffers.size()) {
        return;
    }
    selectTechnique(index);
    prepareSelected(index, m_driver);
}

void CSkinnedMesh::skinBuffer(uint32_t index) {
    prepareBuffer(index);
    const scene::CMeshBuffer* source = getSourceBuffer(index);
    // The test for a source buffer also guards the index: getSourceBuffer answers null past the
    // end, before m_buffers is indexed.
    if (m_skin != nullptr && source != nullptr && m_buffers[index].buffer != nullptr) {
        m_buffers[index].technique->applySkinning(index, m_buffers[index], *source);
    }
}

bool CSkinnedMesh::usesSoftwareSkinning() {
    bool software = false;
    for (uint32_t index = 0; m_skin != nullptr && index < m_buffers.size(); ++index) {
        selectTechnique(index);
        software = software || m_buffers[index].technique->isSoftware();
    }
    return software;
}

void CSkinnedMesh::setSkinningEnabled(bool on) {
    if (on) {
        // Bones may have moved while skinning was off, so the next skinning must not reuse old
        // results.
        m_state.mark(SSkinState::kAnimated);
    }
    if ((m_bufferMask & 1u) == 0 && m_skin != nullptr) {
        for (uint32_t index = 0; index < m_buffers.size(); ++index) {
            selectTechnique(index);
            SSkinBuffer& buffer = m_buffers[index];
            const scene::CMeshBuffer* source = getSourceBuffer(index);
            if (!buffer.technique->isSoftware() || buffer.buffer == nullptr || source == nullptr) {
                continue;
            }
            constexpr uint32_t kPositionAndNormal = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
            if (on) {
                // Back to the skinned storage.
                buffer.preparedTechnique = SSkinBuffer::kNone;
                // The mark cleared above takes prepareSelected past its early return, although the
                // technique itself may not have changed.
                prepareSelected(index, m_driver);
            } else {
                // While skinning is off, the software buffer takes positions and normals from the
                // source, so it shows the undeformed mesh.
                buffer.buffer->getVertexStreams()->copyStreams(*source->getVertexStreams(), kPositionAndNormal, 0,
                                                               false);
            }
        }
    }
    ISkinnedMesh::setSkinningEnabled(on);
}

void CSkinnedMesh::getTransform(core::matrix4& out, const core::matrix4& nodeMatrix) const {
    // World-space output already contains the node's transform, so applying it again would move
    // the mesh twice.
    if (usesWorldSpaceOutput() || m_skin == nullptr) {
        out = core::matrix4();
        return;
    }
    core::rowMatrixProduct34(out, nodeMatrix, m_skin->getBindShapeMatrix());
}

} // namespace vantor::collada

/*
 * Assembles one skinned character from the module selected in each category and presents the
 * result as a list of drawable buffers. selectModule builds a module through a private factory;
 * updateBuffer then groups processor-skinned buffers by batchable material, allocates the merged
 * storage and copies in static attributes and indices. At draw time onPrepareBuffer calls refresh,
 * which has the modules skin their buffers and copies the results into the merged ones. Drawables
 * refer to modules only by category and buffer index, so updateBuffer has to run after a selection
 * changes and before the drawables are used again.
 */
#include "vantor/collada/CModularSkinnedMesh.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CDelegatingColladaFactory.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace vantor::collada {

namespace {

// Static attributes of a merged buffer (texture coordinates, colours, skin and instance data) and the skinned
// ones (Position, Normal, Tangent0 to 3, Binormal0 to 3).
constexpr uint32_t kStaticAttributes = 0xF806FFFE;
// The exact bit complement of kStaticAttributes, so each attribute lives in just one of a merged
// buffer's two vertex buffers: copied once by updateBuffer, or copied again by refresh after
// skinning. Moving an attribute from one group to the other means changing both masks.
constexpr uint32_t kSkinnedAttributes = 0x07F90001;

// Modules are built with settings of their own: every buffer kept, controller data skinned once per frame.
class CModuleFactory : public CDelegatingColladaFactory {
public:
    using CDelegatingColladaFactory::CDelegatingColladaFactory;

    // The settings overrides ignore the database and the record, so modules get the same settings
    // whatever the wrapped factory would have chosen.
    void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SMesh>) override {
        out = {4, 0, 6};
    }
    void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SMesh>) override {
        out = {4, 0, 6};
    }
    void getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SController>) override {
        out = {4, 2, 0};
    }
    void getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SController>) override {
        out = {4, 2, 0};
    }
    bool shareMeshBuffers(const CColladaDatabase&, TResRef<SMesh>) override { return true; }
    uint32_t getControllerBufferFlag(const CColladaDatabase&, TResRef<SController>) override { return 1; }
    uint32_t getModularSkinBufferFlag(const CColladaDatabase&, TResRef<SController>) override { return 1; }
    Ptr<scene::ISceneNode> createMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                               const TResRef<SNode>& record) override {
        // The qualified call runs CColladaFactory's own version and so bypasses whatever
        // CDelegatingColladaFactory does for this method. The skinned variant below does the same.
        return CColladaFactory::createMeshSceneNode(database, mesh, record);
    }
    Ptr<scene::ISceneNode> createSkinnedMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                      const TResRef<SNode>& record) override {
        return CColladaFactory::createSkinnedMeshSceneNode(database, mesh, record);
    }
};

// Compares from cheap to costly: identity first, then renderer and technique, then the parameters
// one by one. One differing parameter outside semanticMask is enough to keep two materials apart.
bool defaultBatchable(const video::CMaterial* first, uint8_t firstTechnique, const video::CMaterial* second,
                      uint8_t secondTechnique, uint64_t semanticMask) {
    // This also covers two null materials: areBatchable passes technique 0 for both, so buffers
    // without a material can share a merged buffer.
    if (first == second) {
        return firstTechnique == secondTechnique;
    }
    // Two materials that both lack a renderer pass the inequality test, so the final null check is
    // what rejects them before the renderer is dereferenced below. From here on both share one
    // renderer, which is why a single parameter id is valid for both.
    if (first == nullptr || second == nullptr || first->getMaterialRenderer() != second->getMaterialRenderer() ||
        firstTechnique != secondTechnique || first->getMaterialRenderer() == nullptr) {
        return false;
    }
    const video::CMaterialRenderer& renderer = *first->getMaterialRenderer();
    for (uint16_t id = 0; id < renderer.getParameterCount(); ++id) {
        const uint8_t semantic = renderer.getParameter(id).semantic;
        // Semantics of 64 and above have no bit in the mask, and shifting by that much would be
        // undefined, so such parameters are always compared. With kBatchableSemantics (0x22000,
        // bits 13 and 17) only parameters of semantic 13 or 17 may differ.
        if (semantic < 64 && (semanticMask & (uint64_t{1} << semantic)) != 0) {
            continue;
        }
        if (!video::CMaterial::isParameterEqual(*first, id, *second, id)) {
            return false;
        }
    }
    return true;
}

// Guards g_batchable, so that a test cannot be replaced while another thread is running it.
std::mutex g_batchableLock;
CModularSkinnedMesh::BatchableTest g_batchable = defaultBatchable;

// Grows (mode 0) or sizes (mode 1) a buffer's client storage; false when fixed storage (mode 2) is too small.
bool provideStorage(video::IBuffer& buffer, uint32_t needed, CModularSkinnedMesh::E_ALLOCATION mode) {
    // A buffer can report a size and still have no client data, so both are checked. For a buffer
    // of 100 bytes with data and a need of 60, EA_GROW keeps the 100, EA_EXACT replaces them with
    // 60, and the fixed mode accepts them as they are.
    const bool empty = buffer.getClientData() == nullptr;
    switch (mode) {
    case CModularSkinnedMesh::EA_GROW:
        if (buffer.getSize() < needed || (empty && needed != 0)) {
            // The new block is zero-filled and the old contents are not carried over, so callers
            // must write everything they need again.
            buffer.reset(needed, new uint8_t[needed](), true, true);
        }
        return true;
    case CModularSkinnedMesh::EA_EXACT:
        if (buffer.getSize() != needed || (empty && needed != 0)) {
            buffer.reset(needed, needed != 0 ? new uint8_t[needed]() : nullptr, true, true);
        }
        return true;
    default:
        return buffer.getSize() >= needed && (!empty || needed == 0);
    }
}

} // namespace

// An empty function restores defaultBatchable, so g_batchable can always be called. Merged buffers
// that already exist keep their grouping until the next updateBuffer.
void CModularSkinnedMesh::setBatchableTest(BatchableTest test) {
    std::lock_guard hold(g_batchableLock);
    g_batchable = test ? std::move(test) : BatchableTest(defaultBatchable);
}

// The test runs with the lock held and the mutex is not recursive, so an installed test must not
// call areBatchable or setBatchableTest itself.
bool CModularSkinnedMesh::areBatchable(const video::CMaterial* first, const video::CMaterial* second) {
    std::lock_guard hold(g_batchableLock);
    return g_batchable(first, first != nullptr ? first->getTechnique() : 0, second,
                       second != nullptr ? second->getTechnique() : 0, kBatchableSemantics);
}

// The allocation argument is not an E_ALLOCATION value: 0 selects EA_EXACT and anything else
// EA_GROW, while EA_FIXED is set through setAllocationMode. The root and the driver are kept as
// plain pointers and used again by later selections and rebuilds, so both must outlive those
// calls.
CModularSkinnedMesh::CModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                         const TResRef<SModularSkin>& definition, CRootSceneNode* root,
                                         int32_t allocation, bool rebuild, const SBufferSettings& settings)
    : ISkinnedMesh(database), m_definition(definition), m_root(root), m_driver(driver),
      m_allocation(allocation == 0 ? EA_EXACT : EA_GROW), m_settings(settings) {
    // Negative counts in the record are treated as zero. The extra categories follow the named
    // ones in the same table, so 3 named and 2 extra ones are read as a single table of 5.
    const int32_t named = std::max(0, definition.get(SModularSkin::categories).size());
    const int32_t extra = std::max(0, definition.get(SModularSkin::extraCount));
    const TResTableRef<SModularCategory> all(
        definition.get(SModularSkin::categories).size() > 0 ? definition.followPointer(4) : CResRef(), named + extra);
    if (extra > 0 && all.size() != named + extra) {
        os::Printer::logf(ELL_ERROR, "database %s: modular skin categories lie outside the file",
                          database.getFileName());
    }
    // If the combined table cannot be read at its full size, only the named categories remain: 3
    // instead of 5 in the example above. This has to happen before the loop, because
    // getCategoryRecord takes the table's length from m_categories.
    m_categories.resize(static_cast<std::size_t>(all.size() == named + extra ? named + extra : named));
    for (uint32_t c = 0; c < m_categories.size(); ++c) {
        // Rebuilding is put off until all categories have their module, so the drawables are built
        // once and not once per category. A default name that is not found gives -1, which leaves
        // the category empty.
        selectModule(c, findModuleIndex(getCategoryRecord(c).get(SModularCategory::defaultModule)), false);
    }
    if (rebuild) {
        updateBuffer(false);
    }
}

CModularSkinnedMesh::~CModularSkinnedMesh() = default;

TResRef<SModularCategory> CModularSkinnedMesh::getCategoryRecord(uint32_t index) const {
    const int32_t count = static_cast<int32_t>(m_categories.size());
    return TResTableRef<SModularCategory>(m_definition.followPointer(4), count)[static_cast<int32_t>(index)];
}

uint32_t CModularSkinnedMesh::getNamedCategoryCount() const {
    return std::min<uint32_t>(static_cast<uint32_t>(std::max(0, m_definition.get(SModularSkin::categories).size())),
                              getCategoryCount());
}

// Names are compared after skipReferenceMark has been applied to the instance's reference. A null
// name, as well as an unknown one, gives -1.
int32_t CModularSkinnedMesh::findModuleIndex(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (uint32_t c = 0; c < m_categories.size(); ++c) {
        const TResTableRef<SModularModule> modules = getCategoryRecord(c).get(SModularCategory::modules);
        for (int32_t m = 0; m < modules.size(); ++m) {
            const TResRef<SGeometryInstance> instance = modules[m].get(SModularModule::instance);
            const char* moduleName = skipReferenceMark(instance.get(SGeometryInstance::reference));
            if (moduleName != nullptr && std::strcmp(moduleName, name) == 0) {
                return m;
            }
        }
    }
    return -1;
}

// The old module is dropped before the new one is built. An index outside the category's table or
// a failed build therefore leaves the category empty with selectedModule at -1, and asking for the
// same module again retries the build. With rebuild false the drawables still hold segments of the
// previous module, so the caller must follow up with updateBuffer.
void CModularSkinnedMesh::selectModule(uint32_t category, int32_t module, bool rebuild) {
    if (category >= m_categories.size()) {
        return;
    }
    SCategory& entry = m_categories[category];
    if (entry.selectedModule == module && (module == -1 || entry.moduleMesh != nullptr)) {
        return;
    }
    entry.moduleMesh = nullptr;
    entry.selectedModule = -1;
    entry.warmBuffer = nullptr;
    const TResTableRef<SModularModule> modules = getCategoryRecord(category).get(SModularCategory::modules);
    if (module >= 0 && module < modules.size()) {
        // The module is built from a second database object over the same file, whose factory is
        // the CModuleFactory wrapped around this mesh's own factory. That is how the module
        // settings apply to this build without touching m_database.
        CModuleFactory factory(m_database.getFactory());
        const CColladaDatabase modulesDatabase(Ptr<CResFile>(m_database.getFile()), &factory);
        entry.moduleMesh =
            modulesDatabase.constructControllerMesh(m_driver, modules[module].get(SModularModule::instance), m_root);
        if (entry.moduleMesh != nullptr) {
            entry.selectedModule = module;
            const auto found = entry.warmMap.find(entry.moduleMesh->getMaterial(0).get());
            if (found != entry.warmMap.end()) {
                entry.warmBuffer = found->second;
            }
        }
    }
    m_flags |= kBoxStale;
    if (rebuild) {
        updateBuffer(false);
    }
}

// Works in two phases: first every module buffer is assigned to a drawable, then each merged
// drawable gets its storage and contents. Everything is rebuilt from the modules, so materials
// assigned through setMaterial are lost here.
int CModularSkinnedMesh::updateBuffer(bool /*perDrawStorage*/) {
    m_buffers.clear();
    m_bufferMask = 0;
    // Grouping: processor-skinned buffers join a merged buffer whose material they can be drawn with.
    for (uint32_t c = 0; c < m_categories.size(); ++c) {
        // The cast also gives null for a category without a module, so empty categories are
        // skipped here.
        auto* module = dynamic_cast<ISkinnedMesh*>(m_categories[c].moduleMesh.get());
        if (module == nullptr) {
            continue;
        }
        const bool software = module->usesSoftwareSkinning();
        for (uint32_t j = 0; j < module->getMeshBufferCount(); ++j) {
            module->prepareBuffer(j);
            const Ptr<video::CMaterial> material = module->getMaterial(j);
            // The first match wins, and candidates are compared with the material of the
            // drawable's first segment. If processor-skinned module A has materials X and Y and
            // module B has X, the result is X with segments A0 and B0, and Y with A1. The pointer
            // is only good within this iteration, since adding another drawable may move the
            // vector's elements.
            SModularBuffer* target = nullptr;
            for (SModularBuffer& drawable : m_buffers) {
                if (software && drawable.merged && areBatchable(drawable.material.get(), material.get())) {
                    target = &drawable;
                    break;
                }
            }
            if (target == nullptr) {
                m_buffers.emplace_back();
                target = &m_buffers.back();
                target->material = material;
                target->attributeMap = module->getMaterialVertexAttributeMap(j);
                // A processor-skinned buffer counts as merged even when it stays the only segment,
                // while other buffers never gain a second one. Code handling unmerged drawables
                // relies on this when it reads segments.front().
                target->merged = software;
            }
            target->segments.push_back({c, j});
        }
    }

    m_flags &= ~kSomeMerged;
    for (SModularBuffer& drawable : m_buffers) {
        if (!drawable.merged) {
            continue;
        }
        m_flags |= kSomeMerged;
        m_flags &= ~(kWarmSegments | kDirectSegments);
        uint32_t mask = 0;
        uint32_t vertices = 0;
        uint32_t indices = 0;
        // Sizing pass. The fill loop below and refresh walk the segments in the same order and
        // also skip those without a source buffer; all three must agree, or vertices would land at
        // the wrong offset. Segments of 100 and 50 vertices with 300 and 90 indices give 150
        // vertices and 780 index bytes.
        for (const SSegment& segment : drawable.segments) {
            const Ptr<scene::CMeshBuffer> source =
                m_categories[segment.category].moduleMesh->getMeshBuffer(segment.buffer);
            if (source == nullptr) {
                continue;
            }
            const video::CPrimitiveStream& primitives = source->getPrimitiveStream();
            mask |= source->getVertexStreams()->getAttributeMask();
            vertices += primitives.endVertex - primitives.firstVertex;
            indices += primitives.count;
            m_flags |= kDirectSegments;
        }
        const Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
        streams->setVertexCount(vertices);
        // The buffers start with size 0 because their strides are known only once the streams have
        // been laid out in them; provideStorage then supplies the memory.
        drawable.vertexBuffer = m_driver->createBuffer(video::EBT_VERTEX, video::EBU_STATIC, 0, nullptr, true);
        drawable.dynamicBuffer = m_driver->createBuffer(video::EBT_VERTEX, video::EBU_DYNAMIC, 0, nullptr, true);
        const Ptr<video::IBuffer> indexBuffer =
            m_driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, 0, nullptr, true);
        const uint32_t stride =
            streams->setBufferForStreams(drawable.vertexBuffer, mask & kStaticAttributes, true, true);
        const uint32_t skinnedStride =
            streams->setBufferForStreams(drawable.dynamicBuffer, mask & kSkinnedAttributes, true, true);

        // Storage by allocation mode.
        const uint32_t vertexBytes = stride * vertices;
        const uint32_t indexBytes = 2 * indices;
        for (const auto& [buffer, needed] :
             {std::pair{drawable.vertexBuffer.get(), vertexBytes}, std::pair{indexBuffer.get(), indexBytes}}) {
            if (!provideStorage(*buffer, needed, m_allocation)) {
                char text[96];
                std::snprintf(text, sizeof(text), "failed to allocate buffer of size %u (max set to %u)", needed,
                              buffer->getSize());
                os::Printer::logHint(text, "updateBuffer", ELL_ERROR);
                // This drawable and the merged ones after it are left without a meshBuffer.
                // getMeshBuffer then returns null for them and refresh passes over them.
                return 2;
            }
        }
        // The skinned data grows in every allocation mode, so EA_FIXED limits only the static
        // vertices and the indices.
        provideStorage(*drawable.dynamicBuffer, skinnedStride * vertices, EA_GROW);

        video::CPrimitiveStream primitives;
        primitives.indexBuffer = indexBuffer;
        primitives.count = indices;
        primitives.firstVertex = 0;
        primitives.endVertex = vertices;
        primitives.indexType = video::EIT_16BIT;
        primitives.primitiveType = video::EPT_TRIANGLES;
        drawable.meshBuffer = new scene::CMeshBuffer(streams, primitives);

        // Fill: the static attributes and the indices, moved to each segment's place.
        auto* indexOut = static_cast<uint8_t*>(indexBuffer->map(video::IBuffer::kAccessWrite));
        uint32_t base = 0;
        uint32_t written = 0;
        for (const SSegment& segment : drawable.segments) {
            const Ptr<scene::CMeshBuffer> source =
                m_categories[segment.category].moduleMesh->getMeshBuffer(segment.buffer);
            if (source == nullptr) {
                continue;
            }
            const video::CPrimitiveStream& range = source->getPrimitiveStream();
            streams->copyVertices(*source->getVertexStreams(), range.firstVertex, range.endVertex, base,
                                  mask & kStaticAttributes);
            const video::IBuffer* sourceIndices = range.indexBuffer.get();
            // Only 16-bit indices with client data that lie wholly inside the source buffer are
            // read. The sum is done in 64 bits so that a large offset or count cannot wrap around
            // and pass the check.
            const bool readable = sourceIndices != nullptr && range.indexType == video::EIT_16BIT &&
                                  sourceIndices->getClientData() != nullptr &&
                                  uint64_t{range.indexOffset} + 2ull * range.count <= sourceIndices->getSize();
            // Indices are written even when the source is unreadable. They then all become base,
            // which yields triangles without area, and the following segments keep their places in
            // the index buffer.
            for (uint32_t i = 0; i < range.count && indexOut != nullptr; ++i) {
                uint16_t index = 0;
                if (readable) {
                    std::memcpy(&index, sourceIndices->getClientData() + range.indexOffset + 2 * i, 2);
                }
                // Indices outside the segment's range would reach another module's vertices.
                const uint32_t moved =
                    index >= range.firstVertex && index < range.endVertex ? index - range.firstVertex + base : base;
                // For a segment with vertices 10 to 49 placed at base 200, index 12 becomes 12 -
                // 10 + 200 = 202, while index 60 lies outside the range and becomes 200.
                const auto value = static_cast<uint16_t>(moved);
                std::memcpy(indexOut + 2 * written++, &value, 2);
            }
            base += range.endVertex - range.firstVertex;
        }
        if (indexOut != nullptr) {
            indexBuffer->unmap();
        }
    }
    return 0;
}

Ptr<scene::CMeshBuffer> CModularSkinnedMesh::getMeshBuffer(uint32_t index) const {
    if (index >= m_buffers.size()) {
        return nullptr;
    }
    const SModularBuffer& drawable = m_buffers[index];
    if (drawable.merged) {
        return drawable.meshBuffer;
    }
    const SSegment& segment = drawable.segments.front();
    const Ptr<IMesh>& module = m_categories[segment.category].moduleMesh;
    return module != nullptr ? module->getMeshBuffer(segment.buffer) : nullptr;
}

Ptr<video::CMaterial> CModularSkinnedMesh::getMaterial(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

Ptr<video::CMaterialVertexAttributeMap> CModularSkinnedMesh::getMaterialVertexAttributeMap(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

// Replaces only what this drawable is drawn with. The module keeps its own material, and the
// buffers are not regrouped.
void CModularSkinnedMesh::setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                                      const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (index < m_buffers.size()) {
        m_buffers[index].material = material;
        m_buffers[index].attributeMap = attributeMap;
    }
}

// The union is computed on demand after a selection or an animation step has marked it stale, so
// this const call can write m_box and m_flags. The returned reference is to m_box itself, and its
// value changes with a later recomputation. Without modules the box stays empty.
const core::aabbox3df& CModularSkinnedMesh::getBoundingBox() const {
    if ((m_flags & kBoxStale) != 0) {
        m_box = core::aabbox3df::empty();
        for (const SCategory& category : m_categories) {
            if (category.moduleMesh != nullptr) {
                const core::aabbox3df& box = category.moduleMesh->getBoundingBox();
                if (!box.isEmpty()) {
                    m_box.addInternalPoint(box.MinEdge);
                    m_box.addInternalPoint(box.MaxEdge);
                }
            }
        }
        m_flags &= ~kBoxStale;
    }
    return m_box;
}

// Only advances the modules; their vertices are skinned later, when refresh runs for a drawable.
// The modules' boxes may have changed, so the union is marked stale.
void CModularSkinnedMesh::onAnimate(float elapsedMs) {
    for (const SCategory& category : m_categories) {
        if (category.moduleMesh != nullptr) {
            category.moduleMesh->onAnimate(elapsedMs);
        }
    }
    m_flags |= kBoxStale;
}

void CModularSkinnedMesh::prepareBuffer(uint32_t index) {
    if (index >= m_buffers.size()) {
        return;
    }
    for (const SSegment& segment : m_buffers[index].segments) {
        if (auto* module = dynamic_cast<ISkinnedMesh*>(m_categories[segment.category].moduleMesh.get())) {
            module->prepareBuffer(segment.buffer);
        }
    }
}

// The modules are told only while bit 0 of m_bufferMask is clear, which is how updateBuffer leaves
// it. The base class call happens either way.
void CModularSkinnedMesh::setSkinningEnabled(bool on) {
    if ((m_bufferMask & 1u) == 0) {
        for (const SCategory& category : m_categories) {
            if (auto* module = dynamic_cast<ISkinnedMesh*>(category.moduleMesh.get())) {
                module->setSkinningEnabled(on);
            }
        }
    }
    ISkinnedMesh::setSkinningEnabled(on);
}

// The index is not checked here, so callers must do it. An unmerged drawable is skinned in place
// in its module's buffer on each call, whereas a merged one does its work once per frame.
void CModularSkinnedMesh::refresh(uint32_t index) {
    SModularBuffer& drawable = m_buffers[index];
    if (!drawable.merged) {
        const SSegment& segment = drawable.segments.front();
        if (auto* module = dynamic_cast<ISkinnedMesh*>(m_categories[segment.category].moduleMesh.get())) {
            module->skinBuffer(segment.buffer);
        }
        return;
    }
    const auto tick = static_cast<int32_t>(os::Timer::getFrameCounter());
    // Later passes of the same frame stop here. New drawables start with stamp -1, so a rebuild in
    // the middle of a frame still gets its skinned data.
    if (drawable.frameStamp == tick || drawable.meshBuffer == nullptr) {
        return;
    }
    video::CVertexStreams& streams = *drawable.meshBuffer->getVertexStreams();
    uint32_t base = 0;
    for (const SSegment& segment : drawable.segments) {
        auto* module = dynamic_cast<ISkinnedMesh*>(m_categories[segment.category].moduleMesh.get());
        const Ptr<scene::CMeshBuffer> source = module != nullptr ? module->getMeshBuffer(segment.buffer) : nullptr;
        if (source == nullptr) {
            continue;
        }
        // Skinning must come before the copy, or the merged buffer would receive the vertices of
        // an earlier update.
        module->skinBuffer(segment.buffer);
        const video::CPrimitiveStream& range = source->getPrimitiveStream();
        // Masking with the merged streams' own attributes limits the copy to skinned attributes
        // that at least one segment brought in; the static ones stay as updateBuffer wrote them.
        streams.copyVertices(*source->getVertexStreams(), range.firstVertex, range.endVertex, base,
                             streams.getAttributeMask() & kSkinnedAttributes);
        base += range.endVertex - range.firstVertex;
    }
    drawable.frameStamp = tick;
}

uint32_t CModularSkinnedMesh::onPrepareBuffer(uint32_t pass, video::IVideoDriver* /*driver*/, uint32_t index) {
    if ((m_flags & kRebuild) != 0) {
        updateBuffer((m_bufferMask & 1u) == 0);
        m_flags &= ~kRebuild;
    }
    if (!m_skinningEnabled || index >= m_buffers.size()) {
        return kBufferUnprocessed;
    }
    if (!m_buffers[index].merged) {
        // An unmerged drawable has no frame stamp to stop repeated work, so it is skinned in pass
        // 1 only. Merged ones can call refresh in whichever pass comes first, because the stamp
        // turns further calls into no-ops.
        if (pass == 1) {
            refresh(index);
        }
        return kBufferUnprocessed;
    }
    refresh(index);
    return kBufferUnprocessed;
}

} // namespace vantor::collada

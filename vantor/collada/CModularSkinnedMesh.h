#pragma once

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/ISkinnedMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace vantor::collada {

// One character assembled from interchangeable skinned modules: each category of the definition selects at most
// one module (a skin controller instance of the same database), built as a skinned mesh bound to the same root
// so that every module follows one skeleton. Buffers of modules skinned on the processor whose materials can be
// drawn together are merged into one drawable buffer; the others are drawn as their module's buffers.
class CModularSkinnedMesh : public ISkinnedMesh {
public:
    struct SCategory {
        int32_t selectedModule = -1;
        Ptr<IMesh> moduleMesh;
        Ptr<scene::CMeshBuffer> warmBuffer;
        std::map<const video::CMaterial*, Ptr<scene::CMeshBuffer>> warmMap;
    };
    struct SSegment {
        uint32_t category;
        uint32_t buffer;
    };
    struct SModularBuffer {
        // The merged buffer's static attributes (texture coordinates, colours, ...) and its skinned ones.
        Ptr<video::IBuffer> vertexBuffer;
        Ptr<video::IBuffer> dynamicBuffer;
        Ptr<scene::CMeshBuffer> meshBuffer;
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialVertexAttributeMap> attributeMap;
        std::vector<SSegment> segments;
        bool merged = false;
        // The frame whose skinned data the merged buffer holds.
        int32_t frameStamp = -1;
    };

    // Allocation modes of the drawable buffers' storage.
    enum E_ALLOCATION : uint32_t { EA_GROW = 0, EA_EXACT = 1, EA_FIXED = 2 };
    // Flags.
    static constexpr uint32_t kSomeMerged = 0x1;
    static constexpr uint32_t kBoxStale = 0x2;
    static constexpr uint32_t kRebuild = 0x4;
    static constexpr uint32_t kWarmSegments = 0x8;
    static constexpr uint32_t kDirectSegments = 0x10;
    // The material parameters whose values may differ within one merged buffer (semantic bits).
    static constexpr uint64_t kBatchableSemantics = 0x22000;

    // Whether two material techniques can be drawn in one call: the game's renderer installs its test; the
    // default asks for the same renderer and technique and equal parameters apart from the masked semantics.
    using BatchableTest =
        std::function<bool(const video::CMaterial*, uint8_t, const video::CMaterial*, uint8_t, uint64_t semanticMask)>;
    static void setBatchableTest(BatchableTest test);
    static bool areBatchable(const video::CMaterial* first, const video::CMaterial* second);

    // Every category starts with its default module; the drawable buffers are built unless rebuild is false.
    CModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                        const TResRef<SModularSkin>& definition, CRootSceneNode* root, int32_t allocation, bool rebuild,
                        const SBufferSettings& settings);
    ~CModularSkinnedMesh() override;

    Ptr<scene::IMesh> clone() const override { return nullptr; }
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_buffers.size()); }
    // A merged buffer's own buffer, or the module buffer an unmerged one draws.
    Ptr<scene::CMeshBuffer> getMeshBuffer(uint32_t index) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const override;
    void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    // The union of the modules' boxes.
    const core::aabbox3df& getBoundingBox() const override;
    uint32_t getMeshType() const override { return EMT_MODULAR_SKINNED; }
    void onAnimate(float elapsedMs) override;
    uint32_t onPrepareBuffer(uint32_t pass, video::IVideoDriver* driver, uint32_t index) override;
    TResRef<SMesh> getMeshData() const override { return {}; }

    void prepareBuffer(uint32_t index) override;
    void skinBuffer(uint32_t /*index*/) override {}
    bool usesSoftwareSkinning() override { return (m_flags & kSomeMerged) != 0; }
    void setSkinningEnabled(bool on) override;

    // The module's position within the first category that has a module of that name, or -1.
    int32_t findModuleIndex(const char* name) const;
    // Selects a module of a category (-1: none), building it; with rebuild, the drawable buffers follow at once.
    void selectModule(uint32_t category, int32_t module, bool rebuild);
    // Rebuilds the drawable buffers; answers 0, or 2 when fixed storage was too small (logged).
    int updateBuffer(bool perDrawStorage);

    const TResRef<SModularSkin>& getDefinition() const { return m_definition; }
    uint32_t getCategoryCount() const { return static_cast<uint32_t>(m_categories.size()); }
    // The categories shown as attributes (the first A).
    uint32_t getNamedCategoryCount() const;
    const SCategory& getCategory(uint32_t index) const { return m_categories[index]; }
    const SModularBuffer& getDrawableBuffer(uint32_t index) const { return m_buffers[index]; }
    TResRef<SModularCategory> getCategoryRecord(uint32_t index) const;
    uint32_t getFlags() const { return m_flags; }
    void setAllocationMode(E_ALLOCATION mode) { m_allocation = mode; }

private:
    // Brings a drawable buffer's skinned data up to date for this frame.
    void refresh(uint32_t index);

    TResRef<SModularSkin> m_definition;
    CRootSceneNode* m_root;
    video::IVideoDriver* m_driver;
    std::vector<SCategory> m_categories;
    std::vector<SModularBuffer> m_buffers;
    E_ALLOCATION m_allocation = EA_GROW;
    mutable core::aabbox3df m_box = core::aabbox3df::empty();
    mutable uint32_t m_flags = kBoxStale;
    SBufferSettings m_settings;
};

} // namespace vantor::collada

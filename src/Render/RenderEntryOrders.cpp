/*
 * Decides the draw order of scene entries and which of them can share a batch. Both entry orders
 * compare the cheap fields first (sort key, then depth band or distance) and turn to the materials
 * only on a tie. Materials are compared by a key built from the shader, render state and parameter
 * hashes, which puts alike ones side by side, then by creation serials. The hashes are cached and
 * refreshed on demand during a comparison, so nothing may change a material while a sort runs.
 */
#include "Render/RenderEntryOrders.h"

#include "Scene/TGameData.h"

#include "vantor/core/heapsort.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SRenderPass.h"

using vantor::scene::SDefaultNodeEntry;
using vantor::scene::STransparentNodeEntry;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vantor::video::SRenderPass;

namespace {

// Creation serials of what the orders compare when all else ties; none (0) comes first.
uint64_t LightRecordSerial(const CMaterial& material) {
    // The cast is unchecked: the game data of a material compared here must be a TGameDataLightMat
    // or null.
    const auto* record = static_cast<const TGameDataLightMat*>(material.getGameData());
    return record != nullptr ? record->GetCreationSerial() : 0;
}

uint64_t NodeSerial(const vantor::scene::ISceneNode* node) {
    return node != nullptr ? node->getCreationSerial() : 0;
}

int32_t RenderDataSortValue(const vantor::scene::ISceneNode* node, void* renderData) {
    // An entry without a node gets -1 and so comes before those whose value is 0 or more.
    return node != nullptr ? node->getRenderDataSortKey(renderData) : -1;
}

// Ties of entries of which at least one has no material: entries without material first, two of them by
// their nodes' creation order.
bool MissingMaterialDrawsFirst(const CMaterial* materialA, const vantor::scene::ISceneNode* nodeA,
                               const CMaterial* materialB, const vantor::scene::ISceneNode* nodeB) {
    if (materialA == nullptr && materialB == nullptr) {
        return NodeSerial(nodeA) < NodeSerial(nodeB);
    }
    // Exactly one material is missing here, so the answer reverses when the entries are swapped,
    // as a sort needs.
    return materialA == nullptr;
}

uint64_t MaterialSortKey(CMaterial& material) {
    const uint8_t technique = material.getTechnique();
    const uint64_t state = GetTechniqueStateKey(material, technique);
    const uint64_t parameters = GetParameterKey(material, technique);
    // Interleaves the two keys so that the shader id weighs most, then the upper half of the
    // parameter key, the state hash and the lower half. State 0x00120034 with parameters
    // 0x00560078 gives 0x0012005600340078.
    return (state >> 16) << 48 | (parameters >> 16) << 32 | (state & 0xFFFF) << 16 | (parameters & 0xFFFF);
}

// One material's entries (or batchable materials' ones): by render-data sort value, then by node and render
// data, so that a heap sort gives one order whatever order the entries came in.
bool SameMaterialEntryDrawsFirst(const vantor::scene::ISceneNode* nodeA, void* dataA,
                                 const vantor::scene::ISceneNode* nodeB, void* dataB) {
    // The callers pass entries whose materials already count as equal, so materials play no part
    // here.
    const int32_t valueA = RenderDataSortValue(nodeA, dataA);
    const int32_t valueB = RenderDataSortValue(nodeB, dataB);
    if (valueA != valueB) {
        return valueA < valueB;
    }
    return vantor::scene::entryTieDrawsBefore(nodeA, dataA, nodeB, dataB);
}

} // namespace

// Packs the shader id of the first pass into the upper 16 bits, above the technique's state hash.
// A technique without a first pass gets all ones and sorts last; a pass without a shader gets
// 0xFFFF in the upper half.
uint32_t GetTechniqueStateKey(const CMaterial& material, uint8_t technique) {
    CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    SRenderPass* first = renderer != nullptr ? renderer->getPass(technique, 0) : nullptr;
    if (first == nullptr) {
        return 0xFFFFFFFFu;
    }
    // The stale mark read here is the first pass's alone, so a technique with several passes is
    // rehashed at every call to catch changes in the others.
    if (renderer->getTechnique(technique).passCount > 1 || first->stateHashStale != 0) {
        renderer->updateTechniqueStateHash(technique);
    }
    const uint32_t shaderId = first->shader ? first->shader->getId() : 0xFFFFu;
    return shaderId << 16 | renderer->getTechniqueStateHash(technique);
}

// Returns the material's hash of its parameters for the technique, rebuilt only when stale, or all
// ones when the renderer or the technique does not exist.
uint32_t GetParameterKey(CMaterial& material, uint8_t technique) {
    const CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (renderer == nullptr || technique >= renderer->getTechniqueCount()) {
        return 0xFFFFFFFFu;
    }
    if (material.isHashStale(technique)) {
        const SRenderPass* first = renderer->getPass(technique, 0);
        // The shader's batching policy says which parameters the hash is to skip; without a policy
        // the material's default mask applies.
        const vantor::Ptr<vantor::video::CBatchingPolicy> batching =
            first != nullptr && first->shader ? first->shader->getBatchInfo() : nullptr;
        material.updateTechniqueHash(technique,
                                     batching ? batching->getBatchingSemanticMask() : CMaterial::kDefaultSkipMask);
    }
    return material.getTechniqueHash(technique);
}

// Uses the technique each material has at the moment. The creation serial settles what the keys
// and light records leave equal, and a material never comes before itself.
bool CompareMaterials(CMaterial& a, CMaterial& b) {
    const uint64_t keyA = MaterialSortKey(a);
    const uint64_t keyB = MaterialSortKey(b);
    if (keyA != keyB) {
        return keyA < keyB;
    }
    const uint64_t recordA = LightRecordSerial(a);
    const uint64_t recordB = LightRecordSerial(b);
    if (recordA != recordB) {
        return recordA < recordB;
    }
    return a.getCreationSerial() < b.getCreationSerial();
}

bool AreSegmentsBatchable(CMaterial& a, uint8_t techniqueA, CMaterial& b, uint8_t techniqueB, uint32_t maskLow,
                          uint32_t maskHigh) {
    // The keys are a quick way to reject most pairs. They are hashes and can agree by chance, so
    // the passes and parameters are compared in full below.
    if (GetTechniqueStateKey(a, techniqueA) != GetTechniqueStateKey(b, techniqueB) ||
        GetParameterKey(a, techniqueA) != GetParameterKey(b, techniqueB) || a.getGameData() != b.getGameData()) {
        return false;
    }
    const CMaterialRenderer& rendererA = *a.getMaterialRenderer();
    const CMaterialRenderer& rendererB = *b.getMaterialRenderer();
    // Needed although the keys agree: a technique out of range yields the same all-ones parameter
    // key on both sides.
    if (techniqueA >= rendererA.getTechniqueCount() || techniqueB >= rendererB.getTechniqueCount()) {
        return false;
    }
    const uint8_t passes = rendererA.getTechnique(techniqueA).passCount;
    if (passes != rendererB.getTechnique(techniqueB).passCount) {
        return false;
    }
    for (uint8_t pass = 0; pass < passes; ++pass) {
        const SRenderPass* passA = rendererA.getPass(techniqueA, pass);
        const SRenderPass* passB = rendererB.getPass(techniqueB, pass);
        if (passA->shader != passB->shader || !(passA->renderState == passB->renderState)) {
            return false;
        }
    }
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. maskHigh 1 with
    // maskLow 2 gives 0x100000002.
    const uint64_t mask = uint64_t{maskHigh} << 32 | maskLow;
    return a.areParametersEqual(techniqueA, passes, b, techniqueB, mask);
}

bool DefaultEntryDrawsFirst(const SDefaultNodeEntry& a, const SDefaultNodeEntry& b) {
    if (a.sortKey != b.sortKey) {
        // Higher sort keys draw first, whereas lower depth bands do.
        return a.sortKey > b.sortKey;
    }
    if (a.depthBand != b.depthBand) {
        return a.depthBand < b.depthBand;
    }
    // This has to come before the comparisons below, which dereference both materials.
    if (a.material == nullptr || b.material == nullptr) {
        return MissingMaterialDrawsFirst(a.material, a.node, b.material, b.node);
    }
    if (a.material != b.material) {
        return CompareMaterials(*a.material, *b.material);
    }
    return SameMaterialEntryDrawsFirst(a.node, a.renderData, b.node, b.renderData);
}

bool TransparentEntryDrawsFirst(const STransparentNodeEntry& a, const STransparentNodeEntry& b) {
    if (a.sortKey != b.sortKey) {
        return a.sortKey > b.sortKey;
    }
    if (a.distance != b.distance) {
        // The farther entry draws first, so that nearer ones blend over it. The distances must be
        // exactly equal for the materials to count.
        return a.distance > b.distance;
    }
    if (a.material == nullptr || b.material == nullptr) {
        return MissingMaterialDrawsFirst(a.material, a.node, b.material, b.node);
    }
    // Entries that could share a batch are ordered by their render data even when their material
    // objects differ; ordering them by material serial would ignore those values.
    if (AreSegmentsBatchable(*a.material, a.material->getTechnique(), *b.material, b.material->getTechnique(),
                             kBatchingSkipMaskLow, 0)) {
        return SameMaterialEntryDrawsFirst(a.node, a.renderData, b.node, b.renderData);
    }
    return CompareMaterials(*a.material, *b.material);
}

void SortDefaultEntries(std::vector<SDefaultNodeEntry>& entries) {
    // Heap sort does not keep the order of equal elements, which is why the comparison goes on to
    // nodes and render data.
    vantor::core::heapsort(entries, DefaultEntryDrawsFirst);
}

void SortTransparentEntries(std::vector<STransparentNodeEntry>& entries) {
    // Works on the techniques the materials have now; changing one afterwards leaves the list in
    // its old order.
    vantor::core::heapsort(entries, TransparentEntryDrawsFirst);
}

// The choice of a hardware-skinning technique for a material: its current technique or the next one, when
// that technique's shaders read the skin streams and the renderer has a bone palette.
#include "Render/ColladaScene.h"

#include "tests/vantor/video/MaterialTestShader.h"

#include "vantor/core/startup.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/SRenderPass.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace vantor::video;

// A mask holds one bit per vertex attribute a shader reads. Skinning takes the weights and the
// indices together, so kSkinMask sets both bits on top of the position.
constexpr uint32_t kPlainMask = 1u << EVA_POSITION;
constexpr uint32_t kSkinMask = kPlainMask | 1u << EVA_SKIN_WEIGHTS | 1u << EVA_SKIN_INDICES;

// One row sets the renderer up and gives the expected result: techniqueMasks[i] is what the only
// shader of technique i reads, while current and chosen are technique indices before and after the
// call.
struct SkinningCase {
    const char* name;
    bool palette;
    std::array<uint32_t, 3> techniqueMasks;
    uint8_t current;
    uint8_t chosen;
};

class SelectSupportedTechniqueTest : public ::testing::TestWithParam<SkinningCase> {
protected:
    // The fixture object outlives the locals of the test body, so the renderer and material are
    // released before shutdown() runs.
    SelectSupportedTechniqueTest() { vantor::core::startup(); }
    ~SelectSupportedTechniqueTest() override { vantor::core::shutdown(); }
};

TEST_P(SelectSupportedTechniqueTest, TakesTheFirstOfCurrentAndNextThatSkinsOnTheGpu) {
    const SkinningCase& c = GetParam();
    // Each technique is handed the address of its pass. A fixed array keeps those addresses valid
    // while the vector of techniques grows.
    std::array<SRenderPass, 3> passes;
    std::vector<CMaterialRenderer::STechnique> techniques;
    const char* names[] = {"first", "second", "third"};
    for (size_t i = 0; i < passes.size(); ++i) {
        passes[i].shader = vantor::Ptr<IShader>(new vantor::testing::MaterialTestShader(nullptr, names[i], {}));
        passes[i].shader->setVertexAttributeMask(c.techniqueMasks[i]);
        techniques.emplace_back(vantor::core::SSharedString(names[i]), 1, &passes[i]);
    }
    std::vector<SShaderParameterDef> parameters{SShaderParameterDef("Color", ESPS_NONE, ESPVT_FLOAT4, 1, 0xFFFFFFFF)};
    if (c.palette) {
        // The palette is declared with the bone-matrix semantic, here 16 matrices. Without this
        // entry the masks alone must not lead to a switch, as in NoBonePalette.
        parameters.emplace_back("Bone Matrices", ESPS_BONE_MATRICES, ESPVT_FLOAT4X4, 16, 0xFFFFFFFF);
    }
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer("skin", parameters, techniques));
    const vantor::Ptr<CMaterial> material = CMaterial::allocate(renderer, "skin");
    material->setTechnique(c.current);

    SelectSupportedTechnique(*material);
    EXPECT_EQ(material->getTechnique(), c.chosen);
}

// The search looks one step ahead and does not wrap: with current 0 a skinning technique at 2 is
// not reached, and with current 2 the one at 0 is not either. When neither candidate fits, the
// current technique stays.
INSTANTIATE_TEST_SUITE_P(
    Techniques, SelectSupportedTechniqueTest,
    ::testing::Values(
        SkinningCase{"CurrentSkins", true, {kPlainMask, kSkinMask, kSkinMask}, 1, 1},
        SkinningCase{"NextSkins", true, {kPlainMask, kSkinMask, kPlainMask}, 0, 1},
        SkinningCase{"OnlyTheOneAfterNextSkins", true, {kPlainMask, kPlainMask, kSkinMask}, 0, 0},
        SkinningCase{"LastTechniqueHasNoNext", true, {kSkinMask, kPlainMask, kPlainMask}, 2, 2},
        SkinningCase{
            "WeightsWithoutIndices", true, {kPlainMask, kPlainMask | 1u << EVA_SKIN_WEIGHTS, kPlainMask}, 0, 0},
        SkinningCase{"NoBonePalette", false, {kPlainMask, kSkinMask, kPlainMask}, 0, 0}),
    [](const ::testing::TestParamInfo<SkinningCase>& info) { return std::string(info.param.name); });

} // namespace

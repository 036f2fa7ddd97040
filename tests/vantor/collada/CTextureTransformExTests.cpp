// The texture transform: its blends, its matrix against GLM, and channels evaluated each on its own keys.
#include "vantor/collada/animation_track/CTextureTransformEx.h"

#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace vantor;
using namespace vantor::collada;
using animation_track::CTextureTransformEx;
using tests::SamplerKeys;
using tests::TrackOf;

using TTexture = std::array<float, 5>; // offset U, offset V, rotation in degrees, scale U, scale V

const CTextureTransformEx& Texture() {
    return CTextureTransformEx::getInstance();
}

TEST(CTextureTransformEx, BlendWeighsEveryComponentAndLeavesItsInputsAlone) {
    const TTexture values[] = {{0.5f, 0.25f, 30, 2, 3}, {1, 2, 40, 4, 6}};
    const TTexture before[] = {values[0], values[1]};
    TTexture out{};
    const float one = 1.0f;
    Texture().blend(values, &one, 1, out.data());
    EXPECT_EQ(out, values[0]); // a scale of 2 stays 2
    const float weights[] = {0.25f, 0.75f};
    Texture().blend(values, weights, 2, out.data());
    EXPECT_EQ(out, (TTexture{0.875f, 1.5625f, 37.5f, 3.5f, 5.25f}));
    EXPECT_EQ(values[0], before[0]);
    EXPECT_EQ(values[1], before[1]);
    Texture().blend(values, weights, 0, out.data());
    EXPECT_EQ(out, (TTexture{0, 0, 0, 1, 1}));
}

TEST(CTextureTransformEx, AdditiveScalesAddTheirChangeFromOne) {
    const TTexture values[] = {{0.5f, 0, 10, 2, 1}, {0.25f, 0, 20, 3, 0.5f}};
    TTexture out{};
    const float one = 1.0f;
    Texture().blendAdditive(values, &one, 1, out.data());
    EXPECT_EQ(out, values[0]);
    const float halves[] = {0.5f, 0.5f};
    Texture().blendAdditive(values, halves, 2, out.data());
    EXPECT_EQ(out, (TTexture{0.375f, 0, 15, 2.5f, 0.75f}));
    EXPECT_EQ(values[1], (TTexture{0.25f, 0, 20, 3, 0.5f}));
}

// Transforms of homogeneous texture coordinates (s, t, 1).
glm::mat3 Move(float u, float v) {
    return {1, 0, 0, 0, 1, 0, u, v, 1};
}
glm::mat3 Scale(float u, float v) {
    return {u, 0, 0, 0, v, 0, 0, 0, 1};
}
glm::mat3 Turn(float theta) {
    return {std::cos(theta), std::sin(theta), 0, -std::sin(theta), std::cos(theta), 0, 0, 0, 1};
}

TEST(CTextureTransformEx, TheMatrixScalesAndTurnsAboutTheCentreThenMoves) {
    const float components[][5] = {{0, 0, 90, 1, 1}, {0.2f, -0.3f, 33, 1.5f, 0.75f}, {1, 2, -120, 0.5f, 4}};
    for (const auto& c : components) {
        const core::matrix4 matrix = CTextureTransformEx::buildMatrix(c);
        const float theta = c[2] / 180.0f * std::numbers::pi_v<float>;
        // The 3 x 3 texture transform of (s, t, 1): its columns are elements 0-1, 4-5 and 8-9.
        const glm::mat3 expected = Move(0.5f, 0.5f) * Scale(c[3], c[4]) * Turn(theta) * Move(c[0] - 0.5f, c[1] - 0.5f);
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                const float wanted = column < 3 && row < 2          ? expected[column][row]
                                     : column == row && column >= 2 ? 1.0f
                                                                    : 0.0f;
                EXPECT_NEAR(matrix.M[4 * column + row], wanted, 2e-6f)
                    << "element " << 4 * column + row << " at " << c[2] << " degrees";
            }
        }
    }
    // A right angle is built with pi: its cosine is the float nearest 0 that pi gives, not 3.141596's 1.7e-6.
    const float quarter[] = {0, 0, 90, 1, 1};
    EXPECT_LT(std::fabs(CTextureTransformEx::buildMatrix(quarter).M[0]), 1e-7f);
    EXPECT_EQ(CTextureTransformEx::buildMatrix(quarter).M[1], 1.0f);
}

class CTextureTransformExTest : public tests::AnimationTest {};

TEST_F(CTextureTransformExTest, HintedEvaluationInterpolatesEachChannelOnItsOwnKeys) {
    // Offset U over 0 to 100 ms, scale U over 0 to 1000 ms; offset V, rotation and scale V are defaults.
    tools::STrackDescription track = TrackOf("skin", SamplerKeys(115, {0, 100}, {0, 1}));
    track.samplers.push_back(SamplerKeys(118, {0, 1000}, {1, 3}));
    track.parameter = "texture0";
    track.targetInfo = true;
    track.defaultValue = tools::FloatBytes({0, 0.25f, 45, 1, 2});
    const CColladaDatabase database = LoadAnimation(tests::AnimationOf({track}));
    const CAnimationTrackEx& texture = ClassOf(database, 0);
    EXPECT_EQ(&texture, &Texture());

    int32_t hint = 7;
    TTexture value{};
    texture.getValueHinted(Context(database, 0), 50.0f, value.data(), hint, true);
    EXPECT_EQ(value, (TTexture{0.5f, 0.25f, 45, 1.1f, 2}));
    EXPECT_EQ(hint, 7);
    texture.getValueHinted(Context(database, 0), 500.0f, value.data(), hint, true);
    EXPECT_EQ(value, (TTexture{1, 0.25f, 45, 2, 2}));
    texture.getValueHinted(Context(database, 0), 500.0f, value.data(), hint, false);
    EXPECT_EQ(value, (TTexture{1, 0.25f, 45, 1, 2}));
    // The plain evaluation indexes every channel by the first channel's keys.
    texture.getValue(Context(database, 0), 50.0f, value.data(), true);
    EXPECT_EQ(value, (TTexture{0.5f, 0.25f, 45, 2, 2}));

    // Applied as the matrix of those components, by the record's parameter index.
    const Ptr<video::CMaterialRenderer> renderer(new video::CMaterialRenderer(
        "textured", {video::SShaderParameterDef("texture0", video::ESPS_NONE, video::ESPVT_FLOAT4X4, 1, 0xFFFFFFFF)}));
    const Ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, "textured");
    const animation_track::CMaterialApplicatorInfo info("texture0", renderer->getParameterID("texture0"));
    texture.applyValueHinted(Context(database, 0), 50.0f, material.get(), &info, hint, true);
    core::matrix4 applied;
    material->getParameterMatrix(info.getParameterIndex(), 0, applied);
    const float hinted[] = {0.5f, 0.25f, 45, 1.1f, 2};
    EXPECT_EQ(applied, CTextureTransformEx::buildMatrix(hinted));
    // Nothing can be read back.
    TTexture untouched{9, 9, 9, 9, 9};
    texture.getTargetValue(material.get(), &info, untouched.data());
    EXPECT_EQ(untouched, (TTexture{9, 9, 9, 9, 9}));
}

} // namespace

// What track classes make of their keys and values: quantized and single-component keys, angles, blends,
// differences, byte colours, the light colour read back, visibility, and the additive rotation blend
// against GLM.
#include "vantor/collada/CAnimationTrackEx.h"

#include "vantor/collada/animation_track/ApplierMixins.h"
#include "vantor/collada/animation_track/CFloatEx.h"
#include "vantor/collada/animation_track/CVirtualEx.h"
#include "vantor/collada/animation_track/CVisibilityEx.h"
#include "vantor/collada/animation_track/CWeightEx.h"
#include "vantor/collada/blendQuaternions.h"
#include "vantor/core/quaternion.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/SColor.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::collada;
using namespace vantor::collada::animation_track;
using core::quaternion;
using core::vector3df;
using tests::AnimationOf;
using tests::SamplerKeys;
using tests::TrackOf;
using tools::EKeyStorage;
using tools::FloatBytes;

// Hands out the class itself, so a test can call its blends, differences and target access
// directly, without loading a track.
template <class T, class Mixin> const CAnimationTrackEx& ClassFor() {
    return CVirtualEx<CApplyValueEx<T, Mixin>>::getInstance();
}
const CAnimationTrackEx& Positions() {
    return ClassFor<vector3df, CSceneNodePositionMixin<float>>();
}
const CAnimationTrackEx& Rotations() {
    return ClassFor<quaternion, CSceneNodeQuaternionMixin<float>>();
}
// The -1 selects the whole value, so all four bytes take part in blends and differences.
const CAnimationTrackEx& Colors() {
    using V = unsigned char[4];
    return ClassFor<V, CMixin<unsigned char, 4, SMaterialSetParam<SAnimationTypes<V, video::SColor>>, -1>>();
}
// The value has three bytes, so a light's alpha has no place in it.
const CAnimationTrackEx& LightColors() {
    return ClassFor<vector3df, CLightColorMixin<unsigned char>>();
}

class TrackValueTest : public tests::AnimationTest {};

// The stored 100, -100 and 0 decode to 1 + 0.01 * 100 = 2, 2 - 0.01 * 100 = 1 and 3 + 0 = 3. The
// offsets differ per component, so mixing them up would show.
TEST_F(TrackValueTest, QuantizedKeysDecodeAsOffsetPlusScaleTimesTheInteger) {
    struct SCase {
        EKeyStorage storage;
        int32_t encoding;
    };
    // Storage and encoding have to agree: 1 goes with short keys and 0 with char keys. 100 and
    // -100 fit into a signed byte, so the same keys serve both.
    const SCase cases[] = {{EKeyStorage::Short, 1}, {EKeyStorage::Char, 0}};
    std::vector<tools::STrackDescription> tracks;
    for (const SCase& c : cases) {
        tools::STrackDescription track = TrackOf("hero", SamplerKeys(1, {0}, {100, -100, 0}, 3, c.storage));
        track.quantization = c.encoding;
        track.scales = {0.01f, 0.01f, 0.01f};
        track.offsets = {1, 2, 3};
        tracks.push_back(track);
    }
    const CColladaDatabase database = LoadAnimation(AnimationOf(tracks));
    for (int32_t i = 0; i < 2; ++i) {
        // The only key is at time 0, and its value holds at 500 ms too.
        EXPECT_EQ(ValueAt<vector3df>(database, i, 500.0f), vector3df(2, 1, 3)) << "encoding " << cases[i].encoding;
    }
}

TEST_F(TrackValueTest, ASingleComponentTrackTakesTheOtherComponentsFromItsDefault) {
    tools::STrackDescription track = TrackOf("hero", SamplerKeys(3, {0, 100}, {5, 6}));
    track.targetInfo = true;
    // Mask 2 is bit 1, so the keys drive Y while X and Z come from the default.
    track.componentMask = 2;
    // The default Y of 8 is neither of the keys 5 and 6, so it would be noticed if it got through.
    track.defaultValue = FloatBytes({0.1f, 8, 0.3f});
    const CColladaDatabase database = LoadAnimation(AnimationOf({track}));
    EXPECT_EQ(ValueAt<vector3df>(database, 0, 0.0f), vector3df(0.1f, 5, 0.3f));
    EXPECT_EQ(ValueAt<vector3df>(database, 0, 100.0f), vector3df(0.1f, 6, 0.3f));
    // Between the keys only the animated component moves; the defaults stay exactly as stored.
    EXPECT_EQ(ValueAt<vector3df>(database, 0, 30.0f), vector3df(0.1f, 0.7f * 5 + 0.3f * 6, 0.3f));
}

TEST_F(TrackValueTest, AnAngleTrackRotatesAboutItsAxis) {
    // The keys of kind 8 are angles in radians, here from a half turn down to none.
    tools::STrackDescription track = TrackOf("hero", SamplerKeys(8, {0, 100}, {std::numbers::pi_v<float>, 0}));
    track.targetInfo = true;
    // For an angle track the default value holds the rotation axis, here Z.
    track.defaultValue = FloatBytes({0, 0, 1});
    const CColladaDatabase database = LoadAnimation(AnimationOf({track}));
    // A turn by an angle about an axis is the axis times the sine of half the angle, with the
    // cosine of that half as W. For pi about Z this is (0, 0, 1, 0).
    const quaternion half = ValueAt<quaternion>(database, 0, 0.0f);
    EXPECT_FLOAT_EQ(half.X, 0.0f);
    EXPECT_FLOAT_EQ(half.Y, 0.0f);
    EXPECT_FLOAT_EQ(half.Z, 1.0f);
    // The cosine of the float nearest to pi / 2 is not quite 0, and EXPECT_FLOAT_EQ allows only a
    // few units in the last place, which next to 0 is almost nothing.
    EXPECT_NEAR(half.W, 0.0f, 1e-7f);
    // Angles interpolate before they become rotations: a quarter turn halfway.
    const quaternion quarter = ValueAt<quaternion>(database, 0, 50.0f);
    // At 50 ms the angle is pi / 2, and its half, pi / 4, goes into sine and cosine.
    EXPECT_FLOAT_EQ(quarter.Z, std::sin(std::numbers::pi_v<float> / 4));
    EXPECT_FLOAT_EQ(quarter.W, std::cos(std::numbers::pi_v<float> / 4));
}

TEST_F(TrackValueTest, VectorBlendsTakeOneValueAsItIsAndWeighSeveral) {
    const vector3df values[] = {{4, 8, 12}, {-4, 0, 4}};
    const float weights[] = {0.25f, 0.75f};
    for (const bool additive : {false, true}) {
        // Starts from a value no blend here gives, so a call that writes nothing is noticed.
        vector3df out(9, 9, 9);
        // Returns a copy of out, so each result can be compared before the next call overwrites
        // it.
        const auto blend = [&](int count) {
            additive ? Positions().blendAdditive(values, weights, count, &out)
                     : Positions().blend(values, weights, count, &out);
            return out;
        };
        // The weight of 0.25 is not applied to a single value; applying it would give (1, 2, 3).
        EXPECT_EQ(blend(1), vector3df(4, 8, 12)) << "additive " << additive;
        // X is 4 * 0.25 - 4 * 0.75 = -2, Y is 8 * 0.25 + 0 = 2 and Z is 12 * 0.25 + 4 * 0.75 = 6.
        EXPECT_EQ(blend(2), vector3df(-2, 2, 6)) << "additive " << additive;
        // With no values the output is set to zero, not left with the result of the call before.
        EXPECT_EQ(blend(0), vector3df(0, 0, 0)) << "additive " << additive;
    }
    // The plain float classes weigh a single value too.
    const float floats[] = {8, 4};
    float sum = -1.0f;
    CFloatEx::getInstance().blend(floats, weights, 1, &sum);
    // 8 * 0.25 = 2, where the vector class above would have answered 8.
    EXPECT_EQ(sum, 2.0f);
    CFloatEx::getInstance().blend(floats, weights, 0, &sum);
    EXPECT_EQ(sum, 0.0f);
    CWeightEx::getInstance().blendWeights(floats, weights, 2, &sum);
    // 8 * 0.25 + 4 * 0.75 = 5.
    EXPECT_EQ(sum, 5.0f);
}

// Each further value is slerped in by its weight divided by the sum of the weights up to and
// including it. The order of the values therefore matters, and the expected results repeat the
// same steps.
TEST_F(TrackValueTest, RotationBlendsSlerpByTheWeightSoFar) {
    // Components are in the order X, Y, Z, W: no rotation, a quarter turn about Z, and a turn
    // about X.
    const quaternion values[] = {{0, 0, 0, 1}, {0, 0, 0.70710678f, 0.70710678f}, {0.6f, 0, 0, 0.8f}};
    quaternion out;
    quaternion expected;
    const float even[] = {1, 1};
    Rotations().blend(values, even, 2, &out);
    // The fraction is 1 / (1 + 1) = 0.5, so the weights need not add up to 1.
    EXPECT_EQ(out, expected.slerp(values[0], values[1], 0.5f));
    const float three[] = {0.5f, 0.25f, 0.25f};
    Rotations().blend(values, three, 3, &out);
    quaternion step;
    // The second value comes in by 0.25 / (0.5 + 0.25) = 1/3 and the third by 0.25 / 1 = 0.25.
    step.slerp(values[0], values[1], 1.0f / 3.0f);
    EXPECT_EQ(out, expected.slerp(step, values[2], 0.25f));
    // Leading values of weight 0 leave the first value; no 0 / 0.
    const float none[] = {0, 0, 0.5f};
    Rotations().blend(values, none, 2, &out);
    EXPECT_EQ(out, values[0]);
    Rotations().blend(values, none, 3, &out);
    // The first weight above 0 makes the fraction 0.5 / 0.5 = 1, which goes all the way to the
    // third value.
    EXPECT_EQ(out, expected.slerp(values[0], values[2], 1.0f));
    Rotations().blend(values, none, 0, &out);
    // Without values the result is no rotation, not what out held before.
    EXPECT_EQ(out, quaternion());
    // The additive blend is blendQuaternions.
    Rotations().blendAdditive(values, three, 3, &out);
    // The comparison is exact, and the results of blendQuaternions itself are checked against GLM
    // in the tests below.
    blendQuaternions(values, three, 3, expected);
    EXPECT_EQ(out, expected);
}

TEST_F(TrackValueTest, DifferencesTakeEachComponentByItsMode) {
    const vector3df values[] = {{10, 20, 30}, {1, 2, 3}, {100, 200, 300}, {50, 60, 70}};
    vector3df out(7, 7, 7);
    Positions().getDelta(values, 2, &out);
    // With two values the difference is the first less the second.
    EXPECT_EQ(out, vector3df(9, 18, 27));
    Positions().getDelta(values, 4, &out);
    // With four values two differences are added: X is (10 - 1) + (100 - 50) = 59, Y is 18 + 140 =
    // 158 and Z is 27 + 230 = 257.
    EXPECT_EQ(out, vector3df(59, 158, 257));
    // Modes 33: X 1 (the change), Y 0 (copied), Z 2 (left as it was).
    out = {7, 7, 7};
    Positions().getDeltaMasked(values, 2, 33, &out);
    // Each component has two bits of the mode, X lowest: 33 is binary 10 00 01. Y is copied from
    // the first value, 20.
    EXPECT_EQ(out, vector3df(9, 20, 7));
    Positions().getDeltaMasked(values, 4, 33, &out);
    // With four values the copied Y comes from the third value, 200, not from the first.
    EXPECT_EQ(out, vector3df(59, 200, 7));
    // Any count but 2 reads four values.
    Positions().getDeltaMasked(values, 3, 0x1F, &out);
    // 0x1F is mode 3 for X and Y and mode 1 for Z. out was not reset, and mode 3 leaves X and Y at
    // the 59 and 200 of the call before. Only Z is computed here, and its 257 needs all four
    // values.
    EXPECT_EQ(out, vector3df(59, 200, 257));
    // Bytes wrap; rotations have no differences.
    const uint8_t bytes[] = {10, 0, 5, 255, 20, 1, 5, 0};
    uint8_t change[4] = {};
    Colors().getDelta(bytes, 2, change);
    // 10 - 20 = -10 wraps to 246 and 0 - 1 to 255; 5 - 5 stays 0 and 255 - 0 stays 255.
    EXPECT_EQ(std::vector<uint8_t>(change, change + 4), (std::vector<uint8_t>{246, 255, 0, 255}));
    const quaternion rotations[] = {{0, 0, 0, 1}, {0, 0, 1, 0}};
    quaternion untouched(1, 2, 3, 4);
    // 0x55 is mode 1 for all four components, and still nothing is written.
    Rotations().getDeltaMasked(rotations, 2, 0x55, &untouched);
    EXPECT_EQ(untouched, quaternion(1, 2, 3, 4));
}

TEST_F(TrackValueTest, ByteBlendsSumInFloatAndTruncate) {
    const uint8_t colors[] = {255, 0, 3, 1, 0, 255, 0, 0};
    uint8_t out[4] = {};
    const float halves[] = {0.5f, 0.5f};
    Colors().blend(colors, halves, 2, out);
    // The sums are 127.5, 127.5, 1.5 and 0.5; rounding to nearest would not give these bytes.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{127, 127, 1, 0}));
    // A negative sum keeps its low 8 bits, as the additive sampling of differences needs.
    const uint8_t pair[] = {5, 5, 5, 5, 0, 10, 5, 0};
    const float difference[] = {-1.0f, 1.0f};
    Colors().blendAdditive(pair, difference, 2, out);
    // Weights -1 and 1 make the second colour less the first: -5 is kept as 251, 10 - 5 is 5, and
    // 5 - 5 is 0.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{251, 5, 0, 251}));
    const uint8_t lights[] = {200, 100, 0, 100, 0, 51};
    uint8_t light[3] = {};
    LightColors().blend(lights, halves, 2, light);
    // (200 + 100) / 2 = 150 and 100 / 2 = 50, and 51 / 2 = 25.5 is cut to 25.
    EXPECT_EQ(std::vector<uint8_t>(light, light + 3), (std::vector<uint8_t>{150, 50, 25}));
}

TEST_F(TrackValueTest, LightColourBytesAreColourFloatsOutOf255) {
    const Ptr<video::CLight> light = video::CLight::allocate();
    light->setDiffuseColor(video::SColorf(1.0f, 0.5f, 0.0f, 0.25f));
    uint8_t bytes[3] = {};
    LightColors().getTargetValue(light.get(), nullptr, bytes);
    // 0.5 * 255 = 127.5 is cut to 127 as in the byte blends. The alpha of 0.25 is not read.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{255, 127, 0}));
    const uint8_t written[] = {255, 0, 51};
    LightColors().setTargetValue(written, light.get(), nullptr);
    // 51 / 255 is 0.2. Writing sets alpha to 1, so the earlier 0.25 is lost.
    EXPECT_EQ(light->getDiffuseColor(), video::SColorf(1.0f, 0.0f, 0.2f, 1.0f));
}

// Only values whose weight is not 0 count. The plain blend starts from visible and one hidden
// value hides; the additive blend starts from hidden and one visible value shows. With all weights
// 0 nothing counts, so the last case gives 1 and 0.
TEST_F(TrackValueTest, VisibilityBlendsHideOnAnyHiddenValueAndAddOnAnyVisibleOne) {
    const CAnimationTrackEx& visibility = CVisibilityEx::getInstance();
    struct SCase {
        std::array<int32_t, 2> values;
        std::array<float, 2> weights;
        int32_t blended;
        int32_t added;
    };
    const SCase cases[] = {
        {{1, 0}, {1.0f, 0.0f}, 1, 1},
        {{1, 0}, {0.5f, 0.5f}, 0, 1},
        {{0, 0}, {1.0f, 1.0f}, 0, 0},
        {{1, 1}, {0.0f, 0.0f}, 1, 0},
    };
    const Ptr<scene::ISceneNode> node(new scene::CEmptySceneNode(1));
    for (const SCase& c : cases) {
        int32_t out = -1;
        visibility.blend(c.values.data(), c.weights.data(), 2, &out);
        EXPECT_EQ(out, c.blended);
        visibility.blendAdditive(c.values.data(), c.weights.data(), 2, &out);
        EXPECT_EQ(out, c.added);
        visibility.blendAndApply(c.values.data(), c.weights.data(), 2, node.get(), nullptr);
        // Applying has to leave the node in the state that the blend into out reported.
        EXPECT_EQ(node->isVisible(), c.blended == 1);
        visibility.blendAdditiveAndApply(c.values.data(), c.weights.data(), 2, node.get(), nullptr);
        EXPECT_EQ(node->isVisible(), c.added == 1);
        // The whole flag is read back, not only its first byte.
        out = -1;
        // The node still has the state of the additive call, hence c.added below. out was set to
        // -1, all bits on, so writing a single byte would leave the upper ones set and not give 0
        // or 1.
        visibility.getTargetValue(node.get(), nullptr, &out);
        EXPECT_EQ(out, c.added);
    }
}

TEST_F(TrackValueTest, VisibilityKeysAreVisibleFromOneAndNeverInterpolate) {
    const CColladaDatabase database =
        LoadAnimation(AnimationOf({TrackOf("hero", SamplerKeys(24, {0, 100, 200}, {0.999f, 1.0f, 0.0f}))}));
    // 0.999 is below 1 and counts as hidden; it is not rounded up.
    EXPECT_EQ(ValueAt<int32_t>(database, 0, 0.0f), 0);
    EXPECT_EQ(ValueAt<int32_t>(database, 0, 100.0f), 1);
    // Interpolating would give 0.1 here and hide the node; the key at 100 ms holds until the one
    // at 200 ms.
    EXPECT_EQ(ValueAt<int32_t>(database, 0, 190.0f), 1);
    const Ptr<scene::ISceneNode> node(new scene::CEmptySceneNode(1));
    ClassOf(database, 0).applyValue(Context(database, 0), 50.0f, node.get(), nullptr, true);
    EXPECT_FALSE(node->isVisible());
    // The call allows interpolation, which would give 0.5 and hide the node, so this shows that
    // the class ignores the permission.
    ClassOf(database, 0).applyValue(Context(database, 0), 150.0f, node.get(), nullptr, true);
    EXPECT_TRUE(node->isVisible());
}

TEST(BlendQuaternions, AgreesWithGLMAxisAndAngleSteps) {
    // A fixed seed gives the same sequence of engine values on each run, so a failing round can be
    // repeated.
    std::mt19937 engine(80);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Weights below 0 turn backwards and weights above 1 turn further than the value itself.
    std::uniform_real_distribution<float> weight(-1.0f, 2.0f);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + round % 4;
        std::vector<quaternion> values;
        std::vector<float> weights;
        glm::quat expected(1, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            // glm::quat takes W first and quaternion takes it last. Both sides are built from the
            // same q, so the order in which the compiler makes the four draws does not matter.
            const glm::quat q = glm::normalize(glm::quat(unit(engine), unit(engine), unit(engine), unit(engine)));
            values.emplace_back(q.x, q.y, q.z, q.w);
            // The second value gets exactly 1, the weight at which a value is taken as it is,
            // without going through axis and angle.
            weights.push_back(i == 1 ? 1.0f : weight(engine));
            // The angle as 2 acos w: GLM 0.9.9's glm::angle answers 2 pi less that for w below -cos 0.5.
            expected =
                expected * (weights[i] == 1.0f ? q : glm::angleAxis(2.0f * std::acos(q.w) * weights[i], glm::axis(q)));
        }
        quaternion out;
        blendQuaternions(values.data(), weights.data(), count, out);
        // q and -q are the same rotation, but comparing the components demands the same sign as
        // well.
        EXPECT_NEAR(out.X, expected.x, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.Y, expected.y, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.Z, expected.z, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.W, expected.w, 1e-5f) << "round " << round;
    }
    // No rotation from a value without an axis, or whose w is past 1.
    const quaternion degenerate[] = {{0, 0, 0, 1}, {0, 0, 0.5f, 1.5f}, {0, 0, 0.70710678f, 0.70710678f}};
    const float weights[] = {0.5f, 0.5f, 0.5f};
    quaternion out;
    blendQuaternions(degenerate, weights, 2, out);
    // Neither the value without an axis nor the one with W 1.5 adds anything, so two of them leave
    // no rotation.
    EXPECT_EQ(out, quaternion());
    blendQuaternions(degenerate, weights, 3, out);
    // The third value is a turn by pi / 2; weight 0.5 makes it pi / 4, and half of that goes into
    // the sine.
    EXPECT_NEAR(out.Z, std::sin(std::numbers::pi_v<float> / 8), 1e-6f);
}

TEST(BlendQuaternions, LongBlendsAgreeWithGLMAcrossEveryValue) {
    // Blends of 5 to 11 values, among them values that add no rotation (no axis, w past 1) and values of weight
    // exactly 1 (taken as they are, w past 1 or not), in every position.
    std::mt19937 engine(81);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> weight(-1.0f, 2.0f);
    const quaternion noAxis(0, 0, 0, 1);
    const quaternion pastOne(0, 0, 0.5f, 1.5f);
    for (int round = 0; round < 100; ++round) {
        // 5 to 11 values, changing with the round.
        const int count = 5 + round % 7;
        std::vector<quaternion> values;
        std::vector<float> weights;
        glm::quat expected(1, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            // 3 and 7 share no factor, so seven values in a row meet all seven kinds: round 0 runs
            // 0, 3, 6, 2, 5, 1, 4. The round shifts this sequence, so a kind is not tied to one
            // position.
            const int kind = (round + 3 * i) % 7;
            // Kind 1 is a random rotation of weight 1 and kind 4 the value with W past 1 at weight
            // 1. The other kinds draw their weight.
            const float w = kind == 1 || kind == 4 ? 1.0f : weight(engine);
            quaternion value;
            if (kind == 2) {
                value = noAxis;
            } else if (kind == 3 || kind == 4) {
                value = pastOne;
            } else {
                const glm::quat q =
                    glm::normalize(glm::quat(unit(engine), unit(engine), unit(engine), unit(engine)));
                value = quaternion(q.x, q.y, q.z, q.w);
            }
            values.push_back(value);
            weights.push_back(w);
            // Built from value and not from the random draw, so the special values take the same
            // path; W moves to the front for GLM.
            const glm::quat q(value.W, value.X, value.Y, value.Z);
            if (w == 1.0f) {
                // At weight 1 the value is multiplied in without being normalized, so after a kind
                // 4 the result is no longer of length 1.
                expected = expected * q;
            } else if (kind != 2 && kind != 3) {
                // Kinds 2 and 3 are kept out because they add no rotation: the one has no axis to
                // turn about, and the arc cosine of 1.5 is not a number and would spoil the whole
                // product.
                expected = expected * glm::angleAxis(2.0f * std::acos(q.w) * w, glm::axis(q));
            }
        }
        quaternion out;
        blendQuaternions(values.data(), weights.data(), count, out);
        // One expected value covers the whole chain, so a value skipped or taken in the wrong
        // order shows up here.
        EXPECT_NEAR(out.X, expected.x, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.Y, expected.y, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.Z, expected.z, 1e-5f) << "round " << round;
        EXPECT_NEAR(out.W, expected.w, 1e-5f) << "round " << round;
    }
}

} // namespace

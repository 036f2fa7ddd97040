// Every track type in every key encoding, evaluated at a time between its keys and written into a real
// target: scene-node position, rotation, scale and visibility, a camera, a light, an emitter's floats, a
// material's parameters and texture matrix, and a morphing mesh's weight.
#include "vantor/collada/CAnimationTrackEx.h"

#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/collada/animation_track/CTextureTransformEx.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tools/bdae/SkinDatabase.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::collada;
using animation_track::CMaterialApplicatorInfo;
using tests::SamplerKeys;
using tests::TrackOf;
using tools::EKeyStorage;
using tools::FloatBytes;

constexpr float kPi = std::numbers::pi_v<float>;

// Each value picks two things at once: the object TargetOf hands to the track and the getter Read
// uses afterwards. Several values share one object, such as the four camera values, so a new value
// needs a case in both switches. Without one, TargetOf yields a null target and Read an empty
// vector.
enum class ETarget {
    Position,
    Rotation,
    Scale,
    Visible,
    Fovy,
    Magy,
    ZNear,
    ZFar,
    LightColor,
    Intensity,
    Emitter,
    Single,
    Weight,
    Material
};

// One row of the table: a track to compile, the place it writes to and the outcome. A row's
// position is also its track's index in the compiled database, so rows and tracks have to stay in
// the same order.
struct SApplierCase {
    const char* what;
    tools::STrackDescription track;
    ETarget target;
    std::vector<float> expected; // the target after the value at 250 ms, read as floats
    // Zero selects EXPECT_FLOAT_EQ, which allows a few units in the last place. Any other value is
    // an absolute bound for EXPECT_NEAR, used where trigonometry or a slerp adds rounding.
    float tolerance = 0.0f;
};

// Keys at 0 and 1000 ms; 250 ms is a quarter of the way.
tools::STrackDescription Keys(int32_t type, std::vector<float> values, int32_t components = 1,
                              EKeyStorage storage = EKeyStorage::Float) {
    // Values are laid out key after key, so there must be two times the component count. With
    // three components {0, 0, 0, 4, 8, -4} means (0, 0, 0) at 0 ms and (4, 8, -4) at 1000 ms,
    // which gives (1, 2, -1) at 250 ms.
    return TrackOf("target", SamplerKeys(type, {0, 1000}, std::move(values), components, storage));
}
// Stored keys decode as raw * scale + offset, with one scale and one offset per stored component.
// With scale 0.5 and offset 10, raw keys 0 and 4 become 10 and 12, so a quarter of the way is
// 10.5. The table pairs encoding 1 with Short storage and encoding 0 with Char storage. The track
// is taken by value and returned so that these helpers can be nested.
tools::STrackDescription Quantized(tools::STrackDescription track, int32_t encoding, std::vector<float> scales,
                                   std::vector<float> offsets) {
    track.quantization = encoding;
    track.scales = std::move(scales);
    track.offsets = std::move(offsets);
    return track;
}
// The default supplies what the keys do not animate: an X-only position track over (7, 8, 9) gives
// (10.5, 8, 9). For the single-angle rotation tracks it holds the axis instead, so (0, 1, 0) turns
// about Y. The mask has one bit per component: 2 selects component 1 and 4 selects component 2.
// The byte string has to match the value's layout, floats for vectors and single bytes for
// colours.
tools::STrackDescription WithDefault(tools::STrackDescription track, std::string bytes, int32_t mask = 15,
                                     int32_t count = 3) {
    track.targetInfo = true;
    track.componentMask = mask;
    track.componentCount = count;
    track.defaultValue = std::move(bytes);
    return track;
}
// For a material row the name must be one of the parameters SetUp declares, because the test
// resolves it through the renderer and ReadParameter picks its getter by the type found there.
tools::STrackDescription Parameter(tools::STrackDescription track, const char* name) {
    track.parameter = name;
    return track;
}

// The glm constructor takes w first, while the result is listed x, y, z, w to line up with Read.
// From identity to 90 degrees about Z, a quarter of the way is 22.5 degrees, about (0, 0, 0.195,
// 0.981).
std::vector<float> QuarterSlerp(glm::quat from, glm::quat to) {
    const glm::quat q = glm::slerp(from, to, 0.25f);
    return {q.x, q.y, q.z, q.w};
}

// The first argument of Keys is the track type, and each expected value is worked out by hand for
// 250 ms. The X, Y and Z variants matter as much as the full vectors: they show that one component
// is replaced while the others come from the default.
std::vector<SApplierCase> ApplierCases() {
    // Scales that bring the largest short and the largest char to 1, so that quantized quaternion
    // keys decode to nearly unit length: 23170 / 32767 is about 0.7071.
    const float s = 1.0f / 32767.0f;
    const float c = 1.0f / 127.0f;
    // The angle tracks run from 0 to pi, so at 250 ms the angle is pi / 4. A quaternion holds the
    // sine and cosine of half of that, hence pi / 8: about 0.383 and 0.924.
    const float angle = std::sin(kPi / 8.0f);
    const float angleW = std::cos(kPi / 8.0f);
    const glm::quat identity(1, 0, 0, 0);
    // Byte keys interpolate to whole bytes with the fraction dropped: 0 to 255 gives 63.75 and is
    // expected as 63. The light then holds 63 / 255 because its colour is in floats, while a
    // material colour is read back as 63. A three-component colour track leaves alpha at 255.
    return {
        {"position floats", Keys(1, {0, 0, 0, 4, 8, -4}, 3), ETarget::Position, {1, 2, -1}},
        {"position shorts",
         Quantized(Keys(1, {0, 0, 0, 4, 8, -4}, 3, EKeyStorage::Short), 1, {0.5f, 0.5f, 0.5f}, {10, 20, 30}),
         ETarget::Position,
         {10.5f, 21, 29.5f}},
        {"position chars",
         Quantized(Keys(1, {0, 0, 0, 4, 8, -4}, 3, EKeyStorage::Char), 0, {0.5f, 0.5f, 0.5f}, {10, 20, 30}),
         ETarget::Position,
         {10.5f, 21, 29.5f}},
        {"position X shorts",
         WithDefault(Quantized(Keys(2, {0, 4}, 1, EKeyStorage::Short), 1, {0.5f}, {10}), FloatBytes({7, 8, 9})),
         ETarget::Position,
         {10.5f, 8, 9}},
        {"position Y floats", WithDefault(Keys(3, {0, 4}), FloatBytes({7, 8, 9})), ETarget::Position, {7, 1, 9}},
        {"position Z chars",
         WithDefault(Quantized(Keys(4, {0, 4}, 1, EKeyStorage::Char), 0, {1}, {0}), FloatBytes({7, 8, 9})),
         ETarget::Position,
         {7, 8, 1}},
        {"scale floats", Keys(10, {1, 1, 1, 3, 5, 9}, 3), ETarget::Scale, {1.5f, 2, 3}},
        {"scale X chars",
         WithDefault(Quantized(Keys(11, {0, 4}, 1, EKeyStorage::Char), 0, {0.5f}, {1}), FloatBytes({1, 1, 1})),
         ETarget::Scale,
         {1.5f, 1, 1}},
        {"scale Z shorts",
         WithDefault(Quantized(Keys(13, {0, 4}, 1, EKeyStorage::Short), 1, {0.5f}, {1}), FloatBytes({1, 1, 1})),
         ETarget::Scale,
         {1, 1, 1.5f}},
        {"rotation floats", Keys(5, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f}, 4), ETarget::Rotation,
         QuarterSlerp(identity, glm::quat(0.70710678f, 0, 0, 0.70710678f)), 2e-6f},
        {"rotation shorts",
         Quantized(Keys(5, {0, 0, 0, 32767, 0, 0, 23170, 23170}, 4, EKeyStorage::Short), 1, {s, s, s, s}, {0, 0, 0, 0}),
         ETarget::Rotation, QuarterSlerp(identity, glm::quat(23170 * s, 0, 0, 23170 * s)), 2e-6f},
        {"rotation chars",
         Quantized(Keys(5, {0, 0, 0, 127, 0, 0, 90, 90}, 4, EKeyStorage::Char), 0, {c, c, c, c}, {0, 0, 0, 0}),
         ETarget::Rotation, QuarterSlerp(identity, glm::quat(90 * c, 0, 0, 90 * c)), 2e-6f},
        {"angle floats about Y",
         WithDefault(Keys(8, {0, kPi}), FloatBytes({0, 1, 0})),
         ETarget::Rotation,
         {0, angle, 0, angleW},
         2e-6f},
        {"angle shorts",
         WithDefault(Quantized(Keys(6, {0, 1000}, 1, EKeyStorage::Short), 1, {kPi / 1000}, {0}), FloatBytes({0, 1, 0})),
         ETarget::Rotation,
         {0, angle, 0, angleW},
         2e-6f},
        {"angle chars",
         WithDefault(Quantized(Keys(9, {0, 100}, 1, EKeyStorage::Char), 0, {kPi / 100}, {0}), FloatBytes({0, 1, 0})),
         ETarget::Rotation,
         {0, angle, 0, angleW},
         2e-6f},
        {"camera field of view", Keys(14, {0.5f, 1.5f}), ETarget::Fovy, {0.75f}},
        {"camera magnification", Keys(15, {2, 6}), ETarget::Magy, {3}},
        {"camera near plane", Keys(16, {1, 5}), ETarget::ZNear, {2}},
        {"camera far plane", Keys(17, {100, 500}), ETarget::ZFar, {200}},
        {"light colour bytes",
         Keys(19, {0, 100, 200, 255, 0, 40}, 3, EKeyStorage::Byte),
         ETarget::LightColor,
         {63 / 255.0f, 75 / 255.0f, 160 / 255.0f}},
        {"light intensity", Keys(20, {1, 3}), ETarget::Intensity, {1.5f}},
        {"emitter vector", Keys(37, {0, 0, 0, 4, 4, 4}, 3), ETarget::Emitter, {1, 1, 1}},
        {"emitter Y", WithDefault(Keys(61, {0, 4}), FloatBytes({5, 6, 7})), ETarget::Emitter, {5, 1, 7}},
        {"emitter float", Keys(40, {2, 6}), ETarget::Single, {3}},
        {"morph weight", Keys(18, {0, 1}), ETarget::Weight, {0.25f}},
        {"visibility", Keys(24, {1, 0}), ETarget::Visible, {1}},
        {"material float4",
         Parameter(Keys(114, {0, 0, 0, 0, 4, 8, 12, 16}, 4), "tint"),
         ETarget::Material,
         {1, 2, 3, 4}},
        {"material float3 component 1",
         Parameter(WithDefault(Keys(114, {0, 4}), FloatBytes({7, 8, 9}), 2, 3), "offset"),
         ETarget::Material,
         {7, 1, 9}},
        {"material float2", Parameter(Keys(114, {0, 0, 4, 8}, 2), "uv"), ETarget::Material, {1, 2}},
        {"material float", Parameter(Keys(114, {0, 4}), "gain"), ETarget::Material, {1}},
        {"material bytes",
         Parameter(Keys(114, {0, 0, 0, 0, 255, 128, 4, 40}, 4, EKeyStorage::Byte), "paint"),
         ETarget::Material,
         {63, 32, 1, 10}},
        {"material opaque bytes",
         Parameter(Keys(114, {0, 0, 0, 255, 128, 4}, 3, EKeyStorage::Byte), "rgb"),
         ETarget::Material,
         {63, 32, 1, 255}},
        {"material byte channel 2",
         Parameter(WithDefault(Keys(114, {0, 200}, 1, EKeyStorage::Byte), std::string("\x01\x02\x03\x04"), 4, 4),
                   "mask"),
         ETarget::Material,
         {1, 2, 50, 4}},
    };
}

// Offset U 0.1, rotation 90 degrees and scale U 2 animated; offset V 0 and scale V 1 from the defaults.
tools::STrackDescription TextureTrack() {
    // One track with three samplers, one per animated channel, unlike the single-sampler rows of
    // the table. At 250 ms they give 0.4 / 4 = 0.1, 360 / 4 = 90 degrees and 1 + (5 - 1) / 4 = 2.
    tools::STrackDescription track = TrackOf("target", SamplerKeys(115, {0, 1000}, {0, 0.4f}));
    track.samplers.push_back(SamplerKeys(117, {0, 1000}, {0, 360}));
    track.samplers.push_back(SamplerKeys(118, {0, 1000}, {1, 5}));
    // The five default floats are offset U, offset V, rotation, scale U and scale V. The samplers
    // replace the first, third and fourth, leaving the 0 and the last 1 in effect.
    return Parameter(WithDefault(track, FloatBytes({0, 0, 0, 1, 1})), "texture0");
}

// Holds one live target of each kind. The rows of a test share these objects, so a value written
// by one row is still there when the next one starts.
class TrackApplierTest : public tests::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        using video::SShaderParameterDef;
        // The declared value types decide which getter ReadParameter uses. The three colour
        // parameters take the four-byte, three-byte and single-channel tracks, and the 4x4 matrix
        // takes the texture transform.
        renderer = new video::CMaterialRenderer(
            "animated", {SShaderParameterDef("tint", video::ESPS_NONE, video::ESPVT_FLOAT4, 1, 0xFFFFFFFF),
                         SShaderParameterDef("offset", video::ESPS_NONE, video::ESPVT_FLOAT3, 1, 0xFFFFFFFF),
                         SShaderParameterDef("uv", video::ESPS_NONE, video::ESPVT_FLOAT2, 1, 0xFFFFFFFF),
                         SShaderParameterDef("gain", video::ESPS_NONE, video::ESPVT_FLOAT, 1, 0xFFFFFFFF),
                         SShaderParameterDef("paint", video::ESPS_NONE, video::ESPVT_COLOR, 1, 0xFFFFFFFF),
                         SShaderParameterDef("rgb", video::ESPS_NONE, video::ESPVT_COLOR, 1, 0xFFFFFFFF),
                         SShaderParameterDef("mask", video::ESPS_NONE, video::ESPVT_COLOR, 1, 0xFFFFFFFF),
                         SShaderParameterDef("texture0", video::ESPS_NONE, video::ESPVT_FLOAT4X4, 1, 0xFFFFFFFF)});
        material = video::CMaterial::allocate(renderer, "animated");

        // A triangle with a single morph target, the same shape moved by 1 along Z. Its weight
        // starts at 0.5 and not at the 0.25 the weight track should write, so the starting value
        // cannot pass for the result.
        tools::SMorphDescription morph;
        morph.basePositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        morph.baseNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        morph.targetPositions = {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
        morph.targetNormals = {morph.baseNormals};
        morph.weights = {0.5f};
        WriteData("face.bdae", tools::WriteMorphDatabase(morph));
        // Opened only now because the file has to be on disk before the database can read it,
        // which is why the member is an optional.
        face.emplace("face.bdae");
        scene = face->constructScene(&driver);
        // A fatal failure here leaves SetUp at once and googletest then skips the test body, so
        // the tests can use the mesh without checking it. TearDown still runs.
        ASSERT_NE(scene, nullptr);
        morphingMesh = scene->findMorphingMesh("face-morph");
        ASSERT_NE(morphingMesh, nullptr);
    }
    void TearDown() override {
        // Reverse order of SetUp: the scene built from the database goes first, then the database,
        // and the base fixture last.
        scene = nullptr;
        face.reset();
        AnimationTest::TearDown();
    }

    // The void pointer drops the type, so each object has to be passed as the type its track class
    // converts it back to. Scene-node tracks get an ISceneNode pointer, camera tracks a
    // CCameraSceneNode pointer, and the emitter and weight tracks the address of plain floats.
    void* TargetOf(ETarget target) {
        switch (target) {
        case ETarget::Position:
        case ETarget::Rotation:
        case ETarget::Scale:
        case ETarget::Visible:
            return node.get();
        case ETarget::Fovy:
        case ETarget::Magy:
        case ETarget::ZNear:
        case ETarget::ZFar:
            return camera.get();
        case ETarget::LightColor:
        case ETarget::Intensity:
            return light.get();
        case ETarget::Emitter:
            return emitter;
        case ETarget::Single:
            return &single;
        case ETarget::Weight:
            // The index has to agree with the one Read uses, or the weight would be written to one
            // target and checked on another.
            return morphingMesh->getTargetWeightSlot(1);
        case ETarget::Material:
            return material.get();
        }
        return nullptr;
    }

    // Returns the components in the order the table lists them. The parameter name matters only
    // for material rows, where it selects what to read.
    std::vector<float> Read(ETarget target, const char* parameter) {
        const auto vector = [](const core::vector3df& v) { return std::vector<float>{v.X, v.Y, v.Z}; };
        switch (target) {
        case ETarget::Position:
            return vector(node->getPosition());
        case ETarget::Scale:
            return vector(node->getScale());
        case ETarget::Rotation: {
            const core::quaternion& q = node->getRotation();
            return {q.X, q.Y, q.Z, q.W};
        }
        case ETarget::Visible:
            return {node->isVisible() ? 1.0f : 0.0f};
        case ETarget::Fovy:
            return {camera->getFovy()};
        case ETarget::Magy:
            return {camera->getMagy()};
        case ETarget::ZNear:
            return {camera->getZNear()};
        case ETarget::ZFar:
            return {camera->getZFar()};
        case ETarget::LightColor: {
            const video::SColorf& color = light->getDiffuseColor();
            // The colour track has three components, so alpha must stay at full. EXPECT is needed
            // here: an ASSERT returns without a value and would not compile in a function that
            // returns a vector.
            EXPECT_EQ(color.a, 1.0f);
            return {color.r, color.g, color.b};
        }
        case ETarget::Intensity:
            return {light->getIntensity()};
        case ETarget::Emitter:
            return {emitter[0], emitter[1], emitter[2]};
        case ETarget::Single:
            return {single};
        case ETarget::Weight:
            return {morphingMesh->getTargets()[1].weight};
        case ETarget::Material:
            return ReadParameter(parameter);
        }
        return {};
    }

    // The length of the result follows the declared type, so a row that expects the wrong number
    // of components fails the size check in ExpectFloats.
    std::vector<float> ReadParameter(const char* name) {
        const uint16_t index = renderer->getParameterID(name);
        switch (renderer->getParameter(index).valueType) {
        case video::ESPVT_FLOAT4: {
            float value[4];
            material->getParameterVector4(index, 0, value);
            return {value[0], value[1], value[2], value[3]};
        }
        case video::ESPVT_FLOAT3: {
            core::vector3df value;
            material->getParameterVector3(index, 0, value);
            return {value.X, value.Y, value.Z};
        }
        case video::ESPVT_FLOAT2: {
            core::vector2d<float> value;
            material->getParameterVector2(index, 0, value);
            return {value.X, value.Y};
        }
        case video::ESPVT_FLOAT: {
            float value = 0.0f;
            material->getParameterFloat(index, 0, value);
            return {value};
        }
        case video::ESPVT_COLOR: {
            video::SColor value;
            material->getParameterColor(index, 0, value);
            // Channels are whole numbers from 0 to 255 in red, green, blue, alpha order, not
            // scaled to 1 as the light's colour is.
            return {static_cast<float>(value.getRed()), static_cast<float>(value.getGreen()),
                    static_cast<float>(value.getBlue()), static_cast<float>(value.getAlpha())};
        }
        // Reached for the matrix parameter alone; its 16 floats are returned in storage order.
        default: {
            core::matrix4 value;
            material->getParameterMatrix(index, 0, value);
            return std::vector<float>(value.M, value.M + 16);
        }
        }
    }

    // Declared first so that it is destroyed last, after the scene that was constructed with it.
    video::CNullDriver driver{nullptr, {64, 64}};
    std::optional<CColladaDatabase> face;
    Ptr<CRootSceneNode> scene;
    CMorphingMesh* morphingMesh = nullptr;
    Ptr<scene::ISceneNode> node{new scene::CEmptySceneNode(1)};
    Ptr<scene::CCameraSceneNode> camera{new scene::CCameraSceneNode(2, {0, 0, 0}, {0, 0, 100})};
    Ptr<video::CLight> light = video::CLight::allocate();
    float emitter[3] = {};
    float single = 0.0f;
    Ptr<video::CMaterialRenderer> renderer;
    Ptr<video::CMaterial> material;
};

// A size mismatch returns before any element is indexed. That ASSERT leaves only this helper, so
// the calling test goes on to its next check, and the row's name in the message tells which one
// failed.
void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                  const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (tolerance == 0.0f) {
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << ", component " << i;
        } else {
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
        }
    }
}

// Takes every row through three routes to the same result: plain evaluation, hinted evaluation and
// a blend. All tracks are compiled into one database, so each is evaluated beside the others.
TEST_F(TrackApplierTest, EveryTrackTypeAndKeyEncodingIsWrittenToItsTarget) {
    std::vector<SApplierCase> cases = ApplierCases();
    // The matrix starts as 16 zeros and only the non-zero elements are filled in below.
    cases.push_back({"texture transform", TextureTrack(), ETarget::Material, std::vector<float>(16, 0.0f), 2e-6f});
    // The texture matrix of (0.1, 0, 90, 2, 1): a quarter turn about the centre, scaled and moved.
    float* matrix = cases.back().expected.data();
    // With u' = m[0]u + m[4]v + m[8] and v' = m[1]u + m[5]v + m[9], the transform is u' = 1.5 - 2v
    // and v' = u + 0.1. U is moved by 0.1, then the point turns a quarter about (0.5, 0.5), then U
    // is doubled about that centre: 2(0.5 - v) + 0.5 = 1.5 - 2v.
    matrix[1] = 1;
    matrix[4] = -2;
    matrix[8] = 1.5f;
    // The offset along U ends up in the v' row because the quarter turn comes after it.
    matrix[9] = 0.1f;
    matrix[10] = 1;
    matrix[15] = 1;
    std::vector<tools::STrackDescription> tracks;
    for (const SApplierCase& c : cases) {
        tracks.push_back(c.track);
    }
    const CColladaDatabase database = LoadAnimation(tests::AnimationOf(tracks));
    // Checked before the loop because row i is looked up as track i; a skipped track would leave
    // its row with nothing to test.
    EXPECT_EQ(CountLogged("is skipped"), 0);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SApplierCase& c = cases[i];
        const auto index = static_cast<int32_t>(i);
        const CAnimationTrackEx& trackClass = ClassOf(database, index);
        const char* parameter = c.track.parameter.c_str();
        // Passed for every row so that all classes are called alike, although only material rows
        // name a parameter.
        const CMaterialApplicatorInfo info(parameter, renderer->getParameterID(parameter));
        void* target = TargetOf(c.target);
        const int size = trackClass.getValueSize();

        // Written from the keys at the time.
        trackClass.applyValue(Context(database, index), 250.0f, target, &info, true);
        ExpectFloats(Read(c.target, parameter), c.expected, c.tolerance, c.what);
        // The value the class evaluates is what it wrote, and what it reads back where a target can be read.
        std::vector<uint8_t> value(static_cast<std::size_t>(size));
        trackClass.getValue(Context(database, index), 250.0f, value.data(), true);
        // Material and light colour rows skip the read-back and rely on Read alone. For the others
        // the comparison is byte for byte, with no tolerance, even for rotations.
        if (c.target != ETarget::Material && c.target != ETarget::LightColor) {
            std::vector<uint8_t> readBack(value.size());
            trackClass.getTargetValue(target, &info, readBack.data());
            EXPECT_EQ(readBack, value) << c.what;
        }
        // The same value through the hinted evaluation and through a blend of one value.
        int32_t hint = 1;
        // The neutral value overwrites the result of the previous route. Without it the target
        // would still hold the expected value, and a call that wrote nothing could pass.
        std::vector<uint8_t> neutral(value.size());
        trackClass.getNeutralValue(neutral.data());
        trackClass.setTargetValue(neutral.data(), target, &info);
        // The hint starts at 1, one key too far: 250 ms lies in the interval that begins at key 0.
        // The search has to correct it and store 0 back, which the check below relies on.
        trackClass.applyValueHinted(Context(database, index), 250.0f, target, &info, hint, true);
        ExpectFloats(Read(c.target, parameter), c.expected, c.tolerance, c.what);
        // The texture transform searches each channel on its own and leaves the hint alone.
        EXPECT_EQ(hint, c.track.samplers.size() == 1 ? 0 : 1) << c.what;
        trackClass.setTargetValue(neutral.data(), target, &info);
        const float weight = 1.0f;
        // A single value at full weight has to come out of the blend unchanged. Values and weights
        // are arrays of the given count, so the address of one float is enough here.
        trackClass.blendAndApply(value.data(), &weight, 1, target, &info);
        ExpectFloats(Read(c.target, parameter), c.expected, c.tolerance, c.what);
    }
}

// The change flag must follow the value and not the call. The steps depend on each other, since
// each write is compared with what the one before it left in the material.
TEST_F(TrackApplierTest, AMaterialIsMarkedChangedWhenAnimationWritesANewValue) {
    const CColladaDatabase database =
        LoadAnimation(tests::AnimationOf({Parameter(Keys(114, {0, 0, 0, 0, 4, 8, 12, 16}, 4), "tint")}));
    const CMaterialApplicatorInfo info("tint", renderer->getParameterID("tint"));
    const CAnimationTrackEx& tint = ClassOf(database, 0);
    tint.applyValue(Context(database, 0), 250.0f, material.get(), &info, true);
    // The first write only puts (1, 2, 3, 4) in place; clearing the flag afterwards lets the
    // repeated write at the same time be judged on its own.
    material->clearParametersChanged(0);
    tint.applyValue(Context(database, 0), 250.0f, material.get(), &info, true);
    EXPECT_FALSE(material->isParametersChanged(0));
    // At 500 ms the value is (2, 4, 6, 8), which differs from the stored one, so the flag has to
    // come back.
    tint.applyValue(Context(database, 0), 500.0f, material.get(), &info, true);
    EXPECT_TRUE(material->isParametersChanged(0));
    // A parameter the renderer lacks (0xFFFF) changes nothing.
    material->clearParametersChanged(0);
    const CMaterialApplicatorInfo missing("none", renderer->getParameterID("none"));
    // At 750 ms the value would be (3, 6, 9, 12), different from the stored one. The flag
    // therefore stays down because the parameter is missing and not because the values are equal.
    tint.applyValue(Context(database, 0), 750.0f, material.get(), &missing, true);
    EXPECT_FALSE(material->isParametersChanged(0));
}

// Checks the kind each class reports without applying anything. Single-component tracks must
// report the same kind as the full vector, and the single-angle tracks the same as the quaternion
// ones.
TEST_F(TrackApplierTest, TargetKindsAreThoseTheBindingExpects) {
    std::vector<tools::STrackDescription> tracks;
    for (const SApplierCase& c : ApplierCases()) {
        tracks.push_back(c.track);
    }
    const CColladaDatabase database = LoadAnimation(tests::AnimationOf(tracks));
    const std::vector<SApplierCase> cases = ApplierCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ETarget target = cases[i].target;
        // Only position, scale and rotation have a kind of their own. Visibility also writes to a
        // scene node, yet it counts as kOtherTarget along with cameras, lights, emitters, weights
        // and materials.
        const int expected = target == ETarget::Position   ? CAnimationTrackEx::kNodePositionTarget
                             : target == ETarget::Scale    ? CAnimationTrackEx::kNodeScaleTarget
                             : target == ETarget::Rotation ? CAnimationTrackEx::kNodeRotationTarget
                                                           : CAnimationTrackEx::kOtherTarget;
        EXPECT_EQ(ClassOf(database, static_cast<int32_t>(i)).getTargetKind(), expected) << cases[i].what;
    }
}

} // namespace

// The per-node light parameters the game's frame fills before each solid entry is drawn: the irradiance's
// dominant light, the rim factor by camera distance, and the light (or the blend of two) chosen for the node.
#include "SceneFrameTestScene.h"

#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/irradiance/CIrradiancePoint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CLightSceneNode;
using vantor::scene::SDefaultNodeEntry;
using vesk::test::FrameTestNode;
using namespace vesk::test;

// Irradiance with one dominant light everywhere.
class UniformIrradiance : public vantor::irradiance::CIrradianceManager {
public:
    UniformIrradiance(const vector3df& direction, const vector3df& color) : CIrradianceManager(nullptr) {
        m_sample.specularDirection = direction;
        m_sample.specularIntensity = color;
    }
    vantor::irradiance::CIrradiancePoint getIrradiance(const vector3df& /*position*/) override { return m_sample; }

private:
    vantor::irradiance::CIrradiancePoint m_sample;
};

class UpdateLightsTest : public ::testing::Test {
protected:
    // A lit node whose box centre lies at the position.
    Ptr<FrameTestNode> addLitNode(const vector3df& position) {
        const Ptr<FrameTestNode> node = scene.add("lit", 4, std::nullopt, position);
        node->material = makeLitMaterial();
        return node;
    }
    // A light of the frame's light list (of colour multiplier 1), then marked with the flags.
    Ptr<CLightSceneNode> addLight(const vector3df& position, float radius, std::optional<uint32_t> flags = {},
                                  const vantor::video::SColorf& color = {1, 1, 1, 1}) {
        const Ptr<CLightSceneNode> light(new CLightSceneNode(-1, position, color, radius));
        light->getLight()->setIntensity(1);
        scene.manager->GetGlobalRoot()->addChild(light);
        light->updateAbsolutePositionTree(false);
        scene.manager->RegisterNodeForRendering(light.get(), nullptr, nullptr, nullptr, vantor::scene::ESNRP_LIGHT,
                                                nullptr, 0);
        scene.mark(*light, flags);
        return light;
    }
    void update(const Ptr<FrameTestNode>& node) {
        scene.manager->UpdateLights(SDefaultNodeEntry{node.get(), nullptr, node->material.get(), 0});
    }
    vector3df parameter3(const Ptr<FrameTestNode>& node, uint16_t id) { return vector3Parameter(*node->material, id); }
    std::array<float, 4> parameter4(const Ptr<FrameTestNode>& node, uint16_t id) {
        return vector4Parameter(*node->material, id);
    }
    void useIrradiance(const vector3df& direction, const vector3df& color) {
        scene.driver->setIrradianceManager(std::make_unique<UniformIrradiance>(direction, color));
    }

    ScopedFrameEngine engine;
    FrameScene scene;
};

void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

// The rim grows from 3.6835 to 30.5273 units; with a dominant light the bounds move with its luminance, a
// black one giving 0 and 20.5273.
TEST_F(UpdateLightsTest, RimFactorFollowsTheCameraDistanceAndTheDominantLight) {
    const struct {
        const char* what;
        float distance;
        std::optional<vector3df> direction;
        vector3df color;
        float rim;
    } cases[] = {
        {"black dominant light at 2", 2, vector3df(1, 0, 0), {0, 0, 0}, 2.0f / 20.5273f},
        {"black dominant light at 40", 40, vector3df(1, 0, 0), {0, 0, 0}, 1.0f},
        {"no dominant direction at 2", 2, vector3df(0, 0, 0), {0, 0, 0}, 0.0f},
        {"no irradiance at 17", 17, std::nullopt, {0, 0, 0}, (17 - 3.6835f) / (30.5273f - 3.6835f)},
        {"white dominant light at 20",
         20,
         vector3df(0, 1, 0),
         {1, 1, 1},
         (20 - 3.6835f * 3) / (20.5273f + (30.5273f - 20.5273f) * 3 - 3.6835f * 3)},
    };
    for (const auto& c : cases) {
        if (c.direction) {
            useIrradiance(*c.direction, c.color);
        } else {
            scene.driver->setIrradianceManager(nullptr);
        }
        const Ptr<FrameTestNode> node = addLitNode({0, 0, c.distance});
        update(node);
        EXPECT_NEAR(parameter3(node, LP_RIM_FACTOR).X, c.rim, 1e-5f) << c.what;
        EXPECT_EQ(parameter3(node, LP_RIM_FACTOR).Z, parameter3(node, LP_RIM_FACTOR).X) << c.what;
    }
}

TEST_F(UpdateLightsTest, TheDominantLightIsGivenInTheNodesSpaceAndItsColourTripled) {
    useIrradiance({1, 0, 0}, {0.1f, 0.2f, 0.3f});
    const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
    node->setRotation(vantor::core::quaternion::fromEulerRadians(0, 0, std::numbers::pi_v<float> / 2));
    node->updateAbsolutePositionTree(false);
    update(node);
    // Turned back by the node's rotation, the direction is the world's.
    const vector3df direction = parameter3(node, LP_SPEC_DIRECTION);
    const vantor::core::matrix4& m = node->getAbsoluteTransformation();
    ExpectNear({m[0] * direction.X + m[4] * direction.Y + m[8] * direction.Z,
                m[1] * direction.X + m[5] * direction.Y + m[9] * direction.Z,
                m[2] * direction.X + m[6] * direction.Y + m[10] * direction.Z},
               {1, 0, 0}, "direction");
    EXPECT_GT(std::fabs(direction.Y), 0.99f) << "not the world's own axis";
    const std::array<float, 4> color = parameter4(node, LP_SPEC_COLOR);
    EXPECT_NEAR(color[0], 0.3f, 1e-6f);
    EXPECT_NEAR(color[1], 0.6f, 1e-6f);
    EXPECT_NEAR(color[2], 0.9f, 1e-6f);
    EXPECT_EQ(color[3], 1.0f);
}

TEST_F(UpdateLightsTest, TheNearestLightLightsTheNodeInItsOwnSpace) {
    const Ptr<FrameTestNode> node = addLitNode({1, 0, 5});
    addLight({1, 0, 20}, 2, std::nullopt, {0, 0, 1, 1});
    const Ptr<CLightSceneNode> nearest = addLight({1, 2, 5}, 2, std::nullopt, {0.5f, 0.25f, 1, 1});
    nearest->getLight()->setIntensity(2);
    nearest->getLight()->setAttenuation({1, 0.5f, 0.25f});
    update(node);
    ExpectNear(parameter3(node, LP_WORLD_POSITION), {1, 2, 5}, "world position");
    ExpectNear(parameter3(node, LP_POSITION), {0, 2, 0}, "position in the node's space");
    EXPECT_EQ(parameter4(node, LP_COLOR), (std::array<float, 4>{1, 0.5f, 2, 2}));
    ExpectNear(parameter3(node, LP_ATTENUATION), {1, 0.5f, 0.25f}, "attenuation");
    ExpectNear(parameter3(node, LP_LIGHT_SCALE), {1, 1, 1}, "scale");
}

// In listed mode a light of the material's record wins whatever its distance and marks; otherwise lights of the
// driver (0x10) never take part and secondary lights (0x04) only for materials that allow them.
TEST_F(UpdateLightsTest, ListedAndMarkedLightsFollowTheMaterialsRecord) {
    const struct {
        const char* what;
        bool listed;
        uint32_t recordFlags;
        std::optional<uint32_t> nearFlags;
        std::optional<uint32_t> farFlags;
        bool nearChosen;
    } cases[] = {
        {"plain lights", false, 0, std::nullopt, std::nullopt, true},
        {"a driver light is skipped", false, 0, 0x10, std::nullopt, false},
        {"a secondary light is skipped", false, 0, 0x04, std::nullopt, false},
        {"a secondary light serves a mesh that allows them", false, 0x08, 0x04, std::nullopt, true},
        {"a listed far light wins", true, 0, std::nullopt, std::nullopt, false},
        {"a listed far light wins with marks", true, 0, std::nullopt, 0x14, false},
    };
    for (const auto& c : cases) {
        const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
        const Ptr<CLightSceneNode> nearLight = addLight({0, 1, 5}, 2, c.nearFlags);
        const Ptr<CLightSceneNode> farLight = addLight({0, 9, 5}, 2, c.farFlags);
        TGameDataLightMat record;
        record.flags = c.recordFlags;
        if (c.listed) {
            record.lights = {farLight.get()};
        }
        node->material->setGameData(&record);
        update(node);
        ExpectNear(parameter3(node, LP_WORLD_POSITION), c.nearChosen ? vector3df(0, 1, 5) : vector3df(0, 9, 5), c.what);
        node->material->setGameData(nullptr);
        scene.manager->DrawAll(nullptr, true); // a frame empties the light list
    }
}

// A point within reach of two lights, for a mesh that allows it, gets a light between them: nearer the better
// one (t = score1 / (score1 + score2), above one half), with the colours blended the same way.
TEST_F(UpdateLightsTest, TwoLightsThatReachTheNodeAreBlended) {
    const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
    addLight({0, 3, 5}, 4, std::nullopt, {0, 0, 1, 1}); // score 3 - 4 = -1
    addLight({0, 1, 5}, 4, std::nullopt, {1, 0, 0, 1}); // score 1 - 4 = -3
    TGameDataLightMat record;
    record.flags = TGameData::LIGHT_LINK_KEY;
    node->material->setGameData(&record);
    update(node);
    const float t = -3.0f / (-3.0f - 1.0f);
    ASSERT_GT(t, 0.5f);
    ExpectNear(parameter3(node, LP_WORLD_POSITION), {0, t * 1 + (1 - t) * 3, 5}, "blended position");
    const std::array<float, 4> color = parameter4(node, LP_COLOR);
    EXPECT_NEAR(color[0], t, 1e-6f);
    EXPECT_NEAR(color[2], 1 - t, 1e-6f);
    // The first light's distance over the blended light's.
    const float factor = 1.0f / (t * 1 + (1 - t) * 3);
    ExpectNear(parameter3(node, LP_LIGHT_SCALE), {factor, factor, factor}, "light scale");

    // Without secondary lights only the better light is tracked.
    record.flags = 0;
    update(node);
    ExpectNear(parameter3(node, LP_WORLD_POSITION), {0, 1, 5}, "one light");
}

TEST_F(UpdateLightsTest, WithoutALightTheColourIsBlackAndTheRestStays) {
    const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
    const float previous[4] = {1, 1, 1, 1};
    node->material->setParameterVector4(LP_COLOR, 0, previous);
    node->material->setParameterVector3(LP_POSITION, 0, {7, 7, 7});
    update(node);
    EXPECT_EQ(parameter4(node, LP_COLOR), (std::array<float, 4>{0, 0, 0, 0}));
    ExpectNear(parameter3(node, LP_POSITION), {7, 7, 7}, "position kept");
}

// A light whose centre is the node's centre is the nearest one, also when it is scaled to nothing along an
// axis: every parameter stays a number.
TEST_F(UpdateLightsTest, ALightAtTheNodesCentreOrOfZeroScaleGivesNumbers) {
    const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
    addLight({0, 2, 5}, 3);                                      // score 2 - 3 = -1
    const Ptr<CLightSceneNode> centred = addLight({0, 0, 5}, 2); // score -2
    for (const vector3df& scale : {vector3df(1, 1, 1), vector3df(0, 1, 1)}) {
        centred->setScale(scale);
        centred->updateAbsolutePositionTree(false);
        update(node);
        ExpectNear(parameter3(node, LP_WORLD_POSITION), {0, 0, 5}, "the centred light");
        for (const uint16_t id : {LP_POSITION, LP_ATTENUATION, LP_LIGHT_SCALE}) {
            const vector3df value = parameter3(node, id);
            EXPECT_TRUE(std::isfinite(value.X) && std::isfinite(value.Y) && std::isfinite(value.Z)) << id;
        }
        ExpectNear(parameter3(node, LP_LIGHT_SCALE), scale, "collapsed along x: 0 there");
    }
}

TEST_F(UpdateLightsTest, PreviewModeAndEntriesWithoutMaterialAreLeftAlone) {
    const Ptr<FrameTestNode> node = addLitNode({0, 0, 5});
    addLight({0, 1, 5}, 2);
    scene.manager->SetPreviewMode(true);
    update(node);
    EXPECT_EQ(parameter4(node, LP_COLOR), (std::array<float, 4>{0, 0, 0, 0}));
    ExpectNear(parameter3(node, LP_WORLD_POSITION), {0, 0, 0}, "untouched");
    scene.manager->SetPreviewMode(false);
    scene.manager->UpdateLights(SDefaultNodeEntry{node.get(), nullptr, nullptr, 0});
    update(node);
    ExpectNear(parameter3(node, LP_WORLD_POSITION), {0, 1, 5}, "lit");
}

} // namespace

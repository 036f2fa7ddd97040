// The game's nodes of scene databases made by its collada factory: coronas by name, lights with their linear
// fall-off and black lights culled, cameras; and the level's own light node.
#include "Render/CCoronaSceneNode.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CCustomColladaLightSceneNode.h"
#include "Render/CCustomLightSceneNode.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;

// Lights "point" (start 2, end 10), "spot" (5, 5), "sun" (directional, 2, 10) and "bulb" (point, end 0), each
// with linear factor 0.5; nodes "xcoronasy", "plain" and a node per light.
std::string WriteNodeScene() {
    tools::SMeshDatabaseSource source;
    const auto light = [](const char* name, int32_t kind, float start, float end) {
        tools::SLightSource record;
        record.name = name;
        record.kind = kind;
        record.attenuation = {1.0f, 0.5f, 0.0f};
        record.falloffStart = start;
        record.falloffEnd = end;
        return record;
    };
    source.lights = {light("point", 1, 2, 10), light("spot", 2, 5, 5), light("sun", 3, 2, 10), light("bulb", 1, 2, 0)};
    source.nodes.push_back({.id = "xcoronasy"});
    source.nodes.push_back({.id = "plain"});
    for (int32_t i = 0; i < 4; ++i) {
        source.nodes.push_back({.id = "lamp" + std::to_string(i), .light = i});
    }
    return tools::WriteMeshDatabase(source);
}

class SceneDatabaseNodes : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("nodes.bdae", WriteNodeScene());
        root = vantor::collada::CColladaDatabase("nodes.bdae", &factory).constructScene(nullptr);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        root = nullptr;
        DatabaseTest::TearDown();
    }
    CCustomColladaLightSceneNode* Light(const char* name) {
        std::vector<Ptr<ISceneNode>> lights;
        root->collectSceneNodes(vantor::scene::ESNT_LIGHT, lights);
        for (const Ptr<ISceneNode>& node : lights) {
            auto* light = dynamic_cast<CCustomColladaLightSceneNode*>(node.get());
            if (light != nullptr && std::string(light->getId()) == name) {
                return light;
            }
        }
        return nullptr;
    }

    CCustomColladaFactory factory;
    Ptr<vantor::collada::CRootSceneNode> root;
};

// A node whose name holds "coronas" anywhere is a corona; others are the engine's nodes.
TEST_F(SceneDatabaseNodes, NodesNamedWithCoronasAreCoronas) {
    ASSERT_NE(root->getSceneNodeFromName("xcoronasy"), nullptr);
    EXPECT_EQ(root->getSceneNodeFromName("xcoronasy")->getType(), CCoronaSceneNode::kType);
    EXPECT_NE(dynamic_cast<CCoronaSceneNode*>(root->getSceneNodeFromName("xcoronasy").get()), nullptr);
    EXPECT_EQ(root->getSceneNodeFromName("plain")->getType(), vantor::collada::ESNT_COLLADA_NODE);
}

// Point and spot lights with an end distance fall off linearly from start to end; other lights, and lights
// without an end, keep the record's attenuation.
TEST_F(SceneDatabaseNodes, LightsFallOffLinearlyFromStartToEnd) {
    const struct {
        const char* name;
        float start, inverseRange, radius;
    } cases[] = {
        {"point", 2.0f, 0.125f, 10.0f},
        {"spot", 5.0f, 0.5f, 5.0f},
        {"sun", 1.0f, 0.0f, -1.0f},
        {"bulb", 1.0f, 0.5f, -1.0f},
    };
    for (const auto& c : cases) {
        CCustomColladaLightSceneNode* light = Light(c.name);
        ASSERT_NE(light, nullptr) << c.name;
        const vantor::video::CLight& data = *light->getLight();
        EXPECT_FLOAT_EQ(data.getAttenuation().X, c.start) << c.name;
        if (data.getType() != vantor::video::ELT_DIRECTIONAL) {
            EXPECT_FLOAT_EQ(data.getAttenuation().Y, c.inverseRange) << c.name;
        }
        if (c.radius > 0.0f) {
            EXPECT_FLOAT_EQ(data.getRadius(), c.radius) << c.name;
            // The light volume follows the new radius.
            EXPECT_FLOAT_EQ(light->getBoundingBox().MaxEdge.X, c.radius * c.radius * 0.5f) << c.name;
        } else {
            EXPECT_GT(data.getRadius(), 1e18f) << c.name;
        }
    }
}

// A light animated to black is not visible from its next animation step on, and comes back as soon as a colour
// component is non-zero; alpha does not count.
TEST_F(SceneDatabaseNodes, BlackLightsAreCulledUntilLitAgain) {
    CCustomColladaLightSceneNode* light = Light("point");
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->isVisible());
    light->getLight()->setDiffuseColor({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(light->isVisible());
    light->onAnimate(16.0f);
    EXPECT_FALSE(light->isVisible());
    light->getLight()->setDiffuseColor({0.0f, 0.0f, 0.2f, 0.0f});
    light->onAnimate(16.0f);
    EXPECT_TRUE(light->isVisible());
    light->setVisible(false);
    EXPECT_FALSE(light->isVisible());
}

// The level's light: a white point light of the radius, never culled, adopted by its parent; its own colour copy
// is (0, 0, 0, 1) until set; the set colour is the diffuse colour, the specular colour stays as built, and the
// multiplier is the light's intensity.
TEST(CustomLightSceneNode, IsAWhitePointLightUntilGivenItsData) {
    const Ptr<ISceneNode> parent(new vantor::scene::CEmptySceneNode(-1));
    const Ptr<CCustomLightSceneNode> light(new CCustomLightSceneNode(parent, {1, 2, 3}, 8.0f));
    EXPECT_EQ(light->getParent(), parent.get());
    EXPECT_EQ(light->getPosition(), vantor::core::vector3df(1, 2, 3));
    const vantor::video::CLight& data = *light->getLight();
    EXPECT_EQ(data.getType(), vantor::video::ELT_POINT);
    EXPECT_FLOAT_EQ(data.getRadius(), 8.0f);
    EXPECT_EQ(light->getAutomaticCulling(), vantor::scene::EAC_OFF);
    EXPECT_EQ(data.getDiffuseColor(), vantor::video::SColorf(1, 1, 1, 1));
    EXPECT_EQ(light->GetLightData(), vantor::video::SColorf(0, 0, 0, 1));
    EXPECT_EQ(light->GetExtraValue(), 0.0f);
    EXPECT_EQ(light->GetExtraInt1(), 0);
    EXPECT_EQ(light->GetExtraInt2(), 0);

    light->SetLightData({0.5f, 0.25f, 0.0f, 1.0f});
    light->SetColorMultiplier(3.0f);
    EXPECT_EQ(data.getDiffuseColor(), vantor::video::SColorf(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(light->GetLightData(), vantor::video::SColorf(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(data.getSpecularColor(), vantor::video::SColorf(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(data.getIntensity(), 3.0f);
    parent->removeAll();
}

} // namespace

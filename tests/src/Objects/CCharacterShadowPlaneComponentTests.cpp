// The character shadow plane: its plane taken from and given back to the level's pool, placed under the
// character (offset, snap within 6 units), faded by death and sight a tenth of the difference per update, and
// the tracked nodes' heights it hands the plane's material.
#include "ComponentWorldFixture.h"
#include "RenderTestScene.h"

#include "Objects/CCharacterShadowPlaneComponent.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCharacterShadowPlane.h"
#include "Objects/Records/CComponentCollision.h"
#include "Render/CScNodesPool.h"

#include "tests/support/MathExpectations.h"
#include "tools/objects/CollisionMeshWriter.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

constexpr uint16_t kFactor = 0;
constexpr uint16_t kPosition0 = 1;

// A material of the parameters "Factor" (0 at first) and "SPosition0" ((0, 0, −0.5): its lowest height).
Ptr<vantor::video::CMaterial> MakePlaneMaterial(bool withFactor) {
    using namespace vantor::video;
    const auto def = [](const char* name, E_SHADER_PARAMETER_VALUE_TYPE type) {
        return SShaderParameterDef(name, ESPS_NONE, type, 1, 0xFFFFFFFF);
    };
    std::vector<SShaderParameterDef> defs{def(withFactor ? "Factor" : "Other", ESPVT_FLOAT),
                                          def("SPosition0", ESPVT_FLOAT3)};
    const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "plane", defs, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    Ptr<CMaterial> material = CMaterial::allocate(renderer, "plane");
    material->setParameterVector3(kPosition0, 0, {0.0f, 0.0f, -0.5f});
    return material;
}

class ShadowPlaneTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        record.name = "fx\\shadow_plane.bdae";
        record.links.push_back({"foot"});
        record.links.push_back({"missing"});
    }
    // The pool of the plane scene holding a plane made here (the file itself does not build).
    void ProvidePlane(bool withFactor = true) {
        plane = new vantor::scene::CEmptySceneNode(-1);
        material = MakePlaneMaterial(withFactor);
        vesk::test::addMeshNode(*plane, vantor::collada::ESNT_COLLADA_MESH, "quad", vesk::test::makeMesh({material}));
        level.SetPooledSceneNode(level.FindOrCreateNodePool("shadow_plane.bdae", false), plane);
    }
    // A character at the position with a "foot" node 0.3 above it, and the shadow plane behaviour, loaded.
    CCharacterShadowPlaneComponent* MakeCharacter(const vector3df& position = {0, 0, 10}) {
        character = &MakeObject();
        const Ptr<ISceneNode> foot(new vantor::scene::CEmptySceneNode(-1));
        foot->setName("Foot");
        foot->setPosition({0.0f, 0.0f, 0.3f});
        character->GetSceneNode()->addChild(foot);
        character->SetPosition(position);
        character->GetSceneNode()->setPosition(position);
        auto* shadow = AddComponent<CCharacterShadowPlaneComponent>(*character, 163, &record);
        shadow->Init();
        shadow->OnSceneNodeLoaded();
        return shadow;
    }
    // One update after the frame's transforms.
    void Step(CCharacterShadowPlaneComponent* shadow) {
        character->GetSceneNode()->updateAbsolutePositionTree(true);
        shadow->Update(16);
    }
    float Factor() const {
        float value = -1.0f;
        material->getParameterFloat(kFactor, 0, value);
        return value;
    }

    vesk::test::ScopedEngineCore core;
    CComponentCharacterShadowPlane record;
    Ptr<ISceneNode> plane;
    Ptr<vantor::video::CMaterial> material;
    CGameObject* character = nullptr;
};

// Loaded, the plane comes from the pool (found by base name) hidden with its mesh's material, and the nodes the
// data names are tracked by "SPosition%d" (case aside; a missing node or parameter is skipped); unloaded it goes
// back, hidden, and the parameters rest at their lowest height.
TEST_F(ShadowPlaneTest, PlaneComesFromThePoolAndGoesBack) {
    ProvidePlane();
    CCharacterShadowPlaneComponent* shadow = MakeCharacter();
    EXPECT_EQ(shadow->GetPoolIndex(), 0);
    ASSERT_TRUE(shadow->IsActive());
    EXPECT_EQ(shadow->GetPlane(), plane);
    EXPECT_EQ(shadow->GetMaterial(), material);
    EXPECT_FALSE(plane->isVisible());
    ASSERT_EQ(shadow->GetTrackedNodes().size(), 1u);
    EXPECT_EQ(shadow->GetTrackedNodes()[0].minimumHeight, -0.5f);
    EXPECT_EQ(level.GetNodePool(0)->GetInUse(), 1);

    material->setParameterVector3(kPosition0, 0, {1, 2, 3});
    shadow->OnSceneNodeUnloaded();
    EXPECT_FALSE(shadow->IsActive());
    EXPECT_EQ(level.GetNodePool(0)->GetInUse(), 0);
    vector3df rest;
    material->getParameterVector3(kPosition0, 0, rest);
    EXPECT_EQ(rest, vector3df(0, 0, -0.5f));
}

// A living, seen character's shadow fades in by a tenth of the difference, snapping within 0.01; snapped to the
// ground with nothing below within 6 units the plane lies 6 below; the foot's height above it is sent, never
// above 100.
TEST_F(ShadowPlaneTest, FadesInUnderTheCharacterAndTracksItsNodes) {
    ProvidePlane();
    record.flags[1] = true;
    CCharacterShadowPlaneComponent* shadow = MakeCharacter({3, 4, 10});
    const float expected[] = {0.1f, 0.19f, 0.271f};
    for (const float factor : expected) {
        Step(shadow);
        EXPECT_NEAR(Factor(), factor, 1e-5f);
    }
    EXPECT_TRUE(plane->isVisible());
    EXPECT_EQ(plane->getPosition(), vector3df(3, 4, 4));
    vector3df sent;
    material->getParameterVector3(kPosition0, 0, sent);
    vesk::test::expectNear(sent, {0, 0, 6.3f});
    material->setParameterFloat(kFactor, 0, 0.995f);
    Step(shadow);
    EXPECT_EQ(Factor(), 1.0f);

    character->GetSceneNode()->getFirstChild()->setPosition({0, 0, 500});
    Step(shadow);
    material->getParameterVector3(kPosition0, 0, sent);
    EXPECT_EQ(sent.Z, 100.0f);
}

// Dead, the shadow fades ×0.9 per update and hides once below 0.01; the character hidden hides it at once.
TEST_F(ShadowPlaneTest, ADeadCharactersShadowFadesOut) {
    ProvidePlane();
    CCharacterShadowPlaneComponent* shadow = MakeCharacter();
    material->setParameterFloat(kFactor, 0, 1.0f);
    Step(shadow);
    EXPECT_TRUE(plane->isVisible());
    shadow->SetInitialised(false); // the cloak byte: unseen like a dead character
    int updates = 0;
    while (plane->isVisible() && updates < 100) {
        Step(shadow);
        ++updates;
    }
    EXPECT_EQ(updates, 44);
    EXPECT_LT(Factor(), 0.01f);

    shadow->SetInitialised(true);
    material->setParameterFloat(kFactor, 0, 1.0f);
    Step(shadow);
    EXPECT_TRUE(plane->isVisible());
    character->SetNodeVisible(false);
    Step(shadow);
    EXPECT_FALSE(plane->isVisible());
}

// A wall between the player's eye and the spot under the character fades the shadow out by a tenth of the
// difference per update; with the wall gone it fades back in the same way and snaps to 1 within 0.01.
TEST_F(ShadowPlaneTest, AWallBetweenThePlayerAndTheSpotFadesTheShadow) {
    ProvidePlane();
    CGameObject& player = MakeObject();
    player.SetPosition({0, -20, 10});
    MakePlayer(player);
    // A wall across y = -10, both sides solid.
    const vector3df a(-50, -10, -50);
    const vector3df b(50, -10, -50);
    const vector3df c(50, -10, 50);
    const vector3df d(-50, -10, 50);
    SColTriGroup wall;
    wall.triangles = {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}};
    wall.surfaceTypes.assign(4, 3);
    WriteData("props/wall.col", WriteCollisionMesh({wall}));
    CComponentCollision& wallRecord = Keep(CComponentCollision{});
    wallRecord.modelFile = "props/wall.bdae";
    wallRecord.isStatic = true;
    CGameObject& wallObject = MakeObject();
    auto* collision = AddComponent<CCollisionComponent>(wallObject, COMPONENT_COLLISION, &wallRecord);
    wallObject.Init(nullptr);
    wallObject.LoadSceneNode();

    CCharacterShadowPlaneComponent* shadow = MakeCharacter();
    material->setParameterFloat(kFactor, 0, 1.0f);
    for (const float factor : {0.9f, 0.81f}) {
        Step(shadow);
        EXPECT_NEAR(Factor(), factor, 1e-5f);
    }
    collision->SetEnabled(false); // the wall collides with nothing
    Step(shadow);
    EXPECT_NEAR(Factor(), 0.829f, 1e-5f);
    material->setParameterFloat(kFactor, 0, 0.995f);
    Step(shadow);
    EXPECT_EQ(Factor(), 1.0f);
    EXPECT_TRUE(plane->isVisible());
}

// An offset within 0.01 on every axis counts as none; a larger one turns with the character.
TEST_F(ShadowPlaneTest, SmallOffsetsCountAsNone) {
    ProvidePlane();
    const struct {
        std::array<float, 3> offset;
        vector3df position;
    } cases[] = {{{0.005f, 0, 0}, {0, 0, 10}}, {{2, 0, 0}, {2, 0, 10}}};
    for (const auto& c : cases) {
        record.values = c.offset;
        CCharacterShadowPlaneComponent* shadow = MakeCharacter();
        Step(shadow);
        vesk::test::expectNear(plane->getPosition(), c.position);
        shadow->OnSceneNodeUnloaded();
    }
}

// Without "Factor" the plane shows without a fade; with "CharacterShadow" off nothing is asked of the level.
TEST_F(ShadowPlaneTest, NoFactorNoFadeAndShadowsOffNothing) {
    ProvidePlane(false);
    CCharacterShadowPlaneComponent* shadow = MakeCharacter();
    Step(shadow);
    EXPECT_TRUE(plane->isVisible());
    shadow->OnSceneNodeUnloaded();

    DeviceOptions options;
    options.characterShadow = false;
    CCharacterShadowPlaneComponent* off = MakeCharacter();
    EXPECT_EQ(off->GetPoolIndex(), -1);
    EXPECT_FALSE(off->IsActive());
    Step(off);
}

// Destroyed while holding its plane the behaviour gives it back to the pool.
TEST_F(ShadowPlaneTest, DestroyedItGivesThePlaneBack) {
    ProvidePlane();
    MakeCharacter();
    EXPECT_EQ(level.GetNodePool(0)->GetInUse(), 1);
    objects.clear();
    EXPECT_EQ(level.GetNodePool(0)->GetInUse(), 0);
}

} // namespace

// The player's sentinel takeover: taps queue the attack that follows the creature's state and the state end plays
// it, the camera goes to the creature's camera node over 500 ms and back to what it followed, the controls are
// hidden but for the shoot control, and hits go on to the player component as they came.
#include "Player/CPlayerSentinelComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/TDamageInfo.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Render/CCustomColladaFactory.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tests/src/Player/ControlsRecordingHost.h"
#include "tools/bdae/MeshDatabase.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::CCameraSceneNode;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;

// A camera node of a creature's model, as its scene file makes it.
class CreatureCameraNode : public CCameraSceneNode {
public:
    CreatureCameraNode() : CCameraSceneNode(7, {0, 0, 0}, {0, 1, 0}) {}
    uint32_t getType() const override { return vantor::collada::ESNT_COLLADA_CAMERA; }
};

// Stands in for the player component: records each message and its parameter.
class PlayerComponentStandIn : public IComponent {
public:
    explicit PlayerComponentStandIn(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    void OnMessage(int message, void* parameter) override { messages.emplace_back(message, parameter); }
    int32_t GetTypeId() const override { return CPlayerSentinelComponent::kPlayerComponentTypeId; }
    std::vector<std::pair<int, void*>> messages;
};

class PlayerSentinelTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetSceneManager(&scene);
        SetPlayerHost(&host);
        player = &MakeObject(15);
        health = new CHealthComponent(player);
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
        player->AddComponent(health);
        onFoot = new PlayerComponentStandIn(player);
        player->AddComponent(onFoot);
        sentinel = new CPlayerSentinelComponent(player);
        player->AddComponent(sentinel);
        sentinel->Init();
        creature = &MakeObject();
        states =
            AddComponent<CStatesSetComponent>(*creature, COMPONENT_STATE_SET,
                                              &Keep(States({"Idle", "Idle_1", "Idle_2", "MC_Attack", "MC_Attack_1",
                                                            "MC_Attack_2", "Attack", "Attack_1", "Attack_2", "Walk"})));
        creatureCamera = new CreatureCameraNode();
        creature->GetSceneNode()->addChild(creatureCamera);
        sentinel->BindSentinel(creature);
        ASSERT_EQ(sentinel->GetCameraNode(), Ptr<ISceneNode>(creatureCamera));
        // The camera follows the player's own view until the takeover.
        playerView = new CCameraSceneNode(3, {0, 0, 0}, {0, 1, 0});
        root->addChild(playerView);
        camera.SetSceneNode(Ptr<ISceneNode>(new CEmptySceneNode(4)));
        camera.FollowNode(playerView, false, false);
        sentinel->SetCamera(&camera);
    }
    void TearDown() override {
        SetPlayerHost(nullptr);
        SetSceneManager(nullptr);
        ComponentWorldTest::TearDown();
    }
    // The creature plays the state, then the player taps once and a frame passes.
    void TapIn(const char* state) {
        states->SetState(0, states->FindState(state), 0, -1);
        sentinel->firePressed = true;
        sentinel->Update(33);
    }
    void StateEnds() { states->GetStateEndListeners().Tell(CStatesSetComponent::kMessageStateEnd, nullptr); }
    int Row(const char* state) const { return states->FindState(state); }

    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    tests::ControlsRecordingHost host;
    CGameCamera camera;
    Ptr<CCameraSceneNode> playerView;
    Ptr<CCameraSceneNode> creatureCamera;
    CGameObject* player = nullptr;
    CHealthComponent* health = nullptr;
    PlayerComponentStandIn* onFoot = nullptr;
    CPlayerSentinelComponent* sentinel = nullptr;
    CGameObject* creature = nullptr;
    CStatesSetComponent* states = nullptr;
};

TEST_F(PlayerSentinelTest, ATapQueuesTheAttackThatFollowsTheCreaturesStateAndTheStateEndPlaysIt) {
    sentinel->SetEnabled(true);
    struct SCase {
        const char* state;
        const char* queued; // nullptr: nothing queued
    };
    for (const SCase& c : {SCase{"Idle", "MC_Attack"}, SCase{"Attack", "MC_Attack"}, SCase{"Idle_1", "MC_Attack_1"},
                           SCase{"Attack_1", "MC_Attack_1"}, SCase{"Idle_2", "MC_Attack_2"},
                           SCase{"Attack_2", "MC_Attack_2"}, SCase{"MC_Attack", nullptr}, SCase{"Walk", nullptr}}) {
        SCOPED_TRACE(c.state);
        TapIn(c.state);
        EXPECT_FALSE(sentinel->firePressed) << "the tap is taken";
        EXPECT_EQ(sentinel->GetQueuedRow(), c.queued != nullptr ? Row(c.queued) : -1);
        StateEnds();
        EXPECT_EQ(states->GetCurrentState(0), c.queued != nullptr ? Row(c.queued) : Row(c.state));
        EXPECT_EQ(sentinel->GetQueuedRow(), -1) << "played once";
    }
}

TEST_F(PlayerSentinelTest, TwoTapsInOneAttackPlayItOnceAndATapDuringAnAttackLeavesTheQueue) {
    sentinel->SetEnabled(true);
    TapIn("Idle");
    TapIn("Idle");
    EXPECT_EQ(sentinel->GetQueuedRow(), Row("MC_Attack"));
    StateEnds();
    EXPECT_EQ(states->GetCurrentState(0), Row("MC_Attack"));
    // Tapped during the attack: nothing is queued, so its end plays nothing new.
    sentinel->firePressed = true;
    sentinel->Update(33);
    EXPECT_EQ(sentinel->GetQueuedRow(), -1);
    StateEnds();
    EXPECT_EQ(states->GetCurrentState(0), Row("MC_Attack"));
    EXPECT_EQ(states->GetPreviousState(0), Row("Idle")) << "the one attack played once, nothing after it";
}

TEST_F(PlayerSentinelTest, TheCameraGoesToTheCreatureAndBackAndOnlyTheShootControlStays) {
    sentinel->SetEnabled(true);
    EXPECT_EQ(sentinel->GetRememberedCameraNode(), playerView);
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeBlend) << "blending to the creature's camera node";
    EXPECT_FALSE(host.controlsShown);
    EXPECT_TRUE(host.shootControl);
    camera.Update(250);
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeBlend) << "half way";
    camera.Update(250);
    camera.Update(0);
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeHold) << "there after 500 ms, held on the creature's view";
    EXPECT_EQ(Ptr<ISceneNode>(camera.GetCameraNode()), Ptr<ISceneNode>(creatureCamera));

    // Enabling again changes nothing: the remembered node stays the player's view.
    sentinel->SetEnabled(true);
    EXPECT_EQ(sentinel->GetRememberedCameraNode(), playerView);

    sentinel->SetEnabled(false);
    EXPECT_FALSE(sentinel->IsEnabled());
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeFollow) << "no swing left running";
    EXPECT_EQ(Ptr<ISceneNode>(camera.GetCameraNode()), Ptr<ISceneNode>(playerView)) << "back on the player's view";
}

// The creature's camera as its scene file makes it: the game's camera of a model, hung under a node under a rig
// node that stands at its place, looking along its record's look vector (+y). It has never been the active camera,
// so its stored target is still the one it was made with (straight up); the hand-over ends on the rig all the
// same, looking level along +y.
TEST_F(PlayerSentinelTest, TheHandOverEndsOnTheRigLookingTheWayTheCreaturesCameraLooks) {
    tools::SMeshDatabaseSource view;
    tools::SCameraSource lens{"lens", 1.0f, 1.0f, 0.1f, 100.0f};
    lens.up = {0, 0, 1};
    lens.look = {0, 1, 0};
    view.cameras = {lens};
    view.nodes = {{"camera_rig", {0.0f, -6.0f, 2.0f}, {0, 0, 0, 1}, -1, {}},
                  {"camera_pivot", {0, 0, 0}, {0, 0, 0, 1}, -1, {}},
                  {"camera", {0, 0, 0}, {0, 0, 0, 1}, -1, {}, -1, 0}};
    view.nodes[1].parent = 0;
    view.nodes[2].parent = 1;
    WriteData("creature_view.bdae", tools::WriteMeshDatabase(view));
    CCustomColladaFactory factory;
    const Ptr<ISceneNode> model(
        vantor::collada::CColladaDatabase("creature_view.bdae", &factory).constructScene(nullptr));
    ASSERT_TRUE(model);
    creatureCamera->remove();
    creature->GetSceneNode()->addChild(model);
    sentinel->BindSentinel(creature);
    ASSERT_TRUE(dynamic_cast<CCustomColladaCameraSceneNode*>(sentinel->GetCameraNode().get()) != nullptr);

    sentinel->SetEnabled(true);
    camera.Update(500);
    const vantor::core::matrix4& placed = camera.GetSceneNode()->getRelativeTransformation();
    const vantor::core::vector3df at = placed.getTranslation();
    EXPECT_NEAR(at.X, 0.0f, 1e-4f);
    EXPECT_NEAR(at.Y, -6.0f, 1e-4f);
    EXPECT_NEAR(at.Z, 2.0f, 1e-4f);
    const vantor::core::vector3df turned = placed.getRotationDegrees();
    const vantor::core::vector3df level = CGameCamera::LookAtRotation({0.0f, 1.0f, 0.0f}).getRotationDegrees();
    EXPECT_NEAR(turned.X, level.X, 0.01f);
    EXPECT_NEAR(turned.Y, level.Y, 0.01f);
    EXPECT_NEAR(turned.Z, level.Z, 0.01f);
}

TEST_F(PlayerSentinelTest, HitsAndDeathsReachThePlayerComponentUnchangedOnlyWhileLinked) {
    TDamageInfo damage;
    damage.amount = 10.0f;
    for (const int message : {CHealthComponent::kMessageHit, 13, CHealthComponent::kMessageDied}) {
        sentinel->OnMessage(message, &damage);
    }
    ASSERT_EQ(onFoot->messages.size(), 3u);
    for (const auto& [message, parameter] : onFoot->messages) {
        EXPECT_EQ(parameter, &damage) << message;
    }
    EXPECT_EQ(onFoot->messages[1].first, 13);
    // Other messages are not passed on; after a reset nothing is.
    sentinel->OnMessage(5, &damage);
    sentinel->Reset();
    sentinel->OnMessage(CHealthComponent::kMessageHit, &damage);
    EXPECT_EQ(onFoot->messages.size(), 3u);
}

} // namespace

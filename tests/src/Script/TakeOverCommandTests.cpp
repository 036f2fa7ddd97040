// The commands by which the player takes over a laser turret or a sentinel creature.
#include "AI/CLaserTurretAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Player/CPlayerSentinelComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tests/src/Objects/TestComponent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;

// Runs the take-over commands as script chunks against a small hand-built level and checks the
// behaviours they act on. The fixture adds two zones and activates one, so a test decides by the
// zone it places an object in whether a search of active zones can find it. A test first places
// its objects and, where needed, the local player, then calls Run and reads the results from the
// behaviours directly. SetUp must come first because Run uses the script manager fetched there.
class TakeOverCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&activeZone);
        level.GetZoneManager()->AddZone(&sleepingZone);
        activeZone.AddActiveRef();
    }
    // The player goes first, then each remaining object leaves its zone, and only then does the
    // base fixture tear down the world. Empty entries in the object list are skipped.
    void TearDown() override {
        level.SetPlayer(nullptr);
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ComponentWorldTest::TearDown();
    }
    // A non-zero result from loading and running the chunk fails the test and prints the script
    // text. The assertion returns from Run alone, so the calling test goes on.
    void Run(const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // Id and zone are both set before the level's PreUpdate, so that step already sees the object
    // under its final id and in its zone.
    CGameObject& Place(int32_t id, CZone& zone) {
        CGameObject& object = MakeObject();
        object.SetId(id);
        object.SetZone(&zone);
        level.PreUpdate();
        return object;
    }
    static Ptr<ISceneNode> AddLook(CGameObject& object, const char* name) {
        Ptr<ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
        node->setName(name);
        object.GetSceneNode()->addChild(node);
        return node;
    }
    // The local player on foot with its sentinel behaviour (disabled as made).
    void MakeRider() {
        CGameObject& object = MakeObject(15);
        onFoot = new PlayerComponent(&object);
        object.AddComponent(onFoot);
        sentinel = new CPlayerSentinelComponent(&object);
        object.AddComponent(sentinel);
        MakePlayer(object);
    }

    CScriptManager* scripts = nullptr;
    CZone& activeZone = *new CZone;
    CZone& sleepingZone = *new CZone;
    PlayerComponent* onFoot = nullptr;
    CPlayerSentinelComponent* sentinel = nullptr;
};

TEST_F(TakeOverCommandTest, AHackedTurretShowsTheLookOfItsSideAndLooksForATargetAnew) {
    CGameObject& object = Place(30, activeZone);
    // The mask holds the player's team before Init runs, because Init already picks the look to
    // show from it.
    object.SetTargetKindMask(CLaserTurretAIComponent::kPlayerTeamBit);
    const Ptr<ISceneNode> red = AddLook(object, "Red_Light"); // found whatever the case
    const Ptr<ISceneNode> green = AddLook(object, "green_light");
    auto* awareness = new TestComponent(&object, COMPONENT_AWARENESS);
    object.AddComponent(awareness);
    CComponentLaserTurretAI& data = Keep(CComponentLaserTurretAI{});
    data.hostileNode = "red_light";
    data.friendlyNode = "green_light";
    auto* turret = AddComponent<CLaserTurretAIComponent>(object, CLaserTurretAIComponent::kTypeId, &data);
    ASSERT_NE(turret, nullptr);
    turret->Init();
    EXPECT_EQ(turret->GetHostileLook(), red);
    EXPECT_TRUE(red->isVisible()) << "hostile to the player's team";
    EXPECT_FALSE(green->isVisible());
    EXPECT_FALSE(turret->IsReacquirePending());

    // Not there, asleep or without a turret behaviour: nothing happens.
    CGameObject& asleep = Place(31, sleepingZone);
    auto* sleeping = AddComponent<CLaserTurretAIComponent>(asleep, CLaserTurretAIComponent::kTypeId, &data);
    Place(32, activeZone);
    // Clearing the mask does not change the lights by itself: red must still show after the four
    // commands below, until the turret itself is hacked.
    object.SetTargetKindMask(0);
    // The calls cover, in order, an unknown id, a turret in the inactive zone, an active object
    // with no turret behaviour, and a missing argument. None may raise a script error, since Run
    // would fail on it.
    Run("HackTurret(77) HackTurret(31) HackTurret(32) HackTurret()");
    EXPECT_FALSE(turret->IsReacquirePending());
    EXPECT_FALSE(sleeping->IsReacquirePending()) << "only the active zones are searched";
    EXPECT_TRUE(red->isVisible());

    // The count is taken just before the successful hack, so inits from setting up or from the
    // ignored commands do not matter.
    const int inits = awareness->initCalls;
    Run("HackTurret(30)");
    EXPECT_TRUE(turret->IsReacquirePending());
    EXPECT_EQ(awareness->initCalls, inits + 1) << "the awareness starts afresh";
    EXPECT_FALSE(red->isVisible());
    EXPECT_TRUE(green->isVisible()) << "the enemy mask no longer holds the player's team";
}

// Empty look names must mean no look at all, rather than a search for an empty name. Both looks
// stay null, and neither the object's own node nor its unnamed child is hidden by the hack.
TEST_F(TakeOverCommandTest, ATurretWithoutLookNamesHidesNothing) {
    CGameObject& object = Place(30, activeZone);
    // An unnamed child would match an empty name.
    const Ptr<ISceneNode> unnamed = AddLook(object, "");
    auto* turret = AddComponent<CLaserTurretAIComponent>(object, CLaserTurretAIComponent::kTypeId,
                                                         &Keep(CComponentLaserTurretAI{}));
    turret->Init();
    Run("HackTurret(30)");
    EXPECT_TRUE(turret->IsReacquirePending());
    EXPECT_EQ(turret->GetHostileLook(), nullptr);
    EXPECT_EQ(turret->GetFriendlyLook(), nullptr);
    EXPECT_TRUE(object.GetSceneNode()->isVisible());
    EXPECT_TRUE(unnamed->isVisible());
}

TEST_F(TakeOverCommandTest, TheSentinelBindsTheCreatureAndTakesOverFromThePlayer) {
    Run("PlayerInteractWithSentinel(40)"); // no player
    MakeRider();
    EXPECT_FALSE(sentinel->IsEnabled());
    // Unlike the turret command, this one finds its target in a zone that is not active.
    CGameObject& creature = Place(40, sleepingZone); // any zone
    auto* states = AddComponent<CStatesSetComponent>(
        creature, COMPONENT_STATE_SET, &Keep(States({"idle", "Attack_1", "Walk", "MC_Attack", "Idle_2"})));
    // The creature is looked up before anything is switched: with an unknown id the player stays
    // on foot and the sentinel behaviour stays off.
    Run("PlayerInteractWithSentinel(77)");
    EXPECT_TRUE(onFoot->IsEnabled()) << "no creature, no switch";
    EXPECT_FALSE(sentinel->IsEnabled());

    Run("PlayerInteractWithSentinel(40)");
    EXPECT_EQ(sentinel->GetSentinel(), &creature);
    EXPECT_FALSE(onFoot->IsEnabled());
    EXPECT_TRUE(sentinel->IsEnabled());
    // "Idle", "Idle_1", "Idle_2", "MC_Attack", "MC_Attack_1", "MC_Attack_2", "Attack", "Attack_1", "Attack_2"
    const int rows[CPlayerSentinelComponent::kStateCount] = {0, -1, 4, 3, -1, -1, -1, 1, -1};
    for (int i = 0; i < CPlayerSentinelComponent::kStateCount; ++i) {
        EXPECT_EQ(sentinel->GetStateRow(i), rows[i]) << CPlayerSentinelComponent::kStateNames[i];
    }
    EXPECT_TRUE(states->GetStateEndListeners().HasType(CPlayerSentinelComponent::kTypeId));
    Run("PlayerInteractWithSentinel(40)");
    EXPECT_EQ(states->GetStateEndListeners().GetCount(), 1) << "bound again, listening once";
}

TEST_F(TakeOverCommandTest, AGoneOrPooledCreatureNeverCallsTheSentinelOnceThePlayerIsGone) {
    MakeRider();
    CGameObject& first = Place(40, activeZone);
    auto* firstStates = AddComponent<CStatesSetComponent>(first, COMPONENT_STATE_SET, &Keep(States({"Idle"})));
    CGameObject& second = Place(41, activeZone);
    auto* secondStates = AddComponent<CStatesSetComponent>(second, COMPONENT_STATE_SET, &Keep(States({"Idle"})));
    // Both commands run in one chunk, so the second binding must release the first creature's
    // listener by itself.
    Run("PlayerInteractWithSentinel(40) PlayerInteractWithSentinel(41)");
    EXPECT_EQ(firstStates->GetStateEndListeners().GetCount(), 0) << "a new creature replaces the old one";
    EXPECT_EQ(secondStates->GetStateEndListeners().GetCount(), 1);

    // Back in its pool, the creature's handle finds nothing, yet its state set still knows the sentinel.
    second.MarkPoolFree();
    EXPECT_EQ(sentinel->GetSentinel(), nullptr);
    // The sentinel must be taken off the listener list here although GetSentinel already returns
    // null. Code that unregisters only through that handle would leave the state set calling a
    // sentinel that is gone.
    level.SetPlayer(nullptr);
    EXPECT_EQ(secondStates->GetStateEndListeners().GetCount(), 0);
}

} // namespace

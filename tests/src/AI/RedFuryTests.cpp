// The red fury trooper: its record refused when cut short or without aggro entries, its start on foot or in flight
// with its guns, its aggro under the level commands, its animation rig and aim, its cover choice, line of fire and
// reposition points.
#include "AI/CNPCWeaponComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Data/CDataStream.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Script/CScriptManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include "RedFuryTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace tests {
namespace {

using Fury = CRedFuryAiComponent;
using vantor::core::vector2df;
using vantor::core::vector3df;

// Pi radians, used both to turn degrees into radians and as the half turn itself.
constexpr float kHalfTurn = std::numbers::pi_v<float>;

// --- Data ----------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, ARecordCutShortOrWithoutAggroEntriesIsRefusedAndNothingIsBuilt) {
    // The two ways a record is refused: its bytes end early, or it reads in full but holds no
    // aggro entry to choose from. An inert trooper is expected from both.
    struct Case {
        const char* what;
        bool cutShort;
    };
    for (const Case c : {Case{"cut short", true}, Case{"no aggro entries", false}}) {
        CComponentRedFuryAi data = tools::RedFuryData(templates);
        if (!c.cutShort) {
            data.aggroEntries.clear();
        }
        // The record's own Write produces the bytes, so apart from the damage done on purpose the
        // stream has the layout that CreateData reads.
        CDataStream written(64);
        data.Write(written);
        std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
        if (c.cutShort) {
            // Dropping the last six bytes makes the stream end inside the record, while everything
            // before them is still well formed.
            bytes.resize(bytes.size() - 6);
        }
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        CGameObject& object = MakeObject(templates.furyTemplate);
        object.AttachSceneNode(Model());
        // The component is attached by hand instead of through MakeFury, because the library would
        // build it from the good template and leave no place to pass in the damaged stream.
        auto* fury = new Fury(&object);
        object.AddComponent(fury);
        // The sink is made anew in each pass and just before CreateData, so the count checked
        // below covers this case alone and leaves out messages from the setup.
        vantor::testing::ScopedCapturingLogSink log;
        fury->CreateData(&stream);
        // The whole start is still run on the refused component, followed by one update. None of
        // these steps may make guns, register an enemy, start the jetpack loop or log a second
        // message.
        object.Init(nullptr);
        object.SetZone(&zone);
        object.LoadSceneNode();
        fury->Update(100);

        // This has to stop the test rather than just fail, because the next line reads the first
        // message.
        ASSERT_EQ(log->messages.size(), 1u) << c.what;
        EXPECT_NE(log->messages[0].text.find("refused"), std::string::npos) << c.what;
        EXPECT_TRUE(fury->IsInert()) << c.what;
        EXPECT_EQ(fury->GetWeapon(0), nullptr) << c.what << ": no gun made";
        EXPECT_EQ(fury->GetWeapon(1), nullptr) << c.what;
        EXPECT_FALSE(ai->IsActiveEnemy(&object)) << c.what;
        EXPECT_FALSE(fury->IsJetpackLoopPlaying()) << c.what;
    }
}

TEST_F(RedFuryTest, TheAggroEntryIsTheFirstAtOrBelowTheAggroElseThePreviousOne) {
    // A new trooper has aggro 50. The entries are tried in order and the first whose threshold is
    // not above the aggro is taken, so 60 is passed over and entry 1 is chosen.
    Fury& fury = MakeFury();
    // This changes the template's own record, which would show in other troopers of that template.
    // SetUp builds a new library for each test, so the change ends with this one.
    CComponentRedFuryAi& data = DataOf(fury);
    EXPECT_EQ(fury.GetAggroEntryIndex(), 1) << "50 is below the fierce entry's 60";

    // Both thresholds, 80 and 70, now lie above the starting 50, and Init has no earlier choice to
    // fall back on, so the last entry is used.
    data.aggroEntries[0].threshold = 80.0f;
    data.aggroEntries[1].threshold = 70.0f;
    fury.Init();
    EXPECT_EQ(fury.GetAggroEntryIndex(), 1) << "none applies at start: the last";

    // Entry 0 still asks for 80, but 40 is at or below 50, so entry 1 now applies by its threshold
    // and not as a fallback.
    data.aggroEntries[1].threshold = 40.0f;
    fury.Init();
    EXPECT_EQ(fury.GetAggroEntryIndex(), 1);
    // With thresholds 80 and 90 nothing applies at aggro 55. ChooseAggroEntry is called directly
    // here, without Init, so there is an earlier choice to keep.
    data.aggroEntries[1].threshold = 90.0f;
    fury.LockAggro(55.0f);
    fury.ChooseAggroEntry();
    EXPECT_EQ(fury.GetAggroEntryIndex(), 1) << "none applies: the previous entry stays";
    EXPECT_EQ(fury.GetAggroEntry(), &data.aggroEntries[1]);
}

// --- Start ---------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, ATrooperStartsOnFootOnTheGroundAndInFlightWithoutGround) {
    struct Case {
        const char* what;
        float height;
        int32_t templateId;
        bool flies;
    };
    // Half a unit above the floor still counts as standing on it, while five units up means a
    // start in flight. The last row shows that flight does not depend on the trooper having
    // effects.
    const Case cases[] = {{"on the floor", 0.0f, templates.furyTemplate, false},
                          {"half a unit up", 0.5f, templates.furyTemplate, false},
                          {"five units up", 5.0f, templates.furyTemplate, true},
                          {"five up, no effects", 5.0f, kNoEffectsTemplate, true}};
    for (const Case& c : cases) {
        // One recorder serves all the cases, so its list is emptied to make the count below that
        // of this trooper alone.
        sound.playing.clear();
        Fury& fury = MakeFury({0.0f, 0.0f, c.height}, c.templateId);
        EXPECT_EQ(fury.IsFlying(), c.flies) << c.what;
        EXPECT_EQ(fury.GetState(), c.flies ? Fury::kStateFlightIdle : Fury::kStateIdle) << c.what;
        EXPECT_EQ(fury.GetMode(), c.flies ? Fury::kModeAirRest : Fury::kModeIdle) << c.what;
        EXPECT_EQ(fury.IsJetpackLoopPlaying(), c.flies) << c.what;
        EXPECT_EQ(sound.playing.size(), c.flies ? 1u : 0u) << c.what;
        EXPECT_TRUE(ai->IsActiveEnemy(fury.GetOwner())) << c.what;
        const CStatesSetComponent& states = StatesOf(fury);
        const int32_t moveLayer = states.FindLayer("Move1");
        // A trooper that starts in the air must already have the forward flight animation on its
        // first move layer, and must not ask to go on foot by itself.
        if (c.flies) {
            EXPECT_EQ(states.GetCurrentState(moveLayer), fury.GetAnimRow(Fury::ANIM_FLY_FRONT)) << c.what;
            EXPECT_FALSE(fury.WantsFoot()) << c.what;
        }
        // The component is missing for the template without effects. The else branch checks that
        // this is the reason, so a normal trooper that lost its effects would fail here instead of
        // being skipped.
        if (const CEffectsComponent* effects = EffectsOf(fury)) {
            ASSERT_FALSE(effects->GetEffects().empty()) << c.what;
            EXPECT_EQ(effects->GetEffects()[0].state == CEffectsComponent::TEffect::PLAYING, c.flies) << c.what;
        } else {
            EXPECT_EQ(c.templateId, kNoEffectsTemplate) << c.what;
        }
        if (c.flies) {
            // The trooper is moved directly and given one short update, after which the recorder
            // must have received the new position for the loop that is already playing.
            fury.GetOwner()->SetPosition({1.0f, 2.0f, c.height});
            fury.Update(16);
            EXPECT_EQ(sound.lastPosition, vector3df(1.0f, 2.0f, c.height))
                << c.what << ": the loop follows the trooper";
        }
        // Taking the scene node away must undo what loading it started: the loop ends and the
        // director drops the trooper. It also keeps this trooper out of the next case, since the
        // fixture holds the object until TearDown.
        fury.GetOwner()->UnloadSceneNode();
        EXPECT_FALSE(fury.IsJetpackLoopPlaying()) << c.what << ": leaving the scene stops the loop";
        EXPECT_FALSE(ai->IsActiveEnemy(fury.GetOwner())) << c.what;
    }
}

TEST_F(RedFuryTest, ItsTwoGunsAreMadeOnceHeldInItsHandsAndKeptByASecondInit) {
    Fury& fury = MakeFury();
    CGameObject* first = fury.GetWeapon(0);
    CGameObject* second = fury.GetWeapon(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Reads the scene node a gun fires from, which is how the test tells which hand holds it.
    const auto muzzle = [](const CGameObject* gun) {
        return static_cast<const CNPCWeaponComponent*>(gun->GetComponent(CNPCWeaponComponent::kTypeId))->GetMuzzle();
    };
    // Weapon 0 belongs to the left hand and weapon 1 to the right. The nodes are looked up by name
    // in the model that the fixture built.
    const vantor::Ptr<vantor::scene::ISceneNode> root = fury.GetOwner()->GetSceneNode();
    EXPECT_EQ(muzzle(first), root->getSceneNodeFromName(tools::kRedFuryLeftHand))
        << "a gun without a model fires from the hand";
    EXPECT_EQ(muzzle(second), root->getSceneNodeFromName(tools::kRedFuryRightHand));

    // Init may run again on a live trooper, as the aggro test does. It must find the guns already
    // there, so the same two pointers are expected and not new objects.
    fury.Init();
    EXPECT_EQ(fury.GetWeapon(0), first);
    EXPECT_EQ(fury.GetWeapon(1), second);
    EXPECT_TRUE(first->IsVisible());
}

// --- Aggro ---------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, LockedAggroStaysUnderTheLevelCommandsAndMovesAgainOnceUnlocked) {
    Fury& fury = MakeFury();
    // The script commands below name the trooper by this id, so it has to match the 77 in their
    // text.
    fury.GetOwner()->SetId(77);
    level.PreUpdate();
    // Aggro is first shown to move while there is a target. Without this check the locked value
    // could hold simply because nothing was changing it.
    fury.SetTarget(player);
    fury.UpdateAggro(1000);
    ASSERT_NE(fury.GetAggro(), Fury::kStartAggro) << "the aggro moves with a target";

    CScriptManager* host = CScriptManager::GetInstance();
    ASSERT_NE(host, nullptr);
    // The command takes the id and the value to hold. It sets the aggro and freezes it: three
    // seconds of updates with the same target still leave exactly 50.
    const std::string lock = "LockEnemyAggro(77, 50)";
    ASSERT_EQ(host->LoadChunk(lock.data(), lock.size(), "test", true), 0);
    EXPECT_TRUE(fury.IsAggroLocked());
    fury.UpdateAggro(3000);
    EXPECT_EQ(fury.GetAggro(), 50.0f);

    // Unlocking does not bring back an earlier value. The aggro stays at 50 until the next update
    // moves it on from there.
    const std::string unlock = "UnlockEnemyAggro(77)";
    ASSERT_EQ(host->LoadChunk(unlock.data(), unlock.size(), "test", true), 0);
    EXPECT_FALSE(fury.IsAggroLocked());
    EXPECT_EQ(fury.GetAggro(), 50.0f);
    fury.UpdateAggro(1000);
    EXPECT_NE(fury.GetAggro(), 50.0f);
}

TEST_F(RedFuryTest, TheTargetIsChosenEveryFiveSecondsAndGivesTheAttackMode) {
    // Listening starts before the trooper exists, so a bark from its very first update would be
    // counted too.
    ListenFor(EVENT_BARK);
    Fury& fury = MakeFury();
    CAwarenessComponent& awareness = Awareness(*fury.GetOwner());
    awareness.BecomeAware(player);
    // The awareness entry is filled in by hand and marked valid and visible, so the choice of
    // target does not depend on the senses having run.
    CAwarenessComponent::TAwarenessEntry* entry = awareness.GetOrCreateEntry(player, true);
    awareness.PerceiveEntry(*entry);
    entry->flags |= CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE;

    // The first choice is made at once, without waiting for the five seconds, so a single short
    // update is enough to get the target, the mode and the bark.
    fury.Update(16);
    ASSERT_EQ(fury.GetTarget(), player);
    EXPECT_EQ(fury.GetMode(), 2) << "a first target on foot: attack on foot";
    const std::vector<int32_t>& ids = Events().ids;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), EVENT_BARK), 1) << "the target is called out once";

    // The player is lost from sight for good.
    entry->flags = 0;
    // After the first choice 4900 ms pass, just short of the 5000, so the lost target is kept. The
    // next 200 ms bring the total to 5100, a new choice is made, and with no valid entry left it
    // gives no target.
    fury.Update(4900);
    EXPECT_EQ(fury.GetTarget(), player) << "not chosen again before five seconds";
    fury.Update(200);
    EXPECT_EQ(fury.GetTarget(), nullptr);
    EXPECT_EQ(fury.GetMode(), Fury::kModeIdle);
}

// --- The rig -------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, TheRigCrossFadesPairedLayersOnlyWhileTheirSideShows) {
    // Each case first brings the rig into a state and makes its requests, then checks the layers
    // and weights that result. The two halves are apart so that every case can run on a new
    // trooper.
    struct Case {
        const char* situation;
        std::function<void(Fury&, CStatesSetComponent&)> act;
        std::function<void(const Fury&, const CStatesSetComponent&)> expect;
    };
    const auto weight = [](const CStatesSetComponent& states, const char* name) {
        return states.GetTransitionWeight(states.FindTransitional(name));
    };
    // The direction of a cross-fade is 1 towards the second layer of a pair, -1 back towards the
    // first, and 0 when the weight was set outright and nothing is fading.
    const auto direction = [](const CStatesSetComponent& states, const char* name) {
        return states.GetTransitionDirection(states.FindTransitional(name));
    };
    const Case cases[] = {
        {"AnimRoot at 1: move and action requests reset their pairs",
         [](Fury& fury, CStatesSetComponent& states) {
             // The pairs on their second layers first, cross-faded while the normal tree shows.
             states.SetTransitionWeight(states.FindTransitional("AnimRoot"), 0.0f, 0);
             // With AnimRoot at 0 and these two weights at 1, requests on both pairs fade over to
             // the other layer, which puts each pair on its second one.
             states.SetTransitionWeight(states.FindTransitional("LowerBody"), 1.0f, 0);
             states.SetMixerWeight(states.FindMixer("BodyMixer"), 1.0f, 0);
             fury.PlayMoveState(fury.GetAnimRow(Fury::ANIM_RUN), 300);
             fury.PlayActionState(fury.GetAnimRow(Fury::ANIM_FIRE), 300);
             // These checks guard the setup: a reset to the first layer proves nothing unless the
             // pairs had really left it.
             ASSERT_EQ(fury.GetLayerInUse(Fury::kMovePair), Fury::LAYER_MOVE_2);
             ASSERT_EQ(fury.GetLayerInUse(Fury::kActionPair), Fury::LAYER_ACTION_2);
             // With AnimRoot back at 1 the same kind of request no longer fades. It puts the new
             // state on the first layer and sets the pair's weight to 0 directly.
             states.SetTransitionWeight(states.FindTransitional("AnimRoot"), 1.0f, 0);
             fury.PlayMoveState(fury.GetAnimRow(Fury::ANIM_RUN_FRONT), 300);
             fury.PlayActionState(fury.GetAnimRow(Fury::ANIM_RELOAD), 300);
         },
         [&](const Fury& fury, const CStatesSetComponent& states) {
             EXPECT_EQ(fury.GetLayerInUse(Fury::kMovePair), Fury::LAYER_MOVE_1);
             EXPECT_EQ(fury.GetLayerInUse(Fury::kActionPair), Fury::LAYER_ACTION_1);
             EXPECT_EQ(weight(states, "MoveRoot"), 0.0f);
             EXPECT_EQ(weight(states, "ActionRoot"), 0.0f);
             EXPECT_EQ(direction(states, "MoveRoot"), 0) << "set, not transitioning";
             EXPECT_EQ(states.GetCurrentState(states.FindLayer("Move1")), fury.GetAnimRow(Fury::ANIM_RUN_FRONT));
             EXPECT_EQ(states.GetCurrentState(states.FindLayer("Action1")), fury.GetAnimRow(Fury::ANIM_RELOAD));
         }},
        {"AnimRoot below 1, BodyMixer above 0: two faded actions alternate",
         [](Fury& fury, CStatesSetComponent& states) {
             states.SetTransitionWeight(states.FindTransitional("AnimRoot"), 0.0f, 0);
             states.SetMixerWeight(states.FindMixer("BodyMixer"), 0.5f, 0);
             // The first request goes to layer 2 with direction 1, the second returns to layer 1
             // with direction -1. Each request takes the layer that is not in use, so the state
             // shown before can fade out undisturbed.
             fury.PlayActionState(fury.GetAnimRow(Fury::ANIM_FIRE), 300);
             ASSERT_EQ(fury.GetLayerInUse(Fury::kActionPair), Fury::LAYER_ACTION_2);
             ASSERT_EQ(states.GetTransitionDirection(states.FindTransitional("ActionRoot")), 1);
             fury.PlayActionState(fury.GetAnimRow(Fury::ANIM_RELOAD), 300);
         },
         [&](const Fury& fury, const CStatesSetComponent& states) {
             EXPECT_EQ(fury.GetLayerInUse(Fury::kActionPair), Fury::LAYER_ACTION_1);
             EXPECT_EQ(direction(states, "ActionRoot"), -1);
             // The layer being left must keep its firing state, or the fade would start from the
             // wrong pose.
             EXPECT_EQ(states.GetCurrentState(states.FindLayer("Action2")), fury.GetAnimRow(Fury::ANIM_FIRE));
             EXPECT_EQ(states.GetCurrentState(states.FindLayer("Action1")), fury.GetAnimRow(Fury::ANIM_RELOAD));
         }},
        {"SetFlyBlend at zero horizontal velocity",
         [](Fury& fury, CStatesSetComponent&) {
             // The first call gives a direction to remember: (-0.5, 0, 0) becomes the unit vector
             // (-1, 0, 0). The second has vertical speed only, so its horizontal part has no
             // length to divide by and the remembered direction must stay.
             fury.SetFlyBlend({-0.5f, 0.0f, 0.0f});
             fury.SetFlyBlend({0.0f, 0.0f, 0.8f});
         },
         [&](const Fury& fury, const CStatesSetComponent& states) {
             EXPECT_EQ(fury.GetFlyDirection(), vector3df(-1.0f, 0.0f, 0.0f)) << "the previous direction";
             EXPECT_EQ(weight(states, "LowerBody"), 1.0f) << "no horizontal speed: all flight layers";
             EXPECT_TRUE(std::isfinite(fury.GetFlyDirection().X) && std::isfinite(fury.GetFlyDirection().Y));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Fury& fury = MakeFury();
        CStatesSetComponent& states = StatesOf(fury);
        c.act(fury, states);
        c.expect(fury, states);
    }
}

TEST_F(RedFuryTest, TheAimPostureTurnsTheTargetIntoHorizontalAndVerticalAngles) {
    Fury& fury = MakeFury();
    fury.SetTarget(player);
    // The aim point (60 % of the player's height) level with the trooper's eye (the top of its capsule).
    const float level = fury.GetOwner()->GetCollisionHeight() - 0.6f * player->GetCollisionHeight();
    struct Case {
        const char* what;
        vector3df target;
        float horizontal;
        float vertical;
    };
    // Horizontal angles are kept above -360 and up to 0, so 45 degrees to the left is -45, while
    // 45 to the right wraps round to -315. Vertical angles run from 0 to below 360: a drop of 0.2
    // over 10 units is about 1.146 degrees, which is given as 358.854.
    const Case cases[] = {{"straight ahead", {0.0f, 10.0f, level}, 0.0f, 0.0f},
                          {"ahead and 45 degrees left", {-10.0f, 10.0f, level}, -45.0f, 0.0f},
                          {"ahead and 45 degrees right", {10.0f, 10.0f, level}, -315.0f, 0.0f},
                          {"a little below the eye", {0.0f, 10.0f, level - 0.2f}, 0.0f, 360.0f - 1.1457628f}};
    for (const Case& c : cases) {
        player->SetPosition(c.target);
        const vector2df aim = fury.ComputeAimAngles();
        EXPECT_NEAR(aim.X, c.horizontal, 1e-3f) << c.what;
        EXPECT_NEAR(aim.Y, c.vertical, 1e-3f) << c.what;
        // These bounds hold whatever the case expects, and catch an angle that is right in
        // direction but left unwrapped.
        EXPECT_LE(aim.X, 0.0f) << c.what;
        EXPECT_GT(aim.X, -360.0f) << c.what;
        EXPECT_GE(aim.Y, 0.0f) << c.what;
        EXPECT_LT(aim.Y, 360.0f) << c.what;
    }
}

TEST_F(RedFuryTest, TheAimPostureEasesToItsTargetAndThenHolds) {
    Fury& fury = MakeFury();
    // The ease starts from zero angles and is to take 300 ms. After 100 ms a third of the way is
    // done, about -13.33 and 6.67, and 200 ms are left.
    fury.SetAimTarget({-40.0f, 20.0f}, 300);
    fury.UpdateAimPosture(100);
    EXPECT_NEAR(fury.GetAimCurrent().X, -40.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(fury.GetAimCurrent().Y, 20.0f / 3.0f, 1e-4f);
    EXPECT_EQ(fury.GetAimEaseTime(), 200);
    // A step of 500 ms is longer than the 200 left. The posture must stop exactly on its target
    // and the remaining time at 0, with no overshoot and no negative time.
    fury.UpdateAimPosture(500);
    EXPECT_EQ(fury.GetAimCurrent(), vector2df(-40.0f, 20.0f));
    EXPECT_EQ(fury.GetAimEaseTime(), 0);
}

// --- Cover ---------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, TurnsOnTheSpotFollowTheYaw) {
    const Fury& fury = MakeFury();
    struct Case {
        float yaw;
        Fury::EAnim turn;
    };
    // Positive yaw turns left and negative turns right, except that the half turn has one
    // animation for both. Yaws past 180 are wrapped first: 320 is the same as -40 and so gives the
    // right turn of 45.
    const Case cases[] = {{40.0f, Fury::ANIM_TURN_LEFT_45},   {-40.0f, Fury::ANIM_TURN_RIGHT_45},
                          {90.0f, Fury::ANIM_TURN_LEFT_90},   {-90.0f, Fury::ANIM_TURN_RIGHT_90},
                          {130.0f, Fury::ANIM_TURN_LEFT_135}, {-130.0f, Fury::ANIM_TURN_RIGHT_135},
                          {170.0f, Fury::ANIM_TURN_180},      {-170.0f, Fury::ANIM_TURN_180},
                          {320.0f, Fury::ANIM_TURN_RIGHT_45}, {180.0f, Fury::ANIM_TURN_180}};
    for (const Case& c : cases) {
        EXPECT_EQ(fury.ChooseTurn(c.yaw), fury.GetAnimRow(c.turn)) << c.yaw;
    }
    // Just under 35 degrees no turn is played, and 360 wraps to 0. The answer is then -1 instead
    // of an animation row.
    for (const float yaw : {0.0f, 34.9f, -34.9f, 360.0f}) {
        EXPECT_EQ(fury.ChooseTurn(yaw), -1) << yaw << ": no turn";
    }
}

TEST_F(RedFuryTest, CoverFacesAwayFromTheTargetIsFreeAndWithinTheRadius) {
    // The trooper at y -2 and the player at y 20 stand on opposite sides of the wall at y 3 to 4.
    // The cover points at y 1 lie on the trooper's side of it.
    Fury& fury = MakeFury({kCoverX, -2.0f, 0.0f});
    player->SetPosition({kCoverX, 20.0f, 0.0f});
    fury.SetTarget(player);
    // Squared distances from the trooper 10, 13 and 18; all behind the wall but the first faces the target.
    CCoverPoint& facing = Cover({kCoverX + 1.0f, 1.0f, 0.0f}, 0.0f);
    // An angle of 180 faces -y, away from the player, so this point and the next are usable by
    // their facing. The first, at angle 0, looks straight at the player.
    CCoverPoint& taken = Cover({kCoverX + 2.0f, 1.0f, 0.0f}, 180.0f);
    CCoverPoint& free = Cover({kCoverX - 3.0f, 1.0f, 0.0f}, 180.0f);
    taken.SetOccupant(player);

    // The nearest point faces the target and the second is occupied, so the farthest of the three
    // is left. The radius is a plain distance: the free point is about 4.24 away, inside 10 but
    // outside 4.
    EXPECT_EQ(fury.FindCover(10.0f), &free);
    EXPECT_EQ(fury.FindCover(4.0f), nullptr) << "the free point lies past the radius";
    // With this one occupied as well, the point facing the target is the only unoccupied one, and
    // it must still be refused.
    free.SetOccupant(player);
    EXPECT_EQ(fury.FindCover(10.0f), nullptr) << "a point facing the target is never chosen";

    // A point held is found again through its carrier, and lost with it.
    fury.SetCoverPoint(&facing);
    EXPECT_EQ(fury.GetCoverPoint(), &facing);
    fury.SetCoverPoint(nullptr);
    EXPECT_EQ(fury.GetCoverPoint(), nullptr);
}

// --- Line of fire ----------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, TheLineOfFireIsBlockedByAlliesAndByWallsShortOfTheAimPoint) {
    // A faction of 0 means that no bystander is placed.
    struct Case {
        const char* what;
        float targetY;
        int allyFaction;
        bool expected;
    };
    // The trooper's own faction is 3, so a body of faction 3 in the way blocks the shot and one of
    // faction 5 does not. The wall stands at y 30: a target at 25 is in front of it, one at 35
    // behind it.
    const Case cases[] = {{"open ground", 20.0f, 0, true},
                          {"an ally of the faction in front of the target", 20.0f, 3, false},
                          {"another faction's trooper in front of the target", 20.0f, 5, true},
                          {"a wall beyond the target", kFireWallY - 5.0f, 0, true},
                          {"a wall nearer than the aim point", kFireWallY + 5.0f, 0, false}};
    for (const Case& c : cases) {
        // Objects of earlier cases live on in the fixture, so the director is cleared each time.
        // Otherwise the ally of the second case would still stand in the line of fire of the
        // third.
        ai->Reset();
        const Fury& fury = MakeFury();
        player->SetPosition({0.0f, c.targetY, 0.0f});
        if (c.allyFaction != 0) {
            // Halfway to the target, which puts the body right on the line: at y 10 for a target
            // at 20.
            Bystander({0.0f, c.targetY * 0.5f, 0.0f}, static_cast<uint8_t>(c.allyFaction));
        }
        EXPECT_EQ(fury.HasLineOfFire(fury.GetOwner()->GetPosition(), player, false), c.expected) << c.what;
    }
}

// --- Repositions -------------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, TheRepositionDistanceIsThePreferredOneWhenItLiesInTheAllowedRange) {
    // The values d, p and s are the present distance to the target, the preferred distance and the
    // length of the step. From 10 with a step of 4 the ground range is 6 plus 0.25 to 0.75 of the
    // step, so 7 to 9. A preferred 8 is taken as it is, while a preferred 3 gives a random
    // distance in that range.
    struct Case {
        const char* what;
        bool air;
        float d, p, s;
        float lo, hi;
    };
    // Fractions 0.25 and 0.75 throughout.
    const Case cases[] = {
        {"ground, beyond: 6 + [1, 3]", false, 10.0f, 8.0f, 4.0f, 8.0f, 8.0f},
        {"ground, within: 6 + [1, 3]", false, 4.0f, 5.0f, 2.0f, 5.0f, 5.0f},
        {"ground, beyond, outside: [7, 9]", false, 10.0f, 3.0f, 4.0f, 7.0f, 9.0f},
        {"ground, within, outside: [4.5, 5.5]", false, 4.0f, 9.0f, 2.0f, 4.5f, 5.5f},
        {"air, beyond: (6, 10)", true, 10.0f, 9.0f, 4.0f, 9.0f, 9.0f},
        {"air, within: (4, 6)", true, 4.0f, 5.0f, 2.0f, 5.0f, 5.0f},
        {"air, beyond, outside: [7, 9]", true, 10.0f, 3.0f, 4.0f, 7.0f, 9.0f},
        {"air, within, outside: [4.5, 5.5]", true, 4.0f, 9.0f, 2.0f, 4.5f, 5.5f},
    };
    for (const Case& c : cases) {
        // The seed is noted before the call because drawing a number changes it. Equal limits mark
        // the rows where the preferred distance is used, and there the seed must come back
        // untouched.
        const uint32_t seed = GetRandomSeed();
        const float r = c.air ? Fury::ChooseAirDistance(c.d, c.p, c.s, 0.25f, 0.75f)
                              : Fury::ChooseGroundDistance(c.d, c.p, c.s, 0.25f, 0.75f);
        EXPECT_GE(r, c.lo) << c.what;
        EXPECT_LE(r, c.hi) << c.what;
        EXPECT_EQ(GetRandomSeed() == seed, c.lo == c.hi) << c.what << ": a draw only outside the range";
    }
}

TEST_F(RedFuryTest, AGroundRepositionStepsToThePreferredDistanceOrFlipsItsSide) {
    Fury& fury = MakeFury();
    player->SetPosition({0.0f, 10.0f, 0.0f});
    fury.SetTarget(player);
    // With the chance at 0 the circling side cannot switch at random, so the sign of X checked
    // below is certain. Entry 1 is the one in use at the starting aggro.
    DataOf(fury).aggroEntries[1].sideSwitchChance = 0;
    // The target is 10 away, and the point must be 8 from it and 4 from the trooper. The two
    // circles meet at Y 2.6 and X about 3.04 to either side, and side -1 picks the negative X.
    const Fury::TReposition step = fury.ChooseGroundRepositionPoint(8.0f, 4.0f, 0.25f, 0.75f);
    ASSERT_TRUE(step.found);
    const vector3df toTarget = player->GetPosition() - step.point;
    EXPECT_NEAR(std::hypot(toTarget.X, toTarget.Y), 8.0f, 1e-3f);
    EXPECT_NEAR((step.point - fury.GetOwner()->GetPosition()).getLength(), 4.0f, 1e-3f);
    EXPECT_EQ(step.zone, &zone);
    EXPECT_LT(step.point.X, 0.0f) << "circling side -1 steps to the left of the line to the target";

    // An empty zone has no navigation mesh, so the search fails for certain, and the failure is
    // what flips the side.
    CZone bare;
    const bool side = fury.GetCirclingSide();
    fury.GetOwner()->SetZone(&bare);
    EXPECT_FALSE(fury.ChooseGroundRepositionPoint(8.0f, 4.0f, 0.25f, 0.75f).found) << "no mesh: no way";
    EXPECT_NE(fury.GetCirclingSide(), side) << "the next try circles the other way";
    // The empty zone is a local of this test and is gone before TearDown destroys the trooper, so
    // the trooper must not be left pointing at it.
    fury.GetOwner()->SetZone(&zone);
}

TEST_F(RedFuryTest, AirRepositionsStayInTheFlightBandAndTheLowerLimitWins) {
    Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(fury.IsFlying());
    fury.SetTarget(player);
    struct Case {
        const char* what;
        float lowest, highest;
        float minZ, maxZ;
    };
    // In the second case the lowest height lies above the highest. The lower limit then decides
    // and no real upper limit is left to check, so 100 merely stands in for none.
    const Case cases[] = {{"band 3 to 8", 3.0f, 8.0f, 3.0f, 8.0f}, {"conflicting 6 over 2", 6.0f, 2.0f, 6.0f, 100.0f}};
    for (const Case& c : cases) {
        DataOf(fury).lowestFlightHeight = c.lowest;
        DataOf(fury).highestFlightHeight = c.highest;
        int found = 0;
        // The points are partly random and a try may fail, so many are made, alternating the last
        // argument. The count of points found makes sure that the height checks ran at all.
        for (int i = 0; i < 30; ++i) {
            const Fury::TReposition step = fury.ChooseAirRepositionPoint(17.0f, 6.0f, 0.25f, 0.75f, i % 2 == 0);
            if (step.found) {
                ++found;
                EXPECT_GE(step.point.Z, c.minZ - 1e-2f) << c.what << " try " << i;
                EXPECT_LE(step.point.Z, c.maxZ + 1e-2f) << c.what << " try " << i;
            }
        }
        EXPECT_GT(found, 0) << c.what;
    }
}

TEST_F(RedFuryTest, AFailedAirRepositionAddsHalfATurn) {
    Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(fury.IsFlying());
    fury.SetTarget(player);
    // In a zone without a flight space nothing can be reached.
    CZone bare;
    fury.GetOwner()->SetZone(&bare);
    // A band this wide keeps the height limits from affecting the result, which leaves the missing
    // flight space as the cause of the failure.
    DataOf(fury).lowestFlightHeight = -100.0f;
    DataOf(fury).highestFlightHeight = 100.0f;
    // The trooper's random wander of up to 10 degrees is worked out beforehand by making the same
    // draw and then putting the seed back. This relies on the wander being the first number that
    // the call draws.
    const uint32_t seed = GetRandomSeed();
    const float wander = RandomFloatRange(-10.0f, 10.0f) * kHalfTurn / 180.0f;
    SetRandomSeed(seed);
    EXPECT_FALSE(fury.ChooseAirRepositionPoint(17.0f, 6.0f, 0.25f, 0.75f, false).found);
    // The circle angle starts at 0, so after the failure it is the wander plus the half turn that
    // sends the next try to the opposite side.
    EXPECT_FLOAT_EQ(fury.GetCircleAngle(), wander + kHalfTurn);
    fury.GetOwner()->SetZone(&zone);
}

TEST_F(RedFuryTest, ATargetAtTheTroopersOwnPositionGivesNoPointAndNoNaN) {
    // One height starts the trooper on foot and the other in flight, and both searches are tried
    // in each.
    for (const float height : {0.0f, 5.0f}) {
        Fury& fury = MakeFury({0.0f, 0.0f, height});
        // The line to the target now has no length and so gives no direction. Both searches must
        // report no point instead of dividing by zero, and the circle angle must not be spoiled
        // for later tries.
        player->SetPosition(fury.GetOwner()->GetPosition());
        fury.SetTarget(player);
        EXPECT_FALSE(fury.ChooseGroundRepositionPoint(8.0f, 4.0f, 0.25f, 0.75f).found) << height;
        EXPECT_FALSE(fury.ChooseAirRepositionPoint(8.0f, 4.0f, 0.25f, 0.75f, true).found) << height;
        EXPECT_TRUE(std::isfinite(fury.GetCircleAngle())) << height;
    }
}

// --- Melee and landing -------------------------------------------------------------------------------------------

TEST_F(RedFuryTest, MeleeReachNeedsASeenTargetLevelWithItCloseAndInItsCone) {
    Fury& fury = MakeFury();
    CAwarenessComponent& awareness = Awareness(*fury.GetOwner());
    struct Case {
        const char* what;
        vector3df target;
        bool seen;
        bool expected;
    };
    // The trooper stands at the origin facing +y. Each row after the first breaks one condition:
    // sight, distance, the cone to its front, or being level with it.
    const Case cases[] = {{"two units ahead", {0.0f, 2.0f, 0.0f}, true, true},
                          {"two units ahead, unseen", {0.0f, 2.0f, 0.0f}, false, false},
                          {"five units ahead", {0.0f, 5.0f, 0.0f}, true, false},
                          {"45 degrees aside", {2.0f, 2.0f, 0.0f}, true, false},
                          {"above its head", {0.0f, 2.0f, 3.0f}, true, false}};
    for (const Case& c : cases) {
        player->SetPosition(c.target);
        // The same awareness entry comes back in every case, so the visible flag must be cleared
        // as well as set. Otherwise the unseen case would still carry the flag from the first.
        CAwarenessComponent::TAwarenessEntry* entry = awareness.GetOrCreateEntry(player, true);
        entry->flags |= CAwarenessComponent::ENTRY_VALID;
        if (c.seen) {
            entry->flags |= CAwarenessComponent::ENTRY_VISIBLE;
        } else {
            entry->flags &= ~static_cast<uint32_t>(CAwarenessComponent::ENTRY_VISIBLE);
        }
        EXPECT_EQ(fury.IsTargetInMeleeReach(player), c.expected) << c.what;
    }
}

TEST_F(RedFuryTest, AFlyingTrooperLandsOnTheMeshBelowIt) {
    Fury& fury = MakeFury({3.0f, 4.0f, 5.0f});
    ASSERT_TRUE(fury.IsFlying());
    // The landing point is straight below: from (3, 4, 5) X and Y stay as they are and the height
    // drops to the mesh at 0. The zone of that point is stored along with it.
    fury.ComputeLandingPoint();
    EXPECT_NEAR(fury.GetDestinationPoint().X, 3.0f, 1e-3f);
    EXPECT_NEAR(fury.GetDestinationPoint().Y, 4.0f, 1e-3f);
    EXPECT_NEAR(fury.GetDestinationPoint().Z, 0.0f, 1e-3f);
    EXPECT_EQ(fury.GetDestinationZone(), &zone);
}

} // namespace
} // namespace tests

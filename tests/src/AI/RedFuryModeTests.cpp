// The red fury's temper and modes: the aggro under ally losses, the lock and hits; the phase and attack wishes on
// their timers and the mode each update moves to from them.
#include "AI/CAwarenessComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/Records/CComponentRedFuryAi.h"

#include "RedFuryTestWorld.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

using Fury = CRedFuryAiComponent;

// No attack-wish flip within a test.
constexpr int32_t kLongTimer = 1000000;

// Only the ally counts move the aggro: every rate and loss but the ally and alone losses is zero.
void OnlyAllyLosses(CComponentRedFuryAi& data) {
    // Time-based gains and losses would blur the exact sums in the test, so they are switched off.
    data.aggroRate = 0.0f;
    data.closenessAggroRate = 0.0f;
    data.watchedAggroRate = 0.0f;
    data.facedAggroRate = 0.0f;
    data.targetHurtAggro = 0.0f;
    data.coverAggroRate = 0.0f;
    data.exposedAggroLoss = 0.0f;
    data.markedAllyAggroRate = 0.0f;
    data.markedAllyLoss = 0.0f;
    data.allyAggroRate = 0.0f;
    // The two losses differ, so the total tells which of them was applied: 6 for an ally lost
    // while another remains, 16 for the last one.
    data.allyLoss = 6.0f;
    data.aloneLoss = 10.0f;
}

// The aggro falls by comparing the number of allies with that of the update before, so the order
// is fixed: count once, remove an ally, update again.
TEST_F(RedFuryTest, LosingAnAllyLowersTheAggroOnceAndTheLastAlsoByTheAloneLoss) {
    Fury& fury = MakeFury();
    OnlyAllyLosses(DataOf(fury));
    // Faction 3 makes these two allies of the trooper. They are far enough apart to be removed one
    // at a time through the list of active enemies.
    CGameObject& first = Bystander({10.0f, 0.0f, 0.0f}, 3);
    CGameObject& second = Bystander({-10.0f, 0.0f, 0.0f}, 3);
    Bystander({0.0f, -10.0f, 0.0f}, 4); // another faction: never an ally
    fury.SetTarget(player);
    fury.UpdateAggro(100);
    ASSERT_EQ(fury.GetAggro(), Fury::kStartAggro) << "the first update only counts";

    ai->RemoveActiveEnemy(&first);
    fury.UpdateAggro(100);
    EXPECT_FLOAT_EQ(fury.GetAggro(), Fury::kStartAggro - 6.0f);
    // Nothing has changed since the last update, so the lower count must have been stored as the
    // new one to compare with.
    fury.UpdateAggro(100);
    EXPECT_FLOAT_EQ(fury.GetAggro(), Fury::kStartAggro - 6.0f) << "a loss counts once";

    ai->RemoveActiveEnemy(&second);
    fury.UpdateAggro(100);
    // Both losses add up over the test: 6 for the first ally, then 6 and 10 for the second, 22 in
    // all.
    EXPECT_FLOAT_EQ(fury.GetAggro(), Fury::kStartAggro - 6.0f - 6.0f - 10.0f) << "the last ally: ally and alone loss";
}

// The lock stops the changes made by the updates but not those made by hits, and a hit does not
// lift it.
TEST_F(RedFuryTest, ALockedAggroIgnoresTheUpdatesButHitsStillLowerIt) {
    Fury& fury = MakeFury();
    fury.SetTarget(player);
    fury.LockAggro(40.0f);
    fury.UpdateAggro(5000);
    EXPECT_EQ(fury.GetAggro(), 40.0f);
    // 80 of the 400 health points, times the damage factor of 50.
    fury.LowerAggroForHit(80.0f);
    EXPECT_FLOAT_EQ(fury.GetAggro(), 30.0f);
    // A hit for the full health would take 50 from the remaining 30, which reaches the lower
    // limit.
    fury.LowerAggroForHit(tools::kRedFuryHealth);
    EXPECT_EQ(fury.GetAggro(), 0.0f) << "clamped at 0";
    EXPECT_TRUE(fury.IsAggroLocked());
}

// Two troopers with the same wish to fly and a timer at 0, one on foot and one in the air. The
// mode follows the wish at once, so the walker is already in air rest while still on the ground,
// but the phase only begins to count in flight.
TEST_F(RedFuryTest, TheFlyingWishWaitsOnFootAndRunsOutOnlyOnceAirborne) {
    Fury& walker = MakeFury();
    walker.SetMode(Fury::kModeGroundRest);
    walker.SetAttackWish(false, kLongTimer);
    walker.SetPhaseWish(false);
    walker.SetPhaseTimer(0);
    // Three seconds pass in all, so a timer that ran on foot would have gone below 0 or started a
    // new phase.
    for (int i = 0; i < 3; ++i) {
        walker.UpdateMode(1000);
    }
    EXPECT_EQ(walker.GetPhaseTimer(), 0) << "the timer waits while the trooper has not taken off";
    EXPECT_FALSE(walker.WantsFoot());
    EXPECT_EQ(walker.GetMode(), Fury::kModeAirRest);

    Fury& flier = MakeFury({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(flier.IsFlying());
    flier.SetAttackWish(false, kLongTimer);
    flier.SetPhaseWish(false);
    flier.SetPhaseTimer(0);
    flier.UpdateMode(16);
    // The length is drawn at random, so the test reads it back and steps by it instead of assuming
    // a value.
    const int32_t phase = flier.GetPhaseTimer();
    EXPECT_GE(phase, 5000) << "the air phase starts once airborne";
    EXPECT_LE(phase, 8000);
    // Stops one millisecond short of the end. With a phase of 6200 this passes 6199, and the next
    // update of 1 ends it.
    flier.UpdateMode(phase - 1);
    EXPECT_FALSE(flier.WantsFoot());
    flier.UpdateMode(1);
    EXPECT_TRUE(flier.WantsFoot()) << "the air phase ran out";
    EXPECT_EQ(flier.GetMode(), Fury::kModeGroundRest);
}

TEST_F(RedFuryTest, ATargetWithinFiveUnitsTurnsARestingTrooperToMelee) {
    struct Case {
        float distance;
        int32_t mode;
        int32_t expected;
    };
    // The distances lie just on either side of the limit of 5. The third case is as close as the
    // first but resting in the air, which does not lead to melee.
    const Case cases[] = {{4.9f, Fury::kModeGroundRest, Fury::kModeMelee},
                          {5.1f, Fury::kModeGroundRest, Fury::kModeGroundRest},
                          {4.9f, Fury::kModeAirRest, Fury::kModeAirRest}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury();
        player->SetPosition({0.0f, c.distance, 0.0f});
        fury.SetTarget(player);
        fury.SetMode(c.mode);
        fury.SetAttackWish(false, kLongTimer);
        // The wish has to match the mode under test, true for foot. Otherwise the update would
        // change the mode because of the wish and hide the effect of the distance.
        fury.SetPhaseWish(c.mode == Fury::kModeGroundRest);
        fury.SetPhaseTimer(kLongTimer);
        fury.UpdateMode(16);
        EXPECT_EQ(fury.GetMode(), c.expected) << c.distance << " units, mode " << c.mode;
    }
}

TEST_F(RedFuryTest, LosingTheTargetIdlesTheTrooperButNotInScriptedFlightOrLeaving) {
    struct Case {
        int32_t mode;
        int32_t expected;
    };
    // The modes of an attack give way to idle when the target goes. The scripted ones and the exit
    // do not depend on a target and must carry on.
    const Case cases[] = {{Fury::kModeAirAttack, Fury::kModeIdle},
                          {Fury::kModeGroundAttack, Fury::kModeIdle},
                          {Fury::kModeScriptedFlight, Fury::kModeScriptedFlight},
                          {Fury::kModeScriptedAttack, Fury::kModeScriptedAttack},
                          {Fury::kModeExit, Fury::kModeExit}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury();
        fury.SetTarget(player);
        fury.SetMode(c.mode);
        // With its flags cleared the entry no longer shows the player as noticed, and the long
        // update that follows gives the trooper time to drop the target.
        Awareness(*fury.GetOwner()).GetOrCreateEntry(player, true)->flags = 0;
        fury.UpdateTarget(10000);
        ASSERT_EQ(fury.GetTarget(), nullptr) << c.mode;
        EXPECT_EQ(fury.GetMode(), c.expected) << c.mode;
    }
}

TEST_F(RedFuryTest, AnAttackEndedOnFootGoesToAReachableCoverByTheCoverChance) {
    struct Case {
        int32_t chance;
        int32_t expected;
    };
    // Chances of 100 and 0 take the luck out of the draw, so each case has a single outcome.
    const Case cases[] = {{100, Fury::kModeToCover}, {0, Fury::kModeGroundRest}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury({kCoverX, -2.0f, 0.0f});
        // The chance is set in each entry, so it holds whichever one the current aggro selects.
        for (CContainerName_& entry : DataOf(fury).aggroEntries) {
            entry.coverChance = c.chance;
        }
        player->SetPosition({kCoverX, 20.0f, 0.0f});
        fury.SetTarget(player);
        CCoverPoint& cover = Cover({kCoverX - 3.0f, 1.0f, 0.0f}, 180.0f);
        // The carrier exists only after the cover has been made, so its zone is set here and not
        // earlier.
        coverCarrier->SetZone(&zone);
        fury.SetMode(Fury::kModeGroundAttack);
        // The trooper is in an attack mode without the wish to attack, so the next update ends the
        // attack and draws for the cover. The long timers keep other changes out.
        fury.SetAttackWish(false, kLongTimer);
        fury.SetPhaseTimer(kLongTimer);
        fury.UpdateMode(16);
        EXPECT_EQ(fury.GetMode(), c.expected) << c.chance;
        EXPECT_EQ(fury.GetCoverPoint(), c.chance == 100 ? &cover : nullptr) << c.chance;
        if (c.expected == Fury::kModeToCover) {
            // Puts the trooper in cover without the run there, since only the mode that follows
            // the arrival matters.
            fury.ForceState(Fury::kStateInCover);
            fury.UpdateMode(16);
            EXPECT_EQ(fury.GetMode(), Fury::kModeGroundRest) << "in cover: back to the combat mode";
        }
        // Lets go of the cover point before the next case makes its own trooper and cover.
        fury.SetCoverPoint(nullptr);
    }
}

TEST_F(RedFuryTest, AFinishedScriptedFlightRestoresTheAirAgentAndReturnsToFoot) {
    Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
    fury.SetTarget(player);
    fury.SetMode(Fury::kModeScriptedFlight);
    fury.SetAttackWish(false, kLongTimer);
    // The wish is set to flying, so the wish for foot seen at the end can only come from the
    // finished flight.
    fury.SetPhaseWish(false);
    fury.SetPhaseTimer(kLongTimer);
    fury.UpdateMode(16);
    EXPECT_EQ(fury.GetMode(), Fury::kModeScriptedFlight) << "flying on until the flight is done";
    // Only marks the action as done. The mode changes in the next update, which is why another one
    // follows.
    fury.SetActionFinished();
    fury.UpdateMode(16);
    EXPECT_TRUE(fury.WantsFoot());
    EXPECT_GE(fury.GetPhaseTimer(), 6000) << "a ground phase";
    EXPECT_EQ(fury.GetMode(), Fury::kModeGroundRest);
}

} // namespace
} // namespace tests

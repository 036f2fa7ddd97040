// The soldier in a level with walls and cover points: which cover it takes, keeps and frees, what a wall hides,
// where it has a line of fire, when a grenade or a throwable is at hand and which melee place it holds.
#include "SoldierLevelTest.h"

#include "Level/CAiRegionObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

class SoldierCoverTest : public SoldierLevelTest {};

// --- Cover ---------------------------------------------------------------------------------------------------

// The nearest free point is taken; held, occupied, unreachable or under the soldier's feet it is passed over,
// and a soldier that dies gives its point back to the next one asking.
TEST_F(SoldierCoverTest, NearestCoverSkipsWhatCannotBeTakenAndTheDeadFreeTheirPoints) {
    Level({});
    CCoverPoint& own = Cover({0, 0, 0}, kShelteredSouth);
    CCoverPoint& island = Cover({65, 62, 0}, kShelteredSouth);
    CCoverPoint& three = Cover({3, 0, 0}, kShelteredSouth);
    CCoverPoint& five = Cover({5, 0, 0}, kShelteredSouth);
    CCoverPoint& eight = Cover({8, 0, 0}, kShelteredSouth);
    ListCover();
    ASSERT_TRUE(island.IsValid());
    // The soldier stands on the point's place on the mesh.
    CNPCComponent& first = Soldier(own.GetPosition());

    ASSERT_TRUE(first.FindNearestCoverPoint());
    EXPECT_EQ(first.GetCoverPoint(), &three);
    EXPECT_EQ(three.GetOccupant(), first.GetOwner());
    EXPECT_EQ(own.GetOccupant(), nullptr) << "never the point it stands on";

    CNPCComponent& second = Soldier({0, 0.5f, 0});
    ASSERT_TRUE(second.FindNearestCoverPoint());
    EXPECT_EQ(second.GetCoverPoint(), &five) << "the first holds 3";

    CNPCComponent& third = Soldier({0, -0.5f, 0});
    ASSERT_TRUE(third.FindNearestCoverPoint());
    EXPECT_EQ(third.GetCoverPoint(), &eight);
    CNPCComponent& fourth = Soldier({3, -2, 0});
    EXPECT_FALSE(fourth.FindNearestCoverPoint()) << "the island cannot be reached and the rest are held";
    EXPECT_EQ(island.GetOccupant(), nullptr);

    Kill(*first.GetOwner());
    EXPECT_EQ(three.GetOccupant(), nullptr);
    EXPECT_EQ(first.GetCoverPoint(), nullptr);
    ASSERT_TRUE(fourth.FindNearestCoverPoint());
    EXPECT_EQ(fourth.GetCoverPoint(), &three);

    // A holder that goes away leaves a point nobody holds.
    Destroy(*second.GetOwner());
    EXPECT_EQ(five.GetOccupant(), nullptr);
}

// The zone's own list keeps its order, whatever the searches sorted.
TEST_F(SoldierCoverTest, SearchesLeaveTheZonesListAsItWas) {
    Level({});
    Cover({9, 0, 0}, kShelteredSouth);
    Cover({2, 0, 0}, kShelteredSouth);
    Cover({5, 0, 0}, kShelteredSouth);
    ListCover();
    CNPCComponent& npc = Soldier({0, 0, 0});
    ASSERT_TRUE(npc.FindNearestCoverPoint());
    ASSERT_EQ(zone.GetCoverPoints().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(zone.GetCoverPoints()[i].point, points[i].get());
    }
}

// A wall between the watcher's eye and the point hides it; one beyond the point does not; low cover is tested
// at the crouched height, which a half wall hides.
TEST_F(SoldierCoverTest, AWallBetweenTheEyeAndThePointHidesIt) {
    Level({Box{{-5, 9, 0}, {5, 10, 3}}, Box{{-5, -10, 0}, {5, -9, 3}}, Box{{20, 3.5f, 0}, {30, 4.5f, 1.2f}}});
    CNPCComponent& npc = Soldier({0, 0, 0});
    player->SetPosition({0, 20, 0});
    EXPECT_TRUE(npc.IsPointHiddenFrom(player, {0, 0, 1}));
    EXPECT_FALSE(npc.IsPointHiddenFrom(player, {0, 12, 1})) << "nothing in between";
    player->SetPosition({0, 5, 0});
    EXPECT_FALSE(npc.IsPointHiddenFrom(player, {0, 0, 1})) << "the wall is beyond the point";

    npc.ChangeTarget(player);
    player->SetPosition({25, 11, 0});
    int reason = 0;
    EXPECT_FALSE(npc.IsCoverPositionHidden({25, 3, 0}, false, &reason)) << "standing, the head shows";
    EXPECT_EQ(reason, 1);
    EXPECT_TRUE(npc.IsCoverPositionHidden({25, 3, 0}, true, nullptr)) << "crouched at 0.9 under the 1.2 wall";
}

// Advance cover: a point nearer the target, facing it and hidden from it is taken; one facing away, past 15
// units, whose way passes within 5 of the target or with the target far above is not; the fallback only below
// half the target's squared distance.
TEST_F(SoldierCoverTest, AdvanceCoverTakesOnlyAPointThatBringsTheSoldierCloserUnseen) {
    // The target's wall: points south of y 14 are hidden from a target north of y 15.
    Level({Box{{-40, 14, 0}, {40, 15, 3}}});
    struct Case {
        const char* name;
        vector3df point;
        float angle;
        vector3df target;
        bool noFallback;
        bool taken;
    };
    const Case cases[] = {
        {"nearer, facing, hidden", {0, 8, 0}, kShelteredSouth, {0, 16, 0}, true, true},
        {"facing away", {0, 8, 0}, kShelteredNorth, {0, 16, 0}, true, false},
        {"beyond 15 units", {12, 10, 0}, kShelteredSouth, {0, 16, 0}, true, false},
        {"way passes within 5 of the target", {3, 12.5f, 0}, kShelteredSouth, {0, 16, 0}, true, false},
        {"target 6.5 higher", {0, 8, 0}, kShelteredSouth, {0, 16, 6.5f}, true, false},
        // Not nearer the target: only the fallback, 4 below half of 256.
        {"fallback near", {-2, 0, 0}, kShelteredSouth, {0, 16, 0}, false, true},
        {"no fallback asked", {-2, 0, 0}, kShelteredSouth, {0, 16, 0}, true, false},
        {"fallback 196 below half of 400", {-14, 0, 0}, kShelteredSouth, {0, 20, 0}, false, true},
        {"fallback 196 not below half of 256", {-14, 0, 0}, kShelteredSouth, {0, 16, 0}, false, false},
    };
    CNPCComponent& npc = Soldier({0, 0, 0});
    npc.ChangeTarget(player);
    for (const Case& c : cases) {
        Cover(c.point, c.angle);
        ListCover();
        player->SetPosition(c.target);
        EXPECT_EQ(npc.FindAdvanceCoverPoint(c.noFallback, nullptr), c.taken) << c.name;
        EXPECT_EQ(points.back()->GetOccupant() == npc.GetOwner(), c.taken) << c.name;
        npc.ReleaseCoverPoint();
        zone.ForgetObject(&wall);
        retired.push_back(std::move(points.back()));
        points.clear();
    }
}

// Locked in cover, the window search only re-checks the locked point.
TEST_F(SoldierCoverTest, LockedInCoverOnlyTheLockedPointIsTried) {
    Level({Box{{-40, 18, 0}, {40, 19, 3}}});
    CCoverPoint& near = Cover({0, 5, 0}, kShelteredSouth, {true, false, false, false});
    CCoverPoint& locked = Cover({20, 5, 0}, kShelteredSouth, {true, false, false, false});
    ListCover();
    CNPCComponent& npc = Soldier({0, 0, 0});
    npc.ChangeTarget(player);
    player->SetPosition({0, 30, 0});
    ASSERT_TRUE(npc.FindCoverPointInRange(nullptr, 2.0f, 40.0f, 10.0f, nullptr));
    EXPECT_EQ(npc.GetCoverPoint(), &near);
    AI(npc).SetLockedInCover(true);
    AI(npc).SetLockedCoverPoint(&locked);
    ASSERT_TRUE(npc.FindCoverPointInRange(nullptr, 2.0f, 40.0f, 10.0f, nullptr));
    EXPECT_EQ(npc.GetCoverPoint(), &locked);
    EXPECT_EQ(near.GetOccupant(), nullptr) << "the old point is given up";
    player->SetPosition({20, 10, 0});
    EXPECT_FALSE(npc.FindCoverPointInRange(nullptr, 2.0f, 40.0f, 10.0f, nullptr)) << "the locked point is seen";
}

// A roll onto low cover picks a free, low point about one roll away that shelters from the target and that the
// target cannot see, on either side at random; the side follows the point and nothing is taken.
TEST_F(SoldierCoverTest, ARollPicksAFreeHiddenLowPointOneRollAway) {
    // The target's wall, with a gap straight north of the soldier.
    Level({Box{{-40, 10, 0}, {-1, 11, 3}}, Box{{1, 10, 0}, {40, 11, 3}}});
    constexpr std::array<bool, 4> kLow = {true, false, false, false};
    constexpr std::array<bool, 4> kHigh = {};
    struct Case {
        const char* name;
        vector3df point;
        float angle;
        std::array<bool, 4> flags;
        bool picked;
        bool left;
    };
    // The roll is 5 long: from 4 to 6 away.
    const Case cases[] = {
        {"on the right", {5, 0, 0}, kShelteredSouth, kLow, true, true},
        {"on the left", {-5.5f, 0, 0}, kShelteredSouth, kLow, true, false},
        {"nearer than the roll", {3.5f, 0, 0}, kShelteredSouth, kLow, false, false},
        {"farther than the roll", {6.5f, 0, 0}, kShelteredSouth, kLow, false, false},
        {"high cover", {5, 0, 0}, kShelteredSouth, kHigh, false, false},
        {"sheltering from the other side", {5, 0, 0}, kShelteredNorth, kLow, false, false},
        {"seen through the gap", {0, 5, 0}, kShelteredSouth, kLow, false, false},
    };
    CNPCComponent& npc = Soldier({0, 0, 0});
    npc.SetRollLowCoverLength(5.0f);
    player->SetPosition({0, 20, 0});
    EXPECT_FALSE(npc.PickLowCoverPoint(nullptr)) << "no target";
    npc.ChangeTarget(player);
    for (const Case& c : cases) {
        Cover(c.point, c.angle, c.flags);
        ListCover();
        CCoverPoint* picked = nullptr;
        EXPECT_EQ(npc.PickLowCoverPoint(&picked), c.picked) << c.name;
        EXPECT_EQ(picked, c.picked ? points.back().get() : nullptr) << c.name;
        if (c.picked) {
            EXPECT_EQ(npc.IsCoverLeft(), c.left) << c.name;
        }
        EXPECT_EQ(points.back()->GetOccupant(), nullptr) << c.name << ": only picked, not taken";
        EXPECT_EQ(npc.GetCoverPoint(), nullptr) << c.name;
        zone.ForgetObject(&wall);
        retired.push_back(std::move(points.back()));
        points.clear();
    }

    // Of two that qualify either may come; one held by another soldier never does.
    CCoverPoint& right = Cover({5, 0, 0}, kShelteredSouth, kLow);
    CCoverPoint& left = Cover({-5, 0, 0}, kShelteredSouth, kLow);
    ListCover();
    std::vector<CCoverPoint*> seen;
    for (int draw = 0; draw < 20; ++draw) {
        CCoverPoint* picked = nullptr;
        ASSERT_TRUE(npc.PickLowCoverPoint(&picked));
        seen.push_back(picked);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), &right), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &left), seen.end());
    CNPCComponent& other = Soldier({-5, -1, 0});
    ASSERT_TRUE(other.FindNearestCoverPoint());
    ASSERT_EQ(other.GetCoverPoint(), &left);
    for (int draw = 0; draw < 5; ++draw) {
        CCoverPoint* picked = nullptr;
        ASSERT_TRUE(npc.PickLowCoverPoint(&picked));
        EXPECT_EQ(picked, &right);
    }
}

// Leaving a posture queues its way out: the side's stand exit behind low cover, the exit from firing over it,
// off the machine gun and out of the crouch; high cover is left at once and the open needs nothing.
TEST_F(SoldierCoverTest, LeavingAPostureQueuesItsWayOut) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0}, {"ExitStandCoverLeft", "ExitStandCoverRight", "ExitStandCoverFire",
                                             "ExitMachineGun", "CrouchExit"});
    struct Case {
        int32_t posture;
        NPCAnim row;
        int32_t param;
        int32_t after;
    };
    constexpr NPCAnim kNothing = NPCAnim::Count;
    const Case cases[] = {
        {CNPCComponent::POSTURE_COVER, NPCAnim::ExitStandCoverLeft, 2, CNPCComponent::POSTURE_COVER},
        {CNPCComponent::POSTURE_COVER_FIRE, NPCAnim::ExitStandCoverFire, 2, CNPCComponent::POSTURE_COVER_FIRE},
        {CNPCComponent::POSTURE_MACHINE_GUN, NPCAnim::ExitMachineGun, 0x80, CNPCComponent::POSTURE_MACHINE_GUN},
        {CNPCComponent::POSTURE_CROUCH, NPCAnim::CrouchExit, 0x2000, CNPCComponent::POSTURE_CROUCH},
        {CNPCComponent::POSTURE_HIGH_COVER, kNothing, 0, CNPCComponent::POSTURE_STAND},
        {CNPCComponent::POSTURE_STAND, kNothing, 0, CNPCComponent::POSTURE_STAND},
    };
    npc.SetCoverLeft(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posture);
        npc.ResetActions(false);
        npc.SetPosture(c.posture);
        npc.LeaveCoverPosture();
        // The posture itself changes when the animation reports the new one, high cover's at once.
        EXPECT_EQ(npc.GetPosture(), c.after);
        if (c.row == kNothing) {
            EXPECT_EQ(npc.GetActionCount(), 0);
            continue;
        }
        ASSERT_EQ(npc.GetActionCount(), 1);
        EXPECT_EQ(npc.GetQueuedAction(0)->row, npc.AnimRow(c.row));
        EXPECT_EQ(npc.GetQueuedAction(0)->param, c.param);
    }
}

// A run to low cover ends as soon as the soldier faces its point from 0.5 to 3 units away (entering cover
// carries it the rest of the way); a plain run, a run without a point held, or one whose point lies off to the
// side goes on to its destination.
TEST_F(SoldierCoverTest, ARunToCoverEndsOnceItFacesItsPointFromClose) {
    Level({});
    // Walks at 2 and runs at 5 units a second.
    grenade.turnRates[0] = 2.0f;
    grenade.turnRates[1] = 5.0f;
    struct Case {
        const char* what;
        int32_t purpose;
        bool holdsPoint;
        vector3df point;
        float minLeft;
        float maxLeft;
    };
    const Case cases[] = {
        {"to cover, facing it", CNPCComponent::kPurposeCover, true, {0.0f, 10.0f, 0.0f}, 2.5f, 3.0f},
        {"a plain run", 0, true, {0.0f, 10.0f, 0.0f}, 0.0f, 0.5f},
        {"no point held", CNPCComponent::kPurposeCover, false, {0.0f, 10.0f, 0.0f}, 0.0f, 0.5f},
        {"the point off to the side", CNPCComponent::kPurposeCover, true, {3.0f, 6.0f, 0.0f}, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNPCComponent& npc = Soldier({0, 0, 0});
        if (c.holdsPoint) {
            npc.SetCoverPoint(&Cover(c.point, kShelteredNorth, {true, false, false, false}));
        }
        const vector3df destination(0.0f, 10.0f, 0.0f);
        ASSERT_TRUE(npc.AddRunToWaypoint(destination, &zone, c.purpose, -1, {}));
        for (int frame = 0; frame < 300 && npc.GetActionCount() > 0; ++frame) {
            npc.GetOwner()->Update(33);
        }
        ASSERT_EQ(npc.GetActionCount(), 0);
        const float left = npc.GetOwner()->GetPosition().getDistanceFrom(destination);
        EXPECT_GE(left, c.minLeft);
        EXPECT_LE(left, c.maxLeft);
        EXPECT_FALSE(static_cast<GroundNavigationComponent*>(npc.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION))
                         ->IsMoving());
    }
}

// The soldier's awareness hears whether it shelters: behind low or high cover, not while it fires over low
// cover, crouches in the open, mans a gun or stands.
TEST_F(SoldierCoverTest, TheAwarenessHearsWhetherThePostureShelters) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    const CAwarenessComponent& awareness = Awareness(*npc.GetOwner());
    EXPECT_FALSE(awareness.IsSheltered());
    struct Case {
        int32_t posture;
        bool sheltered;
    };
    for (const Case& c : {Case{CNPCComponent::POSTURE_COVER, true}, Case{CNPCComponent::POSTURE_COVER_FIRE, false},
                          Case{CNPCComponent::POSTURE_HIGH_COVER, true}, Case{CNPCComponent::POSTURE_CROUCH, false},
                          Case{CNPCComponent::POSTURE_COVER, true}, Case{CNPCComponent::POSTURE_STAND, false}}) {
        npc.SetCoverState(c.posture);
        EXPECT_EQ(awareness.IsSheltered(), c.sheltered) << c.posture;
    }
}

// Leaning, firing and throwing from cover need the side's flag and the target ahead.
TEST_F(SoldierCoverTest, CoverSideTestsFollowTheSidesFlagsAndTheTarget) {
    Level({});
    CCoverPoint& point = Cover({0, 1, 0}, kShelteredSouth, {true, false, true, false});
    ListCover();
    CNPCComponent& npc = Soldier({0, 0, 0});
    EXPECT_FALSE(npc.CanLeanFromCover()) << "no point held";
    ASSERT_TRUE(npc.FindNearestCoverPoint());
    ASSERT_EQ(npc.GetCoverPoint(), &point);
    npc.ChangeTarget(player);
    player->SetPosition({0, 20, 0});
    npc.SetAimYaw(-20.0f);
    npc.UpdateCoverSide();
    EXPECT_TRUE(npc.IsCoverLeft());
    EXPECT_TRUE(npc.CanLeanFromCover());
    EXPECT_TRUE(npc.CanFireFromCoverSide(true));
    npc.SetAimYaw(20.0f);
    npc.UpdateCoverSide();
    EXPECT_FALSE(npc.IsCoverLeft());
    EXPECT_FALSE(npc.CanLeanFromCover()) << "the right end has no flag";
    EXPECT_TRUE(npc.CanFireFromCoverSide(false));
    player->SetPosition({0, -20, 0});
    EXPECT_FALSE(npc.CanFireFromCoverSide(false)) << "the target behind";
    EXPECT_TRUE(npc.IsCoverFacingTarget() == false);
}

// --- Attack choice ----------------------------------------------------------------------------------------------

// The drawn share picks its row; a share whose state is missing, or a draw past the shares, gives the class's own
// attack; a standing player nearer than half the jump length is not jumped at.
TEST_F(SoldierCoverTest, TheAttackRowFollowsTheDrawOverTheShares) {
    Level({});
    for (const auto& [state, weight] :
         {std::pair{"AttackA", 15.0f}, std::pair{"AttackB", 15.0f}, std::pair{"Gone", 20.0f}}) {
        CContainerAttack attack;
        attack.state = state;
        attack.weight = weight;
        grenade.attacks.push_back(attack);
    }
    CNPCComponent& npc = Soldier({0, 0, 0}, {"Attack", "AttackA", "AttackB", "AttackMeleeFromJump"});
    const auto& attacks = npc.GetAttacks();
    ASSERT_EQ(attacks.size(), 3u);
    EXPECT_EQ(attacks[0].weight, 30) << "scaled to 100";
    EXPECT_EQ(attacks[2].weight, 40);
    EXPECT_EQ(attacks[2].row, -1);
    const int32_t attack = npc.AnimRow(NPCAnim::Attack);
    std::vector<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        const int r = RandomInt(100);
        SetRandomSeed(seed);
        const int32_t row = npc.ChooseAttackAnimation();
        const int32_t expected = r < 30 ? attacks[0].row : r < 60 ? attacks[1].row : attack;
        EXPECT_EQ(row, expected) << "draw " << r;
        seen.push_back(row);
    }
    for (const int32_t row : {attacks[0].row, attacks[1].row, attack}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), row), seen.end()) << row;
    }
    EXPECT_EQ(std::find(seen.begin(), seen.end(), -1), seen.end());

    npc.ChangeTarget(player);
    player->SetPosition({0, 1, 0});
    EXPECT_FALSE(npc.CanJumpMelee(false)) << "no jump length measured: nothing is within reach";
}

// --- Jump routes ----------------------------------------------------------------------------------------------

// Of two soldiers only one reserves a route; the jump's landing frees it.
TEST_F(SoldierCoverTest, OnlyOneSoldierReservesAJumpRouteAndTheLandingFreesIt) {
    Level({});
    grenade.jumpStartMaxPath = 10.0f;
    grenade.jumpRunPathLength = 1.0f;
    auto* start = new CWayPointObject(1, {0, 2, 0});
    auto* landing = new CWayPointObject(2, {0, 8, 0});
    auto* lonely = new CWayPointObject(3, {1, 1, 0});
    start->SetNextId(2);
    lonely->SetNextId(4);
    AddWaypoints({start, landing, lonely});
    const std::vector<std::string> rows = {"JumpUpDownStart", "JumpUpDownStop"};
    CNPCComponent& jumper = Soldier({0, 0, 0}, rows);
    CNPCComponent& other = Soldier({-1, 0, 0}, rows);
    for (CNPCComponent* npc : {&jumper, &other}) {
        npc->ChangeTarget(player);
    }
    player->SetPosition({0, 20, 0});
    EXPECT_FALSE(jumper.FindJumpRoute(13.0f, 15.0f)) << "the landing is 12 from the target";
    ASSERT_TRUE(jumper.FindJumpRoute(5.0f, 15.0f));
    EXPECT_EQ(jumper.GetJumpStart(), start);
    EXPECT_EQ(jumper.GetJumpLanding(), landing);
    EXPECT_TRUE(jumper.IsRunningToJumpStart()) << "2 units of path, more than 1";
    EXPECT_FALSE(other.FindJumpRoute(5.0f, 15.0f)) << "reserved";

    ASSERT_TRUE(jumper.AddJumpToWaypoint(*landing, -1));
    for (int elapsed = 0; elapsed < 2000 && jumper.GetOwner()->GetPosition() != landing->GetPosition(); elapsed += 10) {
        jumper.Update(10);
    }
    ASSERT_EQ(jumper.GetOwner()->GetPosition(), landing->GetPosition());
    EXPECT_EQ(jumper.GetJumpStart(), nullptr);
    for (const TWayPoint& entry : zone.GetWaypoints()) {
        EXPECT_EQ(entry.taken, 0);
    }
    // Once the jumper has moved off the landing, the route is the other's.
    jumper.GetOwner()->SetPosition({10, -10, 0});
    EXPECT_TRUE(other.FindJumpRoute(5.0f, 15.0f));
}

// --- Relocation ---------------------------------------------------------------------------------------------------

// The soldier reappears between the distances around its target where it can fire, facing it; without angles to
// try it stays.
TEST_F(SoldierCoverTest, RelocationTeleportsAroundTheTargetOnlyWithAnglesToTry) {
    Level({});
    grenade.positionAngleStep = 30.0f;
    grenade.relocationSteps = {10.0f, 45.0f, 1.0f};
    CNPCComponent& still = Soldier({0, 0, 0});
    still.ChangeTarget(player);
    player->SetPosition({0, 10, 0});
    EXPECT_FALSE(still.RelocateAroundTarget(5.0f, 8.0f, 20.0f)) << "no angle but the straight one";
    EXPECT_EQ(still.GetOwner()->GetPosition(), vector3df(0, 0, 0));

    grenade.positionAngleCount = 3;
    CNPCComponent& npc = Soldier({3, 0, 0});
    npc.ChangeTarget(player);
    ASSERT_TRUE(npc.RelocateAroundTarget(5.0f, 8.0f, 20.0f));
    const vector3df& at = npc.GetOwner()->GetPosition();
    const float distance = at.getDistanceFrom(player->GetPosition());
    EXPECT_GE(distance, 5.0f - 1e-3f);
    EXPECT_LE(distance, 8.0f + 1e-3f);
    EXPECT_GT(at.getDistanceFrom({3, 0, 0}), 0.5f);
    EXPECT_NE(npc.GetFireLaneFlags(), 0u);
    std::vector<int32_t> order(npc.GetAngleOrder().begin(), npc.GetAngleOrder().begin() + 7);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{-3, -2, -1, 0, 1, 2, 3})) << "a shuffle of every angle";
}

// In a region the soldier reappears inside the box where it can fire at the target, facing it; a region it
// cannot fire from, or none, leaves it where it stands.
TEST_F(SoldierCoverTest, RelocationInARegionTeleportsInsideItOnlyWhereItCanFire) {
    // The west region lies behind a wall from the target; the east one is in the open.
    Level({Box{{-30, 3, 0}, {-5, 4, 5}}});
    CComponentBuiltinBox box;
    box.sizeX = 4.0f;
    box.sizeY = 2.0f;
    box.height = 3.0f;
    const auto region = [&](const vector3df& position) {
        auto made = std::make_unique<CAiRegionObject>(&zone);
        made->GetPlacement().position = position;
        made->Build(&box);
        return made;
    };
    const std::unique_ptr<CAiRegionObject> open = region({10, 0, 0});
    const std::unique_ptr<CAiRegionObject> walled = region({-20, 0, 0});
    CNPCComponent& npc = Soldier({0, -5, 0});
    npc.ChangeTarget(player);
    player->SetPosition({10, 20, 0});
    EXPECT_FALSE(npc.RelocateInRegion(nullptr));
    EXPECT_FALSE(npc.RelocateInRegion(walled.get())) << "five tries, none with a line of fire";
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df(0, -5, 0));
    ASSERT_TRUE(npc.RelocateInRegion(open.get()));
    const vector3df& at = npc.GetOwner()->GetPosition();
    EXPECT_TRUE(open->Contains(at)) << at.X << ", " << at.Y << ", " << at.Z;
    EXPECT_NE(npc.GetFireLaneFlags(), 0u);
}

// --- Lines of fire ---------------------------------------------------------------------------------------------

// A wall over the body but under the head leaves the head lane only; a teammate in the line blocks it; no
// target has no lane.
TEST_F(SoldierCoverTest, FireLanesSeeWhatTheLevelAndTeammatesLeaveOpen) {
    Level({Box{{-5, 9, 0}, {5, 10, 1.9f}}});
    CNPCComponent& npc = Soldier({0, 0, 0});
    EXPECT_FALSE(npc.UpdateFireLanesHere()) << "no target";
    npc.ChangeTarget(player);
    player->SetPosition({0, 20, 0});
    EXPECT_TRUE(npc.UpdateFireLanesHere());
    EXPECT_EQ(npc.GetFireLaneFlags(), 1u) << "the body at 1.6 is behind the 1.9 wall, the head at 2 is not";
    EXPECT_TRUE(npc.UpdateFireLanes(player, {20, 0, 0}, CNPCComponent::POSTURE_STAND));
    EXPECT_EQ(npc.GetFireLaneFlags(), 3u);
    EXPECT_FALSE(npc.HasLineOfFire(player, {0, 0, 0}, CNPCComponent::POSTURE_COVER, true)) << "crouched muzzle";

    CNPCComponent& mate = Soldier({10, 10, 0});
    EXPECT_FALSE(npc.HasLineOfFire(player, {20, 0, 0}, CNPCComponent::POSTURE_STAND, false));
    mate.GetOwner()->SetTeam(9);
    EXPECT_TRUE(npc.HasLineOfFire(player, {20, 0, 0}, CNPCComponent::POSTURE_STAND, false)) << "not of its team";
    EXPECT_FALSE(npc.HasLineOfFire(nullptr, {20, 0, 0}, CNPCComponent::POSTURE_STAND, false));
}

// --- Grenades and throwables -----------------------------------------------------------------------------------

// The grenade gate opens once the timer a throw armed has run out; a throw re-arms it for 5 to 10 seconds.
TEST_F(SoldierCoverTest, AGrenadeIsTakenOnlyOnceTheGrenadeTimerHasRunOut) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    npc.ChangeTarget(player);
    player->SetPosition({0, 10, 0});
    // The director's grenade tickets come after their first interval.
    ai->Update(1000);
    ASSERT_TRUE(ai->IsTicketAvailable(1));
    npc.SetTimer(22, 0.0f);
    EXPECT_FALSE(npc.TryTakeGrenade()) << "at 0 the timer has not run out";
    npc.SetTimer(22, -1.0f);
    ASSERT_TRUE(npc.TryTakeGrenade());
    ASSERT_NE(npc.GetGrenade(), nullptr);
    EXPECT_EQ(npc.GetGrenade()->GetTemplateId(), kGrenade);
    for (int i = 0; i < 20; ++i) {
        npc.ArmGrenadeTimer();
        EXPECT_GE(npc.GetTimer(22), 5000.0f);
        EXPECT_LT(npc.GetTimer(22), 10000.0f);
    }
    EXPECT_FALSE(npc.TryTakeGrenade());
    npc.SetTimer(22, -1.0f);
    player->SetPosition({0, 40, 0});
    EXPECT_FALSE(npc.TryTakeGrenade()) << "beyond the grenade distance";
    npc.ChangeTarget(nullptr);
    EXPECT_FALSE(npc.TryTakeGrenade()) << "no target";
}

// The throw from low cover queues the row of the cover's side and puts a grenade from the pool in hand, spending
// a ticket of the director; a grenade already in hand is the one thrown, not a second.
TEST_F(SoldierCoverTest, AThrowFromLowCoverTakesAGrenadeIntoTheHand) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0}, {"LowCoverLeftThrowGrenade", "LowCoverRightThrowGrenade"});
    npc.ChangeTarget(player);
    ai->Update(1000);
    const CAIController::TTicketPool before = ai->GetTicketPool(1);
    ASSERT_GT(before.count, 0);
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    npc.SetCoverLeft(true);
    ASSERT_TRUE(npc.AddCoverGrenadeThrow());
    EXPECT_EQ(npc.GetQueuedAction(0)->row, npc.AnimRow(NPCAnim::LowCoverLeftThrowGrenade));
    CGameObject* grenade = npc.GetGrenade();
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->GetTemplateId(), kGrenade);
    const CAIController::TTicketPool& after = ai->GetTicketPool(1);
    EXPECT_TRUE(after.count == before.count - 1 || after.timer > 0) << "a ticket spent";

    npc.ResetActions(true);
    npc.SetCoverLeft(false);
    ASSERT_TRUE(npc.AddCoverGrenadeThrow());
    EXPECT_EQ(npc.GetQueuedAction(0)->row, npc.AnimRow(NPCAnim::LowCoverRightThrowGrenade));
    EXPECT_EQ(npc.GetGrenade(), grenade);
}

// The throwable chosen is one in reach and ahead whose throw motion nobody holds; none in the zone: none.
TEST_F(SoldierCoverTest, AThrowableInReachAheadAndIdleIsChosen) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    npc.ChangeTarget(player);
    player->SetPosition({0, 20, 0});
    CAIComponent::SThrowSettings settings;
    settings.pickupRadius = 6.0f;
    settings.keepAwayDistance = 3.0f;
    settings.minTargetDistance = 4.0f;
    AI(npc).SetThrowSettings(settings);
    EXPECT_FALSE(npc.ChooseThrowObject()) << "none registered";
    const auto throwable = [&](const vector3df& position) -> CGameObject& {
        CGameObject& object = MakeObject(90);
        AddComponent<CThrowMotionComponent>(object, CThrowMotionComponent::kTypeId, nullptr);
        object.SetPosition(position);
        object.SetZone(&zone);
        object.SetActive(true);
        ai->RegisterObject(&object);
        return object;
    };
    throwable({0, -3, 0}); // behind
    throwable({0, 9, 0});  // out of reach
    CGameObject& held = throwable({1, 3, 0});
    static_cast<CThrowMotionComponent*>(held.GetComponent(CThrowMotionComponent::kTypeId))->Lift(player);
    EXPECT_FALSE(npc.ChooseThrowObject()) << "behind, too far, or held";
    CGameObject& ready = throwable({-1, 4, 0});
    ASSERT_TRUE(npc.ChooseThrowObject());
    EXPECT_EQ(npc.GetHeldObject(), &ready);
    Destroy(ready);
    EXPECT_FALSE(npc.ChooseThrowObject()) << "gone from the director's list";
}

// --- Melee -------------------------------------------------------------------------------------------------------

// Reach and cone just inside and outside; a melee place where another enemy stands is not taken.
TEST_F(SoldierCoverTest, MeleeReachConeAndPlacesBesideOtherEnemies) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    AddEntry(Awareness(*npc.GetOwner()), player, CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE);
    // Reach: the target's radius 0.5 + 3.5; cone: 60 degrees to either side.
    struct Case {
        vector3df at;
        bool reached;
    };
    for (const Case& c : {Case{{0, 3.99f, 0}, true}, Case{{0, 4.01f, 0}, false}, Case{{0, 3, 2.1f}, false},
                          Case{{0, -3, 0}, false}, Case{{2.5f, 2.5f, 0}, true}, Case{{3.9f, 0.5f, 0}, false}}) {
        player->SetPosition(c.at);
        EXPECT_EQ(npc.IsInMeleeReach(player), c.reached) << c.at.X << " " << c.at.Y << " " << c.at.Z;
    }

    // The player's ring of places, on the mesh.
    CTargetableComponent* targetable = &PlayerWithMeleePlaces();
    player->SetPosition({0, 10, 0});
    npc.ChangeTarget(player);
    ASSERT_GT(targetable->GetMeleeSectorCount(), 0);
    const int32_t facing = targetable->FindMeleeSector(npc.GetOwner(), -1);
    ASSERT_GE(facing, 0);
    // Another enemy on that place: the soldier takes the next one.
    Soldier(targetable->GetMeleeSectorPos(facing));
    ASSERT_TRUE(npc.ReserveMeleeSector());
    EXPECT_NE(npc.GetMeleeSector(), facing);
    EXPECT_GE(npc.GetMeleeSector(), 0);
}

// A blow in reach takes the melee damage off the target; out of reach, or while the soldier's own ragdoll has it
// knocked down, nothing lands.
TEST_F(SoldierCoverTest, AMeleeBlowLandsInReachOnlyWhileTheSoldierIsOnItsFeet) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    CGameObject& victim = *Soldier({0, 2, 0}).GetOwner();
    const auto& health = *static_cast<const CHealthComponent*>(victim.GetComponent(COMPONENT_HEALTH));
    npc.ChangeTarget(&victim);
    AddEntry(Awareness(*npc.GetOwner()), &victim, CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE);
    const float full = health.GetHealth();
    npc.ApplyMeleeHit(false);
    EXPECT_FLOAT_EQ(health.GetHealth(), full - 7.0f);
    npc.ApplyMeleeHit(true);
    EXPECT_FLOAT_EQ(health.GetHealth(), full - 14.0f) << "a jump's blow as well";
    victim.SetPosition({0, 5, 0});
    npc.ApplyMeleeHit(false);
    EXPECT_FLOAT_EQ(health.GetHealth(), full - 14.0f) << "out of reach";
    victim.SetPosition({0, 2, 0});
    auto* ragdoll = AddComponent<CPhysicsRagdollComponent>(*npc.GetOwner(), CPhysicsRagdollComponent::kTypeId,
                                                           &Keep(CComponentPhysicsRagdoll{}));
    ragdoll->StartKnockDown();
    ASSERT_EQ(ragdoll->GetState(), CPhysicsRagdollComponent::STATE_KNOCKED_DOWN);
    npc.ApplyMeleeHit(false);
    EXPECT_FLOAT_EQ(health.GetHealth(), full - 14.0f) << "knocked down";
}

} // namespace
} // namespace tests

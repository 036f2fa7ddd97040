// The soldier's attack behaviours in a level with walls and cover points: the distances it keeps, what it picks
// behind low cover, how it leans out of high cover and where it moves to fire in the open.
#include "SoldierLevelTest.h"

#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "AwarenessEntries.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CHealthComponent.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// Every row the behaviours queue in these levels.
const std::vector<std::string> kCoverRows = {"LowCoverLeftPeek",
                                             "LowCoverRightPeek",
                                             "EnterLowCoverFireLeft",
                                             "EnterLowCoverFireRight",
                                             "ExitStandCoverLeft",
                                             "ExitStandCoverRight",
                                             "HighCoverLeanLeftToFire",
                                             "HighCoverLeanRightToFire",
                                             "HighCoverLeanLeftBack",
                                             "HighCoverLeanRightBack",
                                             "CrouchEnter",
                                             "CrouchExit",
                                             "AttackMelee",
                                             "ExitLowCoverFireLeft",
                                             "ExitLowCoverFireRight",
                                             "ExitStandCoverFire",
                                             "JumpOverCoverFromCoverLeft",
                                             "JumpOverCoverFromCoverRight",
                                             "LowCoverRollLeft",
                                             "LowCoverRollRight"};

class SoldierAttackTest : public SoldierLevelTest {
protected:
    // A profile from the threshold up with the window [nearDist, farDist].
    static CContainerName Profile(float threshold, float nearDist, float farDist) {
        CContainerName profile;
        profile.threshold = threshold;
        profile.nearDistance = nearDist;
        profile.farDistance = farDist;
        profile.stepTowards = 5.0f;
        profile.stepAway = 5.0f;
        profile.burstShots = 3;
        return profile;
    }
    // A fighting soldier at the position with the mind's data and the cover rows.
    CNPCComponent& Fighter(const vector3df& position) {
        data.highCoverAttackMin = 1000;
        data.highCoverAttackMax = 3000;
        data.attackTimerMs = 400;
        return Soldier(position, kCoverRows, &data);
    }
    // A half wall between the soldier and the player hides the soldier crouched behind it at a low point with
    // both sides, fighting the player by the profile.
    CNPCComponent& LowCoverFighter(const CContainerName& profile) {
        Level({Box{{-3, 2, 0}, {3, 2.5f, 1.2f}}});
        CCoverPoint& point = Cover({0, 0, 0}, kShelteredNorth, {true, false, true, true});
        ListCover();
        data.profiles = {profile};
        CNPCComponent& npc = Fighter(point.GetPosition());
        npc.SetCoverPoint(&point);
        npc.SetPosture(CNPCComponent::POSTURE_COVER);
        npc.ChangeTarget(player);
        player->SetPosition({0, 12, 0});
        return npc;
    }
    static CAttackBehaviours& Behaviours(const CNPCComponent& npc) { return AI(npc).GetAttackBehaviours(); }
    // The front action's row, -1 when the queue is empty.
    static int32_t FrontRow(const CNPCComponent& npc) {
        const NPCAction* front = npc.GetQueuedAction(0);
        return front != nullptr ? front->row : -1;
    }
    // The queued transitions end.
    static void FinishActions(CNPCComponent& npc) { npc.ResetActions(false); }
    // Firing positions are searched on three bearings each side, 10 to 30 degrees apart.
    void ThreeBearingsEachSide() {
        grenade.positionAngleCount = 3;
        grenade.positionAngleStep = 10.0f;
        grenade.positionAngleMin = 10.0f;
        grenade.positionAngleMax = 30.0f;
    }

    CComponentAI data;
};

// Without profiles the window comes from the engage range; with them from the profile in force, the preferred
// distance sliding from far towards near as the aggressiveness climbs to the threshold of the profile before.
// The firing time from cover grows from the data's minimum to its maximum.
TEST_F(SoldierAttackTest, EngagementDistancesAndFiringTimeFollowTheProfileInForce) {
    Level({});
    grenade.engageRange = 12.0f;
    CNPCComponent& npc = Fighter({0, 0, 0});
    CAIComponent& mind = AI(npc);
    SAttackContext context{mind, npc, ai.get(), data, *npc.GetOwner(), nullptr};
    CAttackBehaviours::SDistances window;
    CAttackBehaviours::GetEngageDistances(context, window);
    EXPECT_FLOAT_EQ(window.nearDist, 0.0f);
    EXPECT_FLOAT_EQ(window.farDist, 24.0f);
    EXPECT_FLOAT_EQ(window.preferred, 12.0f);

    data.profiles = {Profile(60.0f, 2.0f, 10.0f), Profile(20.0f, 4.0f, 20.0f)};
    struct SCase {
        float aggressiveness;
        float scale;
        float nearDist, farDist, preferred;
        int32_t firingTime;
    };
    for (const SCase& c : {SCase{70.0f, 1.0f, 2.0f, 10.0f, 6.0f, 2400}, SCase{50.0f, 1.0f, 4.0f, 20.0f, 8.0f, 2000},
                           SCase{20.0f, 2.0f, 8.0f, 40.0f, 40.0f, 1400}, SCase{0.0f, 1.0f, -1.0f, -1.0f, -1.0f, 1000},
                           SCase{100.0f, 1.0f, 2.0f, 10.0f, 6.0f, 3000}}) {
        mind.LockAggressiveness(c.aggressiveness);
        AI(npc).SetDistanceScale(c.scale);
        window = {-1.0f, -1.0f, -1.0f};
        CAttackBehaviours::GetEngageDistances(context, window);
        EXPECT_FLOAT_EQ(window.nearDist, c.nearDist) << c.aggressiveness;
        EXPECT_FLOAT_EQ(window.farDist, c.farDist) << c.aggressiveness;
        EXPECT_FLOAT_EQ(window.preferred, c.preferred) << c.aggressiveness << " (none in force: left as given)";
        EXPECT_EQ(context.FiringTime(), c.firingTime) << c.aggressiveness;
    }
}

// Each cover move queues the row of the side in use, and none when the posture it leaves from does not hold; the
// exit from low cover jumps over a next point that can be jumped and lands its depth beyond it.
TEST_F(SoldierAttackTest, CoverMovesQueueTheRowOfTheSideOnlyFromTheirPosture) {
    Level({});
    CNPCComponent& npc = Fighter({0, 0, 0});
    using Builder = bool (CNPCComponent::*)();
    struct SCase {
        Builder add;
        int32_t posture;
        bool left;
        int32_t row;
    };
    const int32_t none = -1;
    const std::vector<SCase> cases = {
        {&CNPCComponent::AddEnterLowCoverFire, CNPCComponent::POSTURE_COVER, true, npc.AnimRow(NPCAnim::EnterLowCoverFireLeft)},
        {&CNPCComponent::AddEnterLowCoverFire, CNPCComponent::POSTURE_COVER, false, npc.AnimRow(NPCAnim::EnterLowCoverFireRight)},
        {&CNPCComponent::AddEnterLowCoverFire, CNPCComponent::POSTURE_STAND, true, none},
        {&CNPCComponent::AddExitLowCoverFire, CNPCComponent::POSTURE_COVER_FIRE, true, npc.AnimRow(NPCAnim::ExitLowCoverFireLeft)},
        {&CNPCComponent::AddExitLowCoverFire, CNPCComponent::POSTURE_COVER, false, none},
        {&CNPCComponent::AddHighCoverLeanToFire, CNPCComponent::POSTURE_STAND, false, npc.AnimRow(NPCAnim::HighCoverLeanRightToFire)},
        {&CNPCComponent::AddHighCoverLeanBack, CNPCComponent::POSTURE_HIGH_COVER, true, npc.AnimRow(NPCAnim::HighCoverLeanLeftBack)},
        {&CNPCComponent::AddCrouchExit, CNPCComponent::POSTURE_CROUCH, true, npc.AnimRow(NPCAnim::CrouchExit)},
    };
    for (const SCase& c : cases) {
        npc.ResetActions(false);
        npc.SetPosture(c.posture);
        npc.SetCoverLeft(c.left);
        ASSERT_TRUE((npc.*c.add)());
        EXPECT_EQ(FrontRow(npc), c.row) << "posture " << c.posture << (c.left ? " left" : " right");
    }

    // The exit: from firing over the cover, from behind it, and over a jumpable point ahead.
    npc.ResetActions(false);
    npc.SetPosture(CNPCComponent::POSTURE_COVER_FIRE);
    npc.AddExitCover(false, nullptr);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::ExitStandCoverFire));
    npc.ResetActions(false);
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    npc.SetCoverLeft(false);
    CCoverPoint& plain = Cover({0, 0.5f, 0}, kShelteredNorth, {true, false, true, true});
    npc.AddExitCover(true, &plain);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::ExitStandCoverRight)) << "a point that cannot be jumped";
    npc.ResetActions(false);
    CCoverPoint& jumpable = Cover({0, 0.5f, 0}, kShelteredNorth, {true, true, true, true});
    npc.SetCoverPoint(&jumpable);
    npc.AddExitCover(true, &jumpable);
    const NPCAction* jump = npc.GetQueuedAction(0);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->row, npc.AnimRow(NPCAnim::JumpOverCoverFromCoverRight));
    EXPECT_EQ(jump->type, NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    const vector3df across = jumpable.GetPosition() + npc.GetOwner()->GetForwardAxis() * jumpable.GetDepth();
    EXPECT_EQ(jump->destination, across);
}

// In the open a soldier with the jump switch jumps by its profile's chance: the order names the route's landing,
// and the run to the route's start plays before the jump.
TEST_F(SoldierAttackTest, OpenFieldJumpsAlongAReservedRouteByChance) {
    Level({});
    grenade.jumpStartMaxPath = 10.0f;
    grenade.jumpRunPathLength = 1.0f;
    auto* start = new CWayPointObject(1, {0, 2, 0});
    auto* landing = new CWayPointObject(2, {0, 8, 0});
    start->SetNextId(2);
    AddWaypoints({start, landing});
    data.switchJ = true;
    data.jumpTimerMin = 4000;
    data.jumpTimerMax = 4000;
    CContainerName profile = Profile(0.0f, 5.0f, 15.0f);
    profile.jumpChance = 100.0f;
    data.profiles = {profile};
    CNPCComponent& npc = Soldier({0, 0, 0}, {"JumpUpDownStart", "JumpUpDownStop"}, &data);
    npc.ChangeTarget(player);
    player->SetPosition({0, 20, 0});
    npc.SetTimer(4, -1.0f);
    Behaviours(npc).UpdateCombat(16);
    EXPECT_EQ(AI(npc).GetCurrentOrder().kind, CAIComponent::KIND_JUMP_TO_WAYPOINT);
    EXPECT_EQ(AI(npc).GetCurrentOrder().waypoint.Get(), landing);
    EXPECT_EQ(npc.GetTimer(4), 4000.0f);
    ASSERT_GE(npc.GetActionCount(), 2);
    EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetQueuedAction(0)->destination, start->GetPosition());
}

// Behind low cover the pick follows the profile's weights, the attacking moves only with a slot: the peek is
// always offered, firing over the cover only while the director grants a slot. A target gone, the soldier
// leaves the cover unless it is locked in it.
TEST_F(SoldierAttackTest, LowCoverPicksByWeightAndSlotAndLeavesWithoutATarget) {
    CContainerName profile = Profile(0.0f, 2.0f, 30.0f);
    profile.lowCoverPeek = 100.0f;
    CNPCComponent& npc = LowCoverFighter(profile);
    CCoverPoint& point = *npc.GetCoverPoint();
    ASSERT_TRUE(npc.IsInLowCover());
    ASSERT_TRUE(npc.IsCoverPositionHidden(npc.GetOwner()->GetPosition(), true, nullptr));
    npc.SetTimer(9, 1000.0f);
    npc.SetTimer(7, -1.0f);
    CAttackBehaviours& behaviours = Behaviours(npc);

    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_PEEKING);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(npc.IsCoverLeft() ? NPCAnim::LowCoverLeftPeek : NPCAnim::LowCoverRightPeek));
    EXPECT_EQ(AI(npc).GetPostureChoice().GetEntry(CLowCoverAttack::CHOICE_PEEK).recency, 2)
        << "the pick is damped next time";
    EXPECT_FALSE(ai->HasAttackSlot(npc.GetOwner())) << "a peek gives the slot back";

    // The peek over, the pause runs; then only firing weighs, but another soldier holds the only slot.
    FinishActions(npc);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_CHOOSING);
    data.profiles[0].lowCoverPeek = 0.0f;
    data.profiles[0].lowCoverFire = 100.0f;
    CNPCComponent& other = Soldier({8, 0, 0});
    ai->SetMaxActiveEnemies(1, true);
    ai->TakeAttackSlot(other.GetOwner(), player);
    npc.SetTimer(7, -1.0f);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_CHOOSING);
    EXPECT_EQ(npc.GetActionCount(), 0) << "no slot, nothing to fire with";

    ai->ReleaseAttackSlot(other.GetOwner());
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_ENTERING_FIRE);
    EXPECT_TRUE(ai->HasAttackSlotOn(npc.GetOwner(), player));
    FinishActions(npc);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_FIRING);
    EXPECT_EQ(npc.GetTimer(8), 2000.0f) << "the firing time at aggressiveness 50";

    // Locked in cover the soldier stays without a target; otherwise it leaves and frees the point.
    npc.ResetActions(false);
    AI(npc).SetLockedInCover(true);
    npc.ChangeTarget(nullptr);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_LEAVING_FIRE) << "nothing to fire at";
    FinishActions(npc);
    behaviours.UpdateCombat(16);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_CHOOSING);
    EXPECT_EQ(point.GetOccupant(), npc.GetOwner());
    AI(npc).SetLockedInCover(false);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_LEAVING_COVER);
    EXPECT_EQ(point.GetOccupant(), nullptr);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(npc.IsCoverLeft() ? NPCAnim::ExitStandCoverLeft : NPCAnim::ExitStandCoverRight));
}

// Behind low cover, with a slot and a side to lean from, the move out rolls the soldier over the cover's side:
// the roll's row is queued, the point is left (and remembered for the way back) and the behaviour waits.
TEST_F(SoldierAttackTest, LowCoverMoveOutRollsOverTheSideAndLeavesThePoint) {
    CContainerName profile = Profile(0.0f, 2.0f, 30.0f);
    profile.lowCoverExit = 100.0f;
    CNPCComponent& npc = LowCoverFighter(profile);
    CCoverPoint& point = *npc.GetCoverPoint();
    npc.SetTimer(9, 1000.0f);
    npc.SetTimer(7, -1.0f);

    Behaviours(npc).UpdateCombat(16);
    EXPECT_EQ(Behaviours(npc).GetLowCover().GetPhase(), CLowCoverAttack::PHASE_LEAVING_COVER);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(npc.IsCoverLeft() ? NPCAnim::LowCoverRollLeft : NPCAnim::LowCoverRollRight));
    EXPECT_EQ(point.GetOccupant(), nullptr);
    EXPECT_EQ(npc.Reload().GetNextCoverPoint(), &point);
}

// Behind low cover, when its re-check finds a better point, the soldier orders itself there: it first leaves
// the present cover, then runs, then enters the new one.
TEST_F(SoldierAttackTest, LowCoverMovesToANewCoverFoundOnItsReCheck) {
    Level({Box{{-3, 2, 0}, {3, 2.5f, 1.2f}}});
    CCoverPoint& present = Cover({0, 0, 0}, kShelteredNorth, {true, false, true, true});
    CCoverPoint& next = Cover({2, 0, 0}, kShelteredSouth, {true, false, true, true});
    ListCover();
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    CNPCComponent& npc = Fighter(present.GetPosition());
    npc.SetCoverPoint(&present);
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    npc.ChangeTarget(player);
    player->SetPosition({0, 12, 0});
    npc.SetTimer(9, -1.0f);
    npc.SetTimer(7, 1000.0f);
    CAttackBehaviours& behaviours = Behaviours(npc);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetLowCover().GetPhase(), CLowCoverAttack::PHASE_LEAVING_COVER);
    EXPECT_EQ(npc.GetCoverPoint(), &next);
    EXPECT_EQ(present.GetOccupant(), nullptr);
    EXPECT_EQ(AI(npc).GetCurrentOrder().kind, CAIComponent::KIND_TAKE_COVER);
    EXPECT_EQ(AI(npc).GetCurrentOrder().coverIndex, next.GetIndex());
    ASSERT_EQ(npc.GetActionCount(), 3);
    EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION) << "the exit first";
    EXPECT_EQ(npc.GetQueuedAction(1)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetQueuedAction(1)->destination, next.GetPosition());
    EXPECT_EQ(npc.GetQueuedAction(2)->type, NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION) << "the entry";
    EXPECT_EQ(npc.GetQueuedAction(2)->destination, next.GetPosition());
}

// Behind high cover with its target on the left and a point that allows the left side, the soldier leans out
// left with a slot, looks for something to shoot for at most two seconds, then leans back and gives up the slot;
// a cover that no longer hides it is given up.
TEST_F(SoldierAttackTest, HighCoverLeansOutOnTheTargetsSideAndBackWhenTheLimitRunsOut) {
    Level({Box{{-3, 2, 0}, {3, 2.5f, 3.0f}}});
    CCoverPoint& point = Cover({0, 0, 0}, kShelteredNorth, {false, false, true, false});
    ListCover();
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    data.slotRequestMin = 700;
    data.slotRequestMax = 700;
    CNPCComponent& npc = Fighter(point.GetPosition());
    npc.SetCoverPoint(&point);
    npc.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
    npc.ChangeTarget(player);
    player->SetPosition({-4, 12, 0});
    ASSERT_TRUE(npc.IsInHighCover());
    npc.SetTimer(9, 1000.0f);
    npc.SetTimer(24, -1.0f);
    CAttackBehaviours& behaviours = Behaviours(npc);

    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetHighCover().GetPhase(), CHighCoverAttack::PHASE_LEANING_OUT);
    EXPECT_TRUE(npc.IsCoverLeft());
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::HighCoverLeanLeftToFire));
    EXPECT_TRUE(ai->HasAttackSlotOn(npc.GetOwner(), player));

    FinishActions(npc);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetHighCover().GetPhase(), CHighCoverAttack::PHASE_LOOKING);
    EXPECT_EQ(npc.GetTimer(15), 2000.0f);
    EXPECT_EQ(npc.GetTimer(14), 400.0f);

    // Nothing to shoot through the wall: the limit runs out and it leans back.
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetHighCover().GetPhase(), CHighCoverAttack::PHASE_LOOKING);
    npc.SetTimer(15, -1.0f);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetHighCover().GetPhase(), CHighCoverAttack::PHASE_LEANING_BACK);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::HighCoverLeanLeftBack));
    EXPECT_FALSE(ai->HasAttackSlot(npc.GetOwner()));
    FinishActions(npc);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(behaviours.GetHighCover().GetPhase(), CHighCoverAttack::PHASE_WAITING);
    EXPECT_EQ(npc.GetTimer(24), 700.0f);

    // The player walks round the wall: the cover is given up.
    player->SetPosition({8, 0, 0});
    behaviours.UpdateCombat(16);
    EXPECT_EQ(point.GetOccupant(), nullptr);
    EXPECT_FALSE(npc.IsInHighCover());
}

// The mind runs the behaviour each frame while the soldier has a target and its data; a target that goes away
// mid-lean (here destroyed) reads as none: the soldier stops firing at it and leans back.
TEST_F(SoldierAttackTest, TheMindRunsTheBehaviourAndATargetGoneMidLeanEndsIt) {
    Level({Box{{-3, 2, 0}, {3, 2.5f, 3.0f}}});
    CCoverPoint& point = Cover({0, 0, 0}, kShelteredNorth, {false, false, true, true});
    ListCover();
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    CNPCComponent& npc = Fighter(point.GetPosition());
    npc.SetCoverPoint(&point);
    npc.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
    CGameObject& foe = MakeObject(80);
    Capsule(foe);
    foe.SetPosition({4, 12, 0});
    foe.Init(nullptr);
    foe.SetZone(&zone);
    npc.ChangeTarget(&foe);
    npc.SetTimer(9, 1000.0f);
    npc.SetTimer(24, -1.0f);
    // In combat the mind hands each frame to the attack behaviours.
    AI(npc).SetState(CAIComponent::STATE_COMBAT);
    AI(npc).Update(16);
    const CHighCoverAttack& highCover = Behaviours(npc).GetHighCover();
    EXPECT_EQ(highCover.GetPhase(), CHighCoverAttack::PHASE_LEANING_OUT);
    EXPECT_FALSE(npc.IsCoverLeft()) << "the target stands right";

    FinishActions(npc);
    AI(npc).Update(16);
    ASSERT_EQ(highCover.GetPhase(), CHighCoverAttack::PHASE_LOOKING);
    Destroy(foe);
    npc.SetTimer(15, -1.0f);
    Behaviours(npc).UpdateCombat(16);
    EXPECT_EQ(highCover.GetPhase(), CHighCoverAttack::PHASE_LEANING_BACK);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::HighCoverLeanRightBack));
}

// A melee approach runs after its target: a target that moved gets a new place by it, re-planned at most every
// 300 ms, and the run is done once the target is within reach with a place held.
TEST_F(SoldierAttackTest, AMeleeApproachFollowsItsTargetUntilInReach) {
    Level({});
    CNPCComponent& npc = Soldier({0, 0, 0});
    PlayerWithMeleePlaces();
    player->SetPosition({0, 12, 0});
    npc.ChangeTarget(player);
    ASSERT_TRUE(npc.StartMeleeApproach(false));
    npc.Update(16);
    const NPCAction* run = npc.GetQueuedAction(0);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->param, CNPCComponent::kPurposeMeleeApproach);
    const vector3df firstPlace = run->destination;
    EXPECT_EQ(run->intermediate, player->GetPosition());
    // On its way to a melee place the soldier does not answer another actor's alarm.
    EXPECT_NE(npc.GetWaypointMode(), 0);
    AI(npc).OnMessage(CAwarenessComponent::kAlertMessage, nullptr);
    EXPECT_EQ(AI(npc).GetState(), CAIComponent::STATE_IDLE);

    // The target moves: a new place by it; moving again within the pause changes nothing until it is over.
    player->SetPosition({10, 12, 0});
    npc.Update(16);
    run = npc.GetQueuedAction(0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->intermediate, player->GetPosition());
    EXPECT_GE(npc.GetMeleeSector(), 0);
    const vector3df secondPlace = run->destination;
    EXPECT_NE(secondPlace, firstPlace);
    EXPECT_GT(npc.GetTimer(26), 0.0f);
    player->SetPosition({-10, 12, 0});
    npc.Update(16);
    EXPECT_EQ(npc.GetQueuedAction(0)->destination, secondPlace) << "within the pause";
    npc.SetTimer(26, -1.0f);
    npc.Update(16);
    EXPECT_NE(npc.GetQueuedAction(0)->destination, secondPlace);
    EXPECT_EQ(npc.GetQueuedAction(0)->intermediate, player->GetPosition());

    player->SetPosition(npc.GetOwner()->GetPosition() + npc.GetOwner()->GetForwardAxis() * 2.0f);
    AddEntry(Awareness(*npc.GetOwner()), player, CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE);
    npc.Update(16);
    EXPECT_EQ(npc.GetActionCount(), 0) << "in reach with a place: the run is done";
}

// A blow's transition pushes the player standing in the soldier out along the soldier's facing; where a
// wall stops the player short, the soldier steps back by what was left.
TEST_F(SoldierAttackTest, AMeleeBlowPushesThePlayerAsideOrStepsBackWhereAWallStopsIt) {
    Level({Box{{-3, 3.2f, 0}, {3, 4, 3}}});
    CComponentPlayerComponent& walking = Keep(CComponentPlayerComponent{});
    walking.MoverTuning1 = 1.0f;
    walking.MoverTuning2 = 1.0f;
    walking.MoverTuning3 = 1.0f;
    walking.MoverTuning6 = 40.0f;
    walking.MoverTuning7 = 60.0f;
    walking.MoverVector = {0.0f, 0.0f, -20.0f};
    AddComponent(*player, COMPONENT_PLAYER, &walking);
    player->Init(nullptr);
    struct SCase {
        const char* what;
        float soldierY;
        float playerY;
        bool blocked;
    };
    for (const SCase& c : {SCase{"room behind", 0.0f, 0.8f, false}, SCase{"a wall behind", 1.8f, 2.5f, true}}) {
        SCOPED_TRACE(c.what);
        CNPCComponent& npc = Fighter({0, c.soldierY, 0});
        player->SetPosition({0, c.playerY, 0});
        player->Init(nullptr);
        npc.ChangeTarget(player);
        // The two radii of 0.5 overlap by this much: the player is to be pushed that far.
        const float wantedY = c.soldierY + 1.0f;
        ASSERT_TRUE(npc.AddFullBodyTransition(npc.AnimRow(NPCAnim::AttackMelee), 0x201400, 4));
        npc.Update(16);
        const float playerY = player->GetPosition().Y;
        if (!c.blocked) {
            EXPECT_NEAR(playerY, wantedY, 0.01f);
            EXPECT_NEAR(npc.GetOwner()->GetPosition().Y, c.soldierY, 1e-4f) << "the soldier stays";
            continue;
        }
        EXPECT_LT(playerY, wantedY - 0.05f) << "stopped by the wall";
        EXPECT_GT(playerY, c.playerY) << "but pushed";
        EXPECT_NEAR(npc.GetOwner()->GetPosition().Y, c.soldierY - (wantedY - playerY), 0.01f) << "the soldier gives way";
    }
}

// An enemy within the close radius turns combat into close combat: there the soldier lands a melee blow on a
// target in reach with a place by it, and goes back to combat once the target is beyond the radius and a half.
TEST_F(SoldierAttackTest, CloseEnemiesBringCloseCombatAndItsMeleeBlow) {
    Level({});
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    CNPCComponent& npc = Fighter({0, 0, 0});
    CGameObject& rifle = MakeObject(90);
    AddComponent(rifle, CNPCWeaponComponent::kTypeId, nullptr);
    rifle.Init(nullptr);
    npc.AddWeapon(&rifle);
    PlayerWithMeleePlaces();
    player->SetPosition({0, 3, 0});
    npc.ChangeTarget(player);
    AddEntry(Awareness(*npc.GetOwner()), player, CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE);
    CAttackBehaviours& behaviours = Behaviours(npc);
    behaviours.UpdateCombat(16);
    ASSERT_TRUE(behaviours.IsInCloseCombat());
    EXPECT_EQ(behaviours.GetCloseEnemies(), std::vector<CGameObject*>{player});

    const float health = player->GetHealth();
    npc.SetTimer(27, -1.0f);
    behaviours.UpdateCloseCombat(16);
    EXPECT_EQ(npc.GetAttackRow(), npc.AnimRow(NPCAnim::AttackMelee));
    EXPECT_GE(npc.GetMeleeSector(), 0);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::AttackMelee)) << "the melee row plays on the full body";
    EXPECT_FLOAT_EQ(player->GetHealth(), health) << "the blow lands with the row's track event";
    CStatesSetComponent::STrackEvent blow{14, 0, 0};
    npc.OnMessage(CStatesSetComponent::kMessageTrackEvent, &blow);
    EXPECT_FLOAT_EQ(player->GetHealth(), health - grenade.meleeDamage);

    player->SetPosition({0, 7.4f, 0});
    behaviours.UpdateCloseCombat(16);
    EXPECT_TRUE(behaviours.IsInCloseCombat()) << "within the radius and a half it stays";
    player->SetPosition({0, 7.6f, 0});
    behaviours.UpdateCloseCombat(16);
    EXPECT_FALSE(behaviours.IsInCloseCombat());
}

// Crouched, the soldier waits while it may not attack, fires once it sees its target and gets a slot, goes back
// to choosing when its firing time is over, and stands up when its combat time runs out without a slot.
TEST_F(SoldierAttackTest, CrouchedTheSoldierFiresWithASlotAndStandsUpWithout) {
    Level({});
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    data.slotRequestMin = 900;
    data.slotRequestMax = 900;
    CNPCComponent& npc = Fighter({0, 0, 0});
    npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
    // The player's team: attacking it takes a slot.
    player->SetTeam(SAttackContext::kPlayersTeam);
    npc.ChangeTarget(player);
    player->SetPosition({0, 10, 0});
    npc.SetTimer(13, 5000.0f);
    npc.SetTimer(23, -1.0f);
    CAttackBehaviours& behaviours = Behaviours(npc);
    const CCrouchedAttack& crouched = behaviours.GetCrouched();
    behaviours.UpdateCombat(16);
    EXPECT_EQ(crouched.GetPhase(), CCrouchedAttack::PHASE_CHOOSING) << "it does not see its target";
    EXPECT_EQ(npc.GetActionCount(), 0);

    AddEntry(Awareness(*npc.GetOwner()), player, CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(crouched.GetPhase(), CCrouchedAttack::PHASE_FIRING);
    EXPECT_TRUE(ai->HasAttackSlotOn(npc.GetOwner(), player));
    EXPECT_EQ(npc.GetTimer(12), 2000.0f);

    npc.SetTimer(12, -1.0f);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(crouched.GetPhase(), CCrouchedAttack::PHASE_CHOOSING);
    EXPECT_FALSE(ai->HasAttackSlot(npc.GetOwner()));
    EXPECT_EQ(npc.GetTimer(23), 900.0f);

    npc.SetTimer(13, -1.0f);
    behaviours.UpdateCombat(16);
    EXPECT_EQ(crouched.GetPhase(), CCrouchedAttack::PHASE_STANDING_UP);
    EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::CrouchExit));
}

// A script's crouch order keeps the soldier down: with its combat time over and no slot on the player it waits
// crouched, where a soldier that crouched by itself stands up.
TEST_F(SoldierAttackTest, ACrouchOrderKeepsTheSoldierDownWithoutASlot) {
    Level({});
    data.profiles = {Profile(0.0f, 2.0f, 30.0f)};
    player->SetTeam(SAttackContext::kPlayersTeam);
    player->SetPosition({0, 10, 0});
    for (const bool byOrder : {true, false}) {
        CNPCComponent& npc = Fighter({byOrder ? 0.0f : 4.0f, 0, 0});
        npc.ChangeTarget(player);
        if (byOrder) {
            CAIComponent::SCommand crouch;
            crouch.kind = CAIComponent::KIND_CROUCH;
            crouch.id = 7;
            crouch.flag = true;
            ASSERT_TRUE(AI(npc).QueueCommand(crouch));
            AI(npc).Update(16);
            // The way down is the crouch's own row; the posture is the animation's to set.
            EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::CrouchEnter));
            FinishActions(npc);
            npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
        } else {
            npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
        }
        ASSERT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_CROUCH);
        EXPECT_EQ(AI(npc).IsCrouchedByOrder(), byOrder);
        npc.SetTimer(13, -1.0f);
        npc.SetTimer(23, 5000.0f);
        Behaviours(npc).UpdateCombat(16);
        EXPECT_EQ(Behaviours(npc).GetCrouched().GetPhase(),
                  byOrder ? CCrouchedAttack::PHASE_CHOOSING : CCrouchedAttack::PHASE_STANDING_UP)
            << "by order " << byOrder;
        EXPECT_EQ(FrontRow(npc), byOrder ? -1 : npc.AnimRow(NPCAnim::CrouchExit)) << "by order " << byOrder;
    }
}

// A crouch order crouches only a standing soldier and a stand-up order raises only a crouched one, each
// through the posture's own row; standing up leaves the crouched behaviour waiting for the way up and gives
// the attack slot back. A soldier in any other posture ignores the order.
TEST_F(SoldierAttackTest, ACrouchOrderMovesOnlyBetweenStandingAndCrouched) {
    Level({});
    player->SetPosition({0, 10, 0});
    struct SCase {
        int32_t posture;
        bool crouch;
        NPCAnim row;
        bool queued;
        bool byOrder;
    };
    const SCase cases[] = {
        {CNPCComponent::POSTURE_STAND, true, NPCAnim::CrouchEnter, true, true},
        {CNPCComponent::POSTURE_CROUCH, false, NPCAnim::CrouchExit, true, false},
        {CNPCComponent::POSTURE_CROUCH, true, NPCAnim::CrouchEnter, false, false},
        {CNPCComponent::POSTURE_STAND, false, NPCAnim::CrouchExit, false, false},
        {CNPCComponent::POSTURE_COVER, true, NPCAnim::CrouchEnter, false, false},
    };
    float x = 0.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE("posture " + std::to_string(c.posture) + (c.crouch ? " crouch" : " stand up"));
        CNPCComponent& npc = Fighter({x, 0, 0});
        x += 3.0f;
        npc.SetPosture(c.posture);
        ASSERT_TRUE(ai->RequestAttackSlot(npc.GetOwner(), player));
        CAIComponent::SCommand order;
        order.kind = CAIComponent::KIND_CROUCH;
        order.id = 9;
        order.flag = c.crouch;
        ASSERT_TRUE(AI(npc).QueueCommand(order));
        AI(npc).Update(16);
        EXPECT_EQ(AI(npc).GetCurrentCommandId(), 9);
        EXPECT_EQ(FrontRow(npc), c.queued ? npc.AnimRow(c.row) : -1);
        EXPECT_EQ(npc.GetPosture(), c.posture) << "the animation changes the posture";
        EXPECT_EQ(AI(npc).IsCrouchedByOrder(), c.byOrder);
        const bool stoodUp = c.queued && !c.crouch;
        EXPECT_EQ(Behaviours(npc).GetCrouched().GetPhase(),
                  stoodUp ? CCrouchedAttack::PHASE_STANDING_UP : CCrouchedAttack::PHASE_CHOOSING);
        EXPECT_EQ(ai->HasAttackSlot(npc.GetOwner()), !stoodUp);
        ai->ReleaseAttackSlot(npc.GetOwner());
    }
}

// A script's take-cover order runs the soldier into the point and plays the cover's way in; a soldier that runs
// first leaves the posture it holds (its way out plays first), one that dashes to cover dashes straight there.
TEST_F(SoldierAttackTest, ATakeCoverOrderGoesIntoThePointLeavingThePostureUnlessItDashes) {
    Level({Box{{-3, 2, 0}, {3, 2.5f, 1.2f}}});
    CCoverPoint& point = Cover({0, 0, 0}, kShelteredNorth, {true, false, true, true});
    ListCover();
    // The order names the point by the wall it belongs to, found in the wall's zone.
    wall.SetZone(&zone);
    std::vector<std::string> rows = kCoverRows;
    rows.insert(rows.end(), {"EnterCoverLeft", "EnterCoverRight", "SuperSpeedStart"});
    for (const bool dashes : {false, true}) {
        SCOPED_TRACE(dashes ? "dashes to cover" : "runs to cover");
        data.switchH = dashes;
        CNPCComponent& npc = Soldier({0, -8, 0}, rows, &data);
        npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
        CAIComponent::SCommand order;
        order.kind = CAIComponent::KIND_TAKE_COVER;
        order.id = 4;
        order.object = point.GetOwner()->GetHandle();
        order.coverIndex = point.GetIndex();
        ASSERT_TRUE(AI(npc).QueueCommand(order));
        AI(npc).Update(16);
        EXPECT_EQ(npc.GetCoverPoint(), &point);
        EXPECT_EQ(point.GetOccupant(), npc.GetOwner());
        std::vector<int32_t> types;
        for (int i = 0; i < npc.GetActionCount(); ++i) {
            types.push_back(npc.GetQueuedAction(i)->type);
        }
        const std::vector<int32_t> expected =
            dashes ? std::vector<int32_t>{NPCAction::TYPE_SUPER_SPEED,
                                          NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION}
                   : std::vector<int32_t>{NPCAction::TYPE_FULL_BODY_TRANSITION, NPCAction::TYPE_RUN_TO_WAYPOINT,
                                          NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION};
        EXPECT_EQ(types, expected);
        if (!dashes) {
            EXPECT_EQ(FrontRow(npc), npc.AnimRow(NPCAnim::CrouchExit));
        }
        FinishActions(npc);
        point.SetOccupant(nullptr);
    }
}

// A soldier reloads for its posture while its reload row is the one of the posture it now holds (the crouched
// row crouched, the standing row otherwise). Until that reload ends a waiting order does not start and the
// attack behaviours do not count the soldier ready.
TEST_F(SoldierAttackTest, OrdersWaitWhileTheSoldierReloadsForItsPosture) {
    Level({});
    std::vector<std::string> rows = kCoverRows;
    rows.insert(rows.end(), {"Reload", "ReloadCrouch"});
    struct SCase {
        int32_t reloadedIn;
        int32_t holdsNow;
        bool reloadingForPosture;
    };
    const SCase cases[] = {
        {CNPCComponent::POSTURE_STAND, CNPCComponent::POSTURE_STAND, true},
        {CNPCComponent::POSTURE_CROUCH, CNPCComponent::POSTURE_CROUCH, true},
        {CNPCComponent::POSTURE_CROUCH, CNPCComponent::POSTURE_STAND, false},
        {CNPCComponent::POSTURE_STAND, CNPCComponent::POSTURE_CROUCH, false},
    };
    float x = 0.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE("reloaded in " + std::to_string(c.reloadedIn) + ", now " + std::to_string(c.holdsNow));
        CNPCComponent& npc = Soldier({x, 0, 0}, rows, &data);
        x += 3.0f;
        npc.SetBehaviorState(CNPCComponent::STATE_ENGAGE);
        npc.SetPosture(c.reloadedIn);
        ASSERT_TRUE(npc.Reload().StartReload());
        npc.SetPosture(c.holdsNow);
        EXPECT_EQ(npc.IsReloadingForPosture(), c.reloadingForPosture);
        EXPECT_TRUE(npc.IsFreeForNewOrder()) << "a reload is no attack";
        SAttackContext context{AI(npc), npc, ai.get(), data, *npc.GetOwner(), nullptr};
        EXPECT_EQ(context.IsReady(), !c.reloadingForPosture);
        CAIComponent::SCommand order;
        order.kind = CAIComponent::KIND_TURN_TO_WAYPOINT;
        order.id = 3;
        ASSERT_TRUE(AI(npc).QueueCommand(order));
        AI(npc).Update(16);
        EXPECT_EQ(AI(npc).GetCurrentCommandId(), c.reloadingForPosture ? -1 : 3);
        if (c.reloadingForPosture) {
            npc.SetMode(CNPCComponent::MODE_ENGAGED);
            EXPECT_FALSE(npc.IsReloadingForPosture());
            AI(npc).Update(16);
            EXPECT_EQ(AI(npc).GetCurrentCommandId(), 3) << "it starts once the reload is over";
        }
    }
}

// Firing positions: with no bearings to try and a fixed distance nothing is tried and the soldier fires from
// where it stands; too near the target it moves out to both radii and a unit; the same seed gives the same point.
TEST_F(SoldierAttackTest, CombatPositionsKeepOffTheTargetAndRepeatWithTheSeed) {
    Level({});
    grenade.positionAngleStep = 10.0f;
    grenade.positionAngleMin = 10.0f;
    grenade.positionAngleMax = 30.0f;
    CNPCComponent& still = Fighter({0, 0, 0});
    still.ChangeTarget(player);
    player->SetPosition({0, 10, 0});
    EXPECT_FALSE(still.FindCombatPosition(2.0f, 20.0f, 10.0f, true));
    EXPECT_EQ(still.GetActionCount(), 0);
    EXPECT_NE(still.GetFireLaneFlags(), 0u) << "it stays and fires";

    grenade.positionAngleCount = 3;
    CNPCComponent& npc = Fighter({0, 9, 0});
    npc.ChangeTarget(player);
    // Both radii 0.5 and a unit: 2 units off the target, whatever the window says.
    const auto attempt = [&](uint32_t seed) {
        npc.ResetActions(false);
        SetRandomSeed(seed);
        EXPECT_TRUE(npc.FindCombatPosition(0.0f, 30.0f, 0.5f, true));
        return npc.GetDestination();
    };
    const vector3df first = attempt(3);
    EXPECT_NEAR(first.getDistanceFrom(player->GetPosition()), 2.0f, 0.05f);
    EXPECT_EQ(npc.GetActionCount(), 1);
    const vector3df again = attempt(3);
    EXPECT_NEAR(again.getDistanceFrom(first), 0.0f, 1e-4f);
}

// Without a place around the target nor a line of fire the soldier closes in along its path; a path too short
// to walk gives no place, and that is no success: nothing is queued and it answers so.
TEST_F(SoldierAttackTest, ClosingInAlongAPathTooShortQueuesNothingAndFails) {
    Level({});
    CNPCComponent& npc = Fighter({0, 0, 0});
    npc.ChangeTarget(player);
    // A teammate between them blocks every line of fire.
    Soldier({0, 0.6f, 0});
    player->SetPosition({0, 1.2f, 0});
    ASSERT_FALSE(npc.UpdateFireLanesHere());
    const vector3df before = npc.GetDestination();
    EXPECT_FALSE(npc.FindCombatPosition(0.0f, 20.0f, 2.0f, true));
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetDestination(), before);

    // Farther off the path is long enough: the soldier runs a stretch of it towards the target.
    player->SetPosition({0, 12, 0});
    npc.GetOwner()->SetPosition({0, -0.2f, 0});
    ASSERT_FALSE(npc.UpdateFireLanesHere());
    EXPECT_TRUE(npc.FindCombatPosition(0.0f, 20.0f, 2.0f, true));
    EXPECT_EQ(npc.GetActionCount(), 1);
    EXPECT_NEAR(npc.GetDestination().getDistanceFrom(player->GetPosition()), 2.0f, 0.05f);
}

// In the open beyond the preferred distance the soldier orders itself to a firing position a profile's step
// nearer; nearer than preferred with its aggressiveness not dropped and a line of fire it stays.
TEST_F(SoldierAttackTest, OpenFieldStepsTowardsTheTargetOrHoldsWithALineOfFire) {
    Level({});
    ThreeBearingsEachSide();
    data.profiles = {Profile(0.0f, 2.0f, 6.0f)};
    CNPCComponent& npc = Fighter({0, -16, 0});
    npc.ChangeTarget(player);
    player->SetPosition({0, 4, 0});
    npc.SetTimer(6, -1.0f);
    npc.SetTimer(18, -1.0f);
    Behaviours(npc).UpdateCombat(16);
    // 20 away, preferred 4: half the way at aggressiveness 50, at most the profile's step of 5.
    EXPECT_EQ(AI(npc).GetCurrentOrder().kind, CAIComponent::KIND_FIRING_POSITION);
    EXPECT_NEAR(npc.GetDestination().getDistanceFrom(player->GetPosition()), 15.0f, 0.1f);
    EXPECT_GT(npc.GetActionCount(), 0);

    // While the order lives the open field only re-checks it: it holds while the place still suits, and is
    // dropped with the run once the target stands nearer to it than the window's near end.
    npc.SetTimer(0, -1.0f);
    Behaviours(npc).UpdateCombat(16);
    EXPECT_EQ(AI(npc).GetCurrentOrder().kind, CAIComponent::KIND_FIRING_POSITION);
    EXPECT_GT(npc.GetTimer(0), 0.0f) << "the next check in 200 to 500 ms";
    player->SetPosition(npc.GetDestination() + vector3df(1, 0, 0));
    npc.SetTimer(0, -1.0f);
    Behaviours(npc).UpdateCombat(16);
    EXPECT_EQ(AI(npc).GetCurrentOrder().kind, 0);
    EXPECT_EQ(npc.GetActionCount(), 0);
    player->SetPosition({0, 4, 0});

    CNPCComponent& near = Fighter({0, 1, 0});
    near.ChangeTarget(player);
    near.SetTimer(6, -1.0f);
    near.SetTimer(18, -1.0f);
    grenade.positionAngleCount = 0;
    Behaviours(near).UpdateCombat(16);
    EXPECT_EQ(AI(near).GetCurrentOrder().kind, 0);
    EXPECT_EQ(near.GetActionCount(), 0);
    EXPECT_EQ(near.GetTimer(18), 1500.0f) << "no place found: retried later";
}

// Going to advance cover: a soldier without the dash runs there; one with the dash and a chance of 100 dashes
// there taking a dash token, and with no token left neither dashes nor runs.
TEST_F(SoldierAttackTest, GoingToCoverRunsOrDashesByTheSoldiersDash) {
    // A low wall: the point behind it is hidden crouched, and standing there the soldier can fire over it.
    Level({Box{{-40, 9, 0}, {40, 9.5f, 1.2f}}});
    Cover({0, 8, 0}, kShelteredSouth, {true, false, false, false});
    ListCover();
    // The run goes through the zone of the point's object.
    wall.SetZone(&zone);
    grenade.superSpeedToCoverChance = 100;
    grenade.superSpeedRate = 12.0f;
    grenade.superSpeedDistance = 1.5f;
    ai->Update(1000);
    struct Case {
        const char* name;
        bool dash;
        bool tokens;
        int32_t result;
    };
    const Case cases[] = {{"runs", false, true, 1}, {"dashes", true, true, 2}, {"no token", true, false, 0}};
    for (const Case& c : cases) {
        CComponentAI& mind = Keep(CComponentAI{});
        mind.switchE = true;
        mind.switchB = true;
        mind.switchH = c.dash;
        CNPCComponent& npc = Soldier({0, 0, 0}, {}, &mind);
        npc.ChangeTarget(player);
        player->SetPosition({0, 16, 0});
        npc.SetTimer(2, -1.0f);
        while (!c.tokens && ai->IsTicketAvailable(0)) {
            ai->UseTicket(0);
        }
        EXPECT_EQ(npc.GoToCover(0), c.result) << c.name;
        EXPECT_EQ(npc.IsSuperSpeedActive(), c.result == 2) << c.name;
        if (c.result == 2) {
            EXPECT_NEAR(npc.GetSuperSpeedTarget().Y, 8.0f, 1e-3f) << c.name;
        }
        npc.ReleaseCoverPoint();
        npc.ResetActions(true);
    }
}

// A soldier whose mind has the dash takes a cover point at super speed: it cannot be hurt on its way, stops on
// the point (8 units at 12 a second) and goes on with the entry into the cover.
TEST_F(SoldierAttackTest, ASoldierWithTheDashTakesCoverAtSuperSpeedUnhurt) {
    Level({Box{{-40, 9, 0}, {40, 9.5f, 1.2f}}});
    CCoverPoint& point = Cover({0, 8, 0}, kShelteredSouth, {true, false, false, false});
    ListCover();
    wall.SetZone(&zone);
    grenade.superSpeedRate = 12.0f;
    CComponentAI& mind = Keep(CComponentAI{});
    mind.switchH = true;
    CNPCComponent& npc = Soldier({0, 0, 0}, {}, &mind);
    auto& health = *static_cast<CHealthComponent*>(npc.GetOwner()->GetComponent(COMPONENT_HEALTH));
    ASSERT_TRUE(npc.TakeCover(&point));
    ASSERT_TRUE(npc.IsFrontActionType(NPCAction::TYPE_SUPER_SPEED));
    int frames = 0;
    for (; frames < 100 && npc.IsFrontActionType(NPCAction::TYPE_SUPER_SPEED); ++frames) {
        npc.Update(33);
        if (npc.IsFrontActionType(NPCAction::TYPE_SUPER_SPEED)) {
            ASSERT_TRUE(health.IsInvulnerable()) << frames;
        }
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df(0, 8, 0));
    EXPECT_FALSE(health.IsInvulnerable());
    EXPECT_TRUE(npc.IsFrontActionType(NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION));
    EXPECT_EQ(npc.GetCoverPoint(), &point);
}

// The soldier without profiles: when its special-move timer runs out with the target inside its engage range it
// re-arms the timer and, by its approach chance, runs to a new firing position; while the timer runs it does not.
TEST_F(SoldierAttackTest, TheSimpleSoldiersSpecialMoveTimerSendsItToANewFiringPosition) {
    Level({});
    grenade.engageRange = 12.0f;
    grenade.attackBehaviorParam = 100;
    ThreeBearingsEachSide();
    for (bool timerRunOut : {true, false}) {
        CNPCComponent& npc = Fighter({0, -4, 0});
        npc.ChangeTarget(player);
        player->SetPosition({0, 4, 0});
        if (!timerRunOut) {
            npc.StartSpecialWeaponTimer();
        }
        npc.UpdateTimers(16);
        ASSERT_EQ(npc.GetSpecialWeaponTimer() < 0, timerRunOut);
        Behaviours(npc).UpdateCombat(16);
        EXPECT_GT(npc.GetSpecialWeaponTimer(), 2900) << "re-armed, or still running";
        const NPCAction* run = npc.GetQueuedAction(0);
        EXPECT_EQ(run != nullptr && run->type == NPCAction::TYPE_RUN_TO_WAYPOINT, timerRunOut) << timerRunOut;
        npc.ResetActions(true);
    }
}

// A grenade picked behind low cover is taken into the hand (a ticket of the director's used) as the side's throw
// row is queued, whose event lets it fly.
TEST_F(SoldierAttackTest, AGrenadeFromLowCoverIsTakenIntoTheHandBeforeTheThrow) {
    CContainerName profile = Profile(0.0f, 2.0f, 30.0f);
    profile.lowCoverGrenade = 100.0f;
    grenade.handBoneA = "hand_r";
    grenade.handBoneB = "hand_l";
    // The director's grenade tickets fill.
    ai->Update(1000);
    CNPCComponent& npc = LowCoverFighter(profile);
    for (const char* name : {"hand_r", "hand_l"}) {
        const vantor::Ptr<vantor::scene::ISceneNode> hand(new vantor::scene::CEmptySceneNode(0));
        hand->setName(name);
        npc.GetOwner()->GetSceneNode()->addChild(hand);
    }
    npc.OnSceneNodeLoaded();
    npc.SetTimer(9, 1000.0f);
    npc.SetTimer(7, -1.0f);
    npc.SetTimer(22, -1.0f);
    ASSERT_TRUE(npc.CanThrowGrenadeFromCover());
    const int32_t tickets = ai->GetTicketPool(1).count;
    Behaviours(npc).UpdateCombat(16);
    EXPECT_NE(npc.GetGrenade(), nullptr);
    EXPECT_NE(ai->GetTicketPool(1).count, tickets);
    EXPECT_EQ(Behaviours(npc).GetLowCover().GetPhase(), CLowCoverAttack::PHASE_GRENADE);
    EXPECT_EQ(npc.GetActionCount(), 1);
    const int32_t left = npc.GetGrenadesLeft();
    npc.Grenade().ThrowGrenade();
    EXPECT_EQ(npc.GetGrenade(), nullptr);
    EXPECT_EQ(npc.GetGrenadesLeft(), left - 1);
}

} // namespace
} // namespace tests

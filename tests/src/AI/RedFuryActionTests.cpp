// The red fury's action states: the guards, the cover watch, the burst cycle, the jump's flight and its cap, the
// held landing clip, a take-off whose way up is blocked, and objects that go away in the middle of an action.
#include "AI/CAwarenessComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Level/CGameObjectPool.h"
#include "Level/CWayPointObject.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "RedFuryTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using vantor::core::vector3df;

namespace tests {
namespace {

using Fury = CRedFuryAiComponent;

// 1,000,000 ms is 1000 s, far longer than a test here runs, so a timer set to it does not expire
// in the middle of one.
constexpr int32_t kNoFlipMs = 1000000;

// Tests drive the trooper one step at a time through Tick, then read back the state, the clip row
// on a layer pair, or the navigation. The static helpers take the component and go through its
// owner to reach the sibling components.
class RedFuryActionTest : public RedFuryTest {
protected:
    // One frame of the trooper's siblings (clips, navigation), then only its state step and aim: its modes and
    // target stay as the test sets them.
    void Tick(Fury& fury, int ms) {
        // Disabled, the trooper's component sits out its owner's update while the siblings run. It
        // is then enabled again and stepped by hand, without UpdateMode, so a mode set by a test
        // is not replaced. The siblings come first, so the state step sees this frame's clips and
        // position.
        fury.SetEnabled(false);
        fury.GetOwner()->Update(ms);
        fury.SetEnabled(true);
        fury.UpdateState(ms);
        fury.UpdateAimPosture(ms);
    }
    // A pair stands for two layers and the trooper decides which one is in use, so the index is
    // looked up afresh through the layer's name on each call instead of being kept by a test.
    static int32_t LayerOf(const Fury& fury, const Fury::TLayerPair& pair) {
        return StatesOf(fury).FindLayer(Fury::kLayerNames[fury.GetLayerInUse(pair)]);
    }
    static bool Plays(const Fury& fury, const Fury::TLayerPair& pair, Fury::EAnim anim) {
        return StatesOf(fury).GetCurrentState(LayerOf(fury, pair)) == fury.GetAnimRow(anim);
    }
    static CAnimationComponent& AnimationOf(const Fury& fury) {
        return *static_cast<CAnimationComponent*>(fury.GetOwner()->GetComponent(COMPONENT_ANIMATED));
    }
    static AirNavigationComponent& AirOf(const Fury& fury) {
        return *static_cast<AirNavigationComponent*>(fury.GetOwner()->GetComponent(COMPONENT_AIR_NAVIGATION));
    }
    // A trooper in a cover point just south of the cover wall, the player north of the wall.
    Fury& FuryInCover() {
        // The wall stands between the trooper at y 2 and the player at y 20, so the cover protects
        // from the target until a test moves the player. The cover point faces 180 degrees, which
        // is why entering the cover starts with a turn.
        Fury& fury = MakeFury({kCoverX, 2.0f, 0.0f});
        player->SetPosition({kCoverX, 20.0f, 0.0f});
        fury.SetTarget(player);
        CCoverPoint& cover = Cover({kCoverX, 2.0f, 0.0f}, 180.0f);
        coverCarrier->SetZone(&zone);
        fury.SetCoverPoint(&cover);
        return fury;
    }
    // Ticks of 100 ms until the jump is in flight (at most 3 s); false when it never takes off.
    bool UntilInFlight(Fury& fury) {
        for (int i = 0; i < 30 && !fury.IsJumpInFlight(); ++i) {
            Tick(fury, 100);
        }
        return fury.IsJumpInFlight();
    }
};

TEST_F(RedFuryActionTest, ATargetOnTheCoversOpenSideEndsTheCoverOnceBothLayersAreBackAtIdle) {
    Fury& fury = FuryInCover();
    ASSERT_TRUE(fury.SetState(Fury::kStateInCover));
    // The turn to the cover's facing plays first: the cover holds while it does, even with the target around it.
    EXPECT_TRUE(Plays(fury, Fury::kMovePair, Fury::ANIM_TURN_180));
    // At y -20 the player is on the trooper's own side of the wall, where the cover gives no
    // protection.
    player->SetPosition({kCoverX, -20.0f, 0.0f});
    Tick(fury, 100);
    EXPECT_EQ(fury.GetState(), Fury::kStateInCover) << "the layers are not back at Idle yet";
    int ticks = 1;
    while (fury.GetState() == Fury::kStateInCover && ticks < 20) {
        // Sampled before the tick: if the turn still played then and the cover is gone after it,
        // the same update both saw the layers back at Idle and left the cover. An extra idle
        // update in between would make this false.
        const bool wasTurning = Plays(fury, Fury::kMovePair, Fury::ANIM_TURN_180);
        Tick(fury, 100);
        ++ticks;
        if (fury.GetState() != Fury::kStateInCover) {
            EXPECT_TRUE(wasTurning) << "left at the update that brought both layers back at Idle";
        }
    }
    EXPECT_NE(fury.GetState(), Fury::kStateInCover);
    // The turn takes five ticks of 100 ms and leaving may take one more, which makes six; the
    // limit of seven leaves one tick to spare. The tick before the loop is counted too, as ticks
    // starts at 1.
    EXPECT_LE(ticks, 7) << "the 500 ms turn, then one update";
    EXPECT_EQ(fury.GetCoverPoint(), nullptr) << "leaving the cover forgets it";
}

TEST_F(RedFuryActionTest, GuardsThatNeedACoverPointRefuseWithoutOne) {
    struct Case {
        int32_t state;
        bool finished;
    };
    // Both states are refused and the trooper stays idle, but the finished flag differs: a refused
    // walk to cover counts as a finished action, a refused stay in cover does not. Each case makes
    // its own trooper, so the flag of one cannot leak into the next.
    const Case cases[] = {{Fury::kStateInCover, false}, {Fury::kStateToCover, true}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury();
        fury.SetTarget(player);
        EXPECT_FALSE(fury.SetState(c.state)) << c.state;
        EXPECT_EQ(fury.GetState(), Fury::kStateIdle) << c.state;
        EXPECT_EQ(fury.IsActionFinished(), c.finished) << c.state;
    }
}

TEST_F(RedFuryActionTest, AJumpOfSixUnitsLastsOneSecondAndADropOfOneLaunchesAtFour) {
    Fury& fury = MakeFury();
    // The length is sqrt(35 + 1) = 6 units, flown in one second. To end one unit lower after that
    // second with a launch speed of 4, the fall must be 10 units/s²: 4 * 1 - 10 / 2 = -1. The
    // horizontal speed is simply sqrt(35) / 1.
    const vector3df point(std::sqrt(35.0f), 0.0f, -1.0f);
    fury.SetDestination(point, &zone);
    ASSERT_TRUE(fury.SetState(Fury::kStateJump));
    EXPECT_TRUE(Plays(fury, Fury::kNonInterruptiblePair, Fury::ANIM_JUMP_START));
    ASSERT_TRUE(UntilInFlight(fury));
    EXPECT_FLOAT_EQ(fury.GetJumpDuration(), 1.0f);
    EXPECT_NEAR(fury.GetJumpVelocity().Z, 4.0f, 1e-4f);
    EXPECT_NEAR(fury.GetJumpVelocity().X, std::sqrt(35.0f), 1e-4f);
    // At speed 0.332 a flight of 1000 ms plays 332 ms of clip, so the clip is slowed down to end
    // with the flight.
    EXPECT_NEAR(AnimationOf(fury).GetLayerSpeed(LayerOf(fury, Fury::kNonInterruptiblePair)), 0.332f, 1e-4f)
        << "the jump clip lasts the flight";
    for (int i = 0; i < 9; ++i) {
        Tick(fury, 100);
    }
    EXPECT_TRUE(fury.IsJumpInFlight()) << "0.9 s flown";
    EXPECT_GT(fury.GetOwner()->GetPosition().Z, point.Z);
    // The first tick completes the planned second and the second one allows for rounding in the
    // summed steps. The position is then compared exactly, so the landing has to put the trooper
    // on the point itself, not merely near it.
    Tick(fury, 100);
    Tick(fury, 100);
    EXPECT_FALSE(fury.IsJumpInFlight());
    EXPECT_EQ(fury.GetOwner()->GetPosition(), point);
}

TEST_F(RedFuryActionTest, AJumpThatNeverPassesItsPointEndsByTheCap) {
    Fury& fury = MakeFury();
    fury.SetDestination({6.0f, 0.0f, 0.0f}, &zone);
    ASSERT_TRUE(fury.SetState(Fury::kStateJump));
    ASSERT_TRUE(UntilInFlight(fury));
    // Something holds the trooper back at its start every frame.
    const vector3df start = fury.GetOwner()->GetPosition();
    int flown = 0;
    // Putting the trooper back before each tick means it never gets past its destination, so the
    // time limit has to end the flight. Six units plan one second, the limit adds another, and 20
    // ticks of 100 ms make those two seconds. The bound of 40 keeps a jump without a limit from
    // hanging the test.
    while (fury.IsJumpInFlight() && flown < 40) {
        fury.GetOwner()->SetPosition(start);
        Tick(fury, 100);
        flown += 1;
    }
    EXPECT_FALSE(fury.IsJumpInFlight());
    EXPECT_GE(flown, 20) << "the planned second and one more";
    EXPECT_LE(flown, 21);
    EXPECT_NE(fury.GetOwner()->GetPosition(), vector3df(6.0f, 0.0f, 0.0f)) << "it ends where it is";
}

TEST_F(RedFuryActionTest, TheLandingClipHoldsItsFirstFrameUntilTheGroundIsATenthOfASecondAhead) {
    Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(fury.IsFlying());
    fury.SetDestination({0.0f, 0.0f, 0.0f}, &zone);
    ASSERT_TRUE(fury.SetState(Fury::kStateLanding));
    const int32_t layer = LayerOf(fury, Fury::kNonInterruptiblePair);
    ASSERT_EQ(StatesOf(fury).GetCurrentState(layer), fury.GetAnimRow(Fury::ANIM_FLY_PREP_LAND));
    CAnimationComponent& animation = AnimationOf(fury);
    struct Case {
        float height;
        int32_t clipMs;
    };
    // Falling at 2 units/s: the ground is height / 2 s ahead, less the 16 ms frame.
    const Case cases[] = {{1.0f, 0}, {0.3f, 0}, {0.15f, 41}, {0.1f, 66}};
    // For height 0.15 the ground is 75 ms ahead, 59 ms after this frame's 16 ms, so the clip
    // stands at 100 - 59 = 41 ms. Height 0.1 gives 50 - 16 = 34 and thus 66 ms. Height 0.3 gives
    // 134 ms, more than the 100 ms lead, so the clip stays on its first frame.
    for (const Case& c : cases) {
        fury.GetOwner()->SetPosition({0.0f, 0.0f, c.height});
        AirOf(fury).SetVelocity({0.0f, 0.0f, -2.0f});
        // The state step is called directly instead of through Tick, so the navigation does not
        // move the trooper and the clip layer is not advanced; the clip time read next comes from
        // the landing state itself.
        fury.UpdateState(16);
        EXPECT_NEAR(animation.GetCurrentTime(layer), c.clipMs, 1) << c.height;
    }
    EXPECT_EQ(animation.GetLayerSpeed(layer), 0.0f) << "the clip only moves with the ground";
}

TEST_F(RedFuryActionTest, ATakeOffWhoseWayUpIsBlockedKeepsTheTrooperFightingOnFoot) {
    // Everything south of the line-of-fire wall is closed to flight: the nearest open cell lies beyond the wall.
    zone.SetNavSpace(NavSpaceBuilder({-40, -40, -2}, 80, 80, 24, 1.0f)
                         .Fill({{-10.0f, 20.0f, -2.0f}, {10.0f, kFireWallY + 0.9f, 21.0f}}, CNavSpace::kSolid)
                         .BuildSpace());
    struct Case {
        vector3df position;
        bool takesOff;
    };
    // The first trooper stands at the wall within the closed box's x range of -10 to 10; the
    // second, at x -20, is outside the box and has open space above it.
    const Case cases[] = {{{0.0f, kFireWallY - 0.5f, 0.5f}, false}, {{-20.0f, 0.0f, 0.0f}, true}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury(c.position);
        ASSERT_FALSE(fury.IsFlying());
        fury.SetMode(Fury::kModeGroundRest);
        fury.SetAttackWish(false, kNoFlipMs);
        fury.SetPhaseWish(false);
        // With the phase timer run out, the next UpdateMode turns ground rest into air rest, while
        // the long attack timer keeps the wish to attack from changing as well. The mode therefore
        // goes to the air before the take-off has been tried.
        fury.SetPhaseTimer(0);
        fury.UpdateMode(16);
        ASSERT_EQ(fury.GetMode(), Fury::kModeAirRest) << c.takesOff;
        EXPECT_EQ(fury.SetState(Fury::kStateTakeOff), c.takesOff);
        // A refused take-off leaves a wish to stay on foot and the air navigation off. The
        // following UpdateMode acts on that wish and brings the mode back to ground rest; without
        // it the trooper would be in an air mode while standing on the ground.
        EXPECT_EQ(fury.WantsFoot(), !c.takesOff);
        EXPECT_EQ(AirOf(fury).IsEnabled(), c.takesOff);
        fury.UpdateMode(16);
        EXPECT_EQ(fury.GetMode(), c.takesOff ? Fury::kModeAirRest : Fury::kModeGroundRest) << c.takesOff;
    }
}

TEST_F(RedFuryActionTest, ATargetLeavingTheConeEndsTheBurstAtOnceAndTheNextWaitsForThePause) {
    Fury& fury = MakeFury();
    // The aim times are stretched beyond the test's length, so that none of them runs out while
    // the burst is being watched.
    for (CContainerName_& entry : DataOf(fury).aggroEntries) {
        entry.aimTime = kNoFlipMs;
    }
    player->SetPosition({0.0f, 15.0f, 0.0f});
    fury.SetTarget(player);
    fury.SetMode(Fury::kModeGroundAttack);
    ASSERT_TRUE(fury.SetState(Fury::kStateFire));
    ASSERT_TRUE(fury.HoldsAttackSlot());
    EXPECT_TRUE(Plays(fury, Fury::kActionPair, Fury::ANIM_PREP_FIRE));
    int ticks = 0;
    while (!Plays(fury, Fury::kActionPair, Fury::ANIM_FIRE) && ticks < 20) {
        Tick(fury, 50);
        ++ticks;
    }
    ASSERT_TRUE(Plays(fury, Fury::kActionPair, Fury::ANIM_FIRE)) << "a burst once the aim is ready";

    // The trooper looks along +Y, so this puts the target straight behind it. A single short tick
    // follows, because the burst must stop in that very update and not at the end of its clip.
    player->SetPosition({0.0f, -15.0f, 0.0f});
    Tick(fury, 16);
    EXPECT_TRUE(Plays(fury, Fury::kActionPair, Fury::ANIM_ATTACK_IDLE)) << "out of the cone: the burst ends";

    player->SetPosition({0.0f, 15.0f, 0.0f});
    int waited = 0;
    // Small ticks measure the pause closely: 400 ms are 25 ticks of 16 ms. The 2000 ms limit
    // leaves room for the aim to settle and ends the loop if no second burst comes.
    while (!Plays(fury, Fury::kActionPair, Fury::ANIM_FIRE) && waited < 2000) {
        Tick(fury, 16);
        waited += 16;
    }
    // The pause is 400 ms; the aim must also settle on the target again.
    EXPECT_GE(waited, 400);
    EXPECT_TRUE(Plays(fury, Fury::kActionPair, Fury::ANIM_FIRE));
}

TEST_F(RedFuryActionTest, TheMeleeBlowLandsOnItsClipEventOnASeenTargetInReach) {
    struct Case {
        const char* what;
        vector3df target;
        int32_t event;
        float damage;
    };
    // The blow takes 30 of the 100 health only when both conditions hold. The other two cases
    // break one each: a different clip event with the target in reach, and the right event with
    // the target five units away.
    const Case cases[] = {{"the blow's event, two units ahead", {0.0f, 2.0f, 0.0f}, 14, 30.0f},
                          {"another event", {0.0f, 2.0f, 0.0f}, 2, 0.0f},
                          {"out of reach", {0.0f, 5.0f, 0.0f}, 14, 0.0f}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury();
        player->SetPosition(c.target);
        player->SetHealth(100.0f);
        CAwarenessComponent::TAwarenessEntry* entry = Awareness(*fury.GetOwner()).GetOrCreateEntry(player, true);
        // The target has to count as seen for the blow to land, so the entry's flags are set by
        // hand instead of waiting for the trooper's senses.
        entry->flags |= CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE;
        fury.SetTarget(player);
        ASSERT_TRUE(fury.SetState(Fury::kStateMeleeBlow)) << c.what;
        EXPECT_TRUE(Plays(fury, Fury::kNonInterruptiblePair, Fury::ANIM_MELEE_LEFT) ||
                    Plays(fury, Fury::kNonInterruptiblePair, Fury::ANIM_MELEE_RIGHT));
        // The event is handed over directly with the layer the blow plays on, so the result does
        // not depend on when the clip would reach it.
        CStatesSetComponent::STrackEvent event{c.event, 0, LayerOf(fury, Fury::kNonInterruptiblePair)};
        fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &event);
        EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f - c.damage) << c.what;
        // Takes the last object off the fixture's list before the next case makes its own trooper;
        // fury is not used after this.
        objects.pop_back();
    }
}

TEST_F(RedFuryActionTest, AJumpLinkToAPathPointJumpsToItsNextWaypoint) {
    auto* from = new CWayPointObject(60, {0.0f, 2.0f, 0.0f});
    from->SetKindFlag(CWayPointObject::kPathPointKind, true);
    from->SetNextId(61);
    auto* to = new CWayPointObject(61, {4.0f, 2.0f, 0.0f});
    // Both waypoints are in the zone before either is initialised, so that the next id 61 can be
    // resolved to its object.
    zone.AddWaypoint(from);
    zone.AddWaypoint(to);
    from->Init(&zone);
    to->Init(&zone);
    struct Case {
        const char* what;
        uint8_t type;
        int32_t id;
        bool jumps;
    };
    const Case cases[] = {{"a jump link to the path point", 1, 60, true},
                          {"another kind of link", 2, 60, false},
                          {"a waypoint that is no path point", 1, 61, false},
                          {"an unknown id", 1, 99, false}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury();
        uint8_t data[16] = {};
        // The link's data begins with the waypoint id in its first four bytes. The buffer is
        // local, which is enough because the message is handled before OnMessage returns.
        std::memcpy(data, &c.id, sizeof(c.id));
        GroundNavigationComponent::SLinkReached link{c.type, data};
        fury.OnMessage(GroundNavigationComponent::kMessageLinkReached, &link);
        EXPECT_EQ(fury.GetState(), c.jumps ? Fury::kStateJump : Fury::kStateIdle) << c.what;
        if (c.jumps) {
            // The destination is the next waypoint at x 4, not the path point at x 0 that the link
            // names.
            EXPECT_EQ(fury.GetDestinationPoint(), vector3df(4.0f, 2.0f, 0.0f)) << c.what;
        }
    }
}

TEST_F(RedFuryActionTest, ATrooperWithoutRagdollOrEffectsDiesFadesAndGoesBackToItsPoolOnce) {
    CGameObject* object = level.AcquireObject(kNoEffectsTemplate);
    ASSERT_NE(object, nullptr);
    object->SetZone(&zone);
    object->SetPosition({0.0f, 0.0f, 0.0f});
    object->LoadSceneNode();
    object->SetActive(true);
    auto& fury = *static_cast<Fury*>(object->GetComponent(Fury::kTypeId));
    ASSERT_EQ(EffectsOf(fury), nullptr);
    CGameObjectPool* pool = level.FindObjectPool(kNoEffectsTemplate);
    ASSERT_EQ(pool->GetInUseCount(), 1);

    TDamageInfo damage;
    // Damage equal to the full health kills with one hit.
    damage.amount = tools::kRedFuryHealth;
    damage.source = player;
    object->ApplyDamage(&damage, false, false);
    EXPECT_EQ(fury.GetMode(), Fury::kModeDead);
    EXPECT_EQ(fury.GetState(), Fury::kStateDead);
    // Up to 30 s of whole object updates, since here the trooper's own modes must carry it from
    // death through the fade to the pool. Without an effects component nothing else can report the
    // fade's end.
    for (int i = 0; i < 300 && object->IsActive(); ++i) {
        object->Update(100);
    }
    EXPECT_FALSE(object->IsActive());
    EXPECT_EQ(pool->GetInUseCount(), 0);
    // Updates after the return would show a second hand-back, which a leftover death timer could
    // cause.
    for (int i = 0; i < 10; ++i) {
        object->Update(100);
    }
    EXPECT_EQ(pool->GetInUseCount(), 0) << "given back once";
}

TEST_F(RedFuryActionTest, ACoverCarrierOrTargetDestroyedMidActionLeavesTheStateSafely) {
    Fury& fury = FuryInCover();
    ASSERT_TRUE(fury.SetState(Fury::kStateInCover));
    Destroy(*coverCarrier);
    // The fixture's pointer is cleared as its object is gone. The eight ticks that follow, 800 ms,
    // outlast the 500 ms turn that holds the cover.
    coverCarrier = nullptr;
    for (int i = 0; i < 8; ++i) {
        Tick(fury, 100);
    }
    EXPECT_NE(fury.GetState(), Fury::kStateInCover);
    EXPECT_EQ(fury.GetCoverPoint(), nullptr);

    CGameObject& target = Bystander({0.0f, 15.0f, 0.0f}, 1);
    Fury& shooter = MakeFury();
    shooter.SetTarget(&target);
    shooter.SetMode(Fury::kModeGroundAttack);
    shooter.ForceState(Fury::kStateGroundReposition);
    // Taken off the AI's list of active enemies before it is destroyed, so the list keeps no
    // pointer to a dead object.
    ai->RemoveActiveEnemy(&target);
    Destroy(target);
    for (int i = 0; i < 4; ++i) {
        Tick(shooter, 100);
    }
    EXPECT_EQ(shooter.GetTarget(), nullptr);
    EXPECT_EQ(shooter.GetState(), Fury::kStateIdle) << "no target: back to idle";
}

TEST_F(RedFuryActionTest, ATrooperGivenBackToItsPoolMidJumpStopsFlying) {
    CGameObject* object = level.AcquireObject(templates.furyTemplate);
    ASSERT_NE(object, nullptr);
    object->SetZone(&zone);
    object->SetPosition({0.0f, 0.0f, 0.0f});
    object->LoadSceneNode();
    object->SetActive(true);
    auto& fury = *static_cast<Fury*>(object->GetComponent(Fury::kTypeId));
    fury.SetDestination({5.0f, 0.0f, 0.0f}, &zone);
    ASSERT_TRUE(fury.SetState(Fury::kStateJump));
    ASSERT_TRUE(UntilInFlight(fury));
    object->SetActive(false);
    object->ReturnToPool();
    EXPECT_EQ(level.FindObjectPool(templates.furyTemplate)->GetInUseCount(), 0);
    CGameObject* again = level.AcquireObject(templates.furyTemplate);
    // The pool hands out the same object, so fury still refers to its component and anything left
    // over from the broken-off jump would show in the checks below.
    ASSERT_EQ(again, object);
    again->SetZone(&zone);
    again->LoadSceneNode();
    again->SetActive(true);
    EXPECT_FALSE(fury.IsJumpInFlight()) << "a trooper taken again starts afresh";
    again->Update(100);
}

} // namespace
} // namespace tests

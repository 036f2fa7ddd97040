// The red fury's messages: hits during a hurt clip, the hurt clip of each body part, and the script orders "fly"
// and "exit_area" as the level's commands deliver them.
#include "AI/CNPCWeaponComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Level/CWayPointObject.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CNavPoints.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Player/HealthTestWorld.h"
#include "tests/vantor/CapturingLogSink.h"

#include "RedFuryTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tests {
namespace {

using Fury = CRedFuryAiComponent;

// The other damage fields keep their defaults. A body part of -1 stands for no particular part:
// the tests here use it for hits whose hurt clip does not matter.
TDamageInfo Hit(float amount, int32_t bodyPart, CGameObject* source) {
    TDamageInfo damage;
    damage.amount = amount;
    damage.source = source;
    damage.hit.bodyIndex = bodyPart;
    return damage;
}

// Takes the parameters by value and moves them into the command, so a braced list can be passed
// directly. Their order matters, because the orders read them by position.
SScriptCommand ScriptOrder(const std::string& name, std::vector<paramData> params) {
    SScriptCommand command;
    command.name = name;
    command.params = std::move(params);
    return command;
}

// Fills both numeric fields, so an order can read the argument as a whole number or as a fraction.
// The cast cuts the fraction off: 3.5 is stored as 3 and 3.5.
paramData Number(float value) {
    paramData param;
    param.intValue = static_cast<int>(value);
    param.floatValue = value;
    return param;
}

// Leaves the numeric fields at their defaults, which makes it the argument of the wrong kind where
// an order needs a number.
paramData TextArgument(const std::string& text) {
    paramData param;
    param.text = text;
    return param;
}

// Hands out a changeable component even from a const fury. There is no null check, so the fury
// needs an owner that carries the air navigation component.
AirNavigationComponent& AirOf(const Fury& fury) {
    return *static_cast<AirNavigationComponent*>(fury.GetOwner()->GetComponent(COMPONENT_AIR_NAVIGATION));
}

// Sends the two hit messages directly, without going through the damage code, so the fury's own
// reaction is tested apart from the health component's cooldown.
TEST_F(RedFuryTest, TwoHitsInOneFramePlayOneHurtClipButBothLowerTheAggroAndBark) {
    ListenFor(EVENT_BARK);
    Fury& fury = MakeFury();
    const CStatesSetComponent& states = StatesOf(fury);
    const int32_t layer = states.FindLayer("NonInterruptible1");

    // The two hits name different body parts, so the clip on the layer tells which of them chose
    // it.
    TDamageInfo head = Hit(40.0f, 3, player);
    TDamageInfo leg = Hit(40.0f, 4, player);
    fury.OnMessage(CHealthComponent::kMessageHit, &head);
    fury.OnMessage(CHealthComponent::kMessageHitInCooldown, &leg);

    EXPECT_EQ(fury.GetState(), Fury::kStateHurt);
    EXPECT_EQ(states.GetCurrentState(layer), fury.GetAnimRow(Fury::ANIM_GND_HURT_HEAD)) << "the first hit's clip";
    // Each hit: 40 of 400 health points times the damage factor 50.
    EXPECT_FLOAT_EQ(fury.GetAggro(), Fury::kStartAggro - 10.0f);
    const std::vector<int32_t>& ids = Events().ids;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), EVENT_BARK), 2);
    // Reads the last recorded event as a bark, so no other kind of event may follow the second
    // hit's bark.
    EXPECT_EQ(log.As<EvBark>(log.ids.size() - 1).kind, 32);

    // A ragdoll started during the hurt keeps the hurt clip; from any other state it shows its pose.
    fury.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    EXPECT_EQ(states.GetCurrentState(layer), fury.GetAnimRow(Fury::ANIM_GND_HURT_HEAD));
    // Leaves the hurt state first, so that the next ragdoll start comes from another state and has
    // to enter hurt by itself.
    fury.ForceState(Fury::kStateIdle);
    fury.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    EXPECT_EQ(fury.GetState(), Fury::kStateHurt);
    // The pose plays on whichever of the pair's layers is in use.
    const int32_t pose = fury.GetAnimRow(Fury::ANIM_RAGDOLL_POSE);
    EXPECT_TRUE(states.GetCurrentState(layer) == pose ||
                states.GetCurrentState(states.FindLayer("NonInterruptible2")) == pose);
}

// Both cases kill a flying trooper and differ only in how the damage is spread. One hit of 400
// exceeds half the health, 200, and gives the air death. Three hits of 150 leave 250, then 100,
// then kill, but the last second holds just 150, so the plain dead state follows.
TEST_F(RedFuryTest, DeathFromTheSkySpinsOnlyWhenTheLastSecondsDamagePassesHalfTheHealth) {
    struct Case {
        const char* what;
        std::vector<float> hits;
        int32_t state;
        int32_t sound;
    };
    // Hits 1100 ms apart: a spread death never has more than one hit in the last second.
    const Case cases[] = {{"one big hit", {tools::kRedFuryHealth}, Fury::kStateAirDeath, 3},
                          {"spread over seconds", {150.0f, 150.0f, 150.0f}, Fury::kStateDead, 4}};
    // Supplies the clock that the test moves by hand. It must be installed before the first hit,
    // because the damage of the last second is judged by time.
    TestPlayerHost host;
    SetPlayerHost(&host);
    for (const Case& c : cases) {
        Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
        ASSERT_TRUE(fury.IsFlying()) << c.what;
        // Drops the sounds of the previous case and of the trooper's creation, so a match below
        // can come only from these hits.
        sound.played.clear();
        for (float amount : c.hits) {
            // The clock moves on before the hit and is not set back between cases, so a case's
            // first hit is also more than a second after the previous case's last one.
            host.time += 1100;
            TDamageInfo damage = Hit(amount, -1, player);
            fury.GetOwner()->ApplyDamage(&damage, false, false);
        }
        EXPECT_EQ(fury.GetMode(), Fury::kModeDead) << c.what;
        EXPECT_EQ(fury.GetState(), c.state) << c.what;
        // Searches the whole list for the sound's number, since the hits before the deadly one may
        // have played sounds of their own.
        const bool played = std::any_of(sound.played.begin(), sound.played.end(),
                                        [&](const std::array<int32_t, 2>& s) { return s[0] == c.sound; });
        EXPECT_TRUE(played) << c.what;
        EXPECT_FALSE(ai->IsActiveEnemy(fury.GetOwner())) << c.what;
    }
    // The host is a local variable, so it is taken out again before it goes out of scope.
    SetPlayerHost(nullptr);
}

// The tests read a shot from the drop in this count. The gun at the index must exist and carry the
// weapon component, as neither is checked for null.
int32_t AmmoOf(const Fury& fury, int index) {
    const CGameObject* weapon = fury.GetWeapon(index);
    return static_cast<const CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))->GetAmmo();
}

// Drives the guns through track events alone. Event 45 stores the target's position, 2 fires the
// first gun and 3 the second. Each must come from the action layer, and a shot also needs a firing
// state such as 3.
TEST_F(RedFuryTest, TrackEventsFireTheTwoGunsAlternatelyAtTheLastSnapshotOnTheActionLayerOnly) {
    Fury& fury = MakeFury();
    fury.SetTarget(player);
    fury.ForceState(3);
    const CStatesSetComponent& states = StatesOf(fury);
    const int32_t action = states.FindLayer("Action1");
    const int32_t move = states.FindLayer("Move1");
    const int32_t first = AmmoOf(fury, 0);
    const int32_t second = AmmoOf(fury, 1);

    CStatesSetComponent::STrackEvent snapshot{45, 0, action};
    fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &snapshot);
    // Kept as a value before the player moves, so it still holds the point that the snapshot
    // should have stored.
    const vantor::core::vector3df seen = player->GetPosition();
    // Without this move a second snapshot would store the same point, and the ignored event could
    // not be told from an accepted one.
    player->SetPosition(seen + vantor::core::vector3df(3.0f, 0.0f, 0.0f));
    CStatesSetComponent::STrackEvent otherLayer{45, 0, move};
    fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &otherLayer);
    EXPECT_EQ(fury.GetTargetPoint(), seen) << "a snapshot on another layer is ignored";

    CStatesSetComponent::STrackEvent left{2, 0, action};
    fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &left);
    // Both counts are checked after the first shot, so an event that fired the two guns together
    // would show up here.
    EXPECT_EQ(AmmoOf(fury, 0), first - 1);
    EXPECT_EQ(AmmoOf(fury, 1), second);
    CStatesSetComponent::STrackEvent right{3, 0, action};
    fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &right);
    EXPECT_EQ(AmmoOf(fury, 1), second - 1);

    // The same event that fired a moment ago is sent again, so the state is the only thing that
    // can hold the shot back.
    fury.ForceState(Fury::kStateIdle);
    fury.OnMessage(CStatesSetComponent::kMessageTrackEvent, &left);
    EXPECT_EQ(AmmoOf(fury, 0), first - 1) << "no shot outside the firing states";
}

// Calls the static choice of clip directly, so no trooper is needed.
TEST_F(RedFuryTest, TheHurtClipFollowsTheBodyPartAndTheFlight) {
    struct Case {
        int32_t part;
        Fury::EAnim onFoot;
        Fury::EAnim flying;
    };
    // The hands have clips of their own only on foot and share the body clip in flight. Part 6
    // lies between the two legs' 5 and 7 yet gets the body clip, so the parts must not be treated
    // as one continuous range. The body clip is also the fallback for -1.
    const Case cases[] = {{3, Fury::ANIM_GND_HURT_HEAD, Fury::ANIM_FLY_HURT_HEAD},
                          {5, Fury::ANIM_GND_HURT_LEFT_LEG, Fury::ANIM_FLY_HURT_LEFT_LEG},
                          {7, Fury::ANIM_GND_HURT_RIGHT_LEG, Fury::ANIM_FLY_HURT_RIGHT_LEG},
                          {10, Fury::ANIM_GND_HURT_LEFT_HAND, Fury::ANIM_FLY_HURT_BODY},
                          {13, Fury::ANIM_GND_HURT_RIGHT_HAND, Fury::ANIM_FLY_HURT_BODY},
                          {-1, Fury::ANIM_GND_HURT_BODY, Fury::ANIM_FLY_HURT_BODY},
                          {6, Fury::ANIM_GND_HURT_BODY, Fury::ANIM_FLY_HURT_BODY}};
    for (const Case& c : cases) {
        EXPECT_EQ(Fury::HurtAnim(c.part, false), c.onFoot) << c.part;
        EXPECT_EQ(Fury::HurtAnim(c.part, true), c.flying) << c.part;
    }
}

// Sends three orders to one trooper: a waypoint that does not exist, a valid order with two
// arguments, and one with three. The arguments are the waypoint's number, the speed and the
// optional acceleration.
TEST_F(RedFuryTest, FlySetsTheRouteAndCruiseSpeedAndKeepsTheAccelerationWithoutAThirdArgument) {
    auto* waypoint = new CWayPointObject(40, {10.0f, 10.0f, 6.0f});
    zone.AddWaypoint(waypoint);
    waypoint->Init(&zone);
    Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
    AirNavigationComponent& air = AirOf(fury);
    // Read before any order, as the value that an order without a third argument must leave in
    // place.
    const float acceleration = air.GetBaseAcceleration();

    SScriptCommand unknown = ScriptOrder("fly", {Number(41.0f), Number(3.0f)});
    fury.OnMessage(SScriptCommand::kMessage, &unknown);
    EXPECT_EQ(fury.GetMode(), Fury::kModeAirRest) << "an unknown waypoint changes nothing";

    // The fraction matters: an order that read the whole-number field would set a speed of 3
    // instead of 3.5.
    SScriptCommand fly = ScriptOrder("fly", {Number(40.0f), Number(3.5f)});
    fury.OnMessage(SScriptCommand::kMessage, &fly);
    EXPECT_EQ(fury.GetMode(), Fury::kModeScriptedFlight);
    EXPECT_EQ(fury.GetRouteWaypoint(), waypoint);
    EXPECT_EQ(fury.GetDestinationPoint(), vantor::core::vector3df(10.0f, 10.0f, 6.0f));
    EXPECT_EQ(fury.GetDestinationZone(), &zone);
    EXPECT_EQ(air.GetSpeed(), 3.5f);
    EXPECT_EQ(air.GetBaseAcceleration(), acceleration);

    // Goes out while the scripted flight is still on, so a new order must also take effect during
    // an earlier one.
    SScriptCommand withAcceleration = ScriptOrder("fly", {Number(40.0f), Number(4.0f), Number(9.0f)});
    fury.OnMessage(SScriptCommand::kMessage, &withAcceleration);
    EXPECT_EQ(air.GetBaseAcceleration(), 9.0f);
}

TEST_F(RedFuryTest, ScriptOrdersThatCannotBeFollowedAreIgnoredWithOneLogLine) {
    auto* waypoint = new CWayPointObject(40, {10.0f, 10.0f, 6.0f});
    zone.AddWaypoint(waypoint);
    waypoint->Init(&zone);
    struct Case {
        const char* what;
        SScriptCommand command;
    };
    // The first case has a valid waypoint and only a bad speed, so it shows that an order is
    // checked as a whole before it changes anything. The last has no arguments at all and fails
    // because the zone has no point to leave by.
    const Case cases[] = {{"a text for the speed", ScriptOrder("fly", {Number(40.0f), TextArgument("fast")})},
                          {"a text for the waypoint", ScriptOrder("fly", {TextArgument("forty")})},
                          {"exit with no flagged point", ScriptOrder("exit_area", {})}};
    for (const Case& c : cases) {
        Fury& fury = MakeFury({0.0f, 0.0f, 5.0f});
        const float speed = AirOf(fury).GetSpeed();
        // Opened after the trooper is made and closed with each pass, so the count covers the
        // order's own message and nothing from the setup or from another case.
        vantor::testing::ScopedCapturingLogSink sink;
        // A copy, because the case is const and the message needs a command that may be written
        // to.
        SScriptCommand command = c.command;
        fury.OnMessage(SScriptCommand::kMessage, &command);
        EXPECT_EQ(fury.GetMode(), Fury::kModeAirRest) << c.what;
        EXPECT_EQ(AirOf(fury).GetSpeed(), speed) << c.what;
        EXPECT_EQ(sink->messages.size(), 1u) << c.what;
    }
}

TEST_F(RedFuryTest, ExitAreaHeadsForTheNearestFlaggedPointAndTheLaterWinsATie) {
    CNavPoints& points = zone.GetOrCreateNavPoints();
    // The third value is the exit flag. Point 2 is much the nearest at 5 units but is not flagged,
    // so it must be passed over. Points 1 and 3 are both 30 units away, on opposite sides, and the
    // one added later wins, which gives x = -30.
    points.AddPoint({1, {30.0f, 0.0f, 0.0f}, true, -1});
    points.AddPoint({2, {5.0f, 0.0f, 0.0f}, false, -1});
    points.AddPoint({3, {-30.0f, 0.0f, 0.0f}, true, -1});
    Fury& fury = MakeFury();
    SScriptCommand exit = ScriptOrder("exit_area", {});
    fury.OnMessage(SScriptCommand::kMessage, &exit);
    EXPECT_EQ(fury.GetMode(), Fury::kModeExit);
    EXPECT_EQ(fury.GetDestinationPoint(), vantor::core::vector3df(-30.0f, 0.0f, 0.0f));
    EXPECT_EQ(fury.GetDestinationZone(), &zone);
}

TEST_F(RedFuryTest, GettingUpInFlightBringsTheTrooperDownAndBlendsOutOfTheRagdollsPose) {
    // With the jetpack flame, and without effects (nothing to stop then).
    for (const int32_t templateId : {templates.furyTemplate, kNoEffectsTemplate}) {
        Fury& fury = MakeFury({0.0f, 0.0f, 5.0f}, templateId);
        ASSERT_TRUE(fury.IsFlying()) << templateId;
        ASSERT_TRUE(fury.IsJetpackLoopPlaying()) << templateId;
        // Getting up is meant to follow a ragdoll, so the trooper is first brought into the hurt
        // state with its pose.
        fury.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
        ASSERT_EQ(fury.GetState(), Fury::kStateHurt);
        // Cleared after the ragdoll's start, so the single sound counted below belongs to getting
        // up.
        sound.played.clear();

        fury.OnMessage(CPhysicsRagdollComponent::kMessageGotUp, nullptr);
        EXPECT_FALSE(fury.IsFlying()) << templateId;
        EXPECT_TRUE(fury.WantsFoot()) << templateId;
        EXPECT_EQ(fury.GetMode(), Fury::kModeGroundRest) << templateId;
        EXPECT_FALSE(fury.IsJetpackLoopPlaying()) << templateId;
        // An assertion that ends the test, because the next line reads the first entry.
        ASSERT_EQ(sound.played.size(), 1u) << templateId;
        EXPECT_EQ(sound.played[0][0], 2) << "the jetpack's end, once";
        EXPECT_FALSE(AirOf(fury).IsEnabled()) << templateId;
        const CStatesSetComponent& states = StatesOf(fury);
        const int32_t physics = states.FindLayer("Physics");
        const auto& animation =
            *static_cast<const CAnimationComponent*>(fury.GetOwner()->GetComponent(COMPONENT_ANIMATED));
        // The filter on the physics layer is what blends the ragdoll's pose into the get-up clip,
        // so it must stay on while the hurt state lasts.
        EXPECT_TRUE(animation.IsLayerFiltered(physics)) << templateId;
        const int32_t getUp = fury.GetAnimRow(Fury::ANIM_GET_UP_AFTER_REPEL);
        // The clip may land on either layer of the pair, depending on which one the ragdoll's pose
        // took.
        EXPECT_TRUE(states.GetCurrentState(states.FindLayer("NonInterruptible1")) == getUp ||
                    states.GetCurrentState(states.FindLayer("NonInterruptible2")) == getUp);

        // Leaving the hurt state lets the pose go.
        EXPECT_TRUE(fury.SetState(Fury::kStateIdle));
        EXPECT_FALSE(animation.IsLayerFiltered(physics)) << templateId;
    }
}

} // namespace
} // namespace tests

// The state set's blenders: transitions and fades advance with the frames, directional, circular and master
// blending weigh and place their layers, and networked NPCs queue their blend changes for their peers.
#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CTargetableComponent.h"
#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include "tests/src/Anim/StatesSetTestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using tests::State;
using vantor::core::vector3df;

// The root is node 0 and carries the blender whose weights the tests read. Its name "top" is what
// the Find calls look up, and its two animators become layers 0 and 1.
constexpr const char* kTwoInputs = R"(<root name="top" type="blend"><animator name="a"/><animator name="b"/></root>)";

class StatesSetBlendersTest : public tests::StatesSetWorldTest {
protected:
    // Direction lists and expectations name states by row, so the order here matters: idle is 0, a
    // is 1, b is 2, c is 3 and fire is 4. A state inserted in the middle would shift them all.
    CStatesSetComponent& MakeTwoInputs() {
        return Make(Table({State("idle", {{"idle", 1.0f}}, true), State("a", {{"a", 1.0f}}, true),
                           State("b", {{"b", 1.0f}}, true), State("c", {{"c", 1.0f}}, true),
                           State("fire", {{"fire", 1.0f}}, true)}),
                    Clips(), kTwoInputs);
    }
    // Reads the weight straight from the blender on node 0, so it shows what the component really
    // wrote. Node 0 must hold a blender animator: otherwise the cast gives null and the next line
    // dereferences it. In the master test the inputs are the child blenders d0 and d1.
    float Weight(int input) const {
        const auto* blender =
            dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation->GetNode(0)->animator);
        return blender->getBlender().getWeight(static_cast<uint32_t>(input));
    }
};

TEST_F(StatesSetBlendersTest, TransitionsRunForwardAndBackAndEndOnTheirInput) {
    MakeTwoInputs();
    const int t = states->AddTransitional(0, 200);
    ASSERT_EQ(states->FindTransitional("top"), t);
    EXPECT_EQ(states->FindTransitional("none"), -1);
    // The arguments are transition, direction, duration in ms and whether to queue the change for
    // the network. The 100 ms here override the configured 200, so 50 ms reach weight 0.5.
    states->StartTransition(t, 1, 100, 0);
    Step(50);
    EXPECT_FLOAT_EQ(Weight(1), 0.5f);
    EXPECT_FLOAT_EQ(states->GetTransitionProgress(t), 0.5f);
    Step(50);
    EXPECT_FLOAT_EQ(Weight(1), 1.0f);
    EXPECT_EQ(states->GetTransitionDirection(t), 0);
    // The duration fell back to the configured 200 ms.
    states->SetTransitionWeight(t, 0.25f, 0);
    // Setting a weight moves the clock too: 0.25 of 200 ms is 50 ms elapsed. The next transition
    // continues from there.
    EXPECT_EQ(states->GetTransitionals()[0].elapsed, 50);
    EXPECT_FLOAT_EQ(Weight(0), 0.75f);
    // A negative duration keeps the last; backwards ends on input 0.
    states->StartTransition(t, -1, -1, 0);
    EXPECT_EQ(states->GetTransitionals()[0].duration, 200);
    // Going back from 50 ms elapsed needs 50 ms, so a step of 60 overshoots. The weight must stop
    // at exactly 1 on input 0.
    Step(60);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_EQ(states->GetTransitionDirection(t), 0);
    // Duration 0 ends at the next update on input 1, also with no configured time.
    states->StartTransition(t, 1, 0, 0);
    Step(16);
    EXPECT_FLOAT_EQ(Weight(1), 1.0f);
    // With neither a given nor a configured duration there is nothing to divide the elapsed time
    // by. The weight is first put back on input 0, so that reaching input 1 proves the transition
    // ran.
    states->GetTransitionals()[0].configuredDuration = 0;
    states->SetTransitionWeight(t, 0.0f, 0);
    states->StartTransition(t, 1, 0, 0);
    Step(16);
    EXPECT_FLOAT_EQ(Weight(1), 1.0f);
    EXPECT_FLOAT_EQ(Weight(0), 0.0f);
    // Bad indices do nothing.
    states->StartTransition(-1, 1, 10, 1);
    states->StartTransition(5, 1, 10, 1);
    EXPECT_EQ(states->GetTransitionDirection(5), 0);
}

// Mixers and additives both fade by elapsed time, but a mixer holds one weight while an additive
// keeps a fade for each input of its blender.
TEST_F(StatesSetBlendersTest, MixerAndAdditiveFadesReachTheirTargets) {
    MakeTwoInputs();
    const int m = states->AddMixer(0);
    ASSERT_EQ(states->FindMixer("top"), m);
    states->SetMixerWeight(m, 1.0f, 100);
    Step(50);
    EXPECT_FLOAT_EQ(states->GetMixerWeight(m), 0.5f);
    Step(50);
    EXPECT_FLOAT_EQ(states->GetMixerWeight(m), 1.0f);
    // Fade 0 sets at once and cancels the running fade.
    states->SetMixerWeight(m, 0.0f, 100);
    Step(50);
    // The fade to 0 is half done here. Were it still running, the following 50 ms would finish it
    // and pull the weight from 0.3 to 0.
    states->SetMixerWeight(m, 0.3f, 0);
    Step(50);
    EXPECT_FLOAT_EQ(states->GetMixerWeight(m), 0.3f);
    EXPECT_EQ(states->GetMixers()[0].remainingFade, 0);

    const int a = states->AddAdditive(0);
    // The same node may be added twice. Each call gives a new index, and the search by name
    // answers the later one.
    ASSERT_EQ(states->AddAdditive(0), a + 1);
    EXPECT_EQ(states->FindAdditive("top"), a + 1);
    ASSERT_EQ(states->GetAdditives()[a].children.size(), 2u);
    // A child holds its remaining fade in ms and its target weight. 25 of 100 ms bring input 0
    // from 1 to 0.75, and the other 75 ms bring it to 0.
    states->GetAdditives()[a].children[0] = {100, 0.0f};
    Step(25);
    EXPECT_FLOAT_EQ(Weight(0), 0.75f);
    Step(75);
    EXPECT_FLOAT_EQ(Weight(0), 0.0f);
}

TEST_F(StatesSetBlendersTest, DirectionsPickAndWeighTheEnclosingStates) {
    MakeTwoInputs();
    // Each entry pairs a state row with its angle in degrees, in ascending order. The vector is
    // the forward direction that counts as angle 0.
    const int d =
        states->AddDirectional(0, false, vector3df(1, 0, 0), {{1, 0.0f}, {2, 90.0f}, {3, 180.0f}, {4, 270.0f}});
    ASSERT_EQ(states->FindDirectional("top"), d);
    EXPECT_EQ(states->FindCircular("top"), -1);
    struct Case {
        vector3df dir;
        int lower;
        int upper;
        float t;
    };
    // Angles turn from forward away from the side (0, -1, 0).
    const Case cases[] = {
        {vector3df(0, 1, 0), 2, 3, 0.0f},  // exactly 90: the lower neighbour alone
        {vector3df(1, 1, 0), 1, 2, 0.5f},  // 45
        {vector3df(1, -1, 0), 4, 1, 0.5f}, // 315: across 360
        {vector3df(0, 0, 0), 1, 2, 0.0f},  // no direction: angle 0
    };
    for (const Case& c : cases) {
        // Layer 0 takes the lower state and layer 1 the upper one, with weights 1 - t and t, so
        // the two add up to 1.
        states->SetDirection(d, &c.dir);
        EXPECT_EQ(states->GetCurrentState(0), c.lower);
        EXPECT_EQ(states->GetCurrentState(1), c.upper);
        EXPECT_NEAR(Weight(1), c.t, 1e-5f);
        EXPECT_NEAR(Weight(0), 1.0f - c.t, 1e-5f);
    }
    // Below the first angle: between the last and the first.
    states->GetDirectionals()[0].directions = {{1, 10.0f}, {2, 100.0f}};
    const vector3df forward(1, 0, 0);
    states->SetDirection(d, &forward);
    EXPECT_EQ(states->GetCurrentState(0), 2);
    EXPECT_EQ(states->GetCurrentState(1), 1);
    EXPECT_NEAR(Weight(1), 260.0f / 270.0f, 1e-5f);
    // Equal neighbouring angles give t 0, never NaN.
    states->GetDirectionals()[0].directions = {{1, 0.0f}, {2, 0.0f}};
    const vector3df back(-1, 0, 0);
    states->SetDirection(d, &back);
    EXPECT_FALSE(std::isnan(Weight(1)));
    // Both layers stand at the smaller time; a same-named clip keeps playing.
    states->GetDirectionals()[0].directions = {{1, 0.0f}, {2, 90.0f}};
    const vector3df half(1, 1, 0);
    states->SetDirection(d, &half);
    // The layers are set apart on purpose, to 200 and 120 ms. Repeating the same direction must
    // keep both clips and bring layer 0 back to 120 instead of restarting them.
    animation->SeekLayerKeepPrevious(0, 200, false);
    animation->SeekLayerKeepPrevious(1, 120, false);
    states->SetDirection(d, &half);
    EXPECT_EQ(animation->GetTime(0), 120);
    EXPECT_EQ(animation->GetTime(1), 120);
    states->SetDirectionalSpeed(d, 2.0f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(1), 2.0f);
    states->ResetDirectional(d);
    EXPECT_EQ(animation->GetTime(0), 0);
    states->SetDirectionalChild(d, 1, 3);
    // The list has two entries, so index 7 is out of range and ignored. Entry 1 keeps the row 3
    // given by the call before.
    states->SetDirectionalChild(d, 7, 3);
    EXPECT_EQ(states->GetDirectionals()[0].directions[1].stateRow, 3);
}

// Here the length of the direction counts as well as its angle: it sets how far into their clips
// the two layers stand.
TEST_F(StatesSetBlendersTest, CircularDirectionPlacesTheLayersAlongTheirDirections) {
    MakeTwoInputs();
    // "a" and "b" both last 300 ms.
    const int c = states->AddDirectional(0, true, vector3df(1, 0, 0), {{1, 0.0f}, {2, 90.0f}});
    ASSERT_EQ(states->FindCircular("top"), c);
    const vector3df dir(0.354f, 0.354f, 0);
    states->SetCircularDirection(c, &dir);
    // The layers are filled the other way round from SetDirection: layer 0 has the upper state b
    // and layer 1 the lower state a.
    EXPECT_EQ(states->GetCurrentState(0), 2);
    EXPECT_EQ(states->GetCurrentState(1), 1);
    EXPECT_NEAR(Weight(0), 0.5f, 1e-4f);
    EXPECT_NEAR(Weight(1), 0.5f, 1e-4f);
    EXPECT_NEAR(animation->GetTime(0), 0.95f * 300 * 0.708f, 1.0f);
    EXPECT_NEAR(animation->GetTime(1), 0.95f * 300 * 0.708f, 1.0f);
    const vector3df unit(std::sqrt(0.5f), std::sqrt(0.5f), 0);
    states->SetCircularDirection(c, &unit);
    // A direction of length 1 puts the clip at 0.95 * 300 = 285 ms, short of its end.
    EXPECT_EQ(animation->GetTime(0), 285);
    // An unknown state row: nothing.
    states->GetCirculars()[0].directions[0].stateRow = 40;
    // Layer 0 is first put on idle, so that a switch to a or b would show in the check below.
    states->SetState(0, 0, 0, -1);
    states->SetCircularDirection(c, &dir);
    EXPECT_EQ(states->GetCurrentState(0), 0);
}

TEST_F(StatesSetBlendersTest, MasterSpeedKeepsTheCyclesInStep) {
    Make(Table({State("idle", {{"idle", 1.0f}}, true), State("fire", {{"fire", 1.0f}}, true)}), Clips(),
         R"(<root name="m" type="blend"><node name="d0" type="blend"><animator/><animator/></node>)"
         R"(<node name="d1" type="blend"><animator/><animator/></node></root>)");
    const int d0 = states->AddDirectional(animation->FindNode("d0"), false, vector3df(1, 0, 0), {{0, 0.0f}});
    const int d1 = states->AddDirectional(animation->FindNode("d1"), false, vector3df(1, 0, 0), {{1, 0.0f}});
    // Each child names a directional, its speed threshold and a reference duration, where 0 is
    // replaced by the length of its state's clip: 1000 ms for idle and 500 ms for fire. Index 9
    // names no directional and must do no harm while adding; it is removed before the master is
    // used.
    const int m = states->AddDirectionalMaster(animation->FindNode("m"), {{d0, 1.0f, 0}, {d1, 3.0f, 0}, {9, 5.0f, 0}});
    ASSERT_EQ(states->FindDirectionalMaster("m"), m);
    EXPECT_EQ(states->GetDirectionalMasters()[0].children[0].referenceDuration, 1000);
    EXPECT_EQ(states->GetDirectionalMasters()[0].children[1].referenceDuration, 500);
    states->GetDirectionalMasters()[0].children.pop_back();
    const vector3df forward(1, 0, 0);
    states->SetMasterDirection(m, &forward);
    const int layer0 = states->GetDirectionals()[d0].layerA;
    const int layer1 = states->GetDirectionals()[d1].layerA;
    // Speed 2 is halfway between the thresholds 1 and 3. Both cycles then last about 667 ms, 1000
    // / 1.5 and 500 / 0.75, which keeps clips of different length in step.
    states->SetMasterSpeed(m, 2.0f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer0), 1.5f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer1), 0.75f);
    // From 1.5 the reference is child 0: its phase (500 of 1000 ms) goes to child 1.
    states->SetMasterSpeed(m, 1.5f);
    animation->SeekLayerKeepPrevious(layer0, 500, false);
    // What is carried over is the fraction of the cycle, not the milliseconds: half of 500 ms is
    // 250. At its own threshold of 3 child 1 runs at speed 1.
    states->SetMasterSpeed(m, 3.0f);
    EXPECT_EQ(animation->GetTime(layer1), 250);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer1), 1.0f);
    // Below the lowest threshold the speed scales in proportion: 0.5 / 1 gives 0.5.
    states->SetMasterSpeed(m, 0.5f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer0), 0.5f);

    // Thresholds of 0 and reference durations of 0 or unknown give no measure: the children play at their own
    // pace instead of at infinite or NaN speeds.
    auto& children = states->GetDirectionalMasters()[0].children;
    children[0].speedThreshold = 0.0f;
    for (const float value : {0.0f, -1.0f}) {
        states->SetMasterSpeed(m, value);
        EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer0), 1.0f) << value;
    }
    children[1].speedThreshold = 0.0f;
    states->SetMasterSpeed(m, 4.0f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer1), 1.0f);
    children[1].speedThreshold = 3.0f;
    // One unusable duration puts both children at speed 1, but the weights still follow the
    // thresholds: 1.5 between 0 and 3 gives 0.5.
    for (const int32_t duration : {0, -1}) {
        children[1].referenceDuration = duration;
        states->SetMasterSpeed(m, 1.5f);
        EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer0), 1.0f) << duration;
        EXPECT_FLOAT_EQ(animation->GetLayerSpeed(layer1), 1.0f) << duration;
        EXPECT_FLOAT_EQ(Weight(1), 0.5f) << duration;
    }
}

TEST_F(StatesSetBlendersTest, NetworkedNpcsQueueTheirBlendChanges) {
    tests::HostedSession manager(true);
    MakeTwoInputs();
    const int t = states->AddTransitional(0, 100);
    const int m = states->AddMixer(0);
    const int d = states->AddDirectional(0, false, vector3df(1, 0, 0), {{1, 0.0f}});
    // Not networked: nothing.
    states->StartTransition(t, 1, 40, 1);
    EXPECT_TRUE(manager.GetNPCCommands().empty());
    // A networked object is a targetable one.
    object->AddComponent(new CTargetableComponent(object));
    manager.RegisterNetObject(object);
    object->SetNodeVisible(true);
    states->StartTransition(t, 1, 40, 1);
    // The same call with 0 as its last argument stays local, so it has no entry in the expected
    // list.
    states->StartTransition(t, 1, 40, 0);
    states->SetTransitionWeight(t, 0.5f, 1);
    states->ResetDirectional(d);
    states->SetMixerWeight(m, 0.9f, 30);
    // Hiding the node splits the changes. Starting a transition and resetting a directional are
    // still queued, while the transition weight and the mixer weight are not, so these four calls
    // add two commands.
    object->SetNodeVisible(false);
    states->StartTransition(t, -1, 20, 1);
    states->SetTransitionWeight(t, 0.5f, 1);
    states->ResetDirectional(d);
    states->SetMixerWeight(m, 1.0f, 0);
    // {i1, i2, i3} and f1.
    const std::vector<std::pair<int32_t, std::array<float, 4>>> expected = {
        {8, {float(t), 1, 40, 0}},  {9, {float(t), 0, 0, 0.5f}}, {10, {float(d), 0, 0, 0}},
        {27, {float(m), 30, 0, 0}}, {8, {float(t), -1, 20, 0}},  {10, {float(d), 0, 0, 0}}};
    const auto commands = tests::QueuedNpcCommands(manager);
    ASSERT_EQ(commands.size(), expected.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].object.Get(), object);
        EXPECT_EQ(commands[i].networkId, 12) << "the first networked object's id";
        EXPECT_EQ(commands[i].type, expected[i].first) << i;
        const NPCCParams& p = commands[i].parameters;
        // The integers are compared as floats, which is exact for values this small. The extra
        // parentheses keep the macro from splitting its argument at the commas inside the braces.
        EXPECT_EQ((std::array<float, 4>{float(p.i1), float(p.i2), float(p.i3), p.f1}), expected[i].second) << i;
    }
    // The queue keeps the NPC by handle: once it is gone its commands name no object.
    objects.clear();
    EXPECT_EQ(commands[0].object.Get(), nullptr);
    EXPECT_EQ(commands[0].networkId, 12);
}

} // namespace

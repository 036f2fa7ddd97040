// Root motion: the root node's motion of each step is taken out per axis, weighted through the tree, pinned on
// the node and told to the object as message 2.
#include "Anim/CAnimationComponent.h"

#include "Anim/CustomSceneNodeAnimatorMixer.h"

#include "tests/src/Anim/AnimatorTreeTestWorld.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// Bits for the flags argument of PlayClip, combined with |: each names one axis whose motion is
// taken out of the node. kX | kZ leaves Y and the turn with the node.
constexpr uint32_t kX = 0x01;
constexpr uint32_t kZ = 0x04;
constexpr uint32_t kTurnZ = 0x20;

// Records message 2.
class MotionWitness : public IComponent {
public:
    explicit MotionWitness(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 62; }
    void OnMessage(int message, void* parameter) override {
        // Other messages are ignored, so the size of infos counts the motion reports. Each info is
        // copied, because the pointer is used only during the call.
        if (message == CAnimationComponent::kMessageRootMotion) {
            infos.push_back(*static_cast<const SRootMotionInfo*>(parameter));
        }
    }
    std::vector<SRootMotionInfo> infos;
};

// Gathers what ExtractRootMotion fills in, with its return value in answer. The members begin at
// zero vectors and identity rotations, which is what the tests without motion expect to find
// again.
struct SMotion {
    vector3df translation;
    quaternion rotation;
    vector3df nodePosition;
    quaternion nodeRotation;
    vector3df velocity;
    bool answer = false;
};

void ExpectNear(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-3f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-3f);
}

// The angle of a rotation about Z, in degrees.
float TurnAboutZ(const quaternion& q) {
    // A turn by angle a about Z has Z = sin(a/2) and W = cos(a/2), so doubling the arctangent
    // gives a back: Z 0.156 and W 0.988 give 18 degrees. It holds only while X and Y are 0.
    return 2.0f * std::atan2(q.Z, q.W) * 180.0f / 3.14159265f;
}

class RootMotionTest : public tests::AnimatorTreeWorldTest {
protected:
    SMotion Extract(int32_t treeIndex) const {
        SMotion m;
        m.answer = animation->ExtractRootMotion(treeIndex, m.translation, m.rotation, m.nodePosition, m.nodeRotation,
                                                m.velocity);
        return m;
    }
    // Plays "walk" on the layer with the flags and speed and steps the component.
    void Walk(int layer, uint32_t flags, float speed, int stepMs) {
        // The speed is set after the clip starts and before the update, so the whole step runs at
        // that speed.
        animation->PlayClip(layer, Clip("walk"), flags);
        animation->SetLayerSpeed(layer, speed);
        animation->Update(stepMs);
    }
    vantor::collada::CSceneNodeAnimatorBlender& Blender(int node) {
        // The cast result is dereferenced unchecked, so the node must carry a blender, as the root
        // of the blend and additive trees here does.
        return *dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation->GetNode(node)->animator);
    }
};

TEST_F(RootMotionTest, TranslationAxesAreTakenOutAndTheNodeKeepsTheRest) {
    MakeAnimated("");
    animation->SetRootMotionNode("root");
    Walk(0, kX | kZ, 1.0f, 200);
    const SMotion m = Extract(0);
    EXPECT_TRUE(m.answer);
    // X and Z move 2 and 4 units in 200 ms, which gives the velocities 10 and 20 per second below.
    // Y is not flagged, so its 0.6 stays in the node position and is missing from the translation.
    ExpectNear(m.translation, {2.0f, 0.0f, 4.0f});
    ExpectNear(m.nodePosition, {0.0f, 0.6f, 0.0f});
    ExpectNear(m.velocity, {10.0f, 0.0f, 20.0f});
    EXPECT_EQ(m.rotation, quaternion());
    // Without rotation flags the node turns with the clip: 18 degrees after 200 ms.
    EXPECT_NEAR(TurnAboutZ(m.nodeRotation), 18.0f, 0.05f);
    // The node stands where the motion was taken out.
    ExpectNear(root->getPosition(), {0.0f, 0.6f, 0.0f});
}

TEST_F(RootMotionTest, BackwardPlayGivesNegativeVelocity) {
    MakeAnimated("");
    animation->SetRootMotionNode("root");
    // With a negative speed the clip starts at its end, so the step covers 1000 to 800 ms and both
    // translation and velocity change sign.
    Walk(0, kX | kZ, -1.0f, 200);
    const SMotion m = Extract(0);
    ExpectNear(m.velocity, {-10.0f, 0.0f, -20.0f});
    // From 1000 back to 800 ms.
    ExpectNear(m.translation, {-2.0f, 0.0f, -4.0f});
}

TEST_F(RootMotionTest, ZTurnAloneIsTakenOutAndTheNodeKeepsNoZTurn) {
    MakeAnimated("");
    animation->SetRootMotionNode("root");
    Walk(0, kTurnZ, 1.0f, 200);
    const SMotion m = Extract(0);
    EXPECT_TRUE(m.answer);
    EXPECT_NEAR(TurnAboutZ(m.rotation), 18.0f, 0.05f);
    // Z 0 and W 1 are the identity: the full 18 degrees went into the extracted rotation and none
    // is left on the node.
    EXPECT_NEAR(m.nodeRotation.Z, 0.0f, 1e-4f);
    EXPECT_NEAR(m.nodeRotation.W, 1.0f, 1e-4f);
    // No translation axis: nothing moves, the node keeps its animated place.
    ExpectNear(m.translation, {0.0f, 0.0f, 0.0f});
    ExpectNear(m.nodePosition, {2.0f, 0.6f, 4.0f});
}

TEST_F(RootMotionTest, LoopingStepAddsTheEndAndStartPartsAndTellsTheScaledMotion) {
    MakeAnimated("");
    // The scale applies to the translation that is told, not to the velocity: 100 ms of the clip
    // move (1, 0, 2), reported as (2, 0, 4), while the velocity stays (10, 0, 20).
    object->SetScale({2.0f, 2.0f, 2.0f});
    auto* witness = new MotionWitness(object);
    object->AddComponent(witness);
    animation->AddRootMotionListener(witness);
    animation->SetRootMotionNode("root");
    animation->PlayClip(0, Clip("walk"), kX | kZ);
    animation->SetLayerLoop(0, true);
    animation->Update(950);
    // The 950 ms step sends its own message; dropping it leaves just the looping step to check.
    witness->infos.clear();
    animation->Update(100);
    // 950 + 100 wraps at 1000 to 50. The motion is the sum of 950 to 1000 and 0 to 50, each (0.5,
    // 0, 1); subtracting the two positions directly would give a large backward jump.
    ASSERT_EQ(animation->GetTime(0), 50);
    ASSERT_EQ(witness->infos.size(), 1u);
    EXPECT_EQ(witness->infos[0].elapsedMs, 100);
    ExpectNear(witness->infos[0].translation, {2.0f, 0.0f, 4.0f});
    ExpectNear(witness->infos[0].velocity, {10.0f, 0.0f, 20.0f});
    EXPECT_NEAR(root->getPosition().X, 0.0f, 1e-4f);
    EXPECT_NEAR(root->getPosition().Z, 0.0f, 1e-4f);
}

TEST_F(RootMotionTest, NoClipGivesNothing) {
    MakeAnimated(R"(<root type="blend"><animator/><animator/></root>)");
    animation->SetRootMotionNode("root");
    // The layer exists but plays no clip, so the call answers false and the values passed in stay
    // at their initial state.
    const SMotion m = Extract(0);
    EXPECT_FALSE(m.answer);
    EXPECT_EQ(m.translation, vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.nodeRotation, quaternion());
}

TEST_F(RootMotionTest, BlendNodeAveragesItsChildrenByWeight) {
    MakeAnimated(R"(<root type="blend"><animator/><animator/></root>)");
    animation->SetRootMotionNode("root");
    Blender(0).setWeight(0, 0.25f);
    Blender(0).setWeight(1, 0.75f);
    animation->PlayClip(0, Clip("walk"), kX | kZ);
    animation->PlayClip(1, Clip("walk"), kX | kZ);
    // At double speed the second layer covers 400 ms of the clip in the 200 ms step, so its motion
    // is (4, 0, 8) and differs from that of the first.
    animation->SetLayerSpeed(1, 2.0f);
    animation->Update(200);
    const SMotion m = Extract(animation->GetRootIndex());
    EXPECT_TRUE(m.answer);
    // 0.25 x (2, 0, 4) + 0.75 x (4, 0, 8).
    ExpectNear(m.translation, {3.5f, 0.0f, 7.0f});
    // All weights 0: the initial values.
    Blender(0).setWeight(0, 0.0f);
    // With a weight sum of 0 there is nothing to average, so the answer is false although both
    // layers still have clips.
    Blender(0).setWeight(1, 0.0f);
    const SMotion none = Extract(animation->GetRootIndex());
    EXPECT_FALSE(none.answer);
    EXPECT_EQ(none.translation, vector3df(0.0f, 0.0f, 0.0f));
}

// A layer still fading in (weight 0) can have its own motion reported for one frame; the frame after, and a
// layer the component does not have, give the tree's weighted motion again.
TEST_F(RootMotionTest, OneFramesMotionCanBeTheLayersOwn) {
    MakeAnimated(R"(<root type="blend"><animator/><animator/></root>)");
    auto* witness = new MotionWitness(object);
    object->AddComponent(witness);
    animation->AddRootMotionListener(witness);
    animation->SetRootMotionNode("root");
    Blender(0).setWeight(0, 1.0f);
    Blender(0).setWeight(1, 0.0f);
    animation->PlayClip(0, Clip("walk"), kX | kZ);
    animation->PlayClip(1, Clip("walk"), kX | kZ);
    animation->SetLayerSpeed(1, 2.0f);
    // The request holds for the next update alone, so it has to be made before that update.
    animation->TakeNextRootMotionFromLayer(1);
    animation->Update(200);
    animation->Update(200);
    animation->TakeNextRootMotionFromLayer(7);
    animation->Update(200);
    ASSERT_EQ(witness->infos.size(), 3u);
    // Layer 1 runs at double speed, so its own motion is (4, 0, 8) even at weight 0. The next
    // report is back to (2, 0, 4), the motion of layer 0 at weight 1, and the request for layer 7
    // changes nothing.
    ExpectNear(witness->infos[0].translation, {4.0f, 0.0f, 8.0f});
    ExpectNear(witness->infos[1].translation, {2.0f, 0.0f, 4.0f});
    ExpectNear(witness->infos[2].translation, {2.0f, 0.0f, 4.0f});
    // The node stays pinned where the blended pose has it.
    EXPECT_NEAR(root->getPosition().X, 0.0f, 1e-4f);
    EXPECT_NEAR(root->getPosition().Z, 0.0f, 1e-4f);
}

TEST_F(RootMotionTest, AdditiveNodeAddsWeightedChildren) {
    MakeAnimated(R"(<root type="additive"><animator/><animator/></root>)");
    animation->SetRootMotionNode("root");
    // Only the second child's weight is set; the first child's motion counts in full. The additive
    // node sums and does not divide by the total weight.
    Blender(0).setWeight(1, 0.5f);
    animation->PlayClip(0, Clip("walk"), kX | kZ | kTurnZ);
    animation->PlayClip(1, Clip("walk"), kX | kZ | kTurnZ);
    animation->SetLayerSpeed(1, 2.0f);
    animation->Update(200);
    // Tree indices 0 and 1 are the two layers here, while the root is reached through
    // GetRootIndex. Blender(0) counts differently: its node 0 is the root.
    const SMotion first = Extract(0);
    const SMotion second = Extract(1);
    const SMotion m = Extract(animation->GetRootIndex());
    EXPECT_TRUE(m.answer);
    // The expected value is built from the layers' own extracted motions, so the check concerns
    // only how the root combines them.
    ExpectNear(m.translation, first.translation + second.translation * 0.5f);
    // 18 degrees, then half of 36.
    EXPECT_NEAR(TurnAboutZ(m.rotation), 36.0f, 0.1f);
}

TEST_F(RootMotionTest, UnfilteredMixerAndMissingChannelsExtractNothing) {
    MakeAnimated(R"(<root type="mixer"><animator/><animator/></root>)");
    auto* witness = new MotionWitness(object);
    object->AddComponent(witness);
    animation->AddRootMotionListener(witness);
    animation->SetRootMotionNode("root");
    animation->PlayClip(0, Clip("walk"), kX);
    animation->Update(100);
    // The mixer has been given no filters, so the root has no motion to pass on, and without an
    // answer no message is sent either.
    EXPECT_FALSE(Extract(animation->GetRootIndex()).answer);
    EXPECT_TRUE(witness->infos.empty());

    // A root node with a position channel only.
    MakeAnimated("", false);
    // MakeAnimated has set up the fixture anew, so a fresh witness with an empty list is attached
    // to the current object.
    witness = new MotionWitness(object);
    object->AddComponent(witness);
    animation->AddRootMotionListener(witness);
    animation->SetRootMotionNode("root");
    // -1 means that the node has no rotation channel. The position channel alone is not enough:
    // even with only the X axis flagged, no motion is reported.
    EXPECT_EQ(animation->GetRootRotationChannel(), -1);
    animation->PlayClip(0, Clip("walk"), kX);
    animation->Update(100);
    EXPECT_TRUE(witness->infos.empty());
}

} // namespace

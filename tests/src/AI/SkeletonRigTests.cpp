/*
 * Exercises two skeleton rigs on a bare tree of named empty nodes, without a model or renderer.
 * Each fixture hangs nodes under the owner's scene node, and the rig then picks them up in
 * BindBones. A test moves the target or the owner, calls Update with a time in milliseconds and
 * reads back angles, bone rotations or tail points. The biped rig turns towards a target that was
 * set, while the sentinel rig reacts to how far its owner moved between updates, so the order of
 * moves, resets and updates decides the expected numbers.
 */
#include "AI/BipedSkeleton.h"
#include "AI/SentinelSkeleton.h"

#include "Objects/CGameObject.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using Node = vantor::Ptr<vantor::scene::ISceneNode>;

Node MakeNode(const char* name, const vector3df& position = {}) {
    Node node(new vantor::scene::CEmptySceneNode(0));
    node->setName(name);
    node->setPosition(position);
    return node;
}

// An object at the origin facing +y with a scene node.
struct RigWorld {
    // The rigs are given the owner and no node, so the tree has to hang from the owner before
    // BindBones runs.
    RigWorld() {
        root = MakeNode("root");
        owner.AttachSceneNode(root);
    }
    CGameObject owner{80};
    CGameObject target{1};
    Node root;
};

// --- Biped -------------------------------------------------------------------------------------------

class BipedSkeletonTest : public ::testing::Test, protected RigWorld {
protected:
    // The first four bones form a chain, each the child of the one before, and the last two both
    // hang from the fourth. BindBones comes last because it looks for nodes already in the tree.
    void SetUp() override {
        Node parent = root;
        for (int i = 0; i < 4; ++i) {
            Node bone = MakeNode(BipedSkeleton::kBoneNames[i]);
            parent->addChild(bone);
            parent = bone;
        }
        parent->addChild(MakeNode(BipedSkeleton::kBoneNames[4]));
        parent->addChild(MakeNode(BipedSkeleton::kBoneNames[5]));
        rig.BindBones();
    }
    // Runs frames until the angles settle.
    void Settle() {
        // 200 frames of 16 ms make 3.2 seconds. The longest turn, 90 degrees of pitch at 120 a
        // second, needs only 0.75.
        for (int i = 0; i < 200; ++i) {
            rig.Update(16);
        }
    }
    // The RigWorld base is constructed before this member and destroyed after it, so the owner
    // pointer outlives the rig.
    BipedSkeleton rig{&owner, nullptr};
};

TEST_F(BipedSkeletonTest, TargetAnglesFollowTheDirectionWithinTheirLimits) {
    // Positive yaw is to the left and stops at 45 either way. One unit left over ten ahead gives
    // about 5.7 degrees, inside the limit. A target straight above has no sideways offset, yet the
    // full 45 is expected.
    const struct {
        const char* name;
        vector3df position;
        float yaw;
        float pitch;
    } cases[] = {
        {"above", {0.0f, 0.0f, 10.0f}, 45.0f, 90.0f},
        {"behind", {0.0f, -10.0f, 0.0f}, 45.0f, 0.0f},
        {"right", {10.0f, 10.0f, 0.0f}, -45.0f, 0.0f},
        {"slightly left", {-1.0f, 10.0f, 0.0f}, std::atan2(1.0f, 10.0f) * 57.29578f, 0.0f},
        {"below ahead", {0.0f, 10.0f, -10.0f}, 0.0f, -45.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.SetPosition(c.position);
        rig.ReleaseLookTarget(true);
        rig.SetLookTarget(&target, 0.0f);
        Settle();
        EXPECT_NEAR(rig.GetYaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(rig.GetPitch(), c.pitch, 1e-3f);
    }
}

TEST_F(BipedSkeletonTest, AnglesMoveAtMost150And120DegreesASecond) {
    target.SetPosition({-10.0f, 0.0f, 10.0f});
    rig.SetLookTarget(&target, 0.0f);
    // One frame is 0.016 s, so yaw gets 150 × 0.016 = 2.4 and pitch 120 × 0.016 = 1.92. The target
    // is far enough left and up that neither angle arrives early.
    rig.Update(16);
    EXPECT_FLOAT_EQ(rig.GetYaw(), 2.4f);
    EXPECT_FLOAT_EQ(rig.GetPitch(), 1.92f);
    // The spine takes 40% of the aim: a yaw about +z and a pitch about +x.
    const double a = 2.4 * 0.4 * 0.017453292 / 2.0;
    const double b = 1.92 * 0.4 * 0.017453292 / 2.0;
    const quaternion spine = rig.GetBone(1)->getRotation();
    // These are the components of the yaw and pitch half-angle quaternions multiplied together.
    // The sign of Y depends on the order of the product; the other order would make it negative.
    EXPECT_NEAR(spine.X, std::sin(b) * std::cos(a), 1e-6);
    EXPECT_NEAR(spine.Y, std::sin(b) * std::sin(a), 1e-6);
    EXPECT_NEAR(spine.Z, std::cos(b) * std::sin(a), 1e-6);
    EXPECT_NEAR(spine.W, std::cos(b) * std::cos(a), 1e-6);
    EXPECT_EQ(rig.GetBone(0)->getRotation().W, 1.0f); // "Bip01" keeps its rotation
}

TEST_F(BipedSkeletonTest, ReleasingEasesBackToIdleAndZeroMsStillRotates) {
    rig.ReleaseLookTarget(false);
    EXPECT_EQ(rig.GetState(), BipedSkeleton::STATE_IDLE);
    rig.Update(16);
    EXPECT_EQ(rig.GetBone(1)->getRotation().W, 1.0f); // idle: nothing touched

    target.SetPosition({-10.0f, 10.0f, 0.0f});
    rig.SetLookTarget(&target, 0.0f);
    rig.Update(100);
    const quaternion before = rig.GetBone(1)->getRotation();
    // No time passes, so the yaw stays at 15, but the spine still changes: the aim is applied on
    // top of the bone's current rotation, and no animation resets the pose between updates here.
    rig.Update(0);
    EXPECT_FLOAT_EQ(rig.GetYaw(), 15.0f);
    EXPECT_NE(rig.GetBone(1)->getRotation().Z, before.Z);

    rig.ReleaseLookTarget(false);
    EXPECT_EQ(rig.GetState(), BipedSkeleton::STATE_RETURNING);
    // The return runs at the same 150 degrees a second: 50 ms takes 7.5 off the 15, and the next
    // 50 ms reaches zero and ends the returning state.
    rig.Update(50);
    EXPECT_FLOAT_EQ(rig.GetYaw(), 7.5f);
    rig.Update(50);
    EXPECT_EQ(rig.GetState(), BipedSkeleton::STATE_IDLE);
    // Aiming again from idle starts at zero angles.
    rig.SetLookTarget(&target, 0.0f);
    EXPECT_EQ(rig.GetYaw(), 0.0f);
}

// A model without all six bones: the angles move, no bone turns.
TEST_F(BipedSkeletonTest, AMissingBoneLeavesEveryBoneAlone) {
    Node neck = root->getSceneNodeFromName("Bip01_Neck");
    neck->getSceneNodeFromName("Bip01_R_Clavicle")->remove();
    // SetUp already bound all six bones, so the removal shows only after binding again.
    rig.BindBones();
    EXPECT_FALSE(rig.GetBone(5));
    target.SetPosition({-10.0f, 10.0f, 0.0f});
    rig.SetLookTarget(&target, 0.0f);
    rig.Update(16);
    EXPECT_FLOAT_EQ(rig.GetYaw(), 2.4f);
    EXPECT_EQ(rig.GetBone(1)->getRotation().W, 1.0f);
    rig.UnbindBones();
    // Nothing is asserted here; an update with no bones bound just has to return.
    rig.Update(16);
}

// --- Sentinel ----------------------------------------------------------------------------------------

class SentinelSkeletonTest : public ::testing::Test, protected RigWorld {
protected:
    // Every tail lies along +x: its points at x = 1 to 7 in the root's space.
    void SetUp() override {
        for (int tail = 0; tail < SentinelSkeleton::kTailCount; ++tail) {
            for (int bone = 0; bone < SentinelSkeleton::kBonesPerTail; ++bone) {
                int boneNumber = 0;
                int pointNumber = 0;
                SentinelSkeleton::NodeNumbers(tail, bone, boneNumber, pointNumber);
                char name[16];
                std::snprintf(name, sizeof name, "Bone%03d", boneNumber);
                // Several tail and bone pairs can map to one number, so a node is made only once
                // and keeps the position of the first pair that named it.
                if (!root->getSceneNodeFromName(name)) {
                    root->addChild(MakeNode(name, {static_cast<float>(bone), 0.0f, 0.0f}));
                }
                std::snprintf(name, sizeof name, "Point%03d", pointNumber);
                if (!root->getSceneNodeFromName(name)) {
                    root->addChild(MakeNode(name, {static_cast<float>(bone + 1), 0.0f, 0.0f}));
                }
            }
        }
        rig.BindBones();
        rig.Reset();
    }
    const SentinelSkeleton::TBone& Bone(int tail, int bone) const { return rig.GetTails()[tail].bones[bone]; }
    SentinelSkeleton rig{&owner, nullptr};
};

TEST_F(SentinelSkeletonTest, TheLastTailSharesNodes) {
    int bone = 0;
    int point = 0;
    SentinelSkeleton::NodeNumbers(5, 2, bone, point);
    EXPECT_EQ(bone, 45);
    EXPECT_EQ(point, 44);
    SentinelSkeleton::NodeNumbers(4, 0, bone, point);
    EXPECT_EQ(bone, 36);
    SentinelSkeleton::NodeNumbers(3, 6, bone, point);
    EXPECT_EQ(bone, 28);
    EXPECT_EQ(Bone(5, 2).bone, Bone(5, 3).bone);
    EXPECT_FLOAT_EQ(Bone(0, 0).restLength, 1.0f);
    // A rest length runs from a bone's point to the next one's, 1 apart here. The last bone has no
    // next point and gets 0.
    EXPECT_FLOAT_EQ(Bone(0, 6).restLength, 0.0f);
    EXPECT_FLOAT_EQ(Bone(5, 1).restLength, 0.0f); // second and third end at one point
}

TEST_F(SentinelSkeletonTest, ABodyAtRestEasesItsRollAtTwoHundredths) {
    owner.SetRotation(0.0f, 10.0f, 0.0f);
    rig.Update(16);
    EXPECT_EQ(rig.GetRollTarget(), 0.0f);
    EXPECT_FLOAT_EQ(rig.GetBlendFactor(), 0.02f);
    // The 10 degrees set above are overwritten, because the rig writes its own roll to the owner.
    EXPECT_FLOAT_EQ(owner.GetRotation().Y, 0.0f); // the roll started at 0
}

TEST_F(SentinelSkeletonTest, ASuddenStopBrakesAndTheBrakingDecaysByOneASecond) {
    owner.SetPosition({0.0f, 3.0f, 0.0f});
    rig.Update(16);
    // Staying put makes this frame's movement 0 after one of 3 units, and that drop of 3 becomes
    // the braking, less 0.016 for the frame.
    owner.SetPosition({0.0f, 3.0f, 0.0f});
    rig.Update(16);
    EXPECT_FLOAT_EQ(rig.GetBlendFactor(), 0.25f);
    EXPECT_NEAR(rig.GetBraking(), 3.0f - 0.016f, 1e-5f);
    rig.Update(500);
    EXPECT_NEAR(rig.GetBraking(), 3.0f - 0.516f, 1e-5f);
    // About 2.484 is left, so three seconds outlast it; the value must stop at exactly 0 and not
    // go negative.
    rig.Update(1000);
    rig.Update(1000);
    rig.Update(1000);
    rig.Update(16);
    EXPECT_EQ(rig.GetBraking(), 0.0f);
}

TEST_F(SentinelSkeletonTest, TheRollTargetStaysWithinFifteenDegrees) {
    const struct {
        float x;
        float expected;
    } cases[] = {{100.0f, -15.0f}, {-100.0f, 15.0f}};
    for (const auto& c : cases) {
        owner.SetPosition({0.0f, 0.0f, 0.0f});
        // Resetting after the return to the origin makes each case a single step of 100 units from
        // there.
        rig.Reset();
        owner.SetPosition({c.x, 0.0f, 0.0f});
        rig.Update(16);
        EXPECT_FLOAT_EQ(rig.GetRollTarget(), c.expected);
    }
}

TEST_F(SentinelSkeletonTest, NearBonesOnlyShiftAndFarOnesSitAtElevenTenthsOfTheRest) {
    // Forward by 0.05 along the tail: the third point comes nearer than its rest length.
    owner.SetPosition({0.05f, 0.0f, 0.0f});
    rig.Update(16);
    // Points are kept relative to the body, so a forward move shifts them back, and the update
    // adds 0.1 to x: 2 - 0.05 + 0.1 = 2.05.
    EXPECT_NEAR(Bone(0, 1).position.X, 2.05f, 1e-5f);
    EXPECT_NEAR(Bone(0, 2).position.X, 3.0f - 0.05f + 0.1f, 1e-5f);

    // Sideways by 1: the free points are dragged to 1.1 × the rest length.
    rig.Reset();
    rig.ResetPose(false);
    const vector3df before = Bone(0, 2).position;
    owner.SetPosition({0.05f, 1.0f, 0.0f});
    rig.Update(16);
    // Read after the update, since the third point is held against the second one's new place. The
    // rest length is 1, so the factor below scales their gap to 1.1.
    const vector3df previous = Bone(0, 1).position;
    const vector3df shifted = before - vector3df(0.0f, 1.0f, 0.0f);
    const vector3df expected = previous + (shifted - previous) * (1.1f / shifted.getDistanceFrom(previous));
    EXPECT_NEAR(Bone(0, 2).position.X, expected.X + 0.1f, 1e-4f);
    EXPECT_NEAR(Bone(0, 2).position.Y, expected.Y, 1e-4f);
}

TEST_F(SentinelSkeletonTest, OffThenOnResetsThePointsButNotTheRestLengths) {
    rig.SetActive(false);
    root->getSceneNodeFromName("Point003")->setPosition({3.0f, 2.0f, 0.0f});
    rig.SetActive(true);
    EXPECT_NEAR(Bone(0, 2).position.Y, 2.0f, 1e-5f);
    // The second and third points are now about 2.24 apart, but the length measured earlier stays.
    EXPECT_FLOAT_EQ(Bone(0, 1).restLength, 1.0f);
}

// Without every node the tails stay where they are, and the body still rolls.
TEST_F(SentinelSkeletonTest, AMissingNodeSkipsTheTailsButNotTheRoll) {
    root->getSceneNodeFromName("Point040")->remove();
    rig.BindBones();
    rig.Reset();
    const vector3df before = Bone(0, 3).position;
    // A step to the left gives a positive roll target, so the roll must leave 0 although the tail
    // point holds still.
    owner.SetPosition({-1.0f, 0.0f, 0.0f});
    rig.Update(16);
    EXPECT_EQ(Bone(0, 3).position, before);
    EXPECT_NE(rig.GetRoll(), 0.0f);
    rig.UnbindBones();
    rig.Update(16);
}

} // namespace

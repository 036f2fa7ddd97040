// The soldier's upper-body aim from cover: target angles by posture, the limited turn rate, the return to
// neutral, the spine bend on cached bones, and a skeleton that lacks a bone.
#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentGroundNavigation.h"

#include "vantor/scene/CEmptySceneNode.h"

#include "AITestWorld.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tests {
namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using AimNode = vantor::Ptr<vantor::scene::ISceneNode>;

AimNode AimBone(const char* name) {
    AimNode node(new vantor::scene::CEmptySceneNode(0));
    node->setName(name);
    return node;
}

bool SameRotation(const quaternion& a, const quaternion& b) {
    return std::fabs(a.X - b.X) < 1e-6f && std::fabs(a.Y - b.Y) < 1e-6f && std::fabs(a.Z - b.Z) < 1e-6f &&
           std::fabs(a.W - b.W) < 1e-6f;
}

class SoldierAimingTest : public AIWorldTest {
protected:
    // A soldier at the origin facing +Y whose node carries the biped bones (all but the one named skip); with a
    // mind when asked.
    CNPCComponent& Soldier(const char* skip = nullptr, bool withMind = false) {
        CGameObject& object = Enemy({0.0f, 0.0f, 0.0f});
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &navigation);
        if (withMind) {
            AddComponent<CAIComponent>(object, CAIComponent::kTypeId, nullptr);
        }
        object.Init(nullptr);
        AimNode parent = object.GetSceneNode();
        for (int i = 0; i < BipedBones::kCount; ++i) {
            if (skip != nullptr && std::string(skip) == BipedBones::kNames[i]) {
                continue;
            }
            AimNode bone = AimBone(BipedBones::kNames[i]);
            parent->addChild(bone);
            bones.push_back(bone);
            if (i < BipedBones::NECK) {
                parent = bone;
            }
        }
        CNPCComponent& npc = *Npc(object);
        npc.BindAimBones();
        return npc;
    }
    CGameObject& Target(const vector3df& position) {
        CGameObject& object = MakeObject(90);
        object.SetPosition(position);
        object.SetActive(true);
        return object;
    }
    void Frames(CNPCComponent& npc, int count) {
        for (int i = 0; i < count; ++i) {
            npc.UpdateAiming(33);
        }
    }

    CComponentGroundNavigation navigation;
    std::vector<AimNode> bones;
};

// The target yaw by posture and side: behind high cover the soldier has its back to the cover, so a target
// straight behind it is straight ahead of its aim; the yaw stays within -80 to 80 and is negative to the right.
TEST_F(SoldierAimingTest, TheAimYawFollowsTheTargetByPostureWithinItsLimits) {
    const struct {
        const char* what;
        int32_t posture;
        vector3df target;
        float yaw;
    } cases[] = {
        {"high cover, target behind", CNPCComponent::POSTURE_HIGH_COVER, {0.0f, -10.0f, 0.0f}, 0.0f},
        {"high cover, target ahead", CNPCComponent::POSTURE_HIGH_COVER, {0.0f, 10.0f, 0.0f}, 80.0f},
        {"high cover, target behind to the right", CNPCComponent::POSTURE_HIGH_COVER, {10.0f, -10.0f, 0.0f}, 45.0f},
        {"low cover, target right", CNPCComponent::POSTURE_COVER_FIRE, {10.0f, 0.0f, 0.0f}, -80.0f},
        {"low cover, target ahead right", CNPCComponent::POSTURE_COVER_FIRE, {10.0f, 10.0f, 0.0f}, -45.0f},
        {"low cover, target 100 degrees left", CNPCComponent::POSTURE_COVER_FIRE,
         {-10.0f * std::sin(100.0f * 0.0174533f), 10.0f * std::cos(100.0f * 0.0174533f), 0.0f}, 80.0f},
    };
    for (const auto& c : cases) {
        CNPCComponent& npc = Soldier();
        npc.SetPosture(c.posture);
        npc.ChangeTarget(&Target(c.target));
        Frames(npc, 60);
        EXPECT_NEAR(npc.GetAimYaw(), c.yaw, 1e-3f) << c.what;
    }
}

// Behind high cover a soldier whose cover attack rests keeps its aim at rest; in a session only a replicated
// soldier does, any other keeps following its target.
TEST_F(SoldierAimingTest, BehindHighCoverTheAimRestsUnlessALocalSoldierOfASession) {
    enum ESession { NO_SESSION, REPLICATED, NOT_REPLICATED };
    const struct {
        const char* what;
        ESession session;
        bool rests;
    } cases[] = {
        {"no session", NO_SESSION, true},
        {"replicated in a session", REPLICATED, true},
        {"not replicated in a session", NOT_REPLICATED, false},
    };
    for (const auto& c : cases) {
        CNPCComponent& npc = Soldier(nullptr, true);
        npc.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
        npc.ChangeTarget(&Target({10.0f, -10.0f, 0.0f}));
        std::unique_ptr<HostedSession> session;
        if (c.session != NO_SESSION) {
            session = std::make_unique<HostedSession>(true);
        }
        if (c.session == REPLICATED) {
            session->RegisterNetObject(npc.GetOwner());
        }
        Frames(npc, 3);
        EXPECT_EQ(npc.GetAimYaw() == 0.0f, c.rests) << c.what;
    }
}

// At 33 ms a frame the yaw moves 6.6 degrees a frame towards the target and, once the target is gone, comes
// back by 8.25 a frame; at rest with nothing to aim at the bones are left alone.
TEST_F(SoldierAimingTest, TheAimTurnsAtItsRateAndReturnsToNeutral) {
    CNPCComponent& npc = Soldier();
    npc.SetPosture(CNPCComponent::POSTURE_COVER_FIRE);
    CGameObject& target = Target({-10.0f, 0.0f, 0.0f});
    npc.ChangeTarget(&target);
    Frames(npc, 1);
    EXPECT_NEAR(npc.GetAimYaw(), 6.6f, 1e-4f);
    Frames(npc, 1);
    EXPECT_NEAR(npc.GetAimYaw(), 13.2f, 1e-4f);
    npc.ChangeTarget(nullptr);
    Frames(npc, 1);
    EXPECT_NEAR(npc.GetAimYaw(), 13.2f - 8.25f, 1e-4f);
    Frames(npc, 1);
    EXPECT_EQ(npc.GetAimYaw(), 0.0f);
    EXPECT_EQ(npc.GetAimPitch(), 0.0f);
    const quaternion posed(0.1f, 0.2f, 0.3f, 0.927f);
    bones[BipedBones::SPINE]->setRotation(posed);
    Frames(npc, 1);
    EXPECT_TRUE(SameRotation(bones[BipedBones::SPINE]->getRotation(), posed)) << "nothing to aim at: untouched";
}

// A level aim bends only the spine; a raised one also tilts the upper spine, and neck and clavicles go with it.
// A skeleton without its neck keeps its pose while the angles still move.
TEST_F(SoldierAimingTest, TheSpineBendsOnTheCachedBonesUnlessOneIsMissing) {
    CNPCComponent& npc = Soldier();
    npc.SetPosture(CNPCComponent::POSTURE_COVER_FIRE);
    CGameObject& level = Target({0.0f, 10.0f, 0.0f});
    vector3df offset;
    npc.ChangeTarget(&level);
    npc.GetTargetAimOffset(offset, false);
    // The aim point at the eye's height.
    level.SetPosition({-10.0f, 10.0f, npc.GetOwner()->GetCollisionHeight() - offset.Z});
    npc.UpdateAiming(33);
    ASSERT_NEAR(npc.GetAimPitch(), 0.0f, 1e-3f);
    EXPECT_FALSE(SameRotation(bones[BipedBones::SPINE]->getRotation(), quaternion(0, 0, 0, 1)));
    for (const int bone : {BipedBones::SPINE1, BipedBones::NECK, BipedBones::L_CLAVICLE}) {
        EXPECT_TRUE(SameRotation(bones[bone]->getRotation(), quaternion(0, 0, 0, 1))) << BipedBones::kNames[bone];
    }

    level.SetPosition({0.0f, 10.0f, 10.0f});
    npc.UpdateAiming(33);
    EXPECT_GT(npc.GetAimPitch(), 0.0f);
    for (const int bone : {BipedBones::SPINE1, BipedBones::NECK, BipedBones::R_CLAVICLE}) {
        EXPECT_FALSE(SameRotation(bones[bone]->getRotation(), quaternion(0, 0, 0, 1))) << BipedBones::kNames[bone];
    }

    bones.clear();
    CNPCComponent& neckless = Soldier("Bip01_Neck");
    neckless.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
    neckless.ChangeTarget(&Target({10.0f, -10.0f, 5.0f}));
    Frames(neckless, 3);
    EXPECT_NEAR(neckless.GetAimYaw(), 19.8f, 1e-3f) << "the angles move";
    for (const AimNode& bone : bones) {
        EXPECT_TRUE(SameRotation(bone->getRotation(), quaternion(0, 0, 0, 1))) << bone->getName();
    }
}

// Crouched, the whole body turns to the target; without one a turn someone else began is dropped.
TEST_F(SoldierAimingTest, ACrouchedSoldierTurnsItsBodyOrDropsTheTurn) {
    CNPCComponent& npc = Soldier();
    auto& walker = *static_cast<GroundNavigationComponent*>(npc.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
    npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
    npc.ChangeTarget(&Target({10.0f, 0.0f, 0.0f}));
    npc.UpdateAiming(33);
    EXPECT_NE(walker.GetFacingState(), GroundNavigationComponent::kFacingIdle);
    npc.ChangeTarget(nullptr);
    npc.UpdateAiming(33);
    EXPECT_EQ(walker.GetFacingState(), GroundNavigationComponent::kFacingIdle);
}

} // namespace
} // namespace tests

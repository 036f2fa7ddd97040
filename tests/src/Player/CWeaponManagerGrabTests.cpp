// The grab power: physics objects nominate the best-scoring lift candidate, and the weapon manager's grab
// takes it at the grab node and lets it go again.
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Player/CWeaponManager.h"

#include "vantor/scene/CSceneManager.h"

#include "PowersTestWorld.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace tests {
namespace {

using vantor::core::vector3df;

class GrabTest : public PowersWorldTest {
protected:
    // The weapon manager hangs its weapons node in the scene when it is built.
    void SetUp() override {
        SetSceneManager(&scene);
        PowersWorldTest::SetUp();
    }
    void TearDown() override {
        PowersWorldTest::TearDown();
        SetSceneManager(nullptr);
    }

    // A physics object (no body) in front of the player at the origin, facing +y.
    CPhysicsObjectComponent& Crate(const vector3df& position, bool liftable = true) {
        CComponentPhysicsObject record;
        record.enabled = true;
        record.liftable = liftable;
        record.liftGain = 1.0f;
        record.holdTime = 1000.0f;
        CGameObject& object = MakeObject(40);
        object.SetPosition(position);
        object.SetActive(true);
        auto* physics = AddComponent<CPhysicsObjectComponent>(object, CPhysicsObjectComponent::kTypeId, &Keep(record));
        EXPECT_NE(physics, nullptr);
        return *physics;
    }
    // The grab node, named in another case, below the weapons node.
    vantor::Ptr<vantor::scene::ISceneNode> AddGrabNode(const vector3df& position) {
        const vantor::Ptr<vantor::scene::ISceneNode> weapons = Weapons().GetWeaponsNode();
        EXPECT_TRUE(weapons);
        const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
        node->setName("dummy_GRAB");
        node->setPosition(position);
        weapons->addChild(node);
        weapons->updateAbsolutePositionTree(true);
        return node;
    }

    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
};

TEST_F(GrabTest, TheBestScoringLiftableObjectBecomesTheCandidate) {
    playerObject->SetPosition({0.0f, 0.0f, 0.0f});
    CPhysicsObjectComponent& far = Crate({0.0f, 30.0f, 0.0f});
    CPhysicsObjectComponent& near = Crate({0.0f, 10.0f, 0.0f});
    CPhysicsObjectComponent& fixed = Crate({0.0f, 5.0f, 0.0f}, false);
    CPhysicsObjectComponent& outOfReach = Crate({0.0f, 61.0f, 0.0f});

    EXPECT_TRUE(far.OfferAsLiftTarget());
    EXPECT_EQ(Weapons().GetLiftCandidate(), far.GetOwner());
    EXPECT_TRUE(near.OfferAsLiftTarget());
    EXPECT_GT(near.GetLiftScore(), far.GetLiftScore());
    EXPECT_EQ(Weapons().GetLiftCandidate(), near.GetOwner());
    EXPECT_TRUE(far.OfferAsLiftTarget()) << "a valid score that loses";
    EXPECT_EQ(Weapons().GetLiftCandidate(), near.GetOwner());
    for (CPhysicsObjectComponent* refused : {&fixed, &outOfReach}) {
        EXPECT_FALSE(refused->OfferAsLiftTarget());
        EXPECT_EQ(refused->GetLiftScore(), -1.0f);
    }
    EXPECT_EQ(Weapons().GetLiftCandidate(), near.GetOwner());
}

TEST_F(GrabTest, TheGrabHoldsTheCandidateAtTheGrabNodeAndLetsItGo) {
    CPhysicsObjectComponent& crate = Crate({0.0f, 10.0f, 0.0f});
    Weapons().OnGrabEvent(CWeaponManager::kGrabToggle);
    EXPECT_FALSE(crate.IsLifted()) << "no candidate";
    ASSERT_TRUE(crate.OfferAsLiftTarget());
    Weapons().OnGrabEvent(CWeaponManager::kGrabToggle);
    EXPECT_FALSE(crate.IsLifted()) << "no grab node";

    const vector3df hold(2.0f, 3.0f, 4.0f);
    AddGrabNode(hold);
    Weapons().OnGrabEvent(0);
    EXPECT_FALSE(crate.IsLifted()) << "another kind";
    Weapons().OnGrabEvent(CWeaponManager::kGrabToggle);
    ASSERT_TRUE(crate.IsLifted());
    EXPECT_EQ(crate.GetLiftScore(), FLT_MAX);
    // It rises above the straight way while far, then settles at the hold point and stays there.
    for (int frame = 0; frame < 20 && !crate.IsAtHoldPoint(); ++frame) {
        crate.Update(16);
    }
    ASSERT_TRUE(crate.IsAtHoldPoint());
    crate.Update(16);
    EXPECT_EQ(crate.GetOwner()->GetPosition(), hold);

    Weapons().OnGrabEvent(CWeaponManager::kGrabToggle);
    EXPECT_FALSE(crate.IsLifted());
    crate.Update(16);
    EXPECT_EQ(crate.GetLiftScore(), -1.0f);
}

TEST_F(GrabTest, ACandidateThatWentIsNoCandidate) {
    {
        CPhysicsObjectComponent& crate = Crate({0.0f, 10.0f, 0.0f});
        ASSERT_TRUE(crate.OfferAsLiftTarget());
        objects.pop_back();
    }
    AddGrabNode({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Weapons().GetLiftCandidate(), nullptr);
    Weapons().OnGrabEvent(CWeaponManager::kGrabToggle); // nothing to take (ASan)
}

} // namespace
} // namespace tests

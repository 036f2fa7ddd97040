// The capsule of an actor: its size from the record and the scale, its place at the owner, its time in the
// physics world (scene node loaded, until death), and collision switched off and on again.
#include "AI/CActorsCollisionComponent.h"

#include "Navigation/CCharacterBody.h"
#include "Objects/Records/CComponentActorsCollision.h"

#include "tests/src/AI/AITestWorld.h"

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

namespace {

using vantor::core::vector3df;

class ActorsCollisionTest : public tests::AIWorldTest {
protected:
    // An actor of scale (1, 2, 1) at the position with health and the capsule of the record.
    CActorsCollisionComponent& Actor(const vector3df& position) {
        CGameObject& object = MakeObject(70);
        object.SetScale({1, 2, 1});
        object.SetPosition(position);
        Healthy(object);
        auto* capsule = AddComponent<CActorsCollisionComponent>(object, COMPONENT_ACTORS_COLLISION, &record);
        object.Init(nullptr);
        object.SetActive(true);
        return *capsule;
    }
    // Whether a ray of the capsule's own filter across x from -5 to 5 at the height meets it.
    bool RayMeets(float y, float z) {
        vector3df point;
        vector3df normal;
        return physics.RayTest({-5, y, z}, {5, y, z}, point, normal, 0xFFFF, 0xFFFF);
    }

    CComponentActorsCollision record;
};

TEST_F(ActorsCollisionTest, TheCapsuleIsSizedFromTheRecordAndTheScaleAndStandsOnItsOffset) {
    record.radiusScale = 0.5f;
    record.heightScale = 0.6f;
    record.capsuleOffset = {0, 0, 0.2f};
    CActorsCollisionComponent& capsule = Actor({0, 10, 0});
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 1.0f);
    // 0.6 x 1 is raised to twice the radius: a sphere-ended shape without a cylinder.
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 2.0f);
    CGameObject& owner = *capsule.GetOwner();
    EXPECT_FLOAT_EQ(owner.GetCollisionRadius(), 1.0f);
    EXPECT_FLOAT_EQ(owner.GetCollisionHeight(), 2.2f);
    // Its shape spans 2 in every direction.
    btVector3 low;
    btVector3 high;
    capsule.GetBody()->GetBulletObject()->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(high[axis] - low[axis], 2.0f, 1e-4f) << axis;
    }
    EXPECT_EQ(capsule.GetBody()->GetBulletObject()->getActivationState(), ISLAND_SLEEPING);
    EXPECT_EQ(capsule.GetBody()->GetBulletObject()->getUserPointer() != nullptr, true);

    // In the world once the node is loaded; its centre 1.2 above the owner after an update.
    owner.LoadSceneNode();
    ASSERT_TRUE(capsule.GetBody()->IsInWorld());
    capsule.Update(16);
    EXPECT_TRUE(RayMeets(10.0f, 1.2f));
    EXPECT_FALSE(RayMeets(10.0f, 2.5f));
    owner.SetPosition({0, 20, 0});
    capsule.Update(16);
    EXPECT_FALSE(RayMeets(10.0f, 1.2f));
    EXPECT_TRUE(RayMeets(20.0f, 1.2f));
}

TEST_F(ActorsCollisionTest, DeathAndUnloadTakeTheBodyOutOfTheWorldAndALaterLoadPutsItBack) {
    record.radiusScale = 0.5f;
    record.heightScale = 1.0f;
    CActorsCollisionComponent& capsule = Actor({0, 0, 0});
    CGameObject& owner = *capsule.GetOwner();
    owner.LoadSceneNode();
    capsule.Update(16);
    ASSERT_TRUE(RayMeets(0.0f, 1.0f));
    owner.UnloadSceneNode();
    EXPECT_FALSE(RayMeets(0.0f, 1.0f));
    owner.LoadSceneNode();
    EXPECT_TRUE(RayMeets(0.0f, 1.0f));

    Kill(owner);
    EXPECT_FALSE(capsule.GetBody()->IsInWorld());
    EXPECT_FALSE(RayMeets(0.0f, 1.0f));
    // A dead owner's capsule is no longer moved; a new load puts it back in the world, where the owner stands.
    owner.SetPosition({0, 5, 0});
    capsule.Update(16);
    EXPECT_FALSE(RayMeets(5.0f, 1.0f));
    owner.LoadSceneNode();
    EXPECT_TRUE(RayMeets(5.0f, 1.0f));
    EXPECT_FALSE(RayMeets(0.0f, 1.0f));
}

TEST_F(ActorsCollisionTest, CollisionOffKeepsTheFilterAsideAndOnBringsItBack) {
    record.radiusScale = 0.5f;
    record.heightScale = 2.0f;
    CActorsCollisionComponent& capsule = Actor({0, 0, 0});
    capsule.GetOwner()->LoadSceneNode();
    capsule.Update(16);
    const btBroadphaseProxy* proxy = capsule.GetBody()->GetBulletObject()->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_collisionFilterGroup, CActorsCollisionComponent::kDefaultFilter);
    EXPECT_EQ(proxy->m_collisionFilterMask, CActorsCollisionComponent::kDefaultFilter);
    ASSERT_TRUE(RayMeets(0.0f, 1.0f));

    // Off twice keeps the first values; the body takes group and mask 0, so rays pass.
    capsule.SetCollisionEnabled(false);
    capsule.SetCollisionEnabled(false);
    EXPECT_EQ(capsule.GetCollisionGroup(), 0);
    EXPECT_EQ(capsule.GetCollisionMask(), 0);
    proxy = capsule.GetBody()->GetBulletObject()->getBroadphaseHandle();
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0);
    EXPECT_FALSE(RayMeets(0.0f, 1.0f));

    capsule.SetCollisionEnabled(true);
    EXPECT_EQ(capsule.GetCollisionGroup(), CActorsCollisionComponent::kDefaultFilter);
    EXPECT_EQ(capsule.GetCollisionMask(), CActorsCollisionComponent::kDefaultFilter);
    proxy = capsule.GetBody()->GetBulletObject()->getBroadphaseHandle();
    EXPECT_EQ(proxy->m_collisionFilterGroup, CActorsCollisionComponent::kDefaultFilter);
    EXPECT_EQ(proxy->m_collisionFilterMask, CActorsCollisionComponent::kDefaultFilter);
    EXPECT_TRUE(RayMeets(0.0f, 1.0f));
    // On with nothing kept sets the current filter again.
    capsule.SetCollisionEnabled(true);
    EXPECT_EQ(capsule.GetCollisionGroup(), CActorsCollisionComponent::kDefaultFilter);
}

} // namespace

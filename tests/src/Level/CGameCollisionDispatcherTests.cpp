// The game's collision dispatcher: what it reports as touching after a step, its pair filter, and that the
// physics world uses it.
#include "Physics/CGameCollisionDispatcher.h"

#include "Level/CPhysicsBody.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class GameCollisionDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        first.SetCollisionTracking(true);
        second.SetCollisionTracking(true);
    }

    CPhysicsBody& MakeBody(CGameObject* owner) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        bodies.push_back(std::make_unique<CPhysicsBody>(nullptr, std::move(object)));
        bodies.back()->SetOwner(owner);
        return *bodies.back();
    }
    // A manifold between the two bodies with the number of contact points.
    void Touch(const CPhysicsBody& a, const CPhysicsBody& b, int contacts) {
        btPersistentManifold* manifold = dispatcher.getNewManifold(a.GetBulletObject(), b.GetBulletObject());
        for (int i = 0; i < contacts; ++i) {
            btManifoldPoint point(btVector3(0, 0, btScalar(i)), btVector3(0, 0, btScalar(i)), btVector3(0, 0, 1),
                                  btScalar(-0.01));
            manifold->addManifoldPoint(point);
        }
    }

    btSphereShape shape{1.0f};
    btDefaultCollisionConfiguration configuration;
    CGameCollisionDispatcher dispatcher{&configuration};
    std::vector<std::unique_ptr<CPhysicsBody>> bodies;
    CGameObject first{1};
    CGameObject second{2};
};

TEST_F(GameCollisionDispatcherTest, TwoObjectsInContactTouchEachOther) {
    Touch(MakeBody(&first), MakeBody(&second), 1);
    dispatcher.DispatchContacts();
    EXPECT_EQ(first.GetTouchingObjectCount(), 1u);
    EXPECT_EQ(second.GetTouchingObjectCount(), 1u);
}

TEST_F(GameCollisionDispatcherTest, SameObjectEmptyManifoldsAndOwnerlessBodiesReportNothing) {
    Touch(MakeBody(&first), MakeBody(&first), 2);  // two bodies of one object
    Touch(MakeBody(&first), MakeBody(&second), 0); // no contact points
    Touch(MakeBody(nullptr), MakeBody(&second), 1); // a body of no game object
    dispatcher.DispatchContacts();
    EXPECT_EQ(first.GetTouchingObjectCount(), 0u);
    EXPECT_EQ(second.GetTouchingObjectCount(), 0u);
}

TEST_F(GameCollisionDispatcherTest, TheFilterKeepsBulletsAnswerAlsoForOneObject) {
    CPhysicsBody& a = MakeBody(&first);
    CPhysicsBody& b = MakeBody(&first);
    // Two bodies of one object are accepted as Bullet accepts them, and rejected when Bullet rejects them.
    EXPECT_TRUE(dispatcher.needsCollision(a.GetBulletObject(), b.GetBulletObject()));
    a.GetBulletObject()->setIgnoreCollisionCheck(b.GetBulletObject(), true);
    EXPECT_FALSE(dispatcher.needsCollision(a.GetBulletObject(), b.GetBulletObject()));
    EXPECT_EQ(first.GetTouchingObjectCount(), 0u);
}

TEST(GameCollisionDispatcher, IsThePhysicsWorldsDispatcher) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    EXPECT_NE(dynamic_cast<CGameCollisionDispatcher*>(physics.GetCollisionWorld()->getDispatcher()), nullptr);
}

} // namespace

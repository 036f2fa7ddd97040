// A game object's collision body: its 16-bit filter as Bullet sees it, its place in the world, the node it
// follows with the move it announces, and the way from a collider's user record to its game object.
#include "Level/CPhysicsBody.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CGameCollisionDispatcher.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::vector3df;

// Builds a small Bullet world and bodies in it. The members stand in the order they need each
// other: the world points to the dispatcher, broadphase and configuration, so it is declared last
// and destroyed first.
class PhysicsBodyTest : public ::testing::Test {
protected:
    std::unique_ptr<CPhysicsBody> MakeBody() {
        auto object = std::make_unique<btCollisionObject>();
        // Bullet does not own the shape. The bodies of a test share this one, which outlives them
        // because they are locals of the test.
        object->setCollisionShape(&shape);
        return std::make_unique<CPhysicsBody>(&world, std::move(object));
    }

    btSphereShape shape{1.0f};
    btDefaultCollisionConfiguration configuration;
    CGameCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

TEST_F(PhysicsBodyTest, FilterChangesOnlyOnNewValuesAndReachesBulletZeroExtended) {
    std::unique_ptr<CPhysicsBody> body = MakeBody();
    // Set before the body enters the world, so these values have to be handed over when it is
    // added.
    body->SetGroupAndMask(0x8000, 0xFFFF, false);
    body->AddToWorld();
    // Bullet gives an object its broadphase proxy when it is added to a world, so this is read
    // after AddToWorld. Later changes are expected in this same proxy.
    const btBroadphaseProxy* proxy = body->GetBulletObject()->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    // Bullet's ints get the 16 bits zero-extended: a full mask is not -1.
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x8000);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0xFFFF);

    // With the last argument true the old group 0x8000 is saved before 0x0004 replaces it, and the
    // new value reaches the proxy at once.
    body->SetGroup(0x0004, true);
    EXPECT_EQ(body->GetSavedCollisionGroup(), 0x8000);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0004);
    // The current value again: neither the value nor the saved one moves.
    body->SetGroup(0x0004, true);
    EXPECT_EQ(body->GetCollisionGroup(), 0x0004);
    EXPECT_EQ(body->GetSavedCollisionGroup(), 0x8000);
    // Only the mask differs: only the mask is saved.
    body->SetGroupAndMask(0x0004, 0x0010, true);
    EXPECT_EQ(body->GetSavedCollisionGroup(), 0x8000);
    EXPECT_EQ(body->GetSavedCollisionMask(), 0xFFFF);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0x0010);
    // A change without saving keeps the saved value.
    body->SetMask(0x0001, false);
    EXPECT_EQ(body->GetSavedCollisionMask(), 0xFFFF);

    // The saved pair comes back, 0x8000 and 0xFFFF, in the body and in the proxy. The mask 0x0010
    // is lost, because the change to 0x0001 did not save it.
    body->RestoreGroupAndMask();
    EXPECT_EQ(body->GetCollisionGroup(), 0x8000);
    EXPECT_EQ(body->GetCollisionMask(), 0xFFFF);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x8000);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0xFFFF);
}

TEST_F(PhysicsBodyTest, AddsOnceRemovesOnlyWhatIsInAndLeavesOnDestruction) {
    std::unique_ptr<CPhysicsBody> other = MakeBody();
    other->RemoveFromWorld(); // not in: nothing happens
    EXPECT_FALSE(other->IsInWorld());
    EXPECT_EQ(world.getNumCollisionObjects(), 0);

    std::unique_ptr<CPhysicsBody> body = MakeBody();
    body->AddToWorld();
    // The second call has to do nothing, so that the world holds the object once.
    body->AddToWorld();
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_EQ(world.getNumCollisionObjects(), 1);
    // A body that is not in the world must not take another one out with it.
    other->RemoveFromWorld();
    EXPECT_EQ(world.getNumCollisionObjects(), 1);

    // Destroying the body takes its object out of the world, which would otherwise keep a pointer
    // to freed memory.
    body.reset();
    EXPECT_EQ(world.getNumCollisionObjects(), 0);
}

TEST_F(PhysicsBodyTest, TransformAndPositionWriteTheBulletObject) {
    std::unique_ptr<CPhysicsBody> body = MakeBody();
    // A quarter turn about z together with an offset, so that a lost rotation and a lost position
    // would both show.
    const btTransform turned(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 2, 3));
    body->SetTransform(turned);
    EXPECT_EQ(body->GetBulletObject()->getWorldTransform().getBasis(), turned.getBasis());
    // Moves the origin alone; the rotation set before has to survive.
    body->SetPosition({4, 5, 6});
    EXPECT_EQ(body->GetBulletObject()->getWorldTransform().getOrigin(), btVector3(4, 5, 6));
    EXPECT_EQ(body->GetBulletObject()->getWorldTransform().getBasis(), turned.getBasis());
}

class PhysicsBodyMoveTest : public PhysicsBodyTest {
protected:
    void SetUp() override {
        events.AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, &log);
        events.Update();
    }
    // The log is declared after the manager and so is destroyed before it. Clearing here, while
    // both exist, comes ahead of that.
    void TearDown() override { events.Clear(); }

    GlobalEventManager events;
    tests::EventLog log;
    CGameObject owner{1};
};

TEST_F(PhysicsBodyMoveTest, WithoutANodeTheMoveIsSentWithZeroDisplacement) {
    std::unique_ptr<CPhysicsBody> body = MakeBody();
    body->SetOwner(&owner);
    body->SetPosition({1, 2, 3});
    // Resolving gives no node, so the sync has nothing to follow: the body keeps its position and
    // still announces a move, of zero length.
    body->ResolveNode(); // the owner has no node
    body->SyncToNode();

    ASSERT_EQ(log.ids.size(), 1u);
    EXPECT_EQ(events.GetPostedEventCount(), 0u); // sent at once, never posted
    const auto& moved = log.As<EvDynamicObjectMoved>(0);
    EXPECT_EQ(vector3df(moved.movement[0], moved.movement[1], moved.movement[2]), vector3df(0, 0, 0));
    EXPECT_EQ(moved.userData, &body->GetUserData());
    // The event carries the body's user record, and a receiver gets from it to the game object
    // through the owner.
    EXPECT_EQ(GetGameObjectOfCollider(moved.userData), &owner);
    EXPECT_EQ(body->GetBulletObject()->getWorldTransform().getOrigin(), btVector3(1, 2, 3));
}

TEST_F(PhysicsBodyMoveTest, FollowsItsNamedNodeWithoutScaleAndSendsTheDisplacement) {
    const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
    const vantor::Ptr<vantor::scene::ISceneNode> lid(new vantor::scene::CEmptySceneNode(1));
    lid->setName("lid");
    root->addChild(lid);
    root->setScale({2, 2, 2});
    root->setPosition({10, 0, 0});
    lid->setPosition({0, 0, 1}); // 2 up once scaled by the root
    // Works out the absolute transforms of root and child. The body is compared with these, so
    // they have to be up to date before the sync.
    root->updateAbsolutePositionTree(true);
    owner.SetSceneNode(root);

    std::unique_ptr<CPhysicsBody> body = MakeBody();
    body->SetOwner(&owner);
    // The displacement is measured from here. The lid stands at 10, 0, 0 plus twice 0, 0, 1, which
    // is 10, 0, 2, so the move sent is 0, 0, 2.
    body->SetPosition({10, 0, 0});
    body->SetNodeName("lid");
    body->ResolveNode();
    EXPECT_EQ(body->GetNode(), lid);
    body->AddToWorld();
    body->SyncToNode();

    const btTransform& transform = body->GetBulletObject()->getWorldTransform();
    EXPECT_EQ(transform.getOrigin(), btVector3(10, 0, 2));
    EXPECT_EQ(transform.getBasis(), btMatrix3x3::getIdentity()); // the scale is taken out
    ASSERT_EQ(log.ids.size(), 1u);
    const auto& moved = log.As<EvDynamicObjectMoved>(0);
    EXPECT_EQ(vector3df(moved.movement[0], moved.movement[1], moved.movement[2]), vector3df(0, 0, 2));

    // An empty name follows the owner's node; a name not found leaves the body without a node.
    body->SetNodeName("");
    body->ResolveNode();
    EXPECT_EQ(body->GetNode(), root);
    body->SetNodeName("missing");
    body->ResolveNode();
    EXPECT_FALSE(body->GetNode());
}

TEST(GetGameObjectOfCollider, NamesTheObjectOfKindZeroAndTheOwnerOfKindOne) {
    CGameObject object{1};
    // No world is needed, since neither body is added to one and just the user record is read.
    CPhysicsBody owned(nullptr, std::make_unique<btCollisionObject>());
    owned.SetOwner(&object);
    CPhysicsBody unowned(nullptr, std::make_unique<btCollisionObject>());

    const SPhysicsUserData kindZero{SPhysicsUserData::KIND_GAME_OBJECT, &object};
    const SPhysicsUserData kindZeroNull{SPhysicsUserData::KIND_GAME_OBJECT, nullptr};
    const SPhysicsUserData kindOneNull{SPhysicsUserData::KIND_COLLISION_OBJECT, nullptr};
    // The pointer is valid but the kind is neither of the two known ones, so the lookup has to go
    // by the kind and give null.
    const SPhysicsUserData otherKind{7, &object};
    const struct {
        const SPhysicsUserData* record;
        CGameObject* expected;
    } cases[] = {
        {nullptr, nullptr},           {&kindZero, &object},
        {&kindZeroNull, nullptr},     {&owned.GetUserData(), &object},
        {&unowned.GetUserData(), nullptr}, {&kindOneNull, nullptr},
        {&otherKind, nullptr},
    };
    // The table also holds a null record, null pointers under both kinds and a body without an
    // owner; each gives null without being followed further.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(GetGameObjectOfCollider(cases[i].record), cases[i].expected) << "case " << i;
    }
    // The body's record is the Bullet object's user pointer.
    EXPECT_EQ(owned.GetBulletObject()->getUserPointer(), &owned.GetUserData());
}

} // namespace

// A physics object in a level: its body from its model's shape markers, and pushed by shots of the pushing kind,
// by blasts within their reach and, after a short delay, by the repel power.
#include "Physics/CPhysicsObjectComponent.h"

#include "AI/CAIController.h"
#include "Events/GameEvents.h"
#include "Level/CCollisionObject.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentThrowMotion.h"
#include "Physics/CRigidBody.h"
#include "Player/CTargetableComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Sound/CSoundManager.h"
#include "platform/app/RunLoopClock.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "ComponentWorldFixture.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Multiplayer/LoopbackSession.h"
#include "tests/src/Physics/MarkerNode.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// Makes crates from physics records, acts on them through events, direct calls and updates, and
// reads back their velocity, collision filter, state and place. Outside a client session a crate
// starts, comes to rest in its first update and only then takes repels or lifts, which is why many
// tests update it once before acting. This fixture supplies the crates, holders, shots and blasts.
// The session fixture after it adds a clock the test steps and a world box for packing positions.
// In a session the host simulates and sends, while a client moves its crates by the samples it
// receives.
class CPhysicsObjectComponentTest : public ComponentWorldTest {
protected:
    // A crate at (0, 10, 0) whose model has a 1 x 1 x 1 box marker, reacting to everything.
    CPhysicsObjectComponent& Crate(bool withMarker = true) { return Crate(Record(), withMarker); }
    // Reacting to everything; lifted the whole way in a frame and held for a second; thrown at 10.
    static CComponentPhysicsObject Record() {
        CComponentPhysicsObject record;
        record.enabled = true;
        // The mass cancels out of the shot's result: the impulse is 2 x 3 and the velocity is that
        // over 2. Only the blast on a host is not scaled by it, which makes 7.5 there instead of
        // 15.
        record.mass = 2.0f;
        record.friction = 0.5f;
        record.bulletReactive = true;
        record.bulletImpulseScale = 3.0f;
        record.explosionReactive = true;
        record.repellable = true;
        record.repelMinDistance = 1.0f;
        record.repelMaxDistance = 21.0f;
        record.repelCone = 30.0f;
        record.repelImpulseScale = 1.0f;
        record.liftGain = 1.0f;
        record.holdTime = 1000.0f;
        record.throwSpeed = 10.0f;
        return record;
    }
    // withMovableMesh: the crate also has a movable collision mesh, a 1 x 1 square at its foot.
    CPhysicsObjectComponent& Crate(const CComponentPhysicsObject& record, bool withMarker,
                                   bool withMovableMesh = false) {
        CGameObject& object = MakeObject(143);
        // The marker has to hang on the object's node before Init, which builds the body from it
        // and takes the marker away.
        if (withMarker) {
            object.GetSceneNode()->addChild(
                vantor::Ptr<vantor::scene::ISceneNode>(new CMarkerNode("crate_PhysicsShape_Box_", "X=1;Y=1;Z=1")));
        }
        if (withMovableMesh) {
            // The mesh data and the model file share the stem props/crate and differ only in the
            // extension, so a new name has to go into both.
            WriteData("props/crate.col", WriteCollisionMesh({MakeFloorGroup("", 0.5f, 0.0f, 1)}));
            CComponentCollision& mesh = Keep(CComponentCollision{});
            mesh.modelFile = "props/crate.bdae";
            AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &mesh);
        }
        // Set before Init, so that the body is created at this place.
        object.SetPosition({0.0f, 10.0f, 0.0f});
        auto* crate = AddComponent<CPhysicsObjectComponent>(object, CPhysicsObjectComponent::kTypeId, &Keep(record));
        object.Init(nullptr);
        object.SetActive(true);
        Subscribe(object);
        return *crate;
    }

    // A holder at the origin facing +y, with a hold node at the point.
    CGameObject& Holder(const vector3df& holdPoint) {
        CGameObject& holder = MakeObject(1);
        holdNode = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0));
        holdNode->setPosition(holdPoint);
        // The node hangs in no scene that would refresh its absolute position, so moving it is not
        // enough.
        holdNode->updateAbsolutePosition();
        return holder;
    }
    // Takes the crate and lifts it until it is at the hold point.
    void LiftToHoldPoint(CPhysicsObjectComponent& crate, CGameObject& holder) {
        // The first update brings the crate from starting to resting.
        crate.Update(16);
        // The ASSERT macros return from this helper only: a lift that fails is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(crate.ToggleLift(&holder, holdNode, 0.0f, 0.01f));
        // The frames are bounded, so a lift that never arrives fails the check below instead of
        // looping forever.
        for (int frame = 0; frame < 20 && !crate.IsAtHoldPoint(); ++frame) {
            crate.Update(16);
        }
        ASSERT_TRUE(crate.IsAtHoldPoint());
    }
    // Group first, then mask. While the crate is held both are 0 and it meets nothing.
    static std::pair<int, int> Filter(const CPhysicsObjectComponent& crate) {
        return {crate.GetRigidBody()->GetGroup(), crate.GetRigidBody()->GetMask()};
    }

    // Replaced by each call of Holder; LiftToHoldPoint lifts to the latest one.
    vantor::Ptr<vantor::scene::ISceneNode> holdNode;

    static vector3df Velocity(const CPhysicsObjectComponent& crate) {
        return crate.GetRigidBody()->GetLinearVelocity();
    }
    // A shot of the pushing kind by a shooter facing +y that hits the crate's centre.
    void Shoot(CPhysicsObjectComponent& crate) {
        CGameObject& shooter = MakeObject(1);
        // The event names the shooter by its handle's number, so the id is set before the handle
        // is taken.
        shooter.SetId(CGameObject::NewUniqueId());
        EvBulletHitObject hit;
        hit.shooter = shooter.GetHandle().ToNumber();
        hit.damageKind = 2;
        // The crate stands at y = 10; the other coordinates of the hit stay as the event sets
        // them.
        hit.pointA[1] = 10.0f;
        crate.GetOwner()->SendEvent(hit);
    }
    // A blast of radius 4 three units behind the crate.
    static void Blast(CPhysicsObjectComponent& crate) {
        EvGrenadeExplode explode;
        // The crate is at y = 10, 3 units from this centre. The reach for radius 4 is 8, so the
        // push along +y is 3 x (8 - 3) = 15 before any mass.
        explode.centre[1] = 7.0f;
        explode.radius = 4.0f;
        crate.GetOwner()->SendEvent(explode);
    }
};

// A session whose clock the test steps: virtual time, 0 when the test starts.
class CPhysicsObjectSessionTest : public CPhysicsObjectComponentTest {
protected:
    void SetUp() override {
        CPhysicsObjectComponentTest::SetUp();
        // Virtual time is switched on before the millisecond clock is reset, so that the reset
        // takes its zero from it. From then on only RunLoopClock::advance moves the clock.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
    }
    void TearDown() override {
        // The clock is shared by the whole process: left virtual, it would stand still for the
        // tests that follow.
        platform::app::RunLoopClock::useSystemTime();
        CPhysicsObjectComponentTest::TearDown();
    }
    // The session's world box becomes the cube from the minimum over the extent on every axis: a box the
    // physics world holds while the session takes its bounds. An extent of 65535 makes a step one unit.
    void SetWorldBox(GameMpManager& session, float minimum = -100.0f, float extent = 65535.0f) {
        // Bullet's box shape takes half extents.
        btBoxShape shape(btVector3(extent / 2.0f, extent / 2.0f, extent / 2.0f));
        btCollisionObject box;
        box.setCollisionShape(&shape);
        // With the default values -100 + 32767.5 = 32667.5, so the box runs from -100 to 65435.
        const float centre = minimum + extent / 2.0f;
        box.getWorldTransform().setOrigin(btVector3(centre, centre, centre));
        physics.GetCollisionWorld()->addCollisionObject(&box);
        session.InitPositionQuantization();
        // The world keeps only a pointer, and the box and its shape are locals of this function:
        // they have to leave the world before it returns.
        physics.GetCollisionWorld()->removeCollisionObject(&box);
    }
    // A message 119 from the host: object 12 at (1, 2, 3) of the box from -100 in unit steps, turned a quarter
    // about z, at session time 1000.
    static std::vector<uint8_t> StateMessage() {
        // The type, the id in four bytes, the time in four (0x03E8 = 1000), three positions of two
        // bytes and five bytes of rotation, the high byte first: 20 bytes. Step 101 from -100 is
        // 1, and 102 and 103 give 2 and 3.
        return {119, 0, 0, 0, 12, 0, 0, 0x03, 0xE8, 0, 101, 0, 102, 0, 103, 0x80, 0x20, 0x0D, 0xAB, 0x6A};
    }
    // A crate of object id 12 that the level finds by its id.
    CPhysicsObjectComponent& NamedCrate() {
        CPhysicsObjectComponent& crate = Crate();
        // The id is set before the object is registered, because the messages look it up by that
        // id.
        crate.GetOwner()->SetId(12);
        level.GetZoneManager()->AddGlobalObject(crate.GetOwner());
        return crate;
    }
};

TEST_F(CPhysicsObjectComponentTest, TheBodyComesFromTheModelsShapeMarkers) {
    CPhysicsObjectComponent& crate = Crate();
    const CRigidBody* body = crate.GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    EXPECT_EQ(body->GetGroup(), CPhysicsObjectComponent::kMarkerBodyGroup);
    // 0xFBDF is 0xFFFF without the bits 0x0400 and 0x0020: the body collides with every group but
    // those two.
    EXPECT_EQ(body->GetMask(), 0xFBDF);
    EXPECT_TRUE(body->IsInWorld());
    // The marker was the node's only child and is gone once the body has been built from it.
    EXPECT_EQ(crate.GetOwner()->GetSceneNode()->getFirstChild(), nullptr);

    // A model without markers keeps the stand-in capsule.
    CPhysicsObjectComponent& plain = Crate(false);
    ASSERT_NE(plain.GetRigidBody(), nullptr);
    EXPECT_EQ(plain.GetRigidBody()->GetGroup(), CPhysicsObjectComponent::kBodyGroup);
}

// Each case gets a fresh crate at rest, so a velocity can only come from that case's shot or
// blast.
TEST_F(CPhysicsObjectComponentTest, ShotsOfThePushingKindAndNearBlastsPushIt) {
    CGameObject& shooter = MakeObject(1);
    shooter.SetId(CGameObject::NewUniqueId());
    const struct {
        const char* what;
        int16_t hitKind;
        bool pushes;
    } shots[] = {{"other kind", 1, false}, {"pushing kind", 2, true}};
    for (const auto& shot : shots) {
        CPhysicsObjectComponent& crate = Crate();
        EvBulletHitObject hit;
        hit.shooter = shooter.GetHandle().ToNumber();
        hit.damageKind = shot.hitKind;
        hit.pointA[1] = 10.0f;
        crate.GetOwner()->SendEvent(hit);
        // The shooter faces +y: mass 2 x scale 3 over mass 2.
        EXPECT_EQ(Velocity(crate), shot.pushes ? vector3df(0.0f, 3.0f, 0.0f) : vector3df()) << shot.what;
    }

    // The centres are 8, 10 and 3 units from the crate at y = 10. The reach is 8 and itself
    // excluded; at that distance the factor (8 - distance) would be 0 anyway.
    const struct {
        const char* what;
        vector3df centre;
        bool pushes;
    } blasts[] = {{"at the reach", {0.0f, 2.0f, 0.0f}, false},
                  {"beyond it", {0.0f, 0.0f, 0.0f}, false},
                  {"near", {0.0f, 7.0f, 0.0f}, true}};
    for (const auto& blast : blasts) {
        CPhysicsObjectComponent& crate = Crate();
        EvGrenadeExplode explode;
        explode.centre[0] = blast.centre.X;
        explode.centre[1] = blast.centre.Y;
        explode.centre[2] = blast.centre.Z;
        explode.radius = 4.0f;
        crate.GetOwner()->SendEvent(explode);
        // (3 along y) x (8 - 3) x mass 2, over mass 2.
        EXPECT_EQ(Velocity(crate).Y, blast.pushes ? 15.0f : 0.0f) << blast.what;
    }
}

// The player stands at the origin, 10 units from the crate and so within the record's range of 1
// to 21, and faces it. The event only marks the push as pending; a later update applies it.
TEST_F(CPhysicsObjectComponentTest, TheRepelPushLandsAfterItsDelay) {
    CGameObject& player = MakeObject(42);
    MakePlayer(player);
    CPhysicsObjectComponent& crate = Crate();
    crate.GetOwner()->SendEvent(EvRepel());
    EXPECT_FALSE(crate.HasPendingRepel()) << "only a resting object is repelled";
    crate.Update(16);
    ASSERT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_RESTING);
    crate.GetOwner()->SendEvent(EvRepel());
    EXPECT_TRUE(crate.HasPendingRepel());
    crate.Update(150);
    // 250 ms have now passed since the event and nothing has moved. The update after this one
    // applies the push, with a part upwards as well.
    crate.Update(100);
    EXPECT_EQ(Velocity(crate), vector3df());
    crate.Update(16);
    EXPECT_FALSE(crate.HasPendingRepel());
    EXPECT_GT(Velocity(crate).Y, 0.0f);
    EXPECT_GT(Velocity(crate).Z, 0.0f);
}

// On a multiplayer host the participant the event names repels; on a client, this device's player.
TEST_F(CPhysicsObjectComponentTest, OnAHostTheNamedParticipantRepels) {
    // This device's player stands before the crate facing it; the participant behind it, facing away.
    CGameObject& local = MakeObject(42);
    MakePlayer(local);
    // Both players stand on the same spot, 5 units from the crate, so only the way they face can
    // decide whether it is repelled.
    local.SetPosition({0.0f, 5.0f, 0.5f});
    CGameObject& other = MakeObject(42);
    other.SetPosition({0.0f, 5.0f, 0.5f});
    other.SetDirection({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const struct {
        const char* what;
        bool hosting;
        int32_t index;
        bool repelled;
    } cases[] = {
        {"the host, named participant facing away", true, 2, false},
        {"the host, a slot without an object", true, 1, false},
        {"a client, its own player facing the crate", false, 2, true},
    };
    for (const auto& c : cases) {
        // At rest before the session starts: a client runs no state machine.
        CPhysicsObjectComponent& crate = Crate();
        crate.Update(16);
        ASSERT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_RESTING) << c.what;
        // Ends with each round, so the next crate again comes to rest outside a session.
        HostedSession session(c.hosting);
        // Slot 0 holds this device's player and slot 2 the other participant. Slot 1 stays empty
        // for the case without an object.
        session.GetPlayer(0).gameObject = &local;
        session.GetPlayer(2).gameObject = &other;
        EvRepel repel;
        repel.playerIndex = c.index;
        crate.GetOwner()->SendEvent(repel);
        EXPECT_EQ(crate.HasPendingRepel(), c.repelled) << c.what;
    }
    // And the host takes the participant that faces the crate.
    other.SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    local.SetDirection({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    CPhysicsObjectComponent& crate = Crate();
    crate.Update(16);
    HostedSession session(true);
    session.GetPlayer(0).gameObject = &local;
    session.GetPlayer(2).gameObject = &other;
    EvRepel repel;
    repel.playerIndex = 2;
    crate.GetOwner()->SendEvent(repel);
    ASSERT_TRUE(crate.HasPendingRepel());
    // The host applies the push itself once the delay has run.
    crate.Update(250);
    crate.Update(16);
    EXPECT_GT(Velocity(crate).Y, 0.0f);
}

// Follows the collision filter and the object state through rest, hold and throw. The filter is 8
// / 0xFBDF at rest, 0 / 0 while held and 1 / 266 just after the throw, before it returns to the
// first.
TEST_F(CPhysicsObjectComponentTest, ALiftTakesItOutOfTheWorldAndAThrowBringsItBack) {
    CPhysicsObjectComponent& crate = Crate();
    CGameObject& holder = Holder({0.0f, 3.0f, 1.0f});
    EXPECT_EQ(Filter(crate), std::make_pair(8, 0xFBDF));
    EXPECT_FALSE(crate.ThrowForward(10.0f)) << "not held";
    EXPECT_FALSE(crate.Drop()) << "not held";
    EXPECT_EQ(crate.GetOwner()->GetObjectState(), 0) << "refused throws leave the object state";
    LiftToHoldPoint(crate, holder);
    EXPECT_EQ(Filter(crate), std::make_pair(0, 0));
    EXPECT_EQ(crate.GetOwner()->GetObjectState(), 8);
    EXPECT_TRUE(crate.GetRigidBody()->IsKinematic());
    EXPECT_EQ(crate.GetOwner()->GetPosition(), vector3df(0.0f, 3.0f, 1.0f));

    // No aimed target: along the holder's facing, pitched up 10 degrees, at the throw speed.
    EXPECT_FALSE(crate.ToggleLift(&holder, holdNode, 0.0f, 0.01f));
    EXPECT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_THROWN);
    EXPECT_EQ(Filter(crate), std::make_pair(1, 266));
    EXPECT_EQ(crate.GetOwner()->GetObjectState(), 4);
    // The throw sets the state and the filter at once, but the body gets its velocity and stops
    // being kinematic in the update, so both are read only after it.
    crate.Update(16);
    EXPECT_FALSE(crate.GetRigidBody()->IsKinematic());
    const float pitch = 10.0f * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(Velocity(crate).X, 0.0f, 1e-4f);
    // A speed of 10 pitched up 10 degrees: about 9.85 forwards and 1.74 upwards.
    EXPECT_NEAR(Velocity(crate).Y, 10.0f * std::cos(pitch), 1e-4f);
    EXPECT_NEAR(Velocity(crate).Z, 10.0f * std::sin(pitch), 1e-4f);
    EXPECT_EQ(crate.GetLiftScore(), -1.0f);

    // The thrown filter holds for 90 ms.
    for (int elapsed = 0; elapsed < 80; elapsed += 16) {
        crate.Update(16);
        EXPECT_EQ(Filter(crate), std::make_pair(1, 266)) << elapsed;
    }
    crate.Update(16);
    EXPECT_EQ(Filter(crate), std::make_pair(8, 0xFBDF));
}

// The crate has two bodies, the rigid body that the physics moves and the mesh of its collision
// component. The second has no motion of its own and must be carried along by the crate's update.
TEST_F(CPhysicsObjectComponentTest, ItsMovableCollisionMeshGoesWhereTheMovingBodyIs) {
    CComponentPhysicsObject record = Record();
    // A crate that starts awake goes on to the moving state instead of staying at rest.
    record.startsAwake = true;
    CPhysicsObjectComponent& crate = Crate(record, true, true);
    const CCollisionComponent* collision = crate.GetOwner()->GetCollisionComponent();
    ASSERT_NE(collision, nullptr);
    const CCollisionObject* mesh = collision->FindBodyByGroup(CPhysicsWorld::kMovableMeshGroup);
    ASSERT_NE(mesh, nullptr);
    crate.GetRigidBody()->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 5; ++frame) {
        // The step comes first and moves the body; the update then takes the new place over to the
        // owner and its mesh.
        physics.StepSimulation(16);
        crate.Update(16);
    }
    ASSERT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_MOVING);
    const btTransform& body = crate.GetRigidBody()->GetBulletBody()->getWorldTransform();
    const btTransform& meshAt = mesh->GetBulletObject()->getWorldTransform();
    // Without this check the comparison below would also hold for two bodies that never left their
    // start. Five frames of 16 ms at 3 units per second are 0.24 units.
    EXPECT_GT(body.getOrigin().x(), 0.1f) << "it moved";
    EXPECT_LT((meshAt.getOrigin() - body.getOrigin()).length(), 1e-5f);
    EXPECT_LT(meshAt.getRotation().angleShortestPath(body.getRotation()), 1e-4f);
}

TEST_F(CPhysicsObjectComponentTest, AHoldThatRunsOutLetsItFallFree) {
    CComponentPhysicsObject record = Record();
    // 20 ms is less than two updates of 16 ms, so the three frames below are enough for the hold
    // to run out.
    record.holdTime = 20.0f;
    CPhysicsObjectComponent& crate = Crate(record, true);
    CGameObject& holder = Holder({0.0f, 3.0f, 1.0f});
    LiftToHoldPoint(crate, holder);
    for (int frame = 0; frame < 3 && crate.IsLifted(); ++frame) {
        crate.Update(16);
    }
    EXPECT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_MOVING);
    EXPECT_FALSE(crate.GetRigidBody()->IsKinematic());
    // The filter has to be put back from 0 / 0 when the hold ends, or the falling crate would pass
    // through everything.
    EXPECT_EQ(Filter(crate), std::make_pair(8, 0xFBDF)) << "held it touched nothing";
    EXPECT_FALSE(crate.Drop()) << "no longer held";
}

// A throw at a point flies for distance / speed and gets the upward speed that brings it back to
// the same height in that time. Ten units at 10 take one second, and half of gravity's 9.8 over
// that second is 4.9. Without a distance or a speed no flight time can be formed, and the crate
// leaves the hold with no velocity.
TEST_F(CPhysicsObjectComponentTest, AThrowAtAPointLandsThereAndNowhereToGoDropsIt) {
    const struct {
        const char* what;
        vector3df offset;
        float throwSpeed;
        vector3df velocity;
    } cases[] = {
        {"ten along x", {10.0f, 0.0f, 0.0f}, 10.0f, {10.0f, 0.0f, 4.9f}},
        {"at the object", {0.0f, 0.0f, 0.0f}, 10.0f, {}},
        {"no throw speed", {10.0f, 0.0f, 0.0f}, 0.0f, {}},
    };
    for (const auto& c : cases) {
        CComponentPhysicsObject record = Record();
        record.throwSpeed = c.throwSpeed;
        CPhysicsObjectComponent& crate = Crate(record, true);
        // Held where it stands.
        CGameObject& holder = Holder({0.0f, 10.0f, 0.0f});
        LiftToHoldPoint(crate, holder);
        const vector3df target = crate.GetOwner()->GetPosition() + c.offset;
        // The call succeeds even where the crate is only dropped; the state and the object state
        // become those of a throw as well.
        EXPECT_TRUE(crate.ThrowAt(target)) << c.what;
        EXPECT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_THROWN) << c.what;
        EXPECT_EQ(crate.GetOwner()->GetObjectState(), 4) << c.what;
        crate.Update(16);
        EXPECT_NEAR(Velocity(crate).X, c.velocity.X, 1e-3f) << c.what;
        EXPECT_NEAR(Velocity(crate).Z, c.velocity.Z, 1e-3f) << c.what;
        if (c.velocity.X > 0.0f) {
            // The flight takes distance / speed: a second of the world's time, which runs faster than the game's.
            const int flightMs = static_cast<int>(1000.0f / physics.GetTimeScale());
            // Steps of 10 ms can run past the flight time by part of a step, which the tolerance
            // of 0.2 units allows for.
            for (int elapsed = 0; elapsed < flightMs; elapsed += 10) {
                physics.StepSimulation(10);
            }
            EXPECT_LT(crate.GetRigidBody()->GetPosition().getDistanceFrom(target), 0.2f) << c.what;
        }
        // The next case's crate is made at the same place and must not meet this one.
        crate.GetRigidBody()->RemoveFromWorld();
    }
}

// The crate is at rest, so both contacts are below the record's least impact speed of 5, and each
// must still play the sound.
TEST_F(CPhysicsObjectComponentTest, EveryCollisionBeginPlaysTheSoundSlowOnesToo) {
    // Stands in for the sound manager and records the ids played. It is handed to nobody: that it
    // exists when the crate is made is enough for the crate to use it.
    class Sounds : public CSoundManager {
    public:
        // Only the record's file name gives the id 7, so the list below also shows that the right
        // sound was looked up.
        int32_t GetSoundId(const std::string& name) const override { return name == "thud.wav" ? 7 : -1; }
        int64_t PlaySound3D(int32_t soundId, const vector3df& /*position*/, int /*loop*/, int /*flags*/) override {
            played.push_back(soundId);
            return CSoundManager::kNoEmitter;
        }
        std::vector<int32_t> played;
    } sounds;
    CComponentPhysicsObject record = Record();
    record.collisionSound = "thud.wav";
    record.minImpactSpeed = 5.0f;
    CPhysicsObjectComponent& crate = Crate(record, true);
    CGameObject& wall = MakeObject(1);
    crate.OnCollisionBegin(&wall);
    crate.OnCollisionBegin(&wall);
    EXPECT_EQ(sounds.played, std::vector<int32_t>({7, 7})) << "slow ones too";
}

TEST_F(CPhysicsObjectComponentTest, ARegisteredCrateIsAThrowableOfTheAIUntilReset) {
    // Like the sound manager above, the controller is found without being passed on, so it has to
    // exist before the crate registers.
    CAIController ai;
    CComponentPhysicsObject record = Record();
    record.aiRegistered = true;
    CPhysicsObjectComponent& crate = Crate(record, true);
    const auto throwables = ai.GetThrowables();
    EXPECT_EQ(std::vector<CGameObject*>(throwables.begin(), throwables.end()),
              std::vector<CGameObject*>({crate.GetOwner()}));
    // A reset has to take the owner off the controller's list, or the list would keep an object
    // that is no longer on offer.
    crate.Reset();
    EXPECT_EQ(ai.GetThrowableCount(), 0);
    Crate();
    EXPECT_EQ(ai.GetThrowableCount(), 0) << "not registered";
}

// Samples are a position, a rotation and a time in milliseconds. The client replays them on a time
// of its own that its updates push forward, blending between two samples.
TEST_F(CPhysicsObjectComponentTest, OnAClientItOnlyFollowsTheServersSamples) {
    HostedSession session(false);
    ASSERT_TRUE(GameMpManager::IsMultiplayerGame());
    CPhysicsObjectComponent& crate = Crate();
    CGameObject& owner = *crate.GetOwner();
    crate.Update(16);
    EXPECT_EQ(crate.GetState(), CPhysicsObjectComponent::STATE_START) << "no state machine";

    // A quarter turn about z.
    const vantor::core::quaternion turned(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    crate.AddServerSample({{0.0f, 0.0f, 0.0f}, vantor::core::quaternion(), 1000});
    crate.Update(16);
    EXPECT_EQ(owner.GetPosition(), vector3df(0.0f, 0.0f, 0.0f)) << "one sample is taken";

    // The replay time starts at the first sample's and is held between the two samples' times.
    crate.AddServerSample({{4.0f, 0.0f, 0.0f}, turned, 1100});
    // From 1000 the replay goes to 1050, half way to the sample at 1100 and so x = 2, then to 1075
    // for x = 3. The last 500 ms would lead to 1575 but are cut to 1100.
    const struct {
        int elapsedMs;
        float x;
    } frames[] = {{50, 2.0f}, {25, 3.0f}, {500, 4.0f}};
    for (const auto& frame : frames) {
        crate.Update(frame.elapsedMs);
        EXPECT_NEAR(owner.GetPosition().X, frame.x, 1e-4f) << frame.elapsedMs;
    }
    vantor::core::quaternion rotation;
    owner.GetRotationQuat(rotation);
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::fabs(rotation.dotProduct(turned)), 1.0f, 1e-4f);
    // Moved away by hand, so the check after the update shows that the owner is put back on the
    // newest sample and not merely left there.
    owner.SetPosition({});
    crate.Update(50);
    EXPECT_NEAR(owner.GetPosition().X, 4.0f, 1e-4f) << "not past the newest";

    // Far more samples than are kept, with no update in between: the oldest must give way and the
    // count stay at its limit.
    for (int i = 0; i < 1000; ++i) {
        crate.AddServerSample({{static_cast<float>(i), 0.0f, 0.0f}, vantor::core::quaternion(), 2000 + i});
    }
    EXPECT_EQ(crate.GetServerSampleCount(), CPhysicsObjectComponent::kMaxServerSamples);
    crate.Update(16);
    // The newest two are at 2998 and 2999. The replay time was still near 1100, so it is raised to
    // the older of them, where x = 998.
    EXPECT_NEAR(owner.GetPosition().X, 998.0f, 1e-3f) << "the replay goes on from the newest two";
}

TEST_F(CPhysicsObjectComponentTest, AFastObjectMeetingThePlayerExplodes) {
    RegisterPlayerComponents();
    // The player stands where the crate is, a capsule 2 high around it.
    CGameObject& player = MakeObject(42);
    player.SetPosition({0.0f, 10.0f, 0.0f});
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.capsules.resize(1);
    targetable.capsules[0].height = 2.0f;
    targetable.capsules[0].radius = 0.5f;
    auto* hitShapes = AddComponent<CTargetableComponent>(player, COMPONENT_TARGETABLE, &Keep(targetable));
    player.Init(nullptr);
    player.SetActive(true);
    // The player gets no update in this test, so its hit capsule is placed by hand.
    hitShapes->UpdateBodies();
    MakePlayer(player);

    const struct {
        const char* what;
        bool hitsPlayer;
        float speed;
        bool explodes;
    } cases[] = {
        {"fast", true, 10.0f, true},
        {"slower than the least impact speed", true, 2.0f, false},
        {"its record does not ask", false, 10.0f, false},
    };
    for (const auto& c : cases) {
        CComponentPhysicsObject record = Record();
        record.startsAwake = true;
        record.hitsPlayer = c.hitsPlayer;
        record.minImpactSpeed = 5.0f;
        CPhysicsObjectComponent& crate = Crate(record, true);
        // The explosion is read from this component: the crate sets it off, and it is then in its
        // dead state.
        auto* throwMotion = AddComponent<CThrowMotionComponent>(*crate.GetOwner(), CThrowMotionComponent::kTypeId,
                                                                &Keep(CComponentThrowMotion{}));
        // No simulation step runs in this test, so this is the speed that the updates compare with
        // the record's least impact speed of 5.
        crate.GetRigidBody()->SetLinearVelocity({c.speed, 0.0f, 0.0f});
        // Starting, then awake it moves, then it meets the player on its way.
        for (int frame = 0; frame < 3; ++frame) {
            crate.Update(16);
        }
        EXPECT_EQ(throwMotion->GetState() == CThrowMotionComponent::STATE_DEAD, c.explodes) << c.what;
        // All the crates are made where the player stands; this one must be gone before the next
        // case begins.
        crate.GetRigidBody()->RemoveFromWorld();
    }
}

// On a client neither event may move the crate, because its place comes from the host. The blast
// makes 3 x (8 - 3) = 15 as an impulse, which over the mass of 2 is 7.5.
TEST_F(CPhysicsObjectSessionTest, OnlyTheHostPushesWithShotsAndBlasts) {
    const struct {
        const char* what;
        bool hosting;
        float shotSpeed;
        float blastSpeed;
    } cases[] = {
        // The shot as outside a session; the host's blast push is not scaled by the mass (2).
        {"the host", true, 3.0f, 7.5f},
        {"a client", false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        HostedSession session(c.hosting);
        CPhysicsObjectComponent& shot = Crate();
        Shoot(shot);
        EXPECT_EQ(Velocity(shot), vector3df(0.0f, c.shotSpeed, 0.0f)) << c.what;
        CPhysicsObjectComponent& blasted = Crate();
        Blast(blasted);
        EXPECT_NEAR(Velocity(blasted).Y, c.blastSpeed, 1e-5f) << c.what;
    }
    // The session pushes only objects with a body, and only on the host.
    HostedSession client(false);
    // The crate has a body, so only the client's role can be the reason for the refusal. On the
    // host below it is the missing body, then the missing object.
    EXPECT_FALSE(client.ApplyPhysicsImpulse(Crate().GetOwner(), {1.0f, 0.0f, 0.0f}, {}));
    HostedSession host(true);
    EXPECT_FALSE(host.ApplyPhysicsImpulse(&MakeObject(1), {1.0f, 0.0f, 0.0f}, {}));
    EXPECT_FALSE(host.ApplyPhysicsImpulse(nullptr, {1.0f, 0.0f, 0.0f}, {}));
}

TEST_F(CPhysicsObjectSessionTest, TheHostTellsWhereAMovingObjectIsEveryHalfSecond) {
    HostedSession host(true);
    // The box runs from -10 to 55.535, which holds the crate at y = 10, and makes a step 65.535 /
    // 65535 = 0.001 units.
    SetWorldBox(host, -10.0f, 65.535f);
    CComponentPhysicsObject awake = Record();
    awake.startsAwake = true;
    CPhysicsObjectComponent& moving = Crate(awake, true);
    moving.GetOwner()->SetId(12);
    moving.GetRigidBody()->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    std::vector<int32_t> sentAt;
    float sentX = 0.0f;
    for (int frame = 1; frame <= 15; ++frame) {
        platform::app::RunLoopClock::advance(0.1);
        physics.StepSimulation(100);
        // The broadcast packet only grows during the loop, so a change in its size marks a frame
        // that sent a message.
        const size_t before = host.GetBroadcastPacket().size();
        moving.Update(100);
        if (host.GetBroadcastPacket().size() != before) {
            sentAt.push_back(host.GetSessionTime());
            sentX = moving.GetOwner()->GetPosition().X;
        }
    }
    // Resting on the first frame, it moves from the second, whose time is stored: a message goes once more than
    // 500 ms have passed since.
    EXPECT_EQ(sentAt, std::vector<int32_t>({800, 1400}));
    const std::vector<uint8_t>& packet = host.GetBroadcastPacket();
    ASSERT_EQ(packet.size(), 2 * GameMpManager::kPhysicsObjectStateMessageSize);
    // Both messages lie one after the other in the packet; this is the start of the second.
    const uint8_t* last = packet.data() + GameMpManager::kPhysicsObjectStateMessageSize;
    EXPECT_EQ(last[0], GameMpManager::kMessagePhysicsObjectState);
    EXPECT_EQ(message_words::GetWord(last + 1), 12u);
    EXPECT_EQ(message_words::GetWord(last + 5), 1400u);
    const uint16_t steps[3] = {message_words::GetHalf(last + 9), message_words::GetHalf(last + 11),
                               message_words::GetHalf(last + 13)};
    // The tolerance is two steps: packing may lose up to one and rounding a little more.
    EXPECT_NEAR(host.DequantizePosition(steps).X, sentX, 0.002f) << "where it was that frame, in steps of 0.001";
    EXPECT_GT(sentX, 1.0f) << "it moved";
}

// The identity rotation packs as 512, 512, 512, 1023: 80 20 08 03 ff.
TEST_F(CPhysicsObjectSessionTest, RotationsPackIntoFiveBytes) {
    HostedSession host(true);
    SetWorldBox(host);
    CGameObject& object = MakeObject(1);
    struct Case {
        vantor::core::quaternion rotation;
        std::vector<uint8_t> bytes;
    };
    // A component c is packed as (c + 1) x 512. The 0s give 512, and the 1 would give 1024, which
    // does not fit into 10 bits and is held at 1023.
    for (const Case& c : {Case{{0.0f, 0.0f, 0.0f, 1.0f}, {0x80, 0x20, 0x08, 0x03, 0xFF}}}) {
        // Messages collect in the packet, so it is emptied to hold only this case's.
        host.ResetOutgoingPacket();
        object.SetRotationQuat(c.rotation);
        host.SendPhysicsObjectTransform(&object);
        const std::vector<uint8_t> packet = host.GetBroadcastPacket();
        ASSERT_EQ(packet.size(), GameMpManager::kPhysicsObjectStateMessageSize);
        // The rotation follows the type, id, time and position: 1 + 4 + 4 + 6 = 15 bytes.
        EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 15, packet.end()), c.bytes);
    }
}

TEST_F(CPhysicsObjectSessionTest, TheStateMessageCarriesIdTimePlaceAndTurn) {
    HostedSession host(true);
    SetWorldBox(host);
    // Puts the start of the session one second back, so that the message carries the time 1000.
    host.SetSessionBaseTime(GetTimeMs() - 1000);
    CGameObject& object = MakeObject(1);
    object.SetId(12);
    object.SetPosition({1.0f, 2.0f, 3.0f});
    object.SetRotationQuat(vantor::core::quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    host.SendPhysicsObjectTransform(&object);
    // Each rotation component c as truncate((c + 1) x 512) in 10 bits: 512, 512, 874, 874.
    EXPECT_EQ(host.GetBroadcastPacket(), StateMessage());
    EXPECT_EQ(host.GetBroadcastPacket().size(),
              static_cast<size_t>(MpMessageSizeTable[GameMpManager::kMessagePhysicsObjectState]))
        << "the peers' size of message 119";

    // The box's corners are the first and the last step; a place outside travels as the nearest edge.
    const struct {
        vector3df position;
        std::array<uint16_t, 3> steps;
    } places[] = {
        {{-100.0f, -100.0f, -100.0f}, {0, 0, 0}},
        {{65435.0f, 65435.0f, 65435.0f}, {65535, 65535, 65535}},
        {{-101.0f, 65436.0f, 0.5f}, {0, 65535, 100}},
    };
    for (const auto& place : places) {
        std::array<uint16_t, 3> steps{};
        host.QuantizePosition(place.position, steps.data());
        EXPECT_EQ(steps, place.steps) << place.position.X;
    }
    // Without a box every place travels as the origin.
    HostedSession boxless(true);
    std::array<uint16_t, 3> steps{};
    boxless.QuantizePosition({5.0f, 6.0f, 7.0f}, steps.data());
    EXPECT_EQ(steps, (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(boxless.DequantizePosition(steps.data()), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(CPhysicsObjectSessionTest, AClientReplaysTheHostsMessagesAndRefusesBadOnes) {
    HostedSession client(false);
    SetWorldBox(client);
    CPhysicsObjectComponent& crate = NamedCrate();
    const std::vector<uint8_t> good = StateMessage();
    // The handler returns whether it took the message. An accepted one becomes a sample of the
    // object it names, and the next update places the crate there because it is the only sample.
    ASSERT_TRUE(client.HandlePhysicsObjectStateMessage(good.data(), good.size()));
    crate.Update(16);
    EXPECT_EQ(crate.GetOwner()->GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
    vantor::core::quaternion rotation;
    crate.GetOwner()->GetRotationQuat(rotation);
    EXPECT_NEAR(std::fabs(rotation.dotProduct({0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)})), 1.0f, 1e-4f);

    CGameObject& plain = MakeObject(1);
    plain.SetId(14);
    level.GetZoneManager()->AddGlobalObject(&plain);
    // Each case changes one thing in the good message: the size passed on, or the bytes from an
    // offset on. The ids start at 1 and the rotation at 15. Object 14 exists but has no physics
    // component.
    const struct {
        const char* what;
        size_t size;
        size_t at;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"cut short", GameMpManager::kPhysicsObjectStateMessageSize - 1, 0, {}},
        {"another type", good.size(), 0, {81}},
        {"an unknown object", good.size(), 1, {0, 0, 0, 99}},
        {"an object without a physics object", good.size(), 1, {0, 0, 0, 14}},
        {"a zero rotation (every component 512)", good.size(), 15, {0x80, 0x20, 0x08, 0x02, 0x00}},
    };
    for (const auto& c : bad) {
        // A fresh copy for each case, so the changes do not add up. The buffer keeps its full
        // length; the short case differs only in the size it passes.
        std::vector<uint8_t> message = good;
        std::copy(c.bytes.begin(), c.bytes.end(), message.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_FALSE(client.HandlePhysicsObjectStateMessage(message.data(), c.size)) << c.what;
    }
    EXPECT_EQ(crate.GetServerSampleCount(), 1u) << "nothing refused reached the object";
    EXPECT_FALSE(client.HandlePhysicsObjectStateMessage(nullptr, good.size()));

    // The host's objects move by its own physics: no peer places them.
    HostedSession host(true);
    // The same bytes that the client accepted, so the refusal is due to the host's role alone.
    EXPECT_FALSE(host.HandlePhysicsObjectStateMessage(good.data(), good.size()));
    EXPECT_EQ(crate.GetServerSampleCount(), 1u);
}

// The host's message travels through its transport to a client, whose frame hands it to the object it names:
// the object goes where the host's was.
TEST_F(CPhysicsObjectSessionTest, TheHostsStateReachesTheClientsObjectThroughTheTransport) {
    // Each session takes the wire it sends on first and the one it receives on second, so the
    // client below gets the two the other way round.
    auto toClient = std::make_shared<LoopbackWire>();
    auto toHost = std::make_shared<LoopbackWire>();
    {
        // The host lives only in this block: the wires outlast it, and the client is made after it
        // is gone.
        LoopbackSession host(true, toClient, toHost);
        SetWorldBox(host);
        CGameObject& object = MakeObject(1);
        object.SetId(12);
        object.SetPosition({1.0f, 2.0f, 3.0f});
        object.SetRotationQuat(vantor::core::quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
        host.SendPhysicsObjectTransform(&object);
        // Building the message only adds it to the outgoing packet; this call puts the packet on
        // the wire, as a single entry.
        host.MP_SendCommandsMessage();
    }
    ASSERT_EQ(toClient->size(), 1u);
    LoopbackSession client(false, toHost, toClient);
    SetWorldBox(client);
    CPhysicsObjectComponent& crate = NamedCrate();
    // The message arrives in two steps. The transport update takes it off the wire into a queue,
    // and HandleincomingMessages then gives it to the crate as a sample.
    client.UpdateTransport();
    EXPECT_EQ(crate.GetServerSampleCount(), 0u) << "queued until the frame's dispatch";
    client.HandleincomingMessages();
    ASSERT_EQ(crate.GetServerSampleCount(), 1u);
    crate.Update(16);
    EXPECT_EQ(crate.GetOwner()->GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
    vantor::core::quaternion rotation;
    crate.GetOwner()->GetRotationQuat(rotation);
    EXPECT_NEAR(std::fabs(rotation.dotProduct({0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)})), 1.0f, 1e-3f);
}

} // namespace
} // namespace tests

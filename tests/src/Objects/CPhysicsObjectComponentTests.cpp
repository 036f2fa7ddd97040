// A physics object in a level: its body from its model's shape markers, and pushed by shots of the pushing kind,
// by blasts within their reach and, after a short delay, by the repel power.
#include "Physics/CPhysicsObjectComponent.h"

#include "Events/GameEvents.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CRigidBody.h"

#include "ComponentWorldFixture.h"
#include "tests/src/Physics/MarkerNode.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

namespace tests {
namespace {

using vantor::core::vector3df;

class CPhysicsObjectComponentTest : public ComponentWorldTest {
protected:
    // A crate at (0, 10, 0) whose model has a 1 x 1 x 1 box marker, reacting to everything.
    CPhysicsObjectComponent& Crate(bool withMarker = true) {
        CComponentPhysicsObject record;
        record.enabled = true;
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
        CGameObject& object = MakeObject(143);
        if (withMarker) {
            object.GetSceneNode()->addChild(
                vantor::Ptr<vantor::scene::ISceneNode>(new CMarkerNode("crate_PhysicsShape_Box_", "X=1;Y=1;Z=1")));
        }
        object.SetPosition({0.0f, 10.0f, 0.0f});
        auto* crate = AddComponent<CPhysicsObjectComponent>(object, CPhysicsObjectComponent::kTypeId, &Keep(record));
        object.Init(nullptr);
        object.SetActive(true);
        Subscribe(object);
        return *crate;
    }

    static vector3df Velocity(const CPhysicsObjectComponent& crate) {
        return crate.GetRigidBody()->GetLinearVelocity();
    }
};

TEST_F(CPhysicsObjectComponentTest, TheBodyComesFromTheModelsShapeMarkers) {
    CPhysicsObjectComponent& crate = Crate();
    const CRigidBody* body = crate.GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    EXPECT_EQ(body->GetGroup(), CPhysicsObjectComponent::kMarkerBodyGroup);
    EXPECT_EQ(body->GetMask(), 0xFBDF);
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_EQ(crate.GetOwner()->GetSceneNode()->getFirstChild(), nullptr);

    // A model without markers keeps the stand-in capsule.
    CPhysicsObjectComponent& plain = Crate(false);
    ASSERT_NE(plain.GetRigidBody(), nullptr);
    EXPECT_EQ(plain.GetRigidBody()->GetGroup(), CPhysicsObjectComponent::kBodyGroup);
}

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
    crate.Update(100);
    EXPECT_EQ(Velocity(crate), vector3df());
    crate.Update(16);
    EXPECT_FALSE(crate.HasPendingRepel());
    EXPECT_GT(Velocity(crate).Y, 0.0f);
    EXPECT_GT(Velocity(crate).Z, 0.0f);
}

} // namespace
} // namespace tests

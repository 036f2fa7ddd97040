/*
 * Checks how a breakable object loses health, changes the row of its state set and answers
 * explosions, bullets and a damage emitter. Damage arrives by a direct call, by an event sent to
 * the object, or by a global event that is posted and then delivered by an update. Two pools are
 * kept apart: the health, whose percentage selects damage states, and the bullet hit points, which
 * shots at the hit shapes use up. Most tests build their object through one helper, then read the
 * result from the component and from the state set.
 */
#include "Objects/CBreakableComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Level/CCollisionObject.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CDamageEmitterComponent.h"
#include "Objects/CHitShape.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentDamageEmitter.h"
#include "Player/CHealthComponent.h"
#include "Player/THitRecord.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// The `states` pointer belongs to the object built last by MakeBreakable, so tests that build one
// object per case must check it before building the next.
class CBreakableComponentTest : public tests::ComponentWorldTest {
protected:
    // A breakable object at the origin with rows "Intact", "Cracked", "Broken", "Rubble" and the record.
    CBreakableComponent* MakeBreakable(CGameObject*& object, const CComponentBreakable& record) {
        object = &MakeObject();
        // Both components are in place before Init runs. Their records go through Keep because the
        // components receive addresses, and the temporary made here would be gone after this
        // statement.
        states = AddComponent<CStatesSetComponent>(*object, COMPONENT_STATE_SET,
                                                   &Keep(States({"Intact", "Cracked", "Broken", "Rubble"})));
        CBreakableComponent* breakable = AddComponent<CBreakableComponent>(*object, COMPONENT_BREAKABLE, &Keep(record));
        object->Init(nullptr);
        object->SetActive(true);
        Subscribe(*object);
        return breakable;
    }
    // Each damage state holds a percentage of the health, the row to show and whether to switch
    // the collision off. With 200 health the thresholds lie at 150, 100 and 50.
    static CComponentBreakable Thresholds(bool disableAtTheLast) {
        CComponentBreakable record;
        record.health = 200;
        record.damageStates = {{75.0f, 1, false}, {50.0f, 2, false}, {25.0f, 3, disableAtTheLast}};
        return record;
    }
    // The update delivers the posted event, so a test can check its effect as soon as this
    // returns.
    void PostAndDeliver(const EventRecord& event) {
        global.PostEvent(event);
        global.Update();
    }
    static EvGrenadeExplode Explosion(const vector3df& centre, float damage, float radius) {
        EvGrenadeExplode explosion;
        explosion.centre[0] = centre.X;
        explosion.centre[1] = centre.Y;
        explosion.centre[2] = centre.Z;
        explosion.damage = damage;
        explosion.radius = radius;
        return explosion;
    }
    static EvBulletTravel Bullet(const vector3df& start, const vector3df& end, float damage) {
        EvBulletTravel bullet;
        bullet.start[0] = start.X;
        bullet.start[1] = start.Y;
        bullet.start[2] = start.Z;
        bullet.end[0] = end.X;
        bullet.end[1] = end.Y;
        bullet.end[2] = end.Z;
        bullet.damage = damage;
        // The bullet's radius adds to that of a shape: a shape of radius 0.5 is reached from 0.55
        // away.
        bullet.radius = 0.05f;
        return bullet;
    }

    CStatesSetComponent* states = nullptr;
};

TEST_F(CBreakableComponentTest, DamageStatesAreTakenAtTheirThresholds) {
    // The hits are applied in turn to a fresh object. The current threshold starts at 100 and
    // drops to that of the last state taken; row 0 is "Intact".
    const struct {
        std::vector<float> hits;
        int32_t row;
        float threshold;
    } cases[] = {
        {{60.0f}, 1, 75.0f},               // 70 percent
        {{60.0f, 60.0f}, 2, 50.0f},        // 40 percent
        {{60.0f, 60.0f, 40.0f}, 3, 25.0f}, // 20 percent
        {{160.0f}, 3, 25.0f},              // every state passed in turn, the last one wins
        {{10.0f}, 0, 100.0f},              // 95 percent: none
    };
    for (const auto& c : cases) {
        CGameObject* object = nullptr;
        CBreakableComponent* breakable = MakeBreakable(object, Thresholds(false));
        for (const float hit : c.hits) {
            breakable->ApplyDamage(hit);
        }
        EXPECT_EQ(states->GetCurrentState(0), c.row) << c.hits.size() << " hits";
        EXPECT_EQ(breakable->GetCurrentThreshold(), c.threshold);
    }
}

TEST_F(CBreakableComponentTest, AThresholdNotBelowTheCurrentOneIsNeverTakenAgain) {
    CComponentBreakable record = Thresholds(false);
    // The hit of 160 leaves 40 of 200, or 20 percent, which is below 60 as well. By the time this
    // entry is reached the current threshold is 25, so it is passed over; taking it would put the
    // row back to 2.
    record.damageStates.push_back({60.0f, 2, false}); // listed after 25, never below it
    CGameObject* object = nullptr;
    CBreakableComponent* breakable = MakeBreakable(object, record);
    breakable->ApplyDamage(160.0f);
    EXPECT_EQ(states->GetCurrentState(0), 3);
    breakable->ApplyDamage(20.0f); // health 20, then 0: nothing more
    breakable->ApplyDamage(30.0f);
    // The health runs 40, 20, -10: it is not held at zero, and the next hit must leave it at -10.
    EXPECT_LT(breakable->GetHealth(), 0.0f);
    const float health = breakable->GetHealth();
    breakable->ApplyDamage(5.0f); // dead: nothing
    EXPECT_EQ(breakable->GetHealth(), health);
    EXPECT_EQ(states->GetCurrentState(0), 3);
}

TEST_F(CBreakableComponentTest, ADisableCollisionStateSwitchesTheCollisionOff) {
    // The mesh is written as wall.col while the record names wall.bdae: the collision file is
    // found through the model's name. It must exist before Init.
    WriteData("wall.col", WriteCollisionMesh({MakeFloorGroup("", 1.0f, 0.0f, 3)}));
    CComponentCollision& collisionRecord = Keep(CComponentCollision{});
    collisionRecord.modelFile = "wall.bdae";
    CGameObject* object = &MakeObject();
    auto* collision = AddComponent<CCollisionComponent>(*object, COMPONENT_COLLISION, &collisionRecord);
    // This object has no state set, so taking a damage state must also work without a row to
    // change.
    CBreakableComponent* breakable =
        AddComponent<CBreakableComponent>(*object, COMPONENT_BREAKABLE, &Keep(Thresholds(true)));
    object->Init(nullptr);
    // Without hit shapes the meshes take the filter of the all-hits bullet query.
    ASSERT_EQ(collision->GetBodies().size(), 1u);
    EXPECT_EQ(collision->GetBodies()[0]->GetCollisionGroup(), 0x8000);
    // 20 percent of the health is left, which reaches the 25 percent state, the only one here that
    // disables the collision.
    breakable->ApplyDamage(160.0f);
    EXPECT_FALSE(collision->IsEnabled());
}

TEST_F(CBreakableComponentTest, ExplosionsDamageByDistanceAndFlaggedOnesAreIgnored) {
    // The expected values follow damage * (1 - distance / radius): 20 at the centre, 10 at
    // distance 5 of 10 and 0 at the radius. With radius 0 the quotient would be 0 / 0, and the
    // health must still stay a plain 200.
    const struct {
        const char* what;
        vector3df centre;
        float radius;
        uint8_t flag;
        float health;
    } cases[] = {
        {"at the centre", {0, 0, 0}, 10.0f, 0, 180.0f},  {"halfway out", {5, 0, 0}, 10.0f, 0, 190.0f},
        {"at the radius", {10, 0, 0}, 10.0f, 0, 200.0f}, {"beyond the radius", {0, 20, 0}, 10.0f, 0, 200.0f},
        {"flagged", {0, 0, 0}, 10.0f, 1, 200.0f},        {"of radius 0 at its own centre", {0, 0, 0}, 0.0f, 0, 200.0f},
    };
    for (const auto& c : cases) {
        CGameObject* object = nullptr;
        CBreakableComponent* breakable = MakeBreakable(object, Thresholds(false));
        EvGrenadeExplode explosion = Explosion(c.centre, 20.0f, c.radius);
        explosion.flag = c.flag;
        PostAndDeliver(explosion);
        EXPECT_EQ(breakable->GetHealth(), c.health) << c.what;
        // Even the strongest explosion leaves 180, or 90 percent, so no state is due.
        EXPECT_EQ(states->GetCurrentState(0), 0) << c.what;
    }
}

TEST_F(CBreakableComponentTest, BulletHitsOnTheObjectCountOnlyWithoutHitShapes) {
    for (const bool withShapes : {false, true}) {
        CComponentBreakable record = Thresholds(false);
        if (withShapes) {
            // The fields are hit points, state row, length, radius, position, angles in degrees
            // and a string.
            record.capsules.push_back({50.0f, 2, 2.0f, 0.5f, {}, {}, ""});
        }
        CGameObject* object = nullptr;
        CBreakableComponent* breakable = MakeBreakable(object, record);
        EvBulletHitObject hit;
        hit.damage = 30.0f;
        // Sent straight to the object, so the result can be read without an update of the global
        // events.
        object->SendEvent(hit);
        EXPECT_EQ(breakable->GetHealth(), withShapes ? 200.0f : 170.0f);
    }
}

TEST_F(CBreakableComponentTest, BulletsUseUpTheSharedHitPointsAndSetTheStateOfTheShapeHit) {
    CComponentBreakable record = Thresholds(false);
    // A capsule at x = -2 turned by 90 degrees about x to lie along y, and a sphere at x = 2.
    record.capsules.push_back({50.0f, 1, 2.0f, 0.5f, {-2.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, ""});
    // Length 0 makes this a sphere. Its 999 hit points play no part, as the first shape's 50 serve
    // both.
    record.capsules.push_back({999.0f, 3, 0.0f, 0.5f, {2.0f, 0.0f, 0.0f}, {}, ""});
    CGameObject* object = nullptr;
    CBreakableComponent* breakable = MakeBreakable(object, record);
    ASSERT_EQ(breakable->GetHitShapes().size(), 2u);
    // The cast relies on the shapes keeping the order of the record, where the one with a length
    // comes first.
    const auto& capsule = static_cast<const CHitShapeCapsule&>(*breakable->GetHitShapes()[0]);
    // An end lies half the length, 1, from the middle, and the turn has moved that offset from z
    // to y.
    EXPECT_NEAR(capsule.GetLocalA().Y, 1.0f, 1e-5f);
    EXPECT_NEAR(capsule.GetLocalA().Z, 0.0f, 1e-5f);
    EXPECT_EQ(breakable->GetBulletHitPoints(), 50.0f); // the first shape's points serve both

    // The shot points down at the capsule but stops at z = 5, so only the travelled stretch counts
    // and not the line beyond it.
    PostAndDeliver(Bullet({-2.0f, 0.0f, 10.0f}, {-2.0f, 0.0f, 5.0f}, 40.0f)); // passes above both
    EXPECT_EQ(breakable->GetBulletHitPoints(), 50.0f);
    // 50 - 40 leaves 10. The points are not used up yet, so the state stays at row 0.
    PostAndDeliver(Bullet({-2.0f, -10.0f, 0.0f}, {-2.0f, 10.0f, 0.0f}, 40.0f));
    EXPECT_EQ(breakable->GetBulletHitPoints(), 10.0f);
    EXPECT_EQ(states->GetCurrentState(0), 0);
    // 10 - 40 gives -30. The shape hit by the shot that uses up the points decides the row, here
    // the sphere's 3 and not the capsule's 1.
    PostAndDeliver(Bullet({2.0f, 10.0f, 0.0f}, {2.0f, -10.0f, 0.0f}, 40.0f));
    EXPECT_EQ(breakable->GetBulletHitPoints(), -30.0f);
    EXPECT_EQ(states->GetCurrentState(0), 3); // the sphere used them up
    // With the points used up, a further hit subtracts nothing.
    PostAndDeliver(Bullet({-2.0f, -10.0f, 0.0f}, {-2.0f, 10.0f, 0.0f}, 40.0f));
    EXPECT_EQ(breakable->GetBulletHitPoints(), -30.0f);
    EXPECT_EQ(breakable->GetHealth(), 200.0f); // bullets in flight never touch the health

    THitRecord hit;
    // The ray test still answers after the points are gone. The body index is the shape's place in
    // the list, and the squared distance of 100 runs from the start at y = 10 to the sphere's
    // centre, not to its surface, which would give about 90.
    EXPECT_TRUE(breakable->RayTest({{2.0f, 10.0f, 0.0f}, {2.0f, -10.0f, 0.0f}, 0.05f}, hit));
    EXPECT_EQ(hit.object, object);
    EXPECT_EQ(hit.bodyIndex, 1);
    EXPECT_NEAR(hit.distanceSq, 100.0f, 1e-3f);
}

TEST_F(CBreakableComponentTest, AShotIsTakenExactlyWhenOneOfTheShapesTakesIt) {
    CComponentBreakable record = Thresholds(false);
    // A capsule at x = -2 lying along y from -1 to 1, and a sphere at x = 2, both of radius 0.5.
    record.capsules.push_back({1000.0f, 1, 2.0f, 0.5f, {-2.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, ""});
    record.capsules.push_back({0.0f, 3, 0.0f, 0.5f, {2.0f, 0.0f, 0.0f}, {}, ""});
    CGameObject* object = nullptr;
    CBreakableComponent* breakable = MakeBreakable(object, record);
    // The reference for RayTest: it asks every shape in turn, so a shot that RayTest rejects too
    // early shows up as a difference.
    const auto anyShapeTakes = [&](const SCapsule& shot) {
        for (const std::unique_ptr<CHitShape>& shape : breakable->GetHitShapes()) {
            vector3df nearest;
            vector3df contact;
            if (shape->TestCapsule(shot, nearest, contact)) {
                return true;
            }
        }
        return false;
    };
    // Vertical shots of radius 0.05: reaching 0.55 from a shape's axis or centre they graze it.
    const struct {
        vector3df at;
        bool taken;
    } grazes[] = {
        {{2.549f, 0.0f, 0.0f}, true},  {{2.551f, 0.0f, 0.0f}, false}, // beside the sphere
        {{-2.0f, 1.549f, 0.0f}, true}, {{-2.0f, 1.551f, 0.0f}, false}, // beyond the capsule's end
        {{-2.549f, 0.5f, 0.0f}, true}, {{-2.551f, 0.5f, 0.0f}, false}, // beside the capsule
    };
    // Wherever the object stands, once its update has placed the shapes.
    for (const vector3df& place : {vector3df(), vector3df(30.0f, -40.0f, 1.5f)}) {
        object->SetPosition(place);
        breakable->Update(0);
        for (const auto& graze : grazes) {
            THitRecord hit;
            const vector3df at = place + graze.at;
            EXPECT_EQ(breakable->RayTest({at + vector3df(0, 0, 10), at - vector3df(0, 0, 10), 0.05f}, hit), graze.taken)
                << graze.at.X << " " << graze.at.Y;
        }
        int taken = 0;
        // At height 0.3 above the shapes' centres a shot reaches the sphere from about 0.46 to the
        // side, the root of 0.55² - 0.3². The fine steps in x therefore cross many edges between
        // hit and miss.
        for (float x = -3.0f; x <= 3.0f; x += 0.01f) {
            for (float y = -2.0f; y <= 2.0f; y += 0.1f) {
                // Level shots across the object at 45 degrees, starting and ending near it.
                const SCapsule shot{place + vector3df(x - 1.0f, y - 1.0f, 0.3f), place + vector3df(x, y, 0.3f), 0.05f};
                THitRecord hit;
                const bool expected = anyShapeTakes(shot);
                // An assertion stops at the first difference instead of reporting thousands of
                // shots.
                ASSERT_EQ(breakable->RayTest(shot, hit), expected) << x << " " << y;
                taken += expected ? 1 : 0;
            }
        }
        // Both sides would also agree if no shot ever hit, so a fair number of hits is required.
        EXPECT_GT(taken, 100);
    }
}

TEST_F(CBreakableComponentTest, NothingReachesADisabledBreakableOrADeadObject) {
    CGameObject* object = nullptr;
    CBreakableComponent* breakable = MakeBreakable(object, Thresholds(false));
    breakable->SetEnabled(false);
    PostAndDeliver(Explosion({}, 100.0f, 10.0f));
    EXPECT_EQ(breakable->GetHealth(), 200.0f);
    // Enabled again first, so that only the health component at zero can hold back the second
    // explosion.
    breakable->SetEnabled(true);
    auto* health = new CHealthComponent(object);
    health->SetHealth(0.0f);
    object->AddComponent(health);
    PostAndDeliver(Explosion({}, 100.0f, 10.0f));
    EXPECT_EQ(breakable->GetHealth(), 200.0f);
}

TEST_F(CBreakableComponentTest, AnEmitterWithinRangeBreaksItWithTenHalfStrengthExplosions) {
    CGameObject* object = nullptr;
    CBreakableComponent* breakable = MakeBreakable(object, Thresholds(false));
    CGameObject& source = MakeObject(2);
    source.SetPosition({5.0f, 0.0f, 0.0f});
    CComponentDamageEmitter& emitterRecord = Keep(CComponentDamageEmitter{});
    emitterRecord.damageRate = 100;
    emitterRecord.radius = 10.0f;
    emitterRecord.duration = 1000;
    auto* emitter = AddComponent<CDamageEmitterComponent>(source, CDamageEmitterComponent::kTypeId, &emitterRecord);
    source.Init(nullptr);
    Command(source, "activate");
    // Twelve frames of 100 ms outlast the duration of 1000 ms, so the last two must add no damage.
    // The global update in each frame delivers the explosion just posted.
    for (int frame = 0; frame < 12; ++frame) {
        emitter->Update(100);
        global.Update();
    }
    // Ten explosions of 10 at half strength.
    EXPECT_EQ(breakable->GetHealth(), 150.0f);
    // At distance 5 of 10 each explosion takes 5, and ten of them take 50. The 150 left are
    // exactly 75 percent, and the first state is taken, so a threshold includes its own value.
    EXPECT_EQ(states->GetCurrentState(0), 1);
    EXPECT_FALSE(emitter->IsActive());
}

} // namespace

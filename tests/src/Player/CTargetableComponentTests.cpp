/*
 * Checks a targetable component from its data to its effects: the bodies it builds from capsules,
 * the shots, rays and picks that meet them, the melee sectors around it, and its hit and death
 * effects. A helper builds each target by adding the components, initialising and activating the
 * object, and then placing the bodies with UpdateBodies. A test that moves an owner or bone calls
 * UpdateBodies again before it fires rays, unless it moves the bodies by message. Melee tests also
 * need a navigation mesh in the zone, which the objects share and leave before it is destroyed.
 */
#include "Player/CTargetableComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Level/CZone.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Player/CProjectileComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/THitRecord.h"
#include "Render/CEffectsManager.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantor::core::vector3df;

// A height of 0 makes the body a sphere of the given radius; the tests use this wherever the
// shape's direction does not matter.
CContainerCapsule__ Capsule(float height, float radius, const vector3df& offset, float factor = 1.0f) {
    CContainerCapsule__ capsule;
    capsule.height = height;
    capsule.radius = radius;
    capsule.offset = offset;
    capsule.damageFactor = factor;
    return capsule;
}

class CTargetableComponentTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterPlayerComponents();
    }
    void TearDown() override {
        // The zone is a member of this fixture and is destroyed before the base's objects, so they
        // leave it first.
        for (const std::unique_ptr<CGameObject>& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    // An object at the position with an active targetable of the capsules; radius > 0 gives it an
    // actor's capsule of that radius (and so a melee ring).
    CTargetableComponent* MakeTarget(CGameObject*& object, const std::vector<CContainerCapsule__>& capsules,
                                     const vector3df& position = {}, float radius = 0.0f,
                                     CComponentTargetable data = {}) {
        object = &MakeObject();
        object->SetPosition(position);
        // With a radius of 0 the object gets neither component, and its targetable then has no
        // melee sectors.
        if (radius > 0.0f) {
            CComponentActorsCollision collision;
            collision.radiusScale = radius;
            collision.heightScale = 2.0f * radius;
            AddComponent(*object, COMPONENT_ACTORS_COLLISION, &Keep(collision));
            AddComponent(*object, COMPONENT_GROUND_NAVIGATION, &Keep(CComponentGroundNavigation()));
        }
        // These two fields are set over whatever the caller's data holds, so the capsules argument
        // counts and not data.capsules. The component is handed the record's address, hence Keep,
        // which holds the record beyond this call.
        data.activeAtStart = true;
        data.capsules = capsules;
        auto* targetable = AddComponent<CTargetableComponent>(*object, COMPONENT_TARGETABLE, &Keep(data));
        object->Init(nullptr);
        object->SetActive(true);
        // The bodies are brought to the owner's place here. A test that changes the position
        // afterwards has to call UpdateBodies again before the bodies follow.
        targetable->UpdateBodies();
        return targetable;
    }
    // A flat square of navigation mesh, 400 wide around the origin, over a floor of the level's collision
    // that the ground rays meet.
    void GiveFlatNavMesh(CGameObject& object) {
        NavMeshBuilder mesh;
        // The two triangles share the diagonal from (-200, -200) to (200, 200), which joins them
        // into one walkable square.
        mesh.AddPolygon({{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}});
        mesh.AddPolygon({{-200, -200, 0}, {200, 200, 0}, {-200, 200, 0}});
        GiveNavMesh(object, mesh);
    }
    void GiveNavMesh(CGameObject& object, const NavMeshBuilder& mesh) {
        // A test may give a second mesh to replace the first. The collision floor is the same for
        // all of them and is built only once.
        if (!floorBuilt) {
            BuildWorld(250.0f, 0, {});
            floorBuilt = true;
        }
        zone.SetNavMesh(mesh.BuildMesh());
        object.SetZone(&zone);
    }

    // A ray along y through x with the shots' own filter, as a shot fired this frame would test it.
    bool FlightRayHits(float x) {
        vector3df point;
        vector3df normal;
        // The ray runs from y = 0 to y = 20, so targets placed at y = 10 stand halfway along it
        // and x alone decides which of them is met.
        return physics.RayTest({x, 0, 0}, {x, 20, 0}, point, normal, CProjectileComponent::kFlightGroup,
                               CProjectileComponent::kFlightMask);
    }

    CZone zone;
    bool floorBuilt = false;
};

TEST_F(CTargetableComponentTest, BodiesAreBuiltOnceWithFactorsKindsAndTheHeadBody) {
    struct Case {
        std::vector<float> factors;
        int head; // index of the head body, -1 for none
    };
    const Case cases[] = {
        {{1.0f, 0.5f}, -1},      // none above 1: no head body
        {{1.5f, 3.0f, 2.0f}, 1}, // the largest
        {{2.0f, 1.0f, 2.0f}, 0}, // two equal largest: the first
        {{-1.0f, 4.0f}, 1},      // negative becomes 0
    };
    for (const Case& c : cases) {
        std::vector<CContainerCapsule__> capsules;
        for (size_t i = 0; i < c.factors.size(); ++i) {
            // The first capsule has height 0 and becomes a sphere, the others stay capsules. Each
            // centre lies one unit above the one before.
            capsules.push_back(Capsule(i == 0 ? 0.0f : 1.0f, 0.5f, {0, 0, static_cast<float>(i)}, c.factors[i]));
        }
        CGameObject* object = nullptr;
        CTargetableComponent* targetable = MakeTarget(object, capsules);
        const auto& bodies = targetable->GetBodies();
        ASSERT_EQ(bodies.size(), c.factors.size());
        EXPECT_EQ(bodies[0]->GetKind(), CPhysicsCollisionBody::KIND_SPHERE); // height 0
        EXPECT_EQ(bodies[1]->GetKind(), CPhysicsCollisionBody::KIND_CAPSULE);
        EXPECT_GE(bodies[0]->GetDamageFactor(), 0.0f);
        // The head body is compared by address, so with two equal factors the test can tell the
        // first body from the other one.
        EXPECT_EQ(targetable->GetHeadBody(), c.head < 0 ? nullptr : bodies[static_cast<size_t>(c.head)].get());
        EXPECT_EQ(bodies[0]->GetGroup(), CTargetableComponent::kGroupOther);
        EXPECT_EQ(bodies[0]->GetMask(), CTargetableComponent::kBodyMask);

        // A second Init builds no second set and keeps the run-time active flag.
        targetable->SetActive(false);
        // The data says active at start. If a second Init applied that again, the flag cleared
        // just above would be set once more.
        targetable->Init();
        EXPECT_EQ(targetable->GetBodies().size(), c.factors.size());
        EXPECT_FALSE(targetable->IsActive());
    }
}

TEST_F(CTargetableComponentTest, TheBodyWhoseAxisTheShotPassesClosestWinsNearerThanAnEarlierHit) {
    // Two overlapping upright capsules at x = 0 and x = 0.3; a sphere head above.
    CGameObject* object = nullptr;
    CTargetableComponent* targetable = MakeTarget(
        object, {Capsule(1.0f, 0.5f, {0, 0, 1}), Capsule(1.0f, 0.5f, {0.3f, 0, 1}), Capsule(0, 0.3f, {0, 0, 2.5f}, 2)},
        {10, 0, 0});
    struct Case {
        float x;  // the shot runs along -y at this x (relative to the object) and height 1
        int body; // expected body, -1 for no hit
    };
    // At 0.28 the shot is inside both capsules, but passes the second axis at 0.02 and the first
    // at 0.28, so body 1 wins. At 0.1 the distances are 0.1 and 0.2, and body 0 wins. At 2.0 the
    // nearer axis is 1.7 away, more than the radii 0.5 + 0.05 together.
    for (const Case& c : {Case{0.0f, 0}, Case{0.28f, 1}, Case{0.1f, 0}, Case{0.5f, 1}, Case{2.0f, -1}}) {
        THitRecord hit;
        const SCapsule shot{{10 + c.x, 10, 1}, {10 + c.x, -10, 1}, 0.05f};
        EXPECT_EQ(targetable->HitTest(shot, hit, 0), c.body >= 0) << c.x;
        EXPECT_EQ(hit.bodyIndex, c.body) << c.x;
        if (c.body >= 0) {
            EXPECT_EQ(hit.object, object);
            EXPECT_EQ(hit.body, targetable->GetBodies()[static_cast<size_t>(c.body)].get());
            EXPECT_NEAR(hit.point.X, 10 + c.x, 1e-4f);
            // The offset is measured from the owner at x = 10 and not from the body that was hit:
            // for the shot at 0.28 it is 0.28, although body 1 has its axis at 0.3.
            EXPECT_NEAR(hit.offset.X, c.x, 1e-4f);
        }
    }
    // The head sphere carries its factor.
    THitRecord head;
    // At height 2.5 the shot passes above both upright capsules and through the centre of the
    // sphere.
    ASSERT_TRUE(targetable->HitTest({{10, 10, 2.5f}, {10, -10, 2.5f}, 0.05f}, head, 0));
    EXPECT_EQ(head.bodyIndex, 2);
    EXPECT_EQ(head.zoneFactor, 2.0f);

    // A hit already in the record nearer than this one wins.
    THitRecord earlier;
    earlier.object = object;
    // A squared distance of 4 means 2 units, while this target lies about 10 from the start of the
    // shot. The rejected test must also leave the record as it was.
    earlier.distanceSq = 4.0f;
    EXPECT_FALSE(targetable->HitTest({{10, 10, 1}, {10, -10, 1}, 0.05f}, earlier, 0));
    EXPECT_EQ(earlier.distanceSq, 4.0f);

    // Inactive: nothing.
    targetable->SetActive(false);
    THitRecord none;
    EXPECT_FALSE(targetable->HitTest({{10, 10, 1}, {10, -10, 1}, 0.05f}, none, 0));
}

TEST_F(CTargetableComponentTest, NearestBodiesBySurfaceAndByCentre) {
    CGameObject* object = nullptr;
    CTargetableComponent* targetable =
        MakeTarget(object, {Capsule(2.0f, 0.5f, {0, 0, 1}, 1.0f), Capsule(0, 1.0f, {5, 0, 0}, 3.0f)});
    TNearestBody nearest;
    targetable->FindNearestBody({0, 3, 1.5f}, nearest); // 3 from the capsule's axis, ~5.8 from the sphere
    EXPECT_EQ(nearest.found, 1);
    // The radius comes off before squaring: (3 - 0.5)² = 6.25, not 9 - 0.25 = 8.75.
    EXPECT_NEAR(nearest.distanceSq, 2.5f * 2.5f, 1e-4f);
    EXPECT_NEAR(nearest.radiusSq, 0.25f, 1e-6f);
    EXPECT_EQ(nearest.damageFactor, 1.0f);
    // The point is 2 from the sphere's centre, less its radius of 1, which leaves 1. The capsule's
    // axis is 7 away.
    targetable->FindNearestBody({7, 0, 0}, nearest);
    EXPECT_NEAR(nearest.distanceSq, 1.0f, 1e-4f);
    EXPECT_EQ(nearest.damageFactor, 3.0f);

    float distanceSq = 0.0f;
    // This query measures to the centre and ignores the radius. The point lies on the sphere's
    // surface, yet the result is 1 and not 0.
    EXPECT_EQ(targetable->GetNearestBodyToPoint({4, 0, 0}, distanceSq), targetable->GetBodies()[1].get());
    EXPECT_NEAR(distanceSq, 1.0f, 1e-5f);

    CGameObject* bare = nullptr;
    CTargetableComponent* empty = MakeTarget(bare, {});
    TNearestBody untouched;
    // A value no query would produce here shows that a target without bodies does not write to the
    // record at all.
    untouched.distanceSq = 42.0f;
    empty->FindNearestBody({}, untouched);
    EXPECT_EQ(untouched.found, 0);
    EXPECT_EQ(untouched.distanceSq, 42.0f);
    // Unlike FindNearestBody, this one does write its output when there is no body: the largest
    // float, so that any real distance compares as nearer.
    EXPECT_EQ(empty->GetNearestBodyToPoint({}, distanceSq), nullptr);
    EXPECT_EQ(distanceSq, std::numeric_limits<float>::max());
    EXPECT_FALSE(empty->AreBodiesInWorld());
}

TEST_F(CTargetableComponentTest, BodiesFollowBonesAndLeaveTheWorldOnDeathOrUnload) {
    CGameObject* object = nullptr;
    std::vector<CContainerCapsule__> capsules{Capsule(0, 0.5f, {0, 0, 1})};
    capsules[0].boneName = "hand";
    CTargetableComponent* targetable = MakeTarget(object, capsules, {3, 0, 0});
    vantor::Ptr<vantor::scene::ISceneNode> bone(new vantor::scene::CEmptySceneNode(0));
    bone->setName("hand");
    bone->setPosition({0, 2, 0});
    object->GetSceneNode()->addChild(bone);
    // The object's position does not reach its scene node in this test, so the node is set to the
    // same place by hand. The bone hangs below it and takes its world position from there.
    object->GetSceneNode()->setPosition({3, 0, 0});
    // The bone has to be in the scene by now, since this call is where the body looks it up by
    // name and attaches to it.
    targetable->OnSceneNodeLoaded();
    const CPhysicsCollisionBody& body = *targetable->GetBodies()[0];
    EXPECT_TRUE(body.IsAttached());
    EXPECT_TRUE(targetable->AreBodiesInWorld());
    targetable->UpdateBodies();
    // The centre is the node at (3, 0, 0) plus the bone at (0, 2, 0) plus the capsule's own offset
    // of (0, 0, 1).
    EXPECT_NEAR(body.GetCentre().X, 3.0f, 1e-5f);
    EXPECT_NEAR(body.GetCentre().Y, 2.0f, 1e-5f);
    EXPECT_NEAR(body.GetCentre().Z, 1.0f, 1e-5f);

    // The bone is dropped from the scene: the body's counted reference keeps it alive.
    bone->remove();
    bone = nullptr;
    targetable->UpdateBodies();
    EXPECT_NEAR(body.GetCentre().Y, 2.0f, 1e-5f);

    // Moved without its node: the body moves by the offset.
    vector3df offset(0, 0, 5);
    object->SendMessage(CTargetableComponent::kMessageMoved, &offset);
    // The message moves the body at once, without UpdateBodies: the height of 1 plus the offset of
    // 5.
    EXPECT_NEAR(body.GetCentre().Z, 6.0f, 1e-5f);

    // Filters with saved copies.
    targetable->SetCollisionFilters(0, 0, true);
    EXPECT_EQ(body.GetGroup(), 0);
    // The third argument above had the old filters saved, and this brings them back.
    targetable->RestoreCollisionFilters();
    EXPECT_EQ(body.GetGroup(), CTargetableComponent::kGroupOther);

    object->SendMessage(15, nullptr);
    EXPECT_FALSE(targetable->AreBodiesInWorld());
    EXPECT_FALSE(targetable->IsEnabled());
    // The component is still disabled after the message. Whether the bodies are in the world is a
    // separate state, which can be switched back on without enabling it.
    targetable->SetBodiesInWorld(true);
    EXPECT_TRUE(targetable->AreBodiesInWorld());
    targetable->OnSceneNodeUnloaded();
    EXPECT_FALSE(targetable->AreBodiesInWorld());
}

TEST_F(CTargetableComponentTest, ABodyMovedInTheFrameMeetsRaysAtItsNewPlaceBeforeTheWorldSteps) {
    struct Case {
        const char* name;
        bool onBone;
    };
    for (const Case& c : {Case{"following the owner", false}, Case{"on a bone", true}}) {
        CGameObject* object = nullptr;
        std::vector<CContainerCapsule__> capsules{Capsule(0, 1.0f, {})};
        if (c.onBone) {
            capsules[0].boneName = "chest";
        }
        CTargetableComponent* targetable = MakeTarget(object, capsules, {0, 10, 0});
        if (c.onBone) {
            vantor::Ptr<vantor::scene::ISceneNode> bone(new vantor::scene::CEmptySceneNode(0));
            bone->setName("chest");
            object->GetSceneNode()->addChild(bone);
            // A body on a bone follows the scene node and not the object's position, so this case
            // has to move both, here and below.
            object->GetSceneNode()->setPosition({0, 10, 0});
        }
        targetable->OnSceneNodeLoaded();
        targetable->UpdateBodies();
        ASSERT_TRUE(targetable->AreBodiesInWorld()) << c.name;
        EXPECT_TRUE(FlightRayHits(0.0f)) << c.name;

        object->SetPosition({6, 10, 0});
        if (c.onBone) {
            object->GetSceneNode()->setPosition({6, 10, 0});
        }
        // The world is not stepped between the move and the rays, so UpdateBodies itself must
        // bring the body's place in the ray tests up to date. A stale place would still be hit at
        // x = 0 and missed at x = 6.
        targetable->UpdateBodies();
        EXPECT_TRUE(FlightRayHits(6.0f)) << c.name;
        EXPECT_FALSE(FlightRayHits(0.0f)) << c.name;
        // Takes the body out of the world. Left at x = 6, it would answer the ray of the next
        // case.
        targetable->OnSceneNodeUnloaded();
    }
}

// A target destroyed while its bodies stand in the world, or whose followed scene was unloaded and freed, leaves
// nothing behind that a ray could reach (AddressSanitizer watches the freed bodies, nodes and records).
TEST_F(CTargetableComponentTest, ADestroyedTargetOrAFreedSceneLeavesNothingForRaysToMeet) {
    CGameObject* object = nullptr;
    MakeTarget(object, {Capsule(1.0f, 0.5f, {})}, {0, 10, 0});
    ASSERT_TRUE(FlightRayHits(0.0f));
    // Erasing the owning pointer destroys the object while its body is still in the world; nothing
    // has taken it out beforehand.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() == object) {
            objects.erase(it);
            break;
        }
    }
    EXPECT_FALSE(FlightRayHits(0.0f));
    // The ray before the destruction hit this very object, so a pointer remembered from it would
    // now dangle.
    EXPECT_EQ(physics.GetLastHitObject(), nullptr);

    std::vector<CContainerCapsule__> capsules{Capsule(0, 1.0f, {})};
    capsules[0].boneName = "chest";
    CTargetableComponent* targetable = MakeTarget(object, capsules, {3, 10, 0});
    vantor::Ptr<vantor::scene::ISceneNode> bone(new vantor::scene::CEmptySceneNode(0));
    bone->setName("chest");
    object->GetSceneNode()->addChild(bone);
    object->GetSceneNode()->setPosition({3, 10, 0});
    targetable->OnSceneNodeLoaded();
    targetable->UpdateBodies();
    ASSERT_TRUE(FlightRayHits(3.0f));
    // The component lets go of the scene first, and only then are the bone and the node given up.
    // The UpdateBodies that follows must not reach for either of them.
    targetable->OnSceneNodeUnloaded();
    bone->remove();
    bone = nullptr;
    object->AttachSceneNode(nullptr);
    targetable->UpdateBodies();
    EXPECT_FALSE(FlightRayHits(3.0f));
    // With no bone to follow any more, the body takes its place from the owner at (3, 10, 0).
    targetable->SetBodiesInWorld(true);
    targetable->UpdateBodies();
    EXPECT_TRUE(FlightRayHits(3.0f)) << "back in the world, the body follows its owner's position";
}

// Rebuilding the broad phase keeps every body where it is: rays find them as before, and a body moved
// afterwards is found at its new place.
TEST_F(CTargetableComponentTest, RaysFindTheSameBodiesAfterTheBroadphaseIsRebuilt) {
    std::vector<CTargetableComponent*> targets;
    // Spheres of radius 1 stand 3 apart, which leaves gaps one unit wide. A ray at 1.5 past a
    // centre runs down the middle of a gap, half a unit clear of each side.
    for (int i = 0; i < 8; ++i) {
        CGameObject* object = nullptr;
        targets.push_back(MakeTarget(object, {Capsule(0, 1.0f, {})}, {3.0f * static_cast<float>(i), 10, 0}));
        targets.back()->OnSceneNodeLoaded();
        targets.back()->UpdateBodies();
    }
    physics.StepSimulation(16);
    physics.OptimizeBroadphase();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(FlightRayHits(3.0f * static_cast<float>(i))) << "target " << i;
        EXPECT_FALSE(FlightRayHits(3.0f * static_cast<float>(i) + 1.5f)) << "between targets " << i;
    }
    // Target 2 stood at x = 6. Its new place at -6 is clear of target 0, which reaches only to -1,
    // so a hit there can come from no other body.
    targets[2]->GetOwner()->SetPosition({-6, 10, 0});
    targets[2]->UpdateBodies();
    EXPECT_TRUE(FlightRayHits(-6.0f));
    EXPECT_FALSE(FlightRayHits(6.0f));
    for (CTargetableComponent* target : targets) {
        target->OnSceneNodeUnloaded();
    }
}

TEST_F(CTargetableComponentTest, TheTargetableCommandSwitchesHitTestsAtOnce) {
    CGameObject* object = nullptr;
    CTargetableComponent* targetable = MakeTarget(object, {Capsule(0, 1.0f, {})});
    targetable->SetActive(false);
    const SCapsule shot{{0, 10, 0}, {0, -10, 0}, 0.1f};
    // Words other than the exact ones change nothing, not even one that merely begins with the
    // right word. The component was switched off above, so it has to stay off.
    for (const char* argument : {"on", "", "enabled"}) {
        paramData parameter;
        parameter.text = argument;
        Command(*object, "targetable", {parameter});
        THitRecord hit;
        EXPECT_FALSE(targetable->HitTest(shot, hit, 0)) << argument;
    }
    paramData enable;
    enable.text = "enable";
    Command(*object, "other", {enable});
    EXPECT_FALSE(targetable->IsActive());
    Command(*object, "targetable", {enable});
    THitRecord hit;
    // No frame and no UpdateBodies lies between the command and this test: the switch counts for
    // the next shot.
    EXPECT_TRUE(targetable->HitTest(shot, hit, 0));
    paramData disable;
    disable.text = "disable";
    Command(*object, "targetable", {disable});
    EXPECT_FALSE(targetable->IsActive());
}

TEST_F(CTargetableComponentTest, ViewPicksTakeTheFirstBodyARayFromTheEyeReaches) {
    CGameObject* front = nullptr;
    CGameObject* back = nullptr;
    CTargetableComponent* near = MakeTarget(front, {Capsule(0, 1.0f, {})}, {0, 10, 0});
    CTargetableComponent* far = MakeTarget(back, {Capsule(0, 1.0f, {}), Capsule(0, 0.5f, {3, 0, 0})}, {0, 20, 0});
    near->OnSceneNodeLoaded();
    far->OnSceneNodeLoaded();
    SViewVolume volume; // every plane far behind: everything is inside
    for (SPlane& plane : volume.planes) {
        plane.normal = {0, 0, 1};
        plane.distance = -1000.0f;
    }
    THitRecord hit;
    ASSERT_TRUE(near->PickTest(volume, hit));
    // 100 is the square of 10, the distance from the eye to the body's centre. The near side of
    // the sphere, at 9, would give 81.
    EXPECT_EQ(hit.object, front);
    EXPECT_NEAR(hit.distanceSq, 100.0f, 1e-3f);
    // The far object's first body hides behind the near one; its second is visible.
    THitRecord second;
    // The ray to the first body runs straight through the near sphere. The ray to the second, at
    // (3, 20, 0), passes the near sphere's centre at about 1.48, outside its radius of 1.
    ASSERT_TRUE(far->PickTest(volume, second));
    EXPECT_EQ(second.object, back);
    EXPECT_NEAR(second.point.X, 3.0f, 1e-4f);
    // A volume that leaves the body outside.
    volume.planes[0].distance = 1000.0f;
    THitRecord outside;
    // One plane with the body on its outer side is enough to reject it, though the others still
    // hold it inside.
    EXPECT_FALSE(near->PickTest(volume, outside));
}

TEST_F(CTargetableComponentTest, TheMeleeRingIsSizedByTheCollisionRadius) {
    // Each step begins at the bound itself: 49.9 still gives 4 sectors and 50 gives 6. A radius of
    // 0 means no collision component, and so no ring.
    const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {49.9f, 4}, {50.0f, 6}, {100.0f, 8}, {400.0f, 16}};
    for (const auto& [radius, count] : cases) {
        CGameObject* object = nullptr;
        CTargetableComponent* targetable = MakeTarget(object, {}, {}, radius);
        EXPECT_EQ(targetable->GetMeleeSectorCount(), count) << radius;
    }
}

TEST_F(CTargetableComponentTest, MeleeSectorsLieAroundTheTargetAndAttackersGetTheirOwnSide) {
    CGameObject* target = nullptr;
    CTargetableComponent* targetable = MakeTarget(target, {}, {}, 30.0f);
    CGameObject* attacker = &MakeObject();

    // No navigation data: nothing.
    attacker->SetPosition({0, 100, 0});
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), -1);
    EXPECT_EQ(targetable->GetMeleeSectorFacing(attacker, -1), -1);
    EXPECT_FALSE(targetable->IsMeleeSectorReachable(0));

    GiveFlatNavMesh(*target);
    ASSERT_TRUE(targetable->IsMeleeSectorReachable(0));
    // Standing points lie at the collision radius plus 3, here 30 + 3. Sector 0 points along +y,
    // and the numbers run counterclockwise from there.
    const vector3df expected[] = {{0, 33, 0}, {-33, 0, 0}, {0, -33, 0}, {33, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(targetable->GetMeleeSectorPos(i).X, expected[i].X, 1e-3f) << i;
        EXPECT_NEAR(targetable->GetMeleeSectorPos(i).Y, expected[i].Y, 1e-3f) << i;
    }
    // The second argument takes the place of the usual gap of 3: 30 + 5 = 35.
    const vector3df point = targetable->GetMeleeSectorPoint(0, 5.0f);
    EXPECT_NEAR(point.Y, 35.0f, 1e-3f);

    struct Case {
        vector3df attacker;
        int32_t sector;
    };
    for (const Case& c : {Case{{0, 100, 0}, 0}, Case{{100, 0, 0}, 3}, Case{{-100, 0, 0}, 1}, Case{{0, -100, 0}, 2}}) {
        attacker->SetPosition(c.attacker);
        EXPECT_EQ(targetable->GetMeleeSectorFacing(attacker, -1), c.sector);
        EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), c.sector);
    }

    // Taken sectors: usable only by their holder; the search tries start, -1, +1 and never the opposite.
    attacker->SetPosition({0, 100, 0});
    targetable->SetMeleeSectorTaken(0, true);
    // The second argument is the sector the attacker already holds, -1 for none. A taken sector is
    // refused to others but still answers to its holder.
    EXPECT_EQ(targetable->GetMeleeSectorFacing(attacker, -1), -1);
    EXPECT_EQ(targetable->GetMeleeSectorFacing(attacker, 0), 0);
    // One step back from sector 0 wraps around to 3, and it is tried before sector 1.
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), 3);
    targetable->SetMeleeSectorTaken(3, true);
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), 1);
    targetable->SetMeleeSectorTaken(1, true);
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), -1); // sector 2 is opposite
}

TEST_F(CTargetableComponentTest, SixSectorsSearchTwoToEachSideAndTheRingFollowsMovesOfATenth) {
    CGameObject* target = nullptr;
    CTargetableComponent* targetable = MakeTarget(target, {}, {}, 60.0f);
    GiveFlatNavMesh(*target);
    ASSERT_EQ(targetable->GetMeleeSectorCount(), 6);
    CGameObject* attacker = &MakeObject();
    // The attacker stands well off the mesh, which ends at y = 200. Its direction picks the sector
    // to start from; it need not be on walkable ground itself.
    attacker->SetPosition({0, 500, 0});
    // The search starts at 0 and widens in pairs, back before forward: -1 is 5, +1 is 1, -2 is 4,
    // +2 is 2.
    const int32_t order[] = {0, 5, 1, 4, 2};
    for (const int32_t expected : order) {
        EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), expected);
        targetable->SetMeleeSectorTaken(expected, true);
    }
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), -1); // 3 is opposite

    const vector3df before = targetable->GetMeleeSectorPos(0);
    // 0.05 on each axis is a move of about 0.087, less than a tenth, so the ring stays where it
    // was built.
    target->SetPosition({0.05f, 0.05f, 0.05f});
    EXPECT_TRUE(targetable->IsMeleeSectorReachable(0));
    EXPECT_EQ(targetable->GetMeleeSectorPos(0), before);
    // The move counts from the origin, where the ring was built, and not from the last position,
    // which is only about 0.087 away. At 0.1 the ring follows.
    target->SetPosition({0.1f, 0.0f, 0.0f});
    EXPECT_TRUE(targetable->IsMeleeSectorReachable(0));
    EXPECT_NEAR(targetable->GetMeleeSectorPos(0).X, 0.1f, 1e-5f);
}

TEST_F(CTargetableComponentTest, SectorsBehindAWallAreUnreachable) {
    CGameObject* target = nullptr;
    // With a radius of 1 the standing points lie 4 from the target: sector 0 at y = 11.5 beyond
    // the wall, sector 2 at y = 3.5 in the same room.
    CTargetableComponent* targetable = MakeTarget(target, {}, {5, 7.5f, 0}, 1.0f);
    ASSERT_EQ(targetable->GetMeleeSectorCount(), 4);
    // The target stands in the lower room; the sector north of it lies in the upper room, behind the wall.
    GiveNavMesh(*target, navshapes::WalledRooms());
    const bool reachable[] = {false, true, true, true};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(targetable->IsMeleeSectorReachable(i), reachable[i]) << i;
    }
    EXPECT_NEAR(targetable->GetMeleeSectorPos(2).Y, 3.5f, 1e-3f);
}

TEST_F(CTargetableComponentTest, ARingUpdateThatFoundNothingIsNotRepeatedInTheSameFrame) {
    CGameObject* target = nullptr;
    CTargetableComponent* targetable = MakeTarget(target, {}, {}, 30.0f);
    ASSERT_EQ(targetable->GetMeleeSectorCount(), 4);
    // Islands: one under the target and one at each standing point, none joined to another, so every
    // sector projects onto the mesh but none can be walked to.
    NavMeshBuilder islands;
    for (const vector3df& centre :
         {vector3df(0, 0, 0), vector3df(0, 33, 0), vector3df(-33, 0, 0), vector3df(0, -33, 0), vector3df(33, 0, 0)}) {
        // Each island is a triangle reaching 2 units from its centre, far too small to bridge the
        // 33 units between the target and a standing point.
        islands.AddPolygon({centre + vector3df(-2, -2, 0), centre + vector3df(2, -2, 0), centre + vector3df(0, 2, 0)});
    }
    GiveNavMesh(*target, islands);
    EXPECT_FALSE(targetable->IsMeleeSectorReachable(0));

    // The ground becomes walkable within the frame: the failed update is remembered, not run again.
    GiveFlatNavMesh(*target);
    CGameObject* attacker = &MakeObject();
    attacker->SetPosition({0, 100, 0});
    EXPECT_FALSE(targetable->IsMeleeSectorReachable(0));
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), -1);

    // Once the object has had its next frame, the ring may be worked out again and finds the flat
    // mesh.
    target->Update(16);
    EXPECT_TRUE(targetable->IsMeleeSectorReachable(0));
    EXPECT_EQ(targetable->FindMeleeSector(attacker, -1), 0);
}

// Counts what reaches the component by each path.
class CountingTargetable : public CTargetableComponent {
public:
    using CTargetableComponent::CTargetableComponent;
    void OnEvent(const EventRecord* event, EventManager* sender) override {
        ++events;
        CTargetableComponent::OnEvent(event, sender);
    }
    void OnMessage(int message, void* parameter) override {
        if (message == kMessageMoved) {
            ++moves;
        }
        CTargetableComponent::OnMessage(message, parameter);
    }
    int events = 0;
    int moves = 0;
};

TEST_F(CTargetableComponentTest, ASecondInitSubscribesAndListensOnce) {
    CGameObject& object = MakeObject();
    CComponentTargetable& data = Keep(CComponentTargetable{});
    data.activeAtStart = true;
    data.capsules = {Capsule(0, 0.5f, {0, 0, 1})};
    // The component is put together by hand because it is the counting subclass. It gets its data
    // and is added to the object before the object's Init, as the component depends on both there.
    auto* targetable = new CountingTargetable(&object);
    targetable->SetData(&data);
    targetable->CreateData(nullptr);
    object.AddComponent(targetable);
    object.Init(nullptr);
    object.SetActive(true);
    Subscribe(object);
    // Init leaves its subscriptions queued on the object and Subscribe works the queue off. With
    // the queue empty here, anything found in it after the second Init would come from that call.
    ASSERT_EQ(object.GetQueuedOperationCount(), 0u);

    targetable->Init();
    EXPECT_EQ(object.GetQueuedOperationCount(), 0u) << "the second Init queued subscriptions again";
    Subscribe(object);
    ASSERT_TRUE(object.HasReceiver(EVENT_BULLET_HIT_OBJECT, targetable));
    object.SendEvent(EvBulletHitObject());
    EXPECT_EQ(targetable->events, 1);

    targetable->UpdateBodies();
    const float before = targetable->GetBodies()[0]->GetCentre().Z;
    vector3df offset(0, 0, 5);
    object.SendMessage(CTargetableComponent::kMessageMoved, &offset);
    EXPECT_EQ(targetable->moves, 1);
    // Had the component been registered twice as a listener, the offset would be applied twice and
    // the body would rise by 10.
    EXPECT_NEAR(targetable->GetBodies()[0]->GetCentre().Z, before + 5.0f, 1e-5f);
}

// Knows the damage sound as id 0 (a valid id) and hands out a playing emitter per start.
class DamageSoundRecorder : public CSoundManager {
public:
    // An id of 0 is valid and -1 means unknown, so code that took only positive ids for sounds
    // would never play this one.
    int32_t GetSoundId(const std::string& name) const override { return name == "ouch" ? 0 : -1; }
    int64_t PlaySound3D(int32_t soundId, const vector3df& /*position*/, int /*loop*/, int /*flags*/) override {
        played.push_back(soundId);
        // The handle is the number of sounds started so far, so it begins at 1 and differs for
        // each start.
        return static_cast<int64_t>(played.size());
    }
    std::vector<int32_t> played;
};

// Targets whose hit and death effects come from the level's effect pools.
class CTargetableEffectTest : public CTargetableComponentTest {
protected:
    void SetUp() override {
        // The order matters: the base sets up the world first, the library is loaded next, and the
        // pools are created last, for the effects that library names.
        CTargetableComponentTest::SetUp();
        const std::string library = tools::WriteEffectLibrary({"spark", "smoke"});
        ASSERT_TRUE(effects.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
        level.InitEffectPools();
    }
    void TearDown() override {
        // The pools are destroyed last, so they still exist while the base takes the world down
        // and effects may yet be handed back.
        CTargetableComponentTest::TearDown();
        level.DestroyPools();
    }
    CTargetableComponent* MakeEffectTarget(CGameObject*& object) {
        CComponentTargetable data;
        data.hitEffect = "spark";
        data.deathEffect = "smoke";
        data.damageSound = "ouch";
        return MakeTarget(object, {Capsule(0, 0.5f, {})}, {}, 0.0f, data);
    }
    int32_t InUse(const char* pool) const {
        return level.GetEffectPools()[static_cast<size_t>(level.FindEffectPool(pool))].pool->GetInUseCount();
    }

    CEffectsManager effects;
    DamageSoundRecorder sound;
};

TEST_F(CTargetableEffectTest, AHitEffectStartsOnlyAfterItsCooldownAndTheDamageSoundOnce) {
    // Milliseconds between two shots, and the effects they start.
    const std::pair<int, int> cases[] = {{400, 1}, {500, 1}, {501, 2}};
    for (const auto& [gap, expected] : cases) {
        sound.played.clear();
        CGameObject* object = nullptr;
        CTargetableComponent* targetable = MakeEffectTarget(object);
        int started = 0;
        // Each shot that starts an effect takes one from the pool onto the level's live list.
        const auto shoot = [&](const vector3df& point) {
            const size_t before = level.GetLiveEffects().size();
            targetable->StartHitEffect(point);
            started += static_cast<int>(level.GetLiveEffects().size() - before);
        };
        shoot({0, 0, 1});
        EXPECT_NE(targetable->GetHitEffect(), nullptr) << gap;
        // The frame's milliseconds are what the cooldown runs on, so this one update stands for
        // the whole gap between the shots.
        object->Update(gap);
        shoot({0, 0, 2});
        EXPECT_EQ(started, expected) << gap;
        // One sound for both shots, even in the case of 501 ms where the second shot starts
        // another effect.
        EXPECT_EQ(sound.played, std::vector<int32_t>{0}) << gap;
        EXPECT_NE(targetable->GetDamageSoundHandle(), CSoundManager::kNoEmitter) << gap;
        // Gives the effects back to their pools, so the next case does not begin with some of them
        // still in use.
        object->Reset();
    }
}

TEST_F(CTargetableEffectTest, ResetHandsPlayingEffectsBackToTheirPools) {
    CGameObject* object = nullptr;
    CTargetableComponent* targetable = MakeEffectTarget(object);
    targetable->StartHitEffect({0, 0, 1});
    targetable->StartDeathEffect();
    ASSERT_NE(targetable->GetHitEffect(), nullptr);
    ASSERT_NE(targetable->GetDeathEffect(), nullptr);
    EXPECT_EQ(InUse("spark"), 1);
    EXPECT_EQ(InUse("smoke"), 1);

    // Reset has to do three things for each effect: clear the component's pointer, return the
    // effect to its pool, and take it off the level's live list. The checks below cover each of
    // them, since a pooled effect still on the live list could be handed out twice.
    object->Reset();
    EXPECT_EQ(targetable->GetHitEffect(), nullptr);
    EXPECT_EQ(targetable->GetDeathEffect(), nullptr);
    EXPECT_EQ(InUse("spark"), 0);
    EXPECT_EQ(InUse("smoke"), 0);
    EXPECT_TRUE(level.GetLiveEffects().empty());
}

} // namespace

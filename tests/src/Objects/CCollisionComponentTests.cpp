/*
 * Checks how a collision component turns the mesh file behind its record into physics bodies,
 * mostly by casting vertical rays through the world and looking at what they hit. A test writes
 * the mesh first, then makes the object, because the triangles are read as soon as the component
 * gets its record. Init then builds the bodies, and most tests call LoadSceneNode before they cast
 * rays. Later steps move, disable, hide or destroy the owner and check that the bodies follow
 * suit. The physics world, level, options and object list come from the shared fixture.
 */
#include "Objects/CCollisionComponent.h"

#include "Events/GameEvents.h"
#include "Level/CCollisionObject.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Player/CHealthComponent.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using vantor::core::vector3df;

class CCollisionComponentTest : public tests::ComponentWorldTest {
protected:
    // An object at the position whose collision record names "crate.bdae".
    CCollisionComponent* MakeCrate(CGameObject*& object, const vector3df& position, bool isStatic = false) {
        // The component is given a pointer to the record, so the record lives in the fixture's
        // keeping and not on this stack frame.
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/crate.bdae";
        record.isStatic = isStatic;
        object = &MakeObject();
        // Must come before Init for a static crate, whose mesh stays at the place where it was
        // built.
        object->SetPosition(position);
        return AddComponent<CCollisionComponent>(*object, COMPONENT_COLLISION, &record);
    }
    // A floor of half size 1 at height 0 in the object's space.
    void WriteCrate(const std::vector<SColTriGroup>& groups = {MakeFloorGroup("", 1.0f, 0.0f, 3)}) {
        // The record names a .bdae model while the mesh is stored as .col under the same base
        // name; the component derives one path from the other.
        WriteData("props/crate.col", WriteCollisionMesh(groups));
    }
    // The height where a vertical ray at (x, y) hits, or nothing.
    std::optional<float> HitHeight(float x, float y, uint16_t mask = 0xFFFF) {
        vector3df point;
        vector3df normal;
        // The ray starts at height 50 and goes down, so the topmost surface that the mask lets it
        // meet is the one returned.
        if (!physics.RayTest({x, y, 50.0f}, {x, y, -50.0f}, point, normal, 1, mask)) {
            return std::nullopt;
        }
        return point.Z;
    }
};

TEST_F(CCollisionComponentTest, MeshCollidesAtTheObjectsPlaceAndFollowsItsMovingNode) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(collision->GetTriangleGroups().size(), 1u);
    crate->Init(nullptr);
    crate->LoadSceneNode();
    EXPECT_TRUE(collision->GetTriangleGroups().empty()); // the triangles were handed over
    ASSERT_EQ(collision->GetBodies().size(), 1u);
    EXPECT_EQ(collision->GetBodies()[0]->GetCollisionGroup(), CPhysicsWorld::kMovableMeshGroup);

    // The floor reaches 1 unit each way from the crate at x = 10, so x = 10.5 is inside its 9 to
    // 11 span and the origin is outside.
    ASSERT_TRUE(HitHeight(10.5f, 0.5f).has_value());
    EXPECT_NEAR(*HitHeight(10.5f, 0.5f), 0.0f, 1e-4f);
    // Both getters describe the latest ray, so they are read before the next one is cast.
    EXPECT_EQ(physics.GetLastHitObject(), crate);
    EXPECT_EQ(physics.GetLastHitMaterial(), 3);
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());

    tests::EventLog moved;
    global.AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, &moved);
    // The dispatcher runs once between registering the log and moving the crate. The move event is
    // then expected from the component's own update, with no further dispatch.
    global.Update();
    crate->SetPosition({20.0f, 0.0f, 3.0f});
    collision->Update(16);
    ASSERT_TRUE(HitHeight(20.2f, -0.3f).has_value());
    EXPECT_NEAR(*HitHeight(20.2f, -0.3f), 3.0f, 1e-4f);
    EXPECT_FALSE(HitHeight(10.5f, 0.5f).has_value());
    ASSERT_EQ(moved.ids, std::vector<int32_t>{EVENT_DYNAMIC_OBJECT_MOVED});
    const auto& event = moved.As<EvDynamicObjectMoved>(0);
    // The event carries the difference and not the new place: x goes from 10 to 20, z from 0 to 3.
    EXPECT_EQ(event.movement[0], 10.0f);
    EXPECT_EQ(event.movement[2], 3.0f);
    collision->Update(16); // standing still reports a zero move
    ASSERT_EQ(moved.ids.size(), 2u);
    const auto& still = moved.As<EvDynamicObjectMoved>(1);
    EXPECT_EQ(vector3df(still.movement[0], still.movement[1], still.movement[2]), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(CCollisionComponentTest, StaticMeshStaysWhereItWasBuilt) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {0.0f, 0.0f, 1.0f}, true);
    crate->Init(nullptr);
    crate->LoadSceneNode();
    EXPECT_EQ(collision->GetBodies()[0]->GetCollisionGroup(), CPhysicsWorld::kStaticMeshGroup);
    crate->SetPosition({30.0f, 0.0f, 1.0f});
    collision->Update(16);
    // The object now stands at x = 30, but the ray still hits at the origin and misses at 30: a
    // static body does not follow its object.
    EXPECT_TRUE(HitHeight(0.0f, 0.0f).has_value());
    EXPECT_FALSE(HitHeight(30.0f, 0.0f).has_value());
}

TEST_F(CCollisionComponentTest, ShootThroughTrianglesHaveABodyOfTheirOwnThatShotsPass) {
    // The glass lies 2 above the floor and covers the same square, so the height returned tells
    // which body stopped the ray: 2 for the glass, 0 for the floor.
    SColTriGroup glass = MakeFloorGroup("glass", 1.0f, 2.0f, 19);
    WriteCrate({MakeFloorGroup("floor", 1.0f, 0.0f, 3), glass});
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {}, true);
    crate->Init(nullptr);
    crate->LoadSceneNode();
    ASSERT_EQ(collision->GetBodies().size(), 2u);
    EXPECT_EQ(collision->FindBodyByGroup(CPhysicsWorld::kShootThroughGroup)->GetNodeName(), "glass");
    // A group that no body has gives null, not some default body.
    EXPECT_EQ(collision->FindBodyByGroup(0), nullptr);
    // This mask and the next differ only in bit 0x0800, so that bit alone decides whether a ray
    // meets the shoot-through body.
    EXPECT_NEAR(*HitHeight(0.1f, 0.1f, 0x76F7), 0.0f, 1e-4f); // weapon shots pass the glass
    EXPECT_NEAR(*HitHeight(0.1f, 0.1f, 0x7EF7), 2.0f, 1e-4f); // sight rays stop on it
    EXPECT_EQ(physics.GetLastHitMaterial(), 19);
}

TEST_F(CCollisionComponentTest, AScaledOwnerScalesItsMesh) {
    WriteCrate();
    CGameObject* crate = nullptr;
    MakeCrate(crate, {}, true);
    // Set before Init, so the bodies are built at this scale. The half size becomes 3 along x and
    // stays 1 along y: x = 2.5 is a hit, y = 1.5 a miss.
    crate->SetScale({3.0f, 1.0f, 1.0f});
    crate->Init(nullptr);
    crate->LoadSceneNode();
    EXPECT_TRUE(HitHeight(2.5f, 0.5f).has_value());
    EXPECT_FALSE(HitHeight(0.5f, 1.5f).has_value());
}

TEST_F(CCollisionComponentTest, SecondInitBuildsNothingAndRegistersOnce) {
    WriteCrate();
    CZone zone;
    zone.SetCollisionZoneIndex(2);
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {});
    crate->SetZone(&zone);
    crate->Init(&zone);
    crate->Init(&zone);
    EXPECT_EQ(collision->GetBodies().size(), 1u);
    EXPECT_EQ(physics.GetMeshCollisionObjects().size(), 1u);
    // The component is listed under its zone's collision index, and comparing the whole list shows
    // that the second Init did not add it twice.
    EXPECT_EQ(level.GetCollisionZoneSet().GetComponents(2), std::vector<CCollisionComponent*>{collision});

    CZone outside;
    // Index -1 puts the component in no list: list 2 keeps its single entry and list 0 stays
    // empty.
    outside.SetCollisionZoneIndex(-1);
    CGameObject* other = nullptr;
    MakeCrate(other, {});
    other->Init(&outside);
    EXPECT_EQ(level.GetCollisionZoneSet().GetComponents(2).size(), 1u);
    EXPECT_TRUE(level.GetCollisionZoneSet().GetComponents(0).empty());
    // The zones are locals and end before the fixture's objects do, so the objects must let go of
    // them here.
    crate->SetZone(nullptr);
    other->SetZone(nullptr);
}

TEST_F(CCollisionComponentTest, DisablingKeepsBodiesInTheWorldCollidingWithNothing) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {});
    crate->Init(nullptr);
    crate->LoadSceneNode();
    // A pair set by hand, so that enabling again can be seen to bring back these values and not
    // the ones the body was built with.
    collision->SetCollisionFilter(0x0040, 0x00FF);
    CCollisionObject* body = collision->GetBodies()[0];

    collision->SetEnabled(false);
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_EQ(body->GetCollisionGroup(), 0);
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());
    collision->SetEnabled(false); // no change: the saved pair stays
    collision->SetEnabled(true);
    EXPECT_EQ(body->GetCollisionGroup(), 0x0040);
    EXPECT_EQ(body->GetCollisionMask(), 0x00FF);
    collision->SetEnabled(true);
    EXPECT_EQ(body->GetCollisionGroup(), 0x0040);
    EXPECT_TRUE(HitHeight(0.0f, 0.0f).has_value());

    // Game object filters reach the bodies and come back.
    crate->SetCollisionFilters(0, 0, false);
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());
    crate->RestoreCollisionFilters();
    EXPECT_EQ(body->GetCollisionGroup(), 0x0040);
}

TEST_F(CCollisionComponentTest, HealthRecordsFirstFlagKeepsCollisionOn) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {});
    CComponentHealth& health = Keep(CComponentHealth{});
    // With this flag in the owner's health record, the collision component ignores a request to
    // switch itself off.
    health.keepCorpse = true;
    auto* healthComponent = new CHealthComponent(crate);
    healthComponent->SetData(&health);
    crate->AddComponent(healthComponent);
    crate->Init(nullptr);
    collision->SetEnabled(false);
    EXPECT_TRUE(collision->IsEnabled());
    EXPECT_TRUE(healthComponent->GetDeathListeners().HasType(COMPONENT_COLLISION));
}

TEST_F(CCollisionComponentTest, HiddenOwnerStartsOutOfTheWorldUntilItsNodeLoads) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {});
    // Hidden before Init, so the body is built but not yet added to the world; loading the node
    // adds it.
    crate->SetNodeVisible(false);
    crate->Init(nullptr);
    EXPECT_FALSE(collision->GetBodies()[0]->IsInWorld());
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());
    crate->LoadSceneNode();
    EXPECT_TRUE(HitHeight(0.0f, 0.0f).has_value());
    crate->UnloadSceneNode();
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());
}

TEST_F(CCollisionComponentTest, LowGeometryPrefersTheLowCollisionFile) {
    WriteCrate();
    // The two files differ in height, 0 against 7, so the ray shows which one was used.
    WriteData("props/crate_low.col", WriteCollisionMesh({MakeFloorGroup("", 1.0f, 7.0f, 3)}));
    // Must be set before the crate is made, since the file is chosen and read when the record is
    // attached.
    options.geometryLevel = 1;
    CGameObject* crate = nullptr;
    MakeCrate(crate, {}, true);
    crate->Init(nullptr);
    crate->LoadSceneNode();
    EXPECT_NEAR(*HitHeight(0.0f, 0.0f), 7.0f, 1e-4f);
}

TEST_F(CCollisionComponentTest, MissingOrDamagedFilesGiveNoCollision) {
    CGameObject* missing = nullptr;
    // Runs while no mesh has been written, so it must stay ahead of the write below.
    EXPECT_TRUE(MakeCrate(missing, {})->GetTriangleGroups().empty());
    // Keeps only the first 30 bytes, which cuts the mesh off partway.
    WriteData("props/crate.col", WriteCollisionMesh({MakeFloorGroup("", 1.0f, 0.0f, 3)}).substr(0, 30));
    CGameObject* damaged = nullptr;
    CCollisionComponent* collision = MakeCrate(damaged, {});
    damaged->Init(nullptr);
    EXPECT_TRUE(collision->GetBodies().empty());
}

TEST_F(CCollisionComponentTest, BodiesOutliveNeitherTheirComponentNorTheWorld) {
    WriteCrate();
    CGameObject* crate = nullptr;
    CCollisionComponent* collision = MakeCrate(crate, {});
    crate->Init(nullptr);
    crate->LoadSceneNode();
    // Taken now because the component that could return it is gone after the clear.
    CCollisionObject* body = collision->GetBodies()[0];
    objects.clear();
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_EQ(body->GetOwner(), nullptr);
    EXPECT_FALSE(HitHeight(0.0f, 0.0f).has_value());
    EXPECT_TRUE(level.GetCollisionZoneSet().GetComponents(0).empty());

    CGameObject* second = nullptr;
    CCollisionComponent* survivor = MakeCrate(second, {});
    second->Init(nullptr);
    ASSERT_EQ(survivor->GetBodies().size(), 1u);
    // The reverse order: the world goes first while the component lives on, and the component must
    // then hold no bodies.
    physics.DestroyWorld();
    EXPECT_TRUE(survivor->GetBodies().empty());
}

} // namespace

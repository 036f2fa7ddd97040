// The level meshes in the physics world: how a collision file's groups become Bullet meshes (kinds, groups,
// scale, winding, per-triangle materials from the world's table), what a new level's world keeps, and the
// bounds of all meshes.
#include "Level/CCollisionObject.h"
#include "Level/CZone.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Physics/CPhysicsWorld.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <BulletCollision/CollisionShapes/btMultimaterialTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::triangle3df;
using vantor::core::vector3df;

// One triangle of a Bullet mesh as the mesh holds it: its three indexed corners and its material entry.
struct SMeshTriangle {
    // Positions in the mesh's vertex array, kept in the order the face stores them, so that a test
    // can read the winding from them.
    int index[3] = {};
    // corner[i] is the vertex that index[i] names, in the mesh's own space: the object's world
    // transform is not applied.
    btVector3 corner[3];
    float friction = 0.0f;
    float restitution = 0.0f;
};

// Copies part 0 of the object's mesh out of Bullet's raw arrays, one entry per face in Bullet's
// order. The object's shape must be a multimaterial triangle mesh, since the cast below is
// unchecked.
std::vector<SMeshTriangle> ReadMesh(const CCollisionObject& object) {
    // Bullet answers a triangle's material only through a non-const shape.
    auto* shape = static_cast<btMultimaterialTriangleMeshShape*>(object.GetBulletObject()->getCollisionShape());
    const btStridingMeshInterface* mesh = shape->getMeshInterface();
    const unsigned char* vertices = nullptr;
    const unsigned char* indices = nullptr;
    int vertexCount = 0;
    int faceCount = 0;
    int vertexStride = 0;
    int indexStride = 0;
    PHY_ScalarType vertexType = PHY_FLOAT;
    PHY_ScalarType indexType = PHY_INTEGER;
    // Bullet fills in the base pointers, counts and strides of part 0. The pointers are for
    // reading between this call and the unlock at the end, so everything needed is copied out in
    // between.
    mesh->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices, indexStride,
                                           faceCount, indexType, 0);
    std::vector<SMeshTriangle> triangles(static_cast<size_t>(faceCount));
    for (int t = 0; t < faceCount; ++t) {
        SMeshTriangle& triangle = triangles[static_cast<size_t>(t)];
        // Strides count bytes, so the offset is added to the byte pointer before the cast. The
        // cast takes the indices as 32-bit ints, and the one below takes the coordinates as
        // floats.
        const auto* face = reinterpret_cast<const int*>(indices + static_cast<size_t>(t) * indexStride);
        for (int i = 0; i < 3; ++i) {
            triangle.index[i] = face[i];
            const auto* v = reinterpret_cast<const float*>(vertices + static_cast<size_t>(face[i]) * vertexStride);
            triangle.corner[i] = btVector3(v[0], v[1], v[2]);
        }
        // The shape looks up the material by part and triangle number, so t has to be the same
        // face number as in the index array.
        const btMaterial* material = shape->getMaterialProperties(0, t);
        triangle.friction = material->m_friction;
        triangle.restitution = material->m_restitution;
    }
    mesh->unLockReadOnlyVertexBase(0);
    return triangles;
}

// The object must already be in a Bullet world, because it has no broadphase handle before that.
uint16_t GroupOf(const CCollisionObject& object) {
    return static_cast<uint16_t>(object.GetBulletObject()->getBroadphaseHandle()->m_collisionFilterGroup);
}

// Triangle i of a strip along x: corners (i, 0, 0), (i + 1, 0, 0), (i, 1, 0).
triangle3df StripTriangle(int i) {
    // The position in the strip shows in the corners: triangle 4 starts at (4, 0, 0). A test can
    // therefore tell which source triangle ended up where in a mesh.
    const auto x = static_cast<float>(i);
    return {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
}

class PhysicsWorldMeshTest : public tests::ComponentWorldTest {
protected:
    // Makes an object whose collision comes from a file holding the one group. The file is written
    // first, and LoadSceneNode comes last, after the component has been added and Init has run.
    CGameObject& MakeMesh(const std::string& name, const SColTriGroup& group, bool isStatic,
                          const vector3df& position = {}, const vector3df& scale = {1, 1, 1}) {
        WriteData(name + ".col", WriteCollisionMesh({group}));
        // The component is handed the record's address, so the record is put in the fixture's
        // keeping and not on this function's stack.
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = isStatic;
        CGameObject& object = MakeObject();
        // Position and scale are set before anything is loaded, because the scale goes into the
        // mesh's vertices and the position into the Bullet object's transform.
        object.SetPosition(position);
        object.SetScale(scale);
        AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return object;
    }
};

TEST_F(PhysicsWorldMeshTest, AGroupBecomesAnOrdinaryAndAShootThroughMeshScaledAndWoundBackwards) {
    // Ten triangles, those at 1, 4 and 8 of the shoot-through surface 19.
    SColTriGroup group;
    group.name = "wall";
    for (int i = 0; i < 10; ++i) {
        group.triangles.push_back(StripTriangle(i));
        // One surface type per triangle, at the same position as the triangle. Types 19 and 3 are
        // mixed so that the split has to pick triangles from the middle of the group.
        group.surfaceTypes.push_back(static_cast<int8_t>(i == 1 || i == 4 || i == 8 ? 19 : 3));
    }
    const struct {
        bool isStatic;
        uint16_t ordinaryGroup;
    } kinds[] = {{true, 0x0002}, {false, 0x0020}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.isStatic ? "static" : "movable");
        // A new world drops the meshes of the previous round, so the list below holds just the two
        // made for this kind.
        physics.CreateWorld();
        MakeMesh(kind.isStatic ? "props/still" : "props/moving", group, kind.isStatic, {5, 0, 0}, {2, 1, 1});
        const auto& meshes = physics.GetMeshCollisionObjects();
        ASSERT_EQ(meshes.size(), 2u);
        // The ordinary mesh comes before the shoot-through one. Of the ten triangles it keeps 0,
        // 2, 3, 5, 6, 7 and 9.
        const CCollisionObject& ordinary = *meshes[0];
        const CCollisionObject& glass = *meshes[1];
        EXPECT_EQ(ordinary.GetTriangleCount(), 7);
        EXPECT_EQ(glass.GetTriangleCount(), 3);
        EXPECT_EQ(GroupOf(ordinary), kind.ordinaryGroup);
        EXPECT_EQ(GroupOf(glass), 0x0800);
        // 0xF7D9 is every bit of 0xFFFF except 0x0800, 0x0020, 0x0004 and 0x0002. The three mesh
        // groups checked here are among those left out, so the ordinary mesh's mask names no other
        // mesh.
        EXPECT_EQ(ordinary.GetBulletObject()->getBroadphaseHandle()->m_collisionFilterMask, 0xF7D9);
        EXPECT_EQ(ordinary.GetBulletObject()->isStaticObject(), kind.isStatic);
        // A movable mesh is kinematic: Bullet does not move it by simulation but takes its
        // transform from outside.
        EXPECT_EQ(ordinary.GetBulletObject()->isKinematicObject(), !kind.isStatic);
        // The owner's position stays out of the vertices. Were it added there too, the mesh would
        // stand at twice the offset.
        EXPECT_EQ(ordinary.GetBulletObject()->getWorldTransform().getOrigin(), btVector3(5, 0, 0));

        // Each triangle its own three vertices, x doubled by the owner's scale, indexed 3t + 2, 3t + 1, 3t.
        const std::vector<SMeshTriangle> glassTriangles = ReadMesh(glass);
        const int glassSources[] = {1, 4, 8};
        ASSERT_EQ(glassTriangles.size(), 3u);
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE(t);
            const SMeshTriangle& triangle = glassTriangles[static_cast<size_t>(t)];
            EXPECT_EQ(triangle.index[0], 3 * t + 2);
            EXPECT_EQ(triangle.index[1], 3 * t + 1);
            EXPECT_EQ(triangle.index[2], 3 * t);
            const triangle3df source = StripTriangle(glassSources[t]);
            // The reversed indices put the source's first corner last. For t = 0 the source is
            // strip triangle 1, so corner[2] is (2, 0, 0), corner[1] is (4, 0, 0) and corner[0] is
            // (2, 1, 0).
            EXPECT_EQ(triangle.corner[2], btVector3(2 * source.pointA.X, source.pointA.Y, source.pointA.Z));
            EXPECT_EQ(triangle.corner[1], btVector3(2 * source.pointB.X, source.pointB.Y, source.pointB.Z));
            EXPECT_EQ(triangle.corner[0], btVector3(2 * source.pointC.X, source.pointC.Y, source.pointC.Z));
        }
        // Strip triangle 1 went to the other mesh, so entry 1 here is strip triangle 2, whose
        // first corner x = 2 is doubled to 4.
        EXPECT_EQ(ReadMesh(ordinary)[1].corner[2], btVector3(4, 0, 0)) << "the second ordinary triangle is the third";
    }
}

TEST_F(PhysicsWorldMeshTest, SurfaceTypesFillTheMaterialTableThatANewLevelKeeps) {
    CComponentCollisionTypesInfos types;
    // Each entry is a surface type, a flag, a friction and a restitution. The types are out of
    // order, so position and type differ: position 0 describes surface 2. Types 200 and -1 fall
    // outside the material table.
    types.types = {{2, true, 0.2f, 0.25f},
                   {0, false, 0.0f, 0.05f},
                   {1, true, 0.1f, 0.15f},
                   {200, true, 9.0f, 9.0f},
                   {-1, false, 8.0f, 8.0f}};
    physics.LoadMaterialTable(&types);

    // The flag of the list's entry at a position, unless asked to skip or the position names no entry.
    const struct {
        // A position in the list above, not a surface type: position 3 gives the flag of the entry
        // for surface 200, although that type has no place in the material table.
        int32_t position;
        bool skip;
        int expected; // -1: left as it was
    } flags[] = {{0, false, 1}, {1, false, 0}, {3, false, 1}, {0, true, -1}, {5, false, -1}, {-1, false, -1}};
    for (const auto& c : flags) {
        SCOPED_TRACE(c.position);
        // The two variables start with opposite values. A write makes them equal, while a call
        // that writes nothing leaves them different, so "left alone" cannot be mistaken for either
        // flag value.
        bool flag = false;
        bool untouched = true;
        physics.GetMaterialFlag(c.position, c.skip, &flag);
        physics.GetMaterialFlag(c.position, c.skip, &untouched);
        if (c.expected < 0) {
            EXPECT_FALSE(flag);
            EXPECT_TRUE(untouched);
        } else {
            EXPECT_EQ(flag, c.expected == 1);
            EXPECT_EQ(untouched, c.expected == 1);
        }
    }

    // Triangles of surfaces 0, 1, 2, one the list does not name and one outside the table.
    SColTriGroup group;
    const int8_t surfaces[] = {0, 1, 2, 7, -3};
    for (int i = 0; i < 5; ++i) {
        group.triangles.push_back(StripTriangle(i));
        group.surfaceTypes.push_back(surfaces[i]);
    }
    // Friction and restitution for each triangle in turn. Surface 7 and surface -3 both get the
    // default pair 0.94 and 0.9.
    const float expected[][2] = {{0.0f, 0.05f}, {0.1f, 0.15f}, {0.2f, 0.25f}, {0.94f, 0.9f}, {0.94f, 0.9f}};
    MakeMesh("props/first", group, true);
    // The next level's world frees this level's meshes and keeps the table.
    physics.CreateWorld();
    EXPECT_TRUE(physics.GetMeshCollisionObjects().empty());
    // Bullet's own world must be empty as well, not just the list of meshes.
    EXPECT_EQ(physics.GetCollisionWorld()->getNumCollisionObjects(), 0);
    MakeMesh("props/second", group, true);
    // None of the five surfaces is shoot-through, so there is a single mesh and its triangles keep
    // the file's order, which lets t index the expected pairs.
    ASSERT_EQ(physics.GetMeshCollisionObjects().size(), 1u);
    const std::vector<SMeshTriangle> triangles = ReadMesh(*physics.GetMeshCollisionObjects()[0]);
    ASSERT_EQ(triangles.size(), 5u);
    for (size_t t = 0; t < triangles.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(triangles[t].friction, expected[t][0]);
        EXPECT_EQ(triangles[t].restitution, expected[t][1]);
    }
}

TEST_F(PhysicsWorldMeshTest, BoundsGrowToHoldEveryMesh) {
    aabbox3df box({0, 0, 0}, {0, 0, 0});
    physics.ExpandBoundsByMeshes(box);
    EXPECT_EQ(box, aabbox3df({0, 0, 0}, {0, 0, 0})) << "no meshes: unchanged";

    MakeMesh("props/floor", MakeFloorGroup("", 1.0f, 0.0f, 3), true, {10, 0, 2});
    // This one is movable and of surface 18, the one above static and of surface 3, so the bounds
    // are shown to take in both kinds.
    MakeMesh("props/far", MakeFloorGroup("", 2.0f, 0.0f, 18), false, {-10, 5, -3});
    physics.ExpandBoundsByMeshes(box);
    // Bullet pads a mesh's box by its collision margin.
    constexpr float kMargin = 0.04f;
    // The floor spans x 9 to 11, y -1 to 1 at z = 2; the far one spans x -12 to -8, y 3 to 7 at z
    // = -3. The expected edges are the extremes of the two. The extra 1e-4 allows for rounding.
    EXPECT_NEAR(box.MinEdge.X, -12.0f, kMargin + 1e-4f);
    EXPECT_NEAR(box.MinEdge.Y, -1.0f, kMargin + 1e-4f);
    EXPECT_NEAR(box.MinEdge.Z, -3.0f, kMargin + 1e-4f);
    EXPECT_NEAR(box.MaxEdge.X, 11.0f, kMargin + 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Y, 7.0f, kMargin + 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Z, 2.0f, kMargin + 1e-4f);
}

TEST_F(PhysicsWorldMeshTest, ZoneBoundsHoldOnlyTheMeshesOfObjectsInThatZone) {
    CZone inside;
    inside.SetId(7);
    CZone other;
    other.SetId(8);
    CGameObject& near = MakeMesh("props/near", MakeFloorGroup("", 1.0f, 0.0f, 3), true, {10, 0, 2});
    CGameObject& far = MakeMesh("props/far", MakeFloorGroup("", 2.0f, 0.0f, 3), true, {-10, 5, -3});
    // Never given a zone; it serves the query for zone -1 at the end.
    CGameObject& loose = MakeMesh("props/loose", MakeFloorGroup("", 1.0f, 0.0f, 3), true, {0, -20, 0});
    near.SetZone(&inside);
    far.SetZone(&other);

    const aabbox3df start({0, 0, 0}, {0, 0, 0});
    aabbox3df box = start;
    physics.ExpandBoundsByZoneMeshes(box, 9);
    EXPECT_EQ(box, start) << "no mesh in the zone: unchanged";
    physics.ExpandBoundsByZoneMeshes(box, 7);
    constexpr float kMargin = 0.04f + 1e-4f;
    // The box grows from what it held, so the starting origin stays inside and the minimum is 0,
    // not the mesh's own 9. The mesh in zone 8 would have pulled it to -12.
    EXPECT_NEAR(box.MinEdge.X, 0.0f, kMargin);
    EXPECT_NEAR(box.MinEdge.Y, -1.0f, kMargin);
    EXPECT_NEAR(box.MaxEdge.X, 11.0f, kMargin);
    EXPECT_NEAR(box.MaxEdge.Y, 1.0f, kMargin);
    EXPECT_NEAR(box.MaxEdge.Z, 2.0f, kMargin);
    box = start;
    physics.ExpandBoundsByZoneMeshes(box, -1);
    EXPECT_EQ(box, start) << "an object outside every zone is in none, not in zone -1";
    (void)loose;
    // The zones are locals of this test while the objects belong to the fixture and outlive them,
    // so the pointers are cleared before the zones go.
    near.SetZone(nullptr);
    far.SetZone(nullptr);
}

} // namespace

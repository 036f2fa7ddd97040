// The physics world's triangle queries: the mesh triangles around a box (in the file's winding, with their
// normals and objects, filtered by group and mask) and the clip of one triangle by the prism of another.
#include "Level/CCollisionObject.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Physics/CPhysicsWorld.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::triangle3df;
using vantor::core::vector3df;

class TriangleQueryTest : public tests::ComponentWorldTest {
protected:
    CGameObject& MakeMesh(const std::string& name, const std::vector<triangle3df>& triangles, int8_t surface,
                          const vector3df& position) {
        SColTriGroup group;
        group.triangles = triangles;
        group.surfaceTypes.assign(triangles.size(), surface);
        WriteData(name + ".col", WriteCollisionMesh({group}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = true;
        CGameObject& object = MakeObject();
        object.SetPosition(position);
        AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return object;
    }
};

TEST_F(TriangleQueryTest, TrianglesInABoxComeInWorldSpaceInTheFilesWinding) {
    // Two triangles 10 apart in the mesh's space; the object stands at x = 100.
    const triangle3df near({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const triangle3df far({10, 0, 0}, {11, 0, 0}, {10, 1, 0});
    CGameObject& object = MakeMesh("props/pair", {near, far}, 3, {100, 0, 0});
    // Shoot-through triangles (surface 18) are left out by a mask without their group.
    MakeMesh("props/glass", {near}, 18, {100, 0, 0});

    STrianglesInBox found;
    found.triangles.push_back({}); // cleared first
    CPhysicsWorld::Get()->CollectMeshTriangles(found, aabbox3df({100.2f, 0.2f, -0.5f}, {100.3f, 0.3f, 0.5f}), 216,
                                               0xF7FF);
    ASSERT_EQ(found.triangles.size(), 1u);
    ASSERT_EQ(found.normals.size(), 1u);
    ASSERT_EQ(found.objects.size(), 1u);
    EXPECT_EQ(found.triangles[0], triangle3df({100, 0, 0}, {101, 0, 0}, {100, 1, 0}));
    EXPECT_EQ(found.normals[0], vector3df(0, 0, 1));
    EXPECT_EQ(GetGameObjectOfCollider(found.objects[0]), &object);

    // A mask that names the shoot-through group finds the glass too; one that names no group finds nothing.
    CPhysicsWorld::Get()->CollectMeshTriangles(found, aabbox3df({100.2f, 0.2f, -0.5f}, {100.3f, 0.3f, 0.5f}), 216,
                                               0xFFFF);
    EXPECT_EQ(found.triangles.size(), 2u);
    CPhysicsWorld::Get()->CollectMeshTriangles(found, aabbox3df({100.2f, 0.2f, -0.5f}, {100.3f, 0.3f, 0.5f}), 216,
                                               0x0001);
    EXPECT_TRUE(found.triangles.empty());
}

TEST_F(TriangleQueryTest, ClipKeepsThePartOfTheSecondTriangleInsideTheFirstsPrism) {
    const triangle3df footprint({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    std::vector<vector3df> out;

    // A large triangle slightly below: the footprint's own corners come back, in the surface's plane.
    ASSERT_TRUE(CPhysicsWorld::IntersectTriangles(footprint,
                                                  {{-10, -10, -0.005f}, {30, -10, -0.005f}, {-10, 30, -0.005f}}, out));
    ASSERT_EQ(out.size(), 3u);
    for (const vector3df& p : out) {
        EXPECT_NEAR(p.Z, -0.005f, 1e-6f);
    }
    EXPECT_NEAR(out[0].X + out[1].X + out[2].X, 2.0f, 1e-5f);
    EXPECT_NEAR(out[0].Y + out[1].Y + out[2].Y, 2.0f, 1e-5f);

    // The unit square's lower triangle cut by the footprint's hypotenuse x + y = 2 stays whole; the triangle
    // (1, 0)-(3, 0)-(1, 2) keeps the corner triangle (1, 0)-(2, 0)-(1, 1).
    out.clear();
    ASSERT_TRUE(CPhysicsWorld::IntersectTriangles(footprint, {{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], vector3df(1, 0, 0));
    EXPECT_EQ(out[1], vector3df(2, 0, 0));
    EXPECT_EQ(out[2], vector3df(1, 1, 0));

    struct SCase {
        const char* what;
        triangle3df second;
    };
    const SCase refused[] = {
        {"wholly above the plane by more than 0.01", {{0, 0, 0.02f}, {1, 0, 0.02f}, {0, 1, 0.02f}}},
        {"the footprint wholly on one side of a wall", {{5, -1, -1}, {5, 1, -1}, {5, 0, 1}}},
        {"outside the prism", {{3, 3, 0}, {4, 3, 0}, {3, 4, 0}}},
        {"degenerate", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
    };
    for (const SCase& c : refused) {
        out.clear();
        EXPECT_FALSE(CPhysicsWorld::IntersectTriangles(footprint, c.second, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

} // namespace

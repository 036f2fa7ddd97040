#pragma once

// The course of 200 triangles the movers are measured on: a bumpy ground of 9 x 10 quads from -9 to 9 (x) and
// -10 to 10 (y), between two walls of five quads at x = -6 and x = 6 that face the middle, as one static mesh
// in a physics world of its own. The game's movers sweep the running physics world (the one made last), so
// each benchmark makes its course for as long as it runs: nothing another benchmark made or tore down in
// between (a world of its own, a level that empties the running world) reaches it.
#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vesk::bench {

inline float CourseGroundHeight(float x, float y) {
    return 0.3f * std::sin(x) * std::cos(y * 0.7f);
}

struct TriangleCourse {
    static constexpr float kWallX = 6.0f;

    CPhysicsWorld physics;
    btTriangleMesh mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;

    // Adds the triangle facing along (b - a) x (c - a); the level's meshes keep corners reversed.
    void Add(const vantor::core::vector3df& a, const vantor::core::vector3df& b, const vantor::core::vector3df& c) {
        mesh.addTriangle(btVector3(c.X, c.Y, c.Z), btVector3(b.X, b.Y, b.Z), btVector3(a.X, a.Y, a.Z));
    }
    void Quad(const vantor::core::vector3df& a, const vantor::core::vector3df& b, const vantor::core::vector3df& c,
              const vantor::core::vector3df& d) {
        Add(a, b, c);
        Add(a, c, d);
    }

    TriangleCourse() {
        physics.CreateWorld();
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 10; ++j) {
                const float x0 = -9.0f + 2.0f * static_cast<float>(i), x1 = x0 + 2.0f;
                const float y0 = -10.0f + 2.0f * static_cast<float>(j), y1 = y0 + 2.0f;
                Quad({x0, y0, CourseGroundHeight(x0, y0)}, {x1, y0, CourseGroundHeight(x1, y0)},
                     {x1, y1, CourseGroundHeight(x1, y1)}, {x0, y1, CourseGroundHeight(x0, y1)});
            }
        }
        for (int j = 0; j < 5; ++j) {
            const float y0 = -10.0f + 4.0f * static_cast<float>(j), y1 = y0 + 4.0f;
            // Both walls face the middle.
            Quad({-kWallX, y0, -1.0f}, {-kWallX, y1, -1.0f}, {-kWallX, y1, 3.0f}, {-kWallX, y0, 3.0f});
            Quad({kWallX, y1, -1.0f}, {kWallX, y0, -1.0f}, {kWallX, y0, 3.0f}, {kWallX, y1, 3.0f});
        }
        if (mesh.getNumTriangles() != 200) {
            std::fprintf(stderr, "TriangleCourse: the mesh has %d triangles\n", mesh.getNumTriangles());
            std::abort();
        }
        shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
        object.setCollisionShape(shape.get());
        physics.GetCollisionWorld()->addCollisionObject(&object, CPhysicsWorld::kStaticMeshGroup,
                                                         CPhysicsWorld::kMeshMask);
    }
    TriangleCourse(const TriangleCourse&) = delete;
    TriangleCourse& operator=(const TriangleCourse&) = delete;
    // The mesh leaves the world before the world goes (the world would reach it as it is destroyed).
    ~TriangleCourse() {
        if (btCollisionWorld* world = physics.GetCollisionWorld()) {
            world->removeCollisionObject(&object);
        }
    }
};

} // namespace vesk::bench

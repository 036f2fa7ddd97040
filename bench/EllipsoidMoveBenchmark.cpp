// The level's ellipsoid mover: CCollisionZoneSet::MoveEllipsoid of a character (radii 0.4, 0.4, 0.9) with
// one frame of gravity over a mesh of 200 triangles (bumpy ground between two walls), against the same
// collide-and-slide written with raw Bullet convexSweepTest calls of the same capsule, one per slide pass,
// as Bullet's users write it (btCollisionWorld::ClosestConvexResultCallback, no penetration allowed).
// Both sides run the same moves; the set-up checks that ours keeps the character out of the mesh.
#include "Level/CCollisionZoneSet.h"
#include "Physics/CPhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::ellipsoid {
namespace {

using vantor::core::vector3df;

constexpr int kMoves = 64;
constexpr int kFrameMs = 33;
constexpr int kPasses = 5;
const vector3df kRadii(0.4f, 0.4f, 0.9f);

struct Move {
    vector3df from;
    vector3df to;
};

float GroundHeight(float x, float y) {
    return 0.3f * std::sin(x) * std::cos(y * 0.7f);
}

// The physics world with one static mesh: a 9 x 10 quad ground from -9 to 9 and two walls of five quads.
struct World {
    CPhysicsWorld physics;
    btTriangleMesh mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;
    std::vector<Move> moves;

    // Adds the triangle facing along (b - a) x (c - a); the level's meshes keep corners reversed.
    void Add(const vector3df& a, const vector3df& b, const vector3df& c) {
        mesh.addTriangle(btVector3(c.X, c.Y, c.Z), btVector3(b.X, b.Y, b.Z), btVector3(a.X, a.Y, a.Z));
    }
    void Quad(const vector3df& a, const vector3df& b, const vector3df& c, const vector3df& d) {
        Add(a, b, c);
        Add(a, c, d);
    }

    World() {
        physics.CreateWorld();
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 10; ++j) {
                const float x0 = -9.0f + 2.0f * static_cast<float>(i), x1 = x0 + 2.0f;
                const float y0 = -10.0f + 2.0f * static_cast<float>(j), y1 = y0 + 2.0f;
                Quad({x0, y0, GroundHeight(x0, y0)}, {x1, y0, GroundHeight(x1, y0)}, {x1, y1, GroundHeight(x1, y1)},
                     {x0, y1, GroundHeight(x0, y1)});
            }
        }
        for (int j = 0; j < 5; ++j) {
            const float y0 = -10.0f + 4.0f * static_cast<float>(j), y1 = y0 + 4.0f;
            // Both walls face the middle.
            Quad({-6.0f, y0, -1.0f}, {-6.0f, y1, -1.0f}, {-6.0f, y1, 3.0f}, {-6.0f, y0, 3.0f});
            Quad({6.0f, y1, -1.0f}, {6.0f, y0, -1.0f}, {6.0f, y0, 3.0f}, {6.0f, y1, 3.0f});
        }
        if (mesh.getNumTriangles() != 200) {
            std::fprintf(stderr, "EllipsoidMove: the mesh has %d triangles\n", mesh.getNumTriangles());
            std::abort();
        }
        shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
        object.setCollisionShape(shape.get());
        physics.GetCollisionWorld()->addCollisionObject(&object, CPhysicsWorld::kStaticMeshGroup,
                                                         CPhysicsWorld::kMeshMask);
        // Walks of a frame at 9 units per second, many of them into the walls.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-5.5f, 5.5f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int i = 0; i < kMoves; ++i) {
            const float x = position(random), y = position(random);
            const float a = angle(random);
            const btVector3 above(x, y, 5.0f), below(x, y, -5.0f);
            btCollisionWorld::ClosestRayResultCallback ground(above, below);
            physics.GetCollisionWorld()->rayTest(above, below, ground);
            const vector3df from(x, y, ground.m_hitPointWorld.z() + 0.05f);
            moves.push_back({from, from + vector3df(std::cos(a), std::sin(a), 0.0f) * (9.0f * 0.033f * 5.0f)});
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The same collide-and-slide with Bullet's own sweep.
btVector3 Slide(btCollisionWorld& world, const btCapsuleShapeZ& capsule, btVector3 centre, btVector3 motion,
                bool& hit) {
    for (int pass = 0; pass < kPasses; ++pass) {
        const btScalar length = motion.length();
        if (length < btScalar(0.0001)) {
            break;
        }
        const btTransform start(btQuaternion::getIdentity(), centre);
        const btTransform end(btQuaternion::getIdentity(), centre + motion);
        btCollisionWorld::ClosestConvexResultCallback callback(start.getOrigin(), end.getOrigin());
        callback.m_collisionFilterGroup = 0x0001;
        callback.m_collisionFilterMask = 0xFFF7;
        world.convexSweepTest(&capsule, start, end, callback, btScalar(0));
        if (!callback.hasHit()) {
            centre += motion;
            break;
        }
        hit = true;
        const btScalar fraction = callback.m_closestHitFraction;
        centre += motion * (std::max(btScalar(0), length * fraction - btScalar(0.001)) / length);
        btVector3 rest = motion * (btScalar(1) - fraction);
        const btVector3& n = callback.m_hitNormalWorld;
        motion = rest - n * n.dot(rest);
    }
    return centre;
}

vector3df BulletMove(btCollisionWorld& world, const Move& move, bool& falling) {
    const btScalar radius = kRadii.X;
    const btCapsuleShapeZ capsule(radius, 2.0f * (kRadii.Z - radius));
    btVector3 centre(move.from.X, move.from.Y, move.from.Z + kRadii.Z);
    bool hit = false;
    centre = Slide(world, capsule, centre, btVector3(move.to.X - move.from.X, move.to.Y - move.from.Y, 0.0f), hit);
    bool ground = false;
    centre = Slide(world, capsule, centre, btVector3(0.0f, 0.0f, -kFrameMs * 0.098f * 0.02f), ground);
    falling = !ground;
    return {centre.x(), centre.y(), centre.z() - kRadii.Z};
}

// Ours keeps the character between the walls and on the ground. (The two need not end at one point: Bullet's
// own sweep also stops at triangles the character touches while moving away from them, and may sink into the
// ground by a few hundredths.)
void CheckMoves() {
    World& world = TheWorld();
    CCollisionZoneSet set;
    for (const Move& move : world.moves) {
        vector3df end;
        vector3df normal;
        bool falling = false;
        set.MoveEllipsoid(move.from, move.to, kRadii, end, normal, falling, true, kFrameMs);
        const btVector3 above(end.X, end.Y, 5.0f), below(end.X, end.Y, -5.0f);
        btCollisionWorld::ClosestRayResultCallback ground(above, below);
        world.physics.GetCollisionWorld()->rayTest(above, below, ground);
        if (std::fabs(end.X) > 6.0f - kRadii.X + 0.01f || !ground.hasHit() ||
            end.Z < ground.m_hitPointWorld.z() - 0.01f) {
            std::fprintf(stderr, "EllipsoidMove: a move ends in the mesh at (%g %g %g)\n", end.X, end.Y, end.Z);
            std::abort();
        }
    }
}

void BM_EllipsoidMove_MoveEllipsoid(benchmark::State& state) {
    CheckMoves();
    World& world = TheWorld();
    CCollisionZoneSet set;
    vector3df position;
    vector3df normal;
    bool falling = false;
    for (auto _ : state) {
        for (const Move& move : world.moves) {
            set.MoveEllipsoid(move.from, move.to, kRadii, position, normal, falling, true, kFrameMs);
            benchmark::DoNotOptimize(position);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_EllipsoidMove_MoveEllipsoid);

void BM_EllipsoidMove_BulletSweeps(benchmark::State& state) {
    World& world = TheWorld();
    bool falling = false;
    for (auto _ : state) {
        for (const Move& move : world.moves) {
            vector3df position = BulletMove(*world.physics.GetCollisionWorld(), move, falling);
            benchmark::DoNotOptimize(position);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_EllipsoidMove_BulletSweeps);

} // namespace
} // namespace vesk::bench::ellipsoid

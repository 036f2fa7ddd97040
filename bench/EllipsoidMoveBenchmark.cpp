// The level's ellipsoid mover: CCollisionZoneSet::MoveEllipsoid of a character (radii 0.4, 0.4, 0.9) with
// one frame of gravity over a mesh of 200 triangles (bumpy ground between two walls), against the same
// collide-and-slide written with raw Bullet convexSweepTest calls of the same capsule, one per slide pass,
// as Bullet's users write it (btCollisionWorld::ClosestConvexResultCallback, no penetration allowed).
// Both sides run the same moves; the set-up checks that ours keeps the character out of the mesh.
#include "Level/CCollisionZoneSet.h"
#include "Physics/CPhysicsWorld.h"
#include "TriangleCourse.h"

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

// The course and walks of a frame at 9 units per second over it, many of them into the walls.
struct World {
    TriangleCourse course;
    CPhysicsWorld& physics = course.physics;
    std::vector<Move> moves;

    World() {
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
void CheckMoves(World& world) {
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
    World world;
    CheckMoves(world);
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
    World world;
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

// The one character mover: CCharacterController walking the player's capsule (radius 0.5, height 1.8) for 60
// frames of 33 ms over the course of 200 triangles (bumpy ground between two walls), turning as it goes so
// that it runs along and into a wall, against Bullet's btKinematicCharacterController doing the same walk
// with the same capsule, step height, slope limit and gravity, driven as Bullet's users drive it
// (setWalkDirection and updateAction each frame, a ghost object with its pair callback). The set-up checks
// that both stay between the walls and on the ground. Each side walks a course of its own.
#include "Navigation/CCharacterController.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "TriangleCourse.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vesk::bench::mover {
namespace {

using vantor::core::vector3df;

constexpr int kFrames = 60;
constexpr float kFrame = 0.033f;
constexpr float kSpeed = 6.0f;
constexpr float kTurn = 0.08f; // radians a frame
constexpr float kRadius = 0.5f;
constexpr float kHeight = 1.8f;
constexpr float kCylinder = kHeight - 2.0f * kRadius;
constexpr float kGravity = 20.0f;
const vector3df kStart(3.5f, -2.0f, 0.5f);

vector3df Desired(int frame) {
    const float angle = kTurn * static_cast<float>(frame);
    return {std::cos(angle) * kSpeed, std::sin(angle) * kSpeed, 0.0f};
}

// Ours, bound to a player object as the player component binds it.
struct OurWalker {
    CGameObject player{1};
    CCharacterController mover;

    vector3df Walk() {
        player.SetPosition(kStart);
        mover.Init(&player, kRadius, kHeight);
        mover.SetSlideIterations(4);
        mover.SetTuning(CCharacterController::kGroundBlend, 1.0f);
        mover.SetTuning(CCharacterController::kAirDecay, 1.0f);
        mover.SetTuning(CCharacterController::kJumpAirBlend, 1.0f);
        mover.SetTuning(CCharacterController::kMaxSpeed, 30.0f);
        mover.SetTuning(CCharacterController::kMaxFallSpeed, 50.0f);
        mover.SetGravity({0.0f, 0.0f, -kGravity});
        for (int frame = 0; frame < kFrames; ++frame) {
            mover.Update(kFrame, Desired(frame));
            mover.TickTimer(33);
            player.SetPosition(mover.GetPosition());
        }
        return mover.GetPosition();
    }
};

// Bullet's kinematic character in a collision world of its own over the same mesh shape.
struct BulletWalker {
    TriangleCourse course;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCollisionObject ground;
    btCapsuleShapeZ capsule{kRadius, kCylinder};
    btPairCachingGhostObject ghost;
    btKinematicCharacterController controller{&ghost, &capsule, 0.3f, btVector3(0, 0, 1)};

    BulletWalker() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        ground.setCollisionShape(course.shape.get());
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        controller.setGravity(btVector3(0, 0, -kGravity));
        controller.setMaxSlope(SIMD_PI / 4.0f);
        controller.setFallSpeed(50.0f);
    }
    ~BulletWalker() {
        world.removeCollisionObject(&ghost);
        world.removeCollisionObject(&ground);
    }

    vector3df Walk() {
        const float centre = kCylinder * 0.5f + kRadius;
        controller.reset(&world);
        controller.warp(btVector3(kStart.X, kStart.Y, kStart.Z + centre));
        for (int frame = 0; frame < kFrames; ++frame) {
            const vector3df v = Desired(frame) * kFrame;
            controller.setWalkDirection(btVector3(v.X, v.Y, v.Z));
            controller.updateAction(&world, kFrame);
        }
        const btVector3 at = ghost.getWorldTransform().getOrigin();
        return {at.x(), at.y(), at.z() - centre};
    }
};

void CheckWalk(const char* who, const vector3df& feet) {
    const float ground = CourseGroundHeight(feet.X, feet.Y);
    if (std::fabs(feet.X) > TriangleCourse::kWallX - kRadius + 0.05f || feet.Z < ground - 0.35f ||
        feet.Z > ground + 0.35f) {
        std::fprintf(stderr, "CharacterMover: %s ends at (%g %g %g), ground %g\n", who, feet.X, feet.Y, feet.Z,
                     ground);
        std::abort();
    }
}

void BM_CharacterMover_CCharacterController(benchmark::State& state) {
    // The mover sweeps the running physics world: the course's, made last.
    TriangleCourse course;
    OurWalker walker;
    CheckWalk("CCharacterController", walker.Walk());
    for (auto _ : state) {
        vector3df feet = walker.Walk();
        benchmark::DoNotOptimize(feet);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CharacterMover_CCharacterController);

void BM_CharacterMover_btKinematicCharacterController(benchmark::State& state) {
    BulletWalker walker;
    CheckWalk("btKinematicCharacterController", walker.Walk());
    for (auto _ : state) {
        vector3df feet = walker.Walk();
        benchmark::DoNotOptimize(feet);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CharacterMover_btKinematicCharacterController);

} // namespace
} // namespace vesk::bench::mover

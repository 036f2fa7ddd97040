// Shot tests against a targetable's hit bodies: CTargetableComponent::HitTest of a 16-body humanoid
// against Bullet's GJK closest points on the same capsule pairs (two btCapsuleShapeZ), and one
// explosion's FindNearestBody over 500 targets. The set-up checks that both sides agree on which bodies
// a shot overlaps.
#include "Math/CapsuleTests.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Player/CTargetableComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/THitRecord.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::hitbody {
namespace {

using vantor::core::vector3df;

// kBodies and kTargets set how much work one iteration holds, so times compare only between runs
// with the same values: a GJK iteration covers 16 pairs, an explosion iteration 500 calls. kShots
// is just the length of the cycle in which the shots repeat.
constexpr int kBodies = 16;
constexpr int kShots = 256;
constexpr int kTargets = 500;

// A targetable object with 16 capsules stacked and spread like a standing figure.
struct Target {
    std::unique_ptr<CGameObject> object;
    std::unique_ptr<CComponentTargetable> data;
    CTargetableComponent* targetable = nullptr;

    explicit Target(const vector3df& position) : object(std::make_unique<CGameObject>(1)) {
        data = std::make_unique<CComponentTargetable>();
        data->activeAtStart = true;
        for (int i = 0; i < kBodies; ++i) {
            CContainerCapsule__ capsule;
            // The remainders vary the capsules without random numbers, so every Target has the
            // same figure. Body 5 gets height 0.3, radius 0.10, offset (-0.05, 0, 0.6) and
            // rotation (25, 0, 25).
            capsule.height = 0.3f + 0.02f * static_cast<float>(i % 5);
            capsule.radius = 0.08f + 0.01f * static_cast<float>(i % 3);
            capsule.offset = {0.15f * static_cast<float>(i % 4) - 0.2f, 0.0f, 0.12f * static_cast<float>(i)};
            capsule.rotation = {static_cast<float>(i * 23 % 90), 0.0f, static_cast<float>(i * 41 % 180)};
            data->capsules.push_back(capsule);
        }
        object->SetPosition(position);
        // The component is created from the filled record, so the capsules have to be in it by
        // now. The record stays a member beside the object for as long as the Target lives.
        targetable =
            static_cast<CTargetableComponent*>(CreateComponent(COMPONENT_TARGETABLE, object.get(), data.get()));
        targetable->CreateData(nullptr);
        object->AddComponent(targetable);
        object->Init(nullptr);
        // The bodies are brought up to date once, after the position is set and the object
        // initialised. Nothing here moves a target later, which lets GjkAnchor copy the bodies'
        // axes a single time.
        targetable->UpdateBodies();
    }
};

struct World {
    // Component types are registered before the first Target, because its constructor creates its
    // component through the factory. The fixed seed gives one sequence for shots and then targets,
    // so a change of kShots also moves every target.
    World() {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterPlayerComponents();
        humanoid = std::make_unique<Target>(vector3df());
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (int i = 0; i < kShots; ++i) {
            // Each shot runs from y = -5 to y = 5 past the figure at the origin, with x within 0.5
            // of the centre and z between 0 and 2. The capsules' offsets span z 0 to 1.8.
            const vector3df from(uniform(engine) * 0.5f, -5.0f, 1.0f + uniform(engine));
            const vector3df to(uniform(engine) * 0.5f, 5.0f, 1.0f + uniform(engine));
            shots.push_back({from, to, 0.02f});
        }
        for (int i = 0; i < kTargets; ++i) {
            targets.push_back(std::make_unique<Target>(vector3df(uniform(engine) * 50, uniform(engine) * 50, 0)));
        }
    }
    std::unique_ptr<Target> humanoid;
    std::vector<SCapsule> shots;
    std::vector<std::unique_ptr<Target>> targets;
};

// Built on the first call and shared by the three benchmarks. Each calls it ahead of its timed
// loop, so the set-up is not measured.
World& GetWorld() {
    static World world;
    return world;
}

// Places a btCapsuleShapeZ, whose axis is its local z through its centre, on the segment from a to
// b: the origin is the midpoint and the rotation turns z onto the segment's direction. For (0, -5,
// 1) to (0, 5, 1) the origin is (0, 0, 1) and the turn is 90 degrees about (-1, 0, 0). A segment
// of no length keeps the identity rotation.
btTransform AlongZ(const vector3df& a, const vector3df& b) {
    const btVector3 from(a.X, a.Y, a.Z);
    const btVector3 to(b.X, b.Y, b.Z);
    btVector3 axis = to - from;
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin((from + to) * 0.5f);
    if (axis.length2() > 0.0f) {
        axis.normalize();
        const btVector3 z(0, 0, 1);
        const btVector3 cross = z.cross(axis);
        // A direction parallel to z leaves no cross product to normalise as the turn's axis.
        // Pointing up it needs no turn; pointing down it takes a half turn about x. The clamp
        // keeps a rounded dot product within the arc cosine's domain.
        if (cross.length2() > 1e-12f) {
            transform.setRotation(btQuaternion(cross.normalized(), btAcos(btClamped(z.dot(axis), -1.0f, 1.0f))));
        } else if (axis.z() < 0.0f) {
            transform.setRotation(btQuaternion(btVector3(1, 0, 0), SIMD_PI));
        }
    }
    return transform;
}

// Bullet's answer for one shot: the signed distance to every body (negative when they overlap).
struct GjkAnchor {
    std::vector<std::unique_ptr<btCapsuleShapeZ>> bodyShapes;
    std::vector<btTransform> bodyTransforms;
    // The two solvers are lent by pointer to every detector and hold working state, so one
    // GjkAnchor serves one thread at a time.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;

    explicit GjkAnchor(const CTargetableComponent& targetable) {
        for (const std::unique_ptr<CPhysicsCollisionBody>& body : targetable.GetBodies()) {
            // Bullet's capsule height is the distance between the end spheres' centres, without
            // the caps. The 0.02 added to the radius must match the one in CountOurOverlaps, or
            // the set-up check compares different capsules.
            bodyShapes.push_back(std::make_unique<btCapsuleShapeZ>(body->GetRadius() + 0.02f, body->GetHeight()));
            bodyTransforms.push_back(AlongZ(body->GetAxisStart(), body->GetAxisEnd()));
        }
    }
    // Tests the shot against all bodies without stopping at the first overlap. The shot's own
    // radius counts too: a body of radius 0.08 is grown to 0.10 and overlaps a 0.02 shot when the
    // axes come closer than 0.12.
    int CountOverlaps(const SCapsule& shot) {
        const float length = shot.start.getDistanceFrom(shot.end);
        btCapsuleShapeZ shotShape(shot.radius, length);
        const btTransform shotTransform = AlongZ(shot.start, shot.end);
        int overlaps = 0;
        for (size_t i = 0; i < bodyShapes.size(); ++i) {
            btGjkPairDetector detector(&shotShape, bodyShapes[i].get(), &simplex, &penetration);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = shotTransform;
            input.m_transformB = bodyTransforms[i];
            btPointCollector output;
            detector.getClosestPoints(input, output, nullptr);
            // Only a strictly negative distance counts, so shapes that just touch are no overlap,
            // and neither is a pair for which the detector reported no result.
            overlaps += output.m_hasResult && output.m_distance < 0.0f ? 1 : 0;
        }
        return overlaps;
    }
};

int CountOurOverlaps(const CTargetableComponent& targetable, const SCapsule& shot) {
    int overlaps = 0;
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : targetable.GetBodies()) {
        overlaps +=
            TestCapsuleCapsule(shot, {body->GetAxisStart(), body->GetAxisEnd(), body->GetRadius() + 0.02f}) ? 1 : 0;
    }
    return overlaps;
}

void BM_HitBody_TargetableHitTest(benchmark::State& state) {
    World& world = GetWorld();
    GjkAnchor check(*world.humanoid->targetable);
    // The check runs before the timed loop and compares the number of overlapped bodies for each
    // shot. One difference skips the benchmark with an error, so no time is reported for it.
    for (const SCapsule& shot : world.shots) {
        if (CountOurOverlaps(*world.humanoid->targetable, shot) != check.CountOverlaps(shot)) {
            state.SkipWithError("the hit test and GJK disagree");
            return;
        }
    }
    size_t index = 0;
    for (auto _ : state) {
        // A fresh record for each shot keeps one hit's result from reaching the next test.
        THitRecord hit;
        benchmark::DoNotOptimize(world.humanoid->targetable->HitTest(world.shots[index++ % kShots], hit, 0));
        benchmark::DoNotOptimize(hit.bodyIndex);
    }
}
BENCHMARK(BM_HitBody_TargetableHitTest);

void BM_HitBody_BulletGjk(benchmark::State& state) {
    World& world = GetWorld();
    GjkAnchor anchor(*world.humanoid->targetable);
    size_t index = 0;
    for (auto _ : state) {
        // One iteration is one shot against all 16 bodies. Building the shot's shape and transform
        // is timed with it; the bodies' shapes were built before the loop.
        benchmark::DoNotOptimize(anchor.CountOverlaps(world.shots[index++ % kShots]));
    }
}
BENCHMARK(BM_HitBody_BulletGjk);

void BM_HitBody_ExplosionNearestBody500(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        for (const std::unique_ptr<Target>& target : world.targets) {
            // The record starts anew for each target, so a near target does not narrow the search
            // in the next. The reported time is for all 500 calls; divide by 500 for one.
            TNearestBody nearest;
            target->targetable->FindNearestBody({1, 2, 0.5f}, nearest);
            benchmark::DoNotOptimize(nearest.distanceSq);
        }
    }
}
BENCHMARK(BM_HitBody_ExplosionNearestBody500);

} // namespace
} // namespace vesk::bench::hitbody

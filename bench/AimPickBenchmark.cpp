// The aim assist's pick, a frame's worth of it: a capsule of radius 1 along the view over the weapon's range,
// tested against 100 upright targets of the active zone. CLevel::PickTargetableObject walks the zone's objects
// and hit-tests every pickable one; the alternative keeps the targets' bounding boxes in Bullet's btDbvt and
// hit-tests only those the capsule's box overlaps. The set-up checks that both pick the same target for every
// capsule. The goal: the level's walk within 1% of a 33 ms frame (330 us) per pick.
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Player/CTargetableComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/THitRecord.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::aimpick {
namespace {

using vantor::core::vector3df;

constexpr int kTargets = 100;
constexpr int kPicks = 64;
constexpr float kArea = 50.0f;
constexpr float kRange = 100.0f;
constexpr float kAssistRadius = 1.0f;
constexpr uint32_t kAnyGroup = ~0u;

// The targets in one active zone of a level, their boxes in a btDbvt, and the aim capsules.
struct World {
    // The record outlives the level, which deletes the targets with its zones.
    CComponentTargetable data;
    GlobalEventManager global;
    CLevel level;
    std::vector<CGameObject*> targets;
    btDbvt tree;
    std::vector<SCapsule> picks;

    World() {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterPlayerComponents();
        // An upright body: a capsule of radius 0.5 from the feet up by 2.
        data.activeAtStart = true;
        CContainerCapsule__ capsule;
        capsule.height = 2.0f;
        capsule.radius = 0.5f;
        capsule.offset = {0.0f, 0.0f, 1.0f};
        data.capsules = {capsule};

        auto* zone = new CZone;
        zone->AddActiveRef();
        level.GetZoneManager()->AddZone(zone);
        std::mt19937 engine(23);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (int i = 0; i < kTargets; ++i) {
            auto* object = new CGameObject(1);
            object->SetPosition({uniform(engine) * kArea, uniform(engine) * kArea, 0.0f});
            auto* targetable = static_cast<CTargetableComponent*>(CreateComponent(COMPONENT_TARGETABLE, object, &data));
            targetable->CreateData(nullptr);
            object->AddComponent(targetable);
            object->Init(nullptr);
            object->SetActive(true);
            targetable->UpdateBodies();
            object->SetZone(zone);
            zone->ApplyPendingObjects();
            targets.push_back(object);
            tree.insert(BodiesBox(*targetable), object);
        }
        // From eye height at points of the area, level, in every direction.
        for (int i = 0; i < kPicks; ++i) {
            const vector3df eye(uniform(engine) * kArea, uniform(engine) * kArea, 1.5f);
            const float yaw = 3.14159265f * uniform(engine);
            picks.push_back({eye, eye + vector3df(std::cos(yaw), std::sin(yaw), 0.0f) * kRange, kAssistRadius});
        }
    }
    ~World() { tree.clear(); }

    static btDbvtVolume BodiesBox(const CTargetableComponent& targetable) {
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 high(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (const std::unique_ptr<CPhysicsCollisionBody>& body : targetable.GetBodies()) {
            for (const vector3df& end : {body->GetAxisStart(), body->GetAxisEnd()}) {
                const btVector3 point(end.X, end.Y, end.Z);
                const btVector3 reach(body->GetRadius(), body->GetRadius(), body->GetRadius());
                low.setMin(point - reach);
                high.setMax(point + reach);
            }
        }
        return btDbvtVolume::FromMM(low, high);
    }
};

// The pick through the tree: the targets whose boxes meet the capsule's box are hit-tested, the nearest kept.
struct DbvtPick : btDbvt::ICollide {
    const SCapsule* segment = nullptr;
    THitRecord hit;
    void Process(const btDbvtNode* leaf) override {
        static_cast<const CGameObject*>(leaf->data)->TargetableHitTest(*segment, hit, 1);
    }
};

CGameObject* PickThroughTree(const World& world, const SCapsule& segment) {
    const btVector3 start(segment.start.X, segment.start.Y, segment.start.Z);
    const btVector3 end(segment.end.X, segment.end.Y, segment.end.Z);
    const btVector3 reach(segment.radius, segment.radius, segment.radius);
    btVector3 low = start;
    btVector3 high = start;
    low.setMin(end);
    high.setMax(end);
    DbvtPick pick;
    pick.segment = &segment;
    world.tree.collideTV(world.tree.m_root, btDbvtVolume::FromMM(low - reach, high + reach), pick);
    return pick.hit.object;
}

CGameObject* PickThroughLevel(const World& world, const SCapsule& segment) {
    THitRecord hit;
    world.level.PickTargetableObject(hit, segment, nullptr, kAnyGroup);
    return hit.object;
}

void BM_AimPick_LevelZoneWalk(benchmark::State& state) {
    World world;
    int hits = 0;
    for (const SCapsule& segment : world.picks) {
        CGameObject* picked = PickThroughLevel(world, segment);
        if (picked != PickThroughTree(world, segment)) {
            state.SkipWithError("the level's walk and the tree pick different targets");
            return;
        }
        hits += picked != nullptr ? 1 : 0;
    }
    size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickThroughLevel(world, world.picks[index++ % kPicks]));
    }
    state.counters["picks with a hit"] = hits;
}
BENCHMARK(BM_AimPick_LevelZoneWalk);

void BM_AimPick_BulletDbvt(benchmark::State& state) {
    World world;
    size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickThroughTree(world, world.picks[index++ % kPicks]));
    }
}
BENCHMARK(BM_AimPick_BulletDbvt);

} // namespace
} // namespace vesk::bench::aimpick

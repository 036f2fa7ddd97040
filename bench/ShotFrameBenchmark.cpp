// A frame of 200 pooled hitscan shots in a level of 5,000 triangles (a floor and 150 pillars) with 50
// targetable dummies. Ours is the game's whole path: each shot is taken from the level's pool and fired,
// the pools' update runs its flight (the launch test, the path test against the level mesh and the
// targets' hit bodies, the contact test), the hit object takes its damage, the shot finishes and goes
// back to its pool, and the global manager delivers what was posted. The anchor makes the same queries
// directly on a raw Bullet world with the same triangles and the same body shapes, as a Bullet user would:
// a btBvhTriangleMeshShape, closest-hit rays for the launch and the path, the all-hits ray for contact
// objects. The set-up checks that both find the same hit points and the same targets (by the damage).
//
// The second comparison delivers a frame of 200 shots' travel events to 50 breakables: the game's
// broadcast (global manager, zone, object, component, every hit shape tested) against a loop that tests
// each breakable's bounding sphere first and hands the event only to those it meets.
#include "BenchLevelWorld.h"

#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CHitShape.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Render/CVeskSceneManager.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::shotframe {
namespace {

using vantor::core::vector3df;

constexpr int kShots = 200;
constexpr int kTargets = 50;
constexpr int kBreakables = 50;
constexpr int kFrameMs = 33;
constexpr float kRange = 100.0f;
constexpr float kEyeHeight = 1.7f;
// The floor: a grid of 40 by 40 quads over 80 by 80 units; 150 pillars of 12 triangles: 5,000 triangles.
constexpr int kFloorCells = 40;
constexpr float kFloorHalf = 40.0f;
constexpr int kPillars = 150;
constexpr float kPillarHalf = 0.5f;
constexpr float kPillarHeight = 4.0f;
constexpr float kTargetArea = 30.0f;
// Health and hit points no frame of the benchmark uses up; whole damage values stay exact in a float.
constexpr float kLastingHealth = 1.0e7f;

constexpr int32_t kLevelTemplate = 910;
constexpr int32_t kShotTemplate = 911;
constexpr int32_t kTargetTemplate = 912;
constexpr int32_t kBreakableTemplate = 913;
constexpr int32_t kShooterTemplate = 914;
constexpr const char* kLevelModel = "shot_range.bdae";
constexpr const char* kLevelMesh = "shot_range.col";
constexpr uint16_t kContactGroup = CProjectileComponent::kContactGroup;
constexpr uint16_t kContactMask = CProjectileComponent::kContactMask;

// Adds the two triangles of a quad a, b, c, d (counter-clockwise seen from where it faces).
void AddQuad(SColTriGroup& group, const vector3df& a, const vector3df& b, const vector3df& c, const vector3df& d) {
    // The physics world reverses the file's winding and shoots only at triangles facing the ray in Bullet's
    // winding: the file lists the corners clockwise as seen from the side a shot comes from.
    group.triangles.push_back({a, c, b});
    group.triangles.push_back({a, d, c});
}

// The level's triangles: the floor at height 0 facing up, and the pillars' five faces outwards plus a bottom.
SColTriGroup MakeLevelGroup() {
    SColTriGroup group;
    const float cell = 2.0f * kFloorHalf / static_cast<float>(kFloorCells);
    for (int y = 0; y < kFloorCells; ++y) {
        for (int x = 0; x < kFloorCells; ++x) {
            const float x0 = -kFloorHalf + cell * static_cast<float>(x);
            const float y0 = -kFloorHalf + cell * static_cast<float>(y);
            AddQuad(group, {x0, y0, 0}, {x0 + cell, y0, 0}, {x0 + cell, y0 + cell, 0}, {x0, y0 + cell, 0});
        }
    }
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> uniform(-kFloorHalf + 2.0f, kFloorHalf - 2.0f);
    for (int i = 0; i < kPillars; ++i) {
        const float cx = uniform(engine);
        const float cy = uniform(engine);
        const float h = kPillarHalf;
        const vector3df p[8] = {{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx + h, cy + h, 0}, {cx - h, cy + h, 0},
                                {cx - h, cy - h, kPillarHeight}, {cx + h, cy - h, kPillarHeight},
                                {cx + h, cy + h, kPillarHeight}, {cx - h, cy + h, kPillarHeight}};
        AddQuad(group, p[4], p[5], p[6], p[7]); // top
        AddQuad(group, p[3], p[2], p[1], p[0]); // bottom
        AddQuad(group, p[0], p[1], p[5], p[4]); // -y
        AddQuad(group, p[1], p[2], p[6], p[5]); // +x
        AddQuad(group, p[2], p[3], p[7], p[6]); // +y
        AddQuad(group, p[3], p[0], p[4], p[7]); // -x
    }
    group.surfaceTypes.assign(group.triangles.size(), 3);
    return group;
}

// A breakable of four hit shapes (three capsules stacked like a lamp post and a sphere on top), sharing
// bullet hit points no frame uses up.
CComponentBreakable Breakable() {
    CComponentBreakable data;
    data.health = 100;
    for (int i = 0; i < 3; ++i) {
        CContainerCapsule capsule;
        capsule.hitPoints = kLastingHealth;
        capsule.length = 1.0f;
        capsule.radius = 0.2f;
        capsule.offset = {0.0f, 0.0f, 0.7f + 1.1f * static_cast<float>(i)};
        data.capsules.push_back(capsule);
    }
    CContainerCapsule lamp;
    lamp.radius = 0.4f;
    lamp.offset = {0.0f, 0.0f, 3.8f};
    data.capsules.push_back(lamp);
    return data;
}

struct SShotLine {
    vector3df start;
    vector3df aim;
};

// The level with its mesh, the targets and the breakables in one active zone, a shooter among them, and
// the frame's shots: from eye height at points of the area toward a target's body or head, spread so that
// some miss into the floor, a pillar or the distance.
struct World : BenchLevelWorld {
    CGameObject* shooter = nullptr;
    std::vector<CGameObject*> targets;
    std::vector<CGameObject*> breakables;
    std::vector<SShotLine> shots;

    explicit World(bool withBreakables) {
        device->files->files[kLevelMesh] = WriteCollisionMesh({MakeLevelGroup()});
        CObjectLibraryWriter library;
        CComponentCollision collision;
        collision.modelFile = kLevelModel;
        collision.isStatic = true;
        library.AddTemplate(kLevelTemplate, "level").Add(CComponentBase{}, false).Add(collision, true);
        // The sample's shot without its tracer: the frame weighs the shots' tests, and a tracer keeps its shot
        // out of the pool while it fades.
        CComponentProjectile shot = tools::SampleShotData();
        shot.Tracer = false;
        shot.TrailTexture = "";
        library.AddTemplate(kShotTemplate, "shot").Add(shot, true);
        CComponentHealth health;
        health.maxHealth = kLastingHealth;
        library.AddTemplate(kTargetTemplate, "dummy")
            .Add(CComponentBase{}, false)
            .Add(health, true)
            .Add(tools::SampleDummyTargetable(), true);
        library.AddTemplate(kBreakableTemplate, "lamp").Add(CComponentBase{}, false).Add(Breakable(), true);
        library.AddTemplate(kShooterTemplate, "shooter").Add(CComponentBase{}, false);
        device->files->files["gol.bin"] = library.Build();
        OpenLevel();
        Place(kLevelTemplate, {});

        std::mt19937 engine(17);
        std::uniform_real_distribution<float> area(-kTargetArea, kTargetArea);
        for (int i = 0; i < kTargets; ++i) {
            targets.push_back(Place(kTargetTemplate, {area(engine), area(engine), 0.0f}));
        }
        if (withBreakables) {
            for (int i = 0; i < kBreakables; ++i) {
                breakables.push_back(Place(kBreakableTemplate, {area(engine), area(engine), 0.0f}));
            }
        }
        shooter = Place(kShooterTemplate, {});
        shooter->SetTeam(1);
        zone->EventManager::Update();
        global.Update();
        // The step after the level's frame puts the bodies' boxes where the bodies stand; the broad phase
        // is then rebuilt, as the loading screen does once a level is in.
        physics.StepSimulation(kFrameMs);
        physics.OptimizeBroadphase();

        std::uniform_int_distribution<int> pick(0, kTargets - 1);
        std::uniform_real_distribution<float> spread(-0.6f, 0.6f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kShots; ++i) {
            const vector3df start(area(engine), area(engine), kEyeHeight);
            const vector3df feet = targets[static_cast<size_t>(pick(engine))]->GetPosition();
            const float height = unit(engine) < 0.3f ? 3.0f : 1.0f;
            const vector3df toward = feet + vector3df(spread(engine), spread(engine), height + spread(engine));
            shots.push_back({start, start + vector3df(toward - start).normalize() * kRange});
        }
    }
    CGameObject* Place(int32_t templateId, const vector3df& at) {
        CGameObject* object = Spawn(templateId, at);
        if (auto* targetable = static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE))) {
            targetable->UpdateBodies();
        }
        object->Update(0);
        object->EventManager::Update();
        zone->ApplyPendingObjects();
        return object;
    }

    // One frame of the shots: each taken from its pool and fired, then the pools' update flies them, then
    // the global manager delivers what they posted. The shots are kept for a look at where they ended.
    void ShotFrame(std::vector<CProjectileComponent*>* fired = nullptr) {
        for (const SShotLine& line : shots) {
            CGameObject* object = level->AcquireObject(kShotTemplate);
            auto* shot = static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
            shot->Fire(line.start, line.aim, 2, shooter, 3, kRange, -1, 1.0f, 0, 0, 0);
            if (fired != nullptr) {
                fired->push_back(shot);
            }
        }
        level->CObjectPoolManager::Update(kFrameMs);
        global.Update();
    }
    float DamageTaken() const {
        float total = 0.0f;
        for (const CGameObject* target : targets) {
            total += kLastingHealth - target->GetHealth();
        }
        return total;
    }
};

btVector3 ToBt(const vector3df& v) {
    return {v.X, v.Y, v.Z};
}

// The same level in a raw Bullet collision world: the triangles in a btBvhTriangleMeshShape (in the
// winding the game's world gives them) and the targets' bodies as their own shapes, with the game's
// groups and masks, so that the same rays find the same things. Its broad phase is rebuilt once all is in,
// as a Bullet user does after building a world and as the game's loading screen does.
struct BulletAnchor {
    struct SHit {
        bool hit = false;
        btVector3 point;
        // The target hit, -1 for the level or nothing; body 0 is the capsule, 1 the head.
        int target = -1;
        int body = -1;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    btCollisionObject levelObject;
    std::vector<std::unique_ptr<btConvexShape>> bodyShapes;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    // Per body object: target index * 2 + body index.
    std::vector<int> bodyIds;

    explicit BulletAnchor(const World& game) {
        const SColTriGroup group = MakeLevelGroup();
        for (size_t t = 0; t < group.triangles.size(); ++t) {
            const vantor::core::triangle3df& triangle = group.triangles[t];
            for (const vector3df* corner : {&triangle.pointA, &triangle.pointB, &triangle.pointC}) {
                vertices.insert(vertices.end(), {corner->X, corner->Y, corner->Z});
            }
            const int first = static_cast<int>(3 * t);
            indices.insert(indices.end(), {first + 2, first + 1, first});
        }
        const int count = static_cast<int>(group.triangles.size());
        mesh = std::make_unique<btTriangleIndexVertexArray>(count, indices.data(), 3 * static_cast<int>(sizeof(int)),
                                                            3 * count, vertices.data(),
                                                            3 * static_cast<int>(sizeof(btScalar)));
        meshShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
        levelObject.setCollisionShape(meshShape.get());
        levelObject.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&levelObject, CPhysicsWorld::kStaticMeshGroup, CPhysicsWorld::kMeshMask);

        for (size_t t = 0; t < game.targets.size(); ++t) {
            const auto* targetable =
                static_cast<const CTargetableComponent*>(game.targets[t]->GetComponent(COMPONENT_TARGETABLE));
            int index = 0;
            for (const std::unique_ptr<CPhysicsCollisionBody>& body : targetable->GetBodies()) {
                if (body->GetKind() == CPhysicsCollisionBody::KIND_CAPSULE) {
                    bodyShapes.push_back(std::make_unique<btCapsuleShapeZ>(body->GetRadius(), body->GetHeight()));
                } else {
                    bodyShapes.push_back(std::make_unique<btSphereShape>(body->GetRadius()));
                }
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(bodyShapes.back().get());
                object->setWorldTransform(body->GetBulletObject()->getWorldTransform());
                object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                object->setUserIndex(static_cast<int>(bodyIds.size()));
                world.addCollisionObject(object.get(), static_cast<int>(body->GetGroup()),
                                         static_cast<int>(body->GetMask()));
                bodyIds.push_back(static_cast<int>(t) * 2 + index++);
                bodies.push_back(std::move(object));
            }
        }
        world.updateAabbs();
        broadphase.optimize();
    }
    ~BulletAnchor() {
        for (const std::unique_ptr<btCollisionObject>& object : bodies) {
            world.removeCollisionObject(object.get());
        }
        world.removeCollisionObject(&levelObject);
    }

    // The queries of one shot, as the game makes them: the launch test from behind the muzzle up to it, the
    // closest facing hit along the path from the same point behind the muzzle (so that a wall there stops
    // the shot) and every contact object up to where the path ends. Each ray is one rayTest with Bullet's
    // own callbacks.
    SHit Shoot(const SShotLine& line) {
        const btVector3 start = ToBt(line.start);
        const btVector3 aim = ToBt(line.aim);
        const btVector3 behind = start - (aim - start).normalized() * CProjectileComponent::kLaunchBackOffset;
        btCollisionWorld::ClosestRayResultCallback launch(behind, start);
        Filter(launch);
        world.rayTest(behind, start, launch);
        btCollisionWorld::ClosestRayResultCallback closest(behind, aim);
        Filter(closest);
        world.rayTest(behind, aim, closest);
        SHit result;
        btVector3 end = aim;
        if (closest.hasHit()) {
            result.hit = true;
            result.point = closest.m_hitPointWorld;
            end = closest.m_hitPointWorld;
            if (closest.m_collisionObject != &levelObject) {
                const int id = bodyIds[static_cast<size_t>(closest.m_collisionObject->getUserIndex())];
                result.target = id / 2;
                result.body = id % 2;
            }
        }
        btCollisionWorld::AllHitsRayResultCallback contacts(behind, end);
        contacts.m_collisionFilterGroup = kContactGroup;
        contacts.m_collisionFilterMask = kContactMask;
        world.rayTest(behind, end, contacts);
        benchmark::DoNotOptimize(launch.m_closestHitFraction);
        benchmark::DoNotOptimize(contacts.m_collisionObjects.size());
        return result;
    }
    static void Filter(btCollisionWorld::ClosestRayResultCallback& callback) {
        callback.m_collisionFilterGroup = CProjectileComponent::kFlightGroup;
        callback.m_collisionFilterMask = CProjectileComponent::kFlightMask;
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
};

constexpr float kSameHitDistance = 0.01f;

// Whether ours and the anchor agree on every shot: the same end point (the hit, else the aim) and the same
// damage in all (1 a body hit, 3 a head hit). Reports the first difference.
bool Agree(World& world, BulletAnchor& anchor, benchmark::State& state) {
    std::vector<CProjectileComponent*> fired;
    const float before = world.DamageTaken();
    world.ShotFrame(&fired);
    const float taken = world.DamageTaken() - before;
    float expected = 0.0f;
    int targetHits = 0;
    for (size_t i = 0; i < world.shots.size(); ++i) {
        const BulletAnchor::SHit hit = anchor.Shoot(world.shots[i]);
        const vector3df end =
            hit.hit ? vector3df(hit.point.x(), hit.point.y(), hit.point.z()) : world.shots[i].aim;
        // Bullet's ray against a convex body converges to within millimetres, from either start.
        if (fired[i]->GetPosition().getDistanceFrom(end) > kSameHitDistance) {
            char message[160];
            std::snprintf(message, sizeof(message), "shot %zu ends at (%g %g %g), Bullet says (%g %g %g)", i,
                          fired[i]->GetPosition().X, fired[i]->GetPosition().Y, fired[i]->GetPosition().Z, end.X,
                          end.Y, end.Z);
            state.SkipWithError(message);
            return false;
        }
        if (hit.target >= 0) {
            expected += hit.body == 0 ? 1.0f : 3.0f;
            ++targetHits;
        }
    }
    if (taken != expected) {
        char message[120];
        std::snprintf(message, sizeof(message), "the targets took %g damage, Bullet's hits make %g", taken, expected);
        state.SkipWithError(message);
        return false;
    }
    state.counters["target hits"] = targetHits;
    return true;
}

void BM_ShotFrame_PooledHitscan200(benchmark::State& state) {
    World world(false);
    // The pool grows to the frame's shots in the first frame.
    world.ShotFrame();
    BulletAnchor anchor(world);
    if (!Agree(world, anchor, state)) {
        return;
    }
    for (auto _ : state) {
        world.ShotFrame();
    }
    if (world.level->FindObjectPool(kShotTemplate)->GetInUseCount() != 0) {
        state.SkipWithError("shots stayed out of their pool");
    }
}
BENCHMARK(BM_ShotFrame_PooledHitscan200)->Unit(benchmark::kMicrosecond);

void BM_ShotFrame_BulletRays200(benchmark::State& state) {
    World world(false);
    BulletAnchor anchor(world);
    for (auto _ : state) {
        for (const SShotLine& line : world.shots) {
            benchmark::DoNotOptimize(anchor.Shoot(line));
        }
    }
}
BENCHMARK(BM_ShotFrame_BulletRays200)->Unit(benchmark::kMicrosecond);

// --- Travel events to breakables ---------------------------------------------------------------------

EvBulletTravel Travel(const SShotLine& line) {
    EvBulletTravel travel;
    const vector3df* ends[2] = {&line.start, &line.aim};
    float* out[2] = {travel.start, travel.end};
    for (int i = 0; i < 2; ++i) {
        out[i][0] = ends[i]->X;
        out[i][1] = ends[i]->Y;
        out[i][2] = ends[i]->Z;
    }
    travel.damage = 1.0f;
    travel.radius = 0.05f;
    return travel;
}

// A breakable's bounding sphere: around its hit shapes' centres, wide enough for each shape's reach.
struct SBound {
    CBreakableComponent* breakable;
    vector3df centre;
    float radius;
};

std::vector<SBound> Bounds(const World& world) {
    std::vector<SBound> bounds;
    for (CGameObject* object : world.breakables) {
        auto* breakable = static_cast<CBreakableComponent*>(object->GetComponent(COMPONENT_BREAKABLE));
        vector3df centre;
        for (const std::unique_ptr<CHitShape>& shape : breakable->GetHitShapes()) {
            centre += shape->GetCenter();
        }
        centre *= 1.0f / static_cast<float>(breakable->GetHitShapes().size());
        float radius = 0.0f;
        for (const std::unique_ptr<CHitShape>& shape : breakable->GetHitShapes()) {
            const float reach = shape->GetCenter().getDistanceFrom(centre) + shape->GetRadius() +
                                (shape->GetKind() == CHitShape::KIND_CAPSULE ? shape->GetLength() * 0.5f : 0.0f);
            radius = std::max(radius, reach);
        }
        bounds.push_back({breakable, centre, radius});
    }
    return bounds;
}

// Hands each travel only to the breakables whose bounding sphere the travel's capsule meets.
void SphereFilteredTravel(const std::vector<SBound>& bounds, const std::vector<EvBulletTravel>& travels) {
    for (const EvBulletTravel& travel : travels) {
        const vector3df start(travel.start[0], travel.start[1], travel.start[2]);
        const vector3df end(travel.end[0], travel.end[1], travel.end[2]);
        const vector3df axis = end - start;
        const float lengthSq = axis.getLengthSQ();
        for (const SBound& bound : bounds) {
            float t = lengthSq > 0.0f ? (bound.centre - start).dotProduct(axis) / lengthSq : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float reach = bound.radius + travel.radius;
            if ((start + axis * t).getDistanceFromSQ(bound.centre) <= reach * reach) {
                bound.breakable->HandleEvent(&travel);
            }
        }
    }
}

float HitPointsUsed(const World& world) {
    float used = 0.0f;
    for (CGameObject* object : world.breakables) {
        used += kLastingHealth -
                static_cast<CBreakableComponent*>(object->GetComponent(COMPONENT_BREAKABLE))->GetBulletHitPoints();
    }
    return used;
}

std::vector<EvBulletTravel> Travels(const World& world) {
    std::vector<EvBulletTravel> travels;
    for (const SShotLine& line : world.shots) {
        travels.push_back(Travel(line));
    }
    return travels;
}

void BM_ShotFrame_TravelBroadcast50Breakables(benchmark::State& state) {
    World world(true);
    const std::vector<EvBulletTravel> travels = Travels(world);
    // Both deliveries use up the same hit points in a frame.
    float used = HitPointsUsed(world);
    for (const EvBulletTravel& travel : travels) {
        world.global.PostEvent(travel);
    }
    world.global.Update();
    const float broadcast = HitPointsUsed(world) - used;
    used = HitPointsUsed(world);
    SphereFilteredTravel(Bounds(world), travels);
    if (HitPointsUsed(world) - used != broadcast || broadcast <= 0.0f) {
        char message[120];
        std::snprintf(message, sizeof(message), "the broadcast takes %g hit points, the sphere filter %g", broadcast,
                      HitPointsUsed(world) - used);
        state.SkipWithError(message);
        return;
    }
    state.counters["shape hits"] = broadcast;
    for (auto _ : state) {
        for (const EvBulletTravel& travel : travels) {
            world.global.PostEvent(travel);
        }
        world.global.Update();
    }
}
BENCHMARK(BM_ShotFrame_TravelBroadcast50Breakables)->Unit(benchmark::kMicrosecond);

void BM_ShotFrame_TravelSphereFilter50Breakables(benchmark::State& state) {
    World world(true);
    const std::vector<EvBulletTravel> travels = Travels(world);
    const std::vector<SBound> bounds = Bounds(world);
    for (auto _ : state) {
        SphereFilteredTravel(bounds, travels);
    }
}
BENCHMARK(BM_ShotFrame_TravelSphereFilter50Breakables)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::shotframe

// Motion on a curved path: the motion-on-path behaviour walking a Catmull-Rom curve at 32 units per second
// (a cubic evaluated per 0.01 units of chord) against the same walk through GLM's catmullRom.
#include "Anim/CStatesSetComponent.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/CPathComponent.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentStateSet.h"

#include <benchmark/benchmark.h>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/spline.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace vesk::bench::pathmotion {
namespace {

// Neighbouring points are 45 degrees apart on the circle, so each straight chord is 2 × 50 ×
// sin(22.5°), about 38.27 units.
constexpr int kWaypoints = 8;
constexpr float kRadius = 50.0f;
constexpr float kSpeed = 32.0f;
constexpr int kFrameMs = 33;

std::vector<glm::vec3> CirclePoints() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < kWaypoints; ++i) {
        // Dividing by the count leaves the first point unrepeated: i = 2 gives a quarter turn, (0,
        // 50, 0), and i = 7 stops 45 degrees short of the start.
        const float angle = 6.2831853f * static_cast<float>(i) / kWaypoints;
        points.emplace_back(kRadius * std::cos(angle), kRadius * std::sin(angle), 0.0f);
    }
    return points;
}

// A level with one zone holding a closed curved path round the circle and a mover already at full speed.
struct World {
    GlobalEventManager global;
    CLevel level;
    CZone* zone = new CZone;
    // The three records are members because the components are given their addresses, which must
    // stay valid while the benchmark runs.
    CComponentPath pathRecord;
    CComponentStateSet stateRecord;
    CComponentMotionOnPath motionRecord;
    CMotionOnPathComponent* motion = nullptr;
    CGameObject* mover = nullptr;

    World() {
        level.GetZoneManager()->AddZone(zone);
        const std::vector<glm::vec3> points = CirclePoints();
        for (int i = 0; i < kWaypoints; ++i) {
            auto* waypoint = new CWayPointObject(10 + i, {points[i].x, points[i].y, points[i].z});
            // The modulo closes the loop: ids run from 10 to 17, and waypoint 17 gets 10 + 8 % 8 =
            // 10 as its next.
            waypoint->SetNextId(10 + (i + 1) % kWaypoints);
            zone->AddWaypoint(waypoint);
        }
        // A second pass, so that each next id already has its waypoint in the zone when the first
        // Init runs.
        for (const TWayPoint& entry : zone->GetWaypoints()) {
            entry.waypoint->Init(zone);
        }
        pathRecord.objectId = 900;
        pathRecord.pathKind = CPathComponent::kKindCurve;
        pathRecord.firstWaypointId = 10;
        pathRecord.lastWaypointId = 10 + kWaypoints - 1;
        CGameObject& pathObject = Place(900);
        auto* path = new CPathComponent(&pathObject);
        path->SetData(&pathRecord);
        path->CreateData(nullptr);
        pathObject.AddComponent(path);
        path->Init();

        // Idle first (the state set starts in state 0), then Move.
        int32_t index = 0;
        for (const char* name : {"Idle", "Move"}) {
            CContainerState state;
            state.name = name;
            state.index = index++;
            state.nextState = -1;
            state.repeatMin = 1;
            state.animations.resize(1);
            state.animations[0].clip = name;
            stateRecord.states.push_back(state);
        }
        motionRecord.pathObjectId = 900;
        motionRecord.maxSpeed = kSpeed;
        // Huge beside the speed cap of 32, so that the speeding up is over in the constructor's
        // single update and the timed frames run at full speed.
        motionRecord.acceleration = 1e6f;
        motionRecord.deceleration = 1.0f;
        mover = &Place(5);
        mover->SetPosition({points[0].x, points[0].y, points[0].z});
        auto* states = new CStatesSetComponent(mover);
        states->SetData(&stateRecord);
        states->CreateData(nullptr);
        mover->AddComponent(states);
        motion = new CMotionOnPathComponent(mover);
        motion->SetData(&motionRecord);
        motion->CreateData(nullptr);
        mover->AddComponent(motion);
        // Comes after both components are attached and after the path object 900, which the motion
        // record names by id, has been set up.
        mover->Init(zone);
        motion->StartMove();
        motion->Update(kFrameMs);
    }
    CGameObject& Place(int32_t id) {
        auto* object = new CGameObject(1);
        object->SetId(id);
        object->SetZone(zone);
        // Applied at once, so that the object is no longer pending in the zone when the caller
        // starts to add components.
        zone->ApplyPendingObjects();
        return *object;
    }
};

void BM_PathMotionCurve_Vantor(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.motion->Update(kFrameMs);
        benchmark::DoNotOptimize(world.mover->GetPosition());
    }
    // The same work as the GLM walk: a frame moves the mover about 32 × 0.033 units.
    const vantor::core::vector3df before = world.mover->GetPosition();
    // One extra frame after the timed loop, so that measuring the step adds nothing to the timing.
    world.motion->Update(kFrameMs);
    state.counters["step"] = world.mover->GetPosition().getDistanceFrom(before);
}
BENCHMARK(BM_PathMotionCurve_Vantor);

// The same walk: per frame the distance at full speed, taken in steps of 0.01 units of chord along the
// segment's curve, the last step interpolated; a segment's end moves on to the next one.
void BM_PathMotionCurve_GLM(benchmark::State& state) {
    const std::vector<glm::vec3> points = CirclePoints();
    int segment = 0;
    float t = 0.0f;
    glm::vec3 position = points[0];
    // Adding kWaypoints first keeps the index from going negative: at(-1) gives point 7, and at(9)
    // wraps to point 1.
    const auto at = [&points](int index) { return points[static_cast<size_t>((index + kWaypoints) % kWaypoints)]; };
    // The curve parameter that stands for 0.01 units of straight chord: 0.01 / 38.27, about
    // 0.00026.
    float tPerStep = 0.01f / glm::distance(at(1), at(0));
    for (auto _ : state) {
        // 32 × 33 × 0.001 = 1.056 units, so a full frame takes roughly a hundred small steps.
        const float s = kSpeed * static_cast<float>(kFrameMs) * 0.001f;
        const glm::vec3 previousPosition = position;
        glm::vec3 previous = position;
        float travelled = 0.0f;
        const glm::vec3 p0 = at(segment - 1);
        const glm::vec3 p1 = at(segment);
        const glm::vec3 p2 = at(segment + 1);
        const glm::vec3 p3 = at(segment + 2);
        for (;;) {
            const float next = t + tPerStep;
            // Reaching the end puts the position exactly on p2 and finishes the frame even with
            // distance left, so the four control points stay valid for the whole frame.
            if (next > 1.0f) {
                segment = (segment + 1) % kWaypoints;
                t = 0.0f;
                position = p2;
                tPerStep = 0.01f / glm::distance(at(segment + 1), at(segment));
                break;
            }
            const glm::vec3 point = glm::catmullRom(p0, p1, p2, p3, next);
            const float chord = glm::distance(point, previous);
            const float rest = s - travelled;
            if (chord <= rest) {
                t = next;
                previous = point;
                travelled += chord;
                continue;
            }
            // Only the missing share of the step is taken: with 0.004 units left of a 0.01 chord,
            // t grows by 0.4 of tPerStep.
            t += tPerStep * (rest / chord);
            position = glm::catmullRom(p0, p1, p2, p3, t);
            break;
        }
        // Overwritten each iteration, so the last frame's straight-line distance is what gets
        // reported.
        state.counters["step"] = glm::distance(position, previousPosition);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_PathMotionCurve_GLM);

} // namespace
} // namespace vesk::bench::pathmotion

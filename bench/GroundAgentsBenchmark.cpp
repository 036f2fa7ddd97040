// A frame of 32 walking agents on a flat grid of 1,024 cells (each one's path progress, steering towards its
// corner and its blocked test against the 31 others, then a step along its MoveDir over the mesh) against the
// 32 nearest-cell look-ups that placing them on the same mesh takes: the frame should cost no more than a few
// such look-ups per agent (the figure to watch is the ratio, and under 0.2 ms for the frame).
#include "AI/CAIController.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentGroundNavigation.h"

#include "tools/navigation/NavMeshBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::groundagents {
namespace {

using vantor::core::vector3df;

constexpr int kAgents = 32;
constexpr int kColumns = 32;
constexpr int kRows = 16;
constexpr float kSquare = 2.0f;
constexpr int kFrameMs = 33;
constexpr float kWalkSpeed = 3.0f;

struct World {
    GlobalEventManager global;
    CLevel level;
    CZone* zone = new CZone;
    CComponentGroundNavigation data;
    std::unique_ptr<CAIController> ai;
    std::vector<GroundNavigationComponent*> agents;
    std::mt19937 random{7};
    std::uniform_real_distribution<float> x{0.5f, kColumns* kSquare - 0.5f};
    std::uniform_real_distribution<float> y{0.5f, kRows* kSquare - 0.5f};

    World() {
        zone->SetId(1);
        level.GetZoneManager()->AddZone(zone);
        NavMeshBuilder builder;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const float left = static_cast<float>(column) * kSquare;
                const float bottom = static_cast<float>(row) * kSquare;
                builder.AddPolygon({{left, bottom, 0},
                                    {left + kSquare, bottom, 0},
                                    {left + kSquare, bottom + kSquare, 0},
                                    {left, bottom + kSquare, 0}});
            }
        }
        std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
        mesh->ResolvePortalLinks();
        zone->SetNavMesh(std::move(mesh));
        data.rootMotionScale = 1.0f;
        data.cornerBend = 1.0f;
        data.acceleration = 10.0f;
        data.blockedAcceleration = 5.0f;
        data.turnSpeed = 360.0f;
        data.arrivalDistance = 0.5f;
        data.blockRadius = 0.2f;
        data.avoidRadius = 0.5f;
        data.avoidGain = 1.0f;
        data.avoidBias = 0.5f;
        data.lookAhead = 2.0f;
        ai = std::make_unique<CAIController>();
        for (int i = 0; i < kAgents; ++i) {
            auto* object = new CGameObject(1);
            object->SetId(100 + i);
            object->SetZone(zone);
            object->SetPosition({x(random), y(random), 0.0f});
            auto* navigation = new GroundNavigationComponent(object);
            navigation->SetData(&data);
            navigation->CreateData(nullptr);
            object->AddComponent(navigation);
            object->Init(zone);
            object->SetActive(true);
            navigation->OnSceneNodeLoaded();
            navigation->SetMoveMode(0);
            ai->AddActiveEnemy(object);
            agents.push_back(navigation);
            Send(*navigation);
        }
        zone->ApplyPendingObjects();
    }
    ~World() { ai.reset(); }

    // A new destination somewhere on the grid.
    void Send(GroundNavigationComponent& agent) {
        if (agent.MoveTo({x(random), y(random), 0.0f}, zone)) {
            agent.StartMotion();
        }
    }
    // Each agent steers, then its AI walks it along MoveDir over the mesh; an agent that arrived goes on.
    void Frame() {
        for (GroundNavigationComponent* agent : agents) {
            agent->Update(kFrameMs);
            CGameObject& owner = *agent->GetOwner();
            vector3df position = owner.GetPosition();
            agent->MoveOnMesh(position, position + agent->GetMoveDir() * (kWalkSpeed * kFrameMs * 0.001f));
            owner.SetPosition(position);
            if (!agent->IsMoving()) {
                Send(*agent);
            }
        }
    }
};

void BM_GroundAgents_Frame(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.Frame();
    }
    state.counters["agents"] = kAgents;
}
BENCHMARK(BM_GroundAgents_Frame)->Unit(benchmark::kMicrosecond);

void BM_GroundAgents_NearestCells(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        for (GroundNavigationComponent* agent : world.agents) {
            vector3df nearest;
            uint8_t inside = 0;
            benchmark::DoNotOptimize(
                world.zone->GetNavMesh()->FindNearestCell(agent->GetOwner()->GetPosition(), nearest, inside));
        }
    }
    state.counters["agents"] = kAgents;
}
BENCHMARK(BM_GroundAgents_NearestCells)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::groundagents

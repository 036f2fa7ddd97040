// The player's frame among 100 targetables: the sample player (its templates and files, as the sample bundle
// ships them) walks in circles on the sample floor, the pistol from the hip and the aim assist on, among a
// ring of 100 dummies of the active zone. One frame is what the level runs for the player: the player's update (the
// mover's capsule sweeps, the look) and its weapons' update (the aim pick, the aim rays, the weapon's states).
// The goal is 1% of a 33 ms frame (330 us); the "of 330 us" counter gives the share. The alternative for the
// pick inside it, the level's walk over the zone's objects against a btDbvt query, is AimPickBenchmark.cpp:
// take both in one run with --benchmark_filter='^BM_(PlayerFrame|AimPick)_'.
#include "BenchLevelWorld.h"

#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Render/CVeskSceneManager.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace vesk::bench::playerframe {
namespace {

using vantor::core::vector3df;

constexpr int kTargets = 100;
constexpr int kFrameMs = 33;
// The player's circle stays within 30 units of the start.
constexpr float kRingInner = 35.0f;
constexpr float kRingOuter = 60.0f;
constexpr double kGoalNs = 330000.0;

// The sample player and 100 dummies in one active zone of a level, over the sample floor.
struct World : BenchLevelWorld {
    // The sample arsenal's record with aim-assist coefficients (level 1), so that the assist picks.
    CComponentWeaponManager assisted;

    World() {
        for (const auto& [name, bytes] : tools::SamplePlayerFiles()) {
            device->files->files[name] = bytes;
        }
        CObjectLibraryWriter library;
        tools::AddSamplePlayerTemplates(library);
        device->files->files["gol.bin"] = library.Build();
        CWeaponManager::ResetGlobals();
        OpenLevel();
        Place(tools::kSampleFloorTemplate, {});
        // The dummies stand in a ring around the player's walk, which they would otherwise block.
        std::mt19937 engine(31);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> distance(kRingInner, kRingOuter);
        for (int i = 0; i < kTargets; ++i) {
            const float a = angle(engine);
            const float d = distance(engine);
            Place(tools::kSampleDummyTemplate, {d * std::cos(a), d * std::sin(a), tools::kSampleFloorZ});
        }

        CGameObject* player = level->GetObjectLibrary()->CreateObject(15, nullptr, nullptr);
        level->SetPlayer(std::unique_ptr<CGameObject>(player));
        player->Init(nullptr);
        player->LoadSceneNode();
        player->SetPosition({0.0f, 0.0f, tools::kSampleFloorZ});
        player->SetZone(zone);
        player->SetActive(true);
        global.Update();

        CWeaponManager* weapons = Player().GetWeaponManager();
        if (const auto* sample =
                dynamic_cast<const CComponentWeaponManager*>(level->GetObjectLibrary()->GetComponentData(
                    CWeaponManager::kDataTemplate, CComponentWeaponManager::kTypeId))) {
            assisted = *sample;
        }
        // Hip and sights: radius 1, blend at 2/s, acquire after 200 ms, hold 100 ms, return at 4/s.
        CContainerAutoAimCoefs coefs;
        coefs.values1 = {1.0f, 2.0f, 1.0f, 2.0f};
        coefs.value1 = 200;
        coefs.value3 = 4.0f;
        coefs.value4 = 100;
        coefs.value5 = 0.005f;
        coefs.value6 = 300;
        coefs.values2 = {1.0f, 0.01f, 30.0f, 20.0f};
        assisted.autoAimCoefs = {CContainerAutoAimCoefs{}, coefs};
        weapons->SetAimOwner(player, &assisted);

        // Walking at half speed while the look stick turns, a circle of about 14 units through the start, the
        // pistol held from the hip (the assist picks there as well).
        Frames(10);
        EvStickMove move(EVENT_STICK_MOVE_4);
        move.y = -0.5f;
        global.PostEvent(move);
        EvStickMove look(EVENT_STICK_MOVE);
        look.x = 1.0f;
        global.PostEvent(look);
        Frames(30);
    }
    ~World() {
        level->SetPlayer(nullptr);
        level->GetZoneManager()->Clear();
        level.reset();
        CWeaponManager::ResetGlobals();
    }

    PlayerComponent& Player() const { return *level->GetPlayerComponent(); }
    void Place(int32_t templateId, const vector3df& at) {
        CGameObject* object = Spawn(templateId, at);
        if (auto* targetable = static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE))) {
            targetable->UpdateBodies();
        }
        zone->ApplyPendingObjects();
    }
    // The player's part of the level's frame: its update, then its weapons and aim.
    void PlayerFrame() {
        global.Update();
        level->GetPlayer()->Update(kFrameMs);
        Player().LateUpdate(kFrameMs, 1);
    }
    // Whole frames, the physics step after the level's as in play.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            global.Update();
            level->Update(kFrameMs);
            physics.StepSimulation(kFrameMs);
        }
    }
};

void BM_PlayerFrame_WalkAimAmong100Targets(benchmark::State& state) {
    World world;
    const vector3df start = world.level->GetPlayer()->GetPosition();
    int64_t frames = 0;
    int64_t aimedAt = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.PlayerFrame();
        ++frames;
        aimedAt += world.Player().GetWeaponManager()->GetAimTarget() != nullptr ? 1 : 0;
    }
    if (world.level->GetPlayer()->GetPosition().getDistanceFrom(start) < 0.01f && frames > 10) {
        state.SkipWithError("the player did not walk");
        return;
    }
    state.counters["frames with a target"] =
        benchmark::Counter(static_cast<double>(aimedAt) / static_cast<double>(frames));
    const double elapsedNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count();
    state.counters["of 330 us"] = elapsedNs / static_cast<double>(frames) / kGoalNs;
}
BENCHMARK(BM_PlayerFrame_WalkAimAmong100Targets)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::playerframe

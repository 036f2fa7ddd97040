// A combat frame of 30 soldiers firing bursts at the player: each soldier's whole object update (its state set,
// health, navigation, mind and the soldier itself: the behaviour, the attack mode's fire pass, its shots taken
// from the level's pool and launched, the timers and the cloak pass), then the pools' update that flies the
// shots and the global manager. The anchor runs the same objects with only their health and state set
// updating, as a frame of soldiers that do nothing but stand and animate would; the ratio of the two is what
// the soldiers' fighting costs on top.
#include "BenchLevelWorld.h"

#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentProjectile.h"

#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SoldierTemplates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vesk::bench::soldiercombat {
namespace {

using vantor::core::vector3df;

constexpr int kSoldiers = 30;
constexpr int kFrameMs = 33;
constexpr int32_t kSoldierTemplate = 930;
constexpr int32_t kRifleTemplate = 931;
constexpr int32_t kGrenadeTemplate = 932;
constexpr int32_t kShotTemplate = 933;
constexpr int32_t kPlayerTemplate = 934;
// The soldiers stand on a ring this far from the player: beyond the urgency's reach, in the rifle's range.
constexpr float kRingRadius = 25.0f;

struct World : BenchLevelWorld {
    CGameObject* player = nullptr;
    std::vector<CNPCComponent*> soldiers;

    World() {
        tools::SSoldierTemplates soldier;
        soldier.soldierTemplate = kSoldierTemplate;
        soldier.rifleTemplate = kRifleTemplate;
        soldier.grenadeTemplate = kGrenadeTemplate;
        soldier.projectileTemplate = kShotTemplate;
        soldier.withMind = true;
        CObjectLibraryWriter library;
        tools::AddSoldierTemplates(library, soldier);
        for (const auto& [name, bytes] : tools::SoldierFiles(soldier)) {
            device->files->files[name] = bytes;
        }
        // The sample's shot without its tracer, which would keep it out of the pool while it fades.
        CComponentProjectile shot = tools::SampleShotData();
        shot.Tracer = false;
        shot.TrailTexture = "";
        library.AddTemplate(kShotTemplate, "shot").Add(shot, true);
        library.AddTemplate(kPlayerTemplate, "target");
        device->files->files["gol.bin"] = library.Build();
        OpenLevel();
        player = Place(kPlayerTemplate, {});
        for (int i = 0; i < kSoldiers; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(kSoldiers);
            CGameObject* object = Place(kSoldierTemplate, {kRingRadius * std::cos(angle), kRingRadius * std::sin(angle), 0});
            auto* npc = static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC));
            npc->ChangeTarget(player);
            soldiers.push_back(npc);
        }
        zone->EventManager::Update();
        global.Update();
    }

    CGameObject* Place(int32_t templateId, const vector3df& at) {
        CGameObject* object = Spawn(templateId, at);
        object->Update(0);
        object->EventManager::Update();
        zone->ApplyPendingObjects();
        return object;
    }

    // Every soldier in its attack with a full clip: it fires bursts for as long as the benchmark runs.
    void Attack() {
        for (CNPCComponent* npc : soldiers) {
            npc->SetTimer(12, 1.0e9f, -1.0f);
            npc->SetAttackRow(npc->AnimRow(NPCAnim::AttackLeft));
            if (npc->GetMode() != CNPCComponent::MODE_ATTACK) {
                npc->Fire().StartAttack();
                npc->SetTimer(12, 1.0e9f, -1.0f);
            }
            if (npc->Fire().WeaponLacksAmmo(1)) {
                if (CNPCWeaponComponent* rifle = npc->GetCurrentWeapon()) {
                    rifle->Reload();
                }
            }
        }
    }
    // Answers the shots the frame fired.
    int CombatFrame() {
        Attack();
        int fired = 0;
        for (CNPCComponent* npc : soldiers) {
            const CNPCWeaponComponent* rifle = npc->GetCurrentWeapon();
            const int32_t ammo = rifle != nullptr ? rifle->GetAmmo() : 0;
            npc->GetOwner()->Update(kFrameMs);
            fired += rifle != nullptr && rifle->GetAmmo() < ammo ? 1 : 0;
        }
        level->CObjectPoolManager::Update(kFrameMs);
        global.Update();
        return fired;
    }
    void AnimateFrame() {
        for (CNPCComponent* npc : soldiers) {
            CGameObject& object = *npc->GetOwner();
            object.GetComponent(COMPONENT_STATE_SET)->Update(kFrameMs);
            object.GetComponent(COMPONENT_HEALTH)->Update(kFrameMs);
        }
        global.Update();
    }
};

void BM_SoldierCombat_Firing30(benchmark::State& state) {
    World world;
    int64_t shots = 0;
    for (auto _ : state) {
        shots += world.CombatFrame();
    }
    if (shots == 0) {
        state.SkipWithError("no soldier fired");
        return;
    }
    state.counters["shots per frame"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoldierCombat_Firing30)->Unit(benchmark::kMicrosecond);

void BM_SoldierCombat_HealthAndStatesOnly30(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.AnimateFrame();
    }
}
BENCHMARK(BM_SoldierCombat_HealthAndStatesOnly30)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::soldiercombat

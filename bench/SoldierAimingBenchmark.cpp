// The soldiers' upper-body aim, a frame's worth of it: 30 soldiers over low cover bend their spine, neck and
// clavicles towards a target. Each soldier keeps its six aim bones from the moment its scene node loaded; the
// alternative looks the six bones up by name under the soldier's node every frame before bending them. Each
// skeleton has 60 bones, the size of the game's biped rigs. The goal: the cached step at least 5 times faster.
#include "AI/CNPCComponent.h"
#include "AI/RegisterAIComponents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Player/RegisterPlayerComponents.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::bench::soldieraim {
namespace {

using vantor::core::vector3df;
using Node = vantor::Ptr<vantor::scene::ISceneNode>;

constexpr int kSoldiers = 30;
constexpr int kBonesPerSkeleton = 60;

Node MakeBone(const std::string& name) {
    Node node(new vantor::scene::CEmptySceneNode(0));
    node->setName(name.c_str());
    return node;
}

// A biped chain with the six aim bones among fingers, legs and weapon bones, named as the rigs name them.
void BuildSkeleton(const Node& root) {
    Node parent = root;
    int made = 0;
    for (int i = 0; i < BipedBones::kCount; ++i) {
        for (int extra = 0; extra < 8 && made < kBonesPerSkeleton - BipedBones::kCount; ++extra, ++made) {
            parent->addChild(MakeBone("Bip01_Extra" + std::to_string(made)));
        }
        Node bone = MakeBone(BipedBones::kNames[i]);
        parent->addChild(bone);
        if (i < BipedBones::NECK) {
            parent = bone;
        }
    }
    for (; made < kBonesPerSkeleton - BipedBones::kCount; ++made) {
        root->addChild(MakeBone("Bip01_Tail" + std::to_string(made)));
    }
}

struct World {
    GlobalEventManager global;
    CLevel level;
    std::vector<std::unique_ptr<CGameObject>> objects;
    std::vector<CNPCComponent*> soldiers;

    World() {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterPlayerComponents();
        RegisterAIComponents();
        auto target = std::make_unique<CGameObject>(90);
        target->SetPosition({-5.0f, 20.0f, 3.0f});
        target->SetActive(true);
        for (int i = 0; i < kSoldiers; ++i) {
            auto object = std::make_unique<CGameObject>(80);
            object->AttachSceneNode(MakeBone("soldier"));
            BuildSkeleton(object->GetSceneNode());
            object->SetPosition({static_cast<float>(i) * 2.0f, 0.0f, 0.0f});
            IComponent* component = CreateComponent(COMPONENT_NPC, object.get(), nullptr);
            component->CreateData(nullptr);
            object->AddComponent(component);
            object->Init(nullptr);
            auto* npc = static_cast<CNPCComponent*>(component);
            npc->BindAimBones();
            npc->SetPosture(CNPCComponent::POSTURE_COVER_FIRE);
            npc->ChangeTarget(target.get());
            soldiers.push_back(npc);
            objects.push_back(std::move(object));
        }
        objects.push_back(std::move(target));
    }
};


void BM_SoldierAim_CachedBones(benchmark::State& state) {
    // The world holds the running level: it lives as long as the benchmark, since the next level made (by
    // another benchmark) deletes the one still running.
    World world;
    for (auto _ : state) {
        for (CNPCComponent* npc : world.soldiers) {
            npc->UpdateAiming(33);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierAim_CachedBones);

void BM_SoldierAim_LookupEachFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        for (CNPCComponent* npc : world.soldiers) {
            npc->BindAimBones();
            npc->UpdateAiming(33);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierAim_LookupEachFrame);

} // namespace
} // namespace vesk::bench::soldieraim

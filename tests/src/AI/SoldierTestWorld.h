#pragma once

#include "AI/CAIController.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentNPC_Config.h"

#include "tests/src/Anim/AnimatorTreeTestWorld.h"
#include "tests/src/Player/ProjectileTestWorld.h"
#include "tools/objects/SoldierTemplates.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <memory>
#include <string>
#include <vector>

namespace tests {

// A soldier and its rifle from the object library, firing the shot template of the projectile world; a soldier
// whose state set lacks some names; a template after them.
class SoldierTest : public ProjectileWorldTest {
protected:
    static constexpr int32_t kSoldier = 5100;
    static constexpr int32_t kRifle = 5101;
    static constexpr int32_t kLacking = 5102;
    static constexpr int32_t kLackingRifle = 5103;
    static constexpr int32_t kAfter = 5104;
    // A soldier without some of the hurt rows.
    static constexpr int32_t kUnsteady = 5105;
    static constexpr int32_t kUnsteadyRifle = 5106;
    // A soldier with a mind and grenades.
    static constexpr int32_t kFighter = 5107;
    static constexpr int32_t kFighterRifle = 5108;
    static constexpr int32_t kFighterGrenade = 5109;
    static constexpr int32_t kFighterTentacle = 5110;
    // A soldier whose rows move its body by their root motion.
    static constexpr int32_t kMover = 5111;
    static constexpr int32_t kMoverRifle = 5112;
    // The same with the usual 200 ms blends, so that a full-body row fades in over its first frames.
    static constexpr int32_t kBlendedMover = 5113;
    static constexpr int32_t kBlendedMoverRifle = 5114;
    const std::vector<std::string> kUnsteadyLeftOut = {"HurtLeftLeg", "HurtSpine", "HurtHead"};
    const std::vector<std::string> kLeftOut = {"Idle", "CrouchIdle", "CrouchReload", "Attack", "JumpUpDownStart"};

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        SetRandomSeed(11);
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        tools::SSoldierTemplates full;
        full.soldierTemplate = kSoldier;
        full.rifleTemplate = kRifle;
        full.projectileTemplate = kShot;
        tools::SSoldierTemplates lacking = full;
        lacking.soldierTemplate = kLacking;
        lacking.rifleTemplate = kLackingRifle;
        lacking.stateTreeFile = "lacking_states.xml";
        lacking.leftOut = kLeftOut;
        tools::SSoldierTemplates unsteady = full;
        unsteady.soldierTemplate = kUnsteady;
        unsteady.rifleTemplate = kUnsteadyRifle;
        unsteady.stateTreeFile = "unsteady_states.xml";
        unsteady.leftOut = kUnsteadyLeftOut;
        tools::SSoldierTemplates fighter = full;
        fighter.soldierTemplate = kFighter;
        fighter.rifleTemplate = kFighterRifle;
        fighter.grenadeTemplate = kFighterGrenade;
        fighter.tentacleTemplate = kFighterTentacle;
        fighter.withMind = true;
        tools::SSoldierTemplates mover = full;
        mover.soldierTemplate = kMover;
        mover.rifleTemplate = kMoverRifle;
        mover.animationFile = "mover_anim.bdae";
        mover.rootMotionNode = "root";
        // A full-body row takes the body at once, so that all of its root motion moves it.
        mover.stateTreeFile = "mover_states.xml";
        mover.blendMs = 0;
        tools::SSoldierTemplates blendedMover = mover;
        blendedMover.soldierTemplate = kBlendedMover;
        blendedMover.rifleTemplate = kBlendedMoverRifle;
        blendedMover.stateTreeFile = "blended_mover_states.xml";
        blendedMover.blendMs = 200;
        for (const tools::SSoldierTemplates& soldier : {full, lacking, unsteady, fighter, mover, blendedMover}) {
            tools::AddSoldierTemplates(writer, soldier);
            for (const auto& [name, bytes] : tools::SoldierFiles(soldier)) {
                WriteData(name, bytes);
            }
        }
        writer.AddTemplate(kAfter).Add(HealthData(), true);
        // The flash a mounted gun shows at its muzzle while it fires.
        writer.AddTemplate(CMachineGunAIComponent::kMuzzleEffectTemplate).Add(HealthData(), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        player = &MakeObject(42);
    }

    // A soldier of the template from the library, with a model whose hands are nodes, in the world.
    CNPCComponent& Soldier(int32_t templateId = kSoldier, const CComponentNPC_Config* config = nullptr) {
        objects.emplace_back(library->CreateObject(templateId, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        for (const char* name : {"hand_r", "hand_l"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> hand(new vantor::scene::CEmptySceneNode(0));
            hand->setName(name);
            hand->setPosition({0.3f, 0.0f, 1.2f});
            object.GetSceneNode()->addChild(hand);
        }
        if (templateId == kMover || templateId == kBlendedMover) {
            object.GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new TreeTestNode("root")));
        }
        CNPCComponent& npc = *static_cast<CNPCComponent*>(object.GetComponent(COMPONENT_NPC));
        if (config != nullptr) {
            npc.CopyConfig(*config);
        }
        object.Init(nullptr);
        object.LoadSceneNode();
        return npc;
    }
    static CStatesSetComponent& StatesOf(const CNPCComponent& npc) {
        return *static_cast<CStatesSetComponent*>(npc.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static CNPCWeaponComponent& RifleOf(const CNPCComponent& npc) {
        return *static_cast<CNPCWeaponComponent*>(npc.GetWeapon(0)->GetComponent(CNPCWeaponComponent::kTypeId));
    }
    static float Weight(const CNPCComponent& npc, const char* transition) {
        const CStatesSetComponent& states = StatesOf(npc);
        return states.GetTransitionProgress(states.FindTransitional(transition));
    }
    static int Playing(const CNPCComponent& npc, const char* layer) {
        const CStatesSetComponent& states = StatesOf(npc);
        return states.GetCurrentState(states.FindLayer(layer));
    }
    // The shots of the template that fly.
    std::vector<CProjectileComponent*> Flying() const {
        std::vector<CProjectileComponent*> shots;
        const CGameObjectPool* pool = level.FindObjectPool(kShot);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            auto* shot = static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
            if (object->IsTakenFromPool() && shot->IsActive()) {
                shots.push_back(shot);
            }
        }
        return shots;
    }

    // The AI director with both ticket pools ready at once, two tokens each.
    void StartDirector() {
        CAIController::ResetReservationIds();
        director.values = {2, 1, 0, 2, 0, 2};
        controller = std::make_unique<CAIController>(&director);
        controller->Reset();
    }

    // Something to target.
    CGameObject* player = nullptr;
    CComponentAIController director;
    std::unique_ptr<CAIController> controller;
};

} // namespace tests

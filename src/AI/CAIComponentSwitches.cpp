// The soldier's script switches (message 18): the region it keeps to, follow mode, the locks of its cover and
// of its AI, an attack request at once, and "use_machinegun", which sends it to a mounted gun: the gun is
// reserved for it at once, what it was ordered is dropped, and an order to man the gun from its standing point
// is queued.
#include "AI/CAIComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"

void CAIComponent::OnSwitch(const SScriptCommand& command) {
    const int32_t value = command.params.empty() ? 0 : command.params[0].intValue;
    const bool flag = !command.params.empty() && (command.params[0].flag || command.params[0].intValue != 0);
    CNPCComponent* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    if (command.name == kUseMachineGun) {
        UseMachineGun(value);
    } else if (command.name == kLinkRegion) {
        // The owner's zone first, then the other zones; 0 (or an unknown id) unlinks.
        CLevel* level = GetLevel();
        m_linkedRegion = value != 0 && level != nullptr ? level->GetZoneManager()->FindAiRegion(value, m_owner->GetZone())
                                                        : nullptr;
    } else if (command.name == kFollowMode) {
        m_followMode = flag;
    } else if (command.name == kLockInCover) {
        m_lockedInCover = flag;
        m_lockedCover = npc->GetCoverPoint();
    } else if (command.name == kLockAI) {
        m_lockAI = flag;
    } else if (command.name == kResetAttackTimers) {
        // The next attack slot may be asked for at once.
        npc->SetTimer(11, -1.0f);
        npc->SetNpcFlag(CNPCComponent::FLAG_AI_ORDER, true);
    }
}

void CAIComponent::UseMachineGun(int32_t gunId) {
    const CLevel* level = GetLevel();
    CGameObject* gun = level != nullptr ? level->FindObject(gunId) : nullptr;
    CMachineGunAIComponent* gunAI =
        gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
    if (gun != nullptr && (gunAI == nullptr || gunAI->IsTaken() || !gunAI->IsEnabled())) {
        return;
    }
    SCommand order;
    order.kind = KIND_MACHINE_GUN;
    if (gun != nullptr) {
        // The soldier stands where the gun's node is.
        const vantor::Ptr<vantor::scene::ISceneNode> node = gun->GetSceneNode();
        if (node) {
            node->updateAbsolutePosition();
        }
        order.object = gun->GetHandle();
        order.point = node ? node->getAbsolutePosition() : gun->GetPosition();
        order.zone = gun->GetZone();
        // On the mesh below the gun, dropped onto the ground there.
        auto* navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
        vantor::core::vector3df onMesh;
        if (navigation != nullptr && navigation->ProjectOnNavMesh(order.point, onMesh)) {
            vantor::core::vector3df ground;
            vantor::core::vector3df normal;
            order.point = navigation->RaycastGround(onMesh, ground, normal, 1.0f) ? ground : onMesh;
        }
    }
    // What waited is dropped, freeing the guns that other waiting orders had reserved; then this gun is
    // reserved for the soldier.
    FreeQueuedMachineGuns();
    m_readIndex = 0;
    m_writeIndex = 0;
    CNPCComponent* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    if (m_current.kind != 0 && npc->GetCurrentActionType() == NPCAction::TYPE_RUN_TO_WAYPOINT) {
        npc->ResetActions(true);
    }
    if (gunAI != nullptr) {
        gunAI->SetUser(m_owner);
    }
    QueueCommand(order);
}

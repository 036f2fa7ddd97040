// The soldier on a mounted machine gun: it runs to the gun's standing point, plays its mount there, and is
// seated on the gun when the animation says it has reached the gun's posture; leaving puts it back on its feet.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/core/quaternion.h"

namespace {

// Squared distance within which the NPC counts as standing at the gun's point.
constexpr float kAtGunSquared = 0.04f;
// How often a manned gun checks that its target is still worth staying for, in milliseconds [min, max).
constexpr int32_t kGunCheckMinMs = 500;
constexpr int32_t kGunCheckMaxMs = 1000;

int32_t GunRow(const CGameObject& object, const char* name) {
    const auto* states = static_cast<const CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
    return states != nullptr ? states->FindState(name) : -1;
}

CMachineGunAIComponent* GunAIOf(const CGameObject* gun) {
    return gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
}

} // namespace

void CNPCComponent::ShowWeapons(bool shown) {
    for (const TWeapon& entry : m_weapons) {
        if (CGameObject* weapon = entry.object.Get()) {
            weapon->SetActive(shown);
        }
    }
}

void CNPCComponent::MountMachineGun(const vantor::core::vector3df& point, CZone* zone, CGameObject* gun) {
    if (gun == nullptr) {
        ClearActions(true);
        if (m_coverState == POSTURE_MACHINE_GUN) {
            AddFullBodyTransition(GunRow(*m_owner, "ExitMachineGun"), 0, kPurposeMachineGun);
        }
        return;
    }
    ClearActions(false);
    if ((m_owner->GetPosition() - point).getLengthSQ() <= kAtGunSquared) {
        StopMoving();
    }
    // Queued last, played first: the run to the point, then the mount facing the gun.
    AddFullBodyTransitionWithDestination(GunRow(*m_owner, "EnterMachineGun"), 0, kPurposeMachineGun, point,
                                         gun->GetPosition() - point);
    if ((m_owner->GetPosition() - point).getLengthSQ() > kAtGunSquared) {
        if (GetTarget() != nullptr) {
            AddRunToPoint(point, zone, 0);
        } else {
            AddRunToWaypoint(point, zone, 0, -1, vantor::core::vector3df());
        }
    }
    m_machineGunObject = gun->GetHandle();
    // From another gun the mount itself takes over; any other posture is left first.
    if (m_coverState != POSTURE_MACHINE_GUN) {
        LeaveCoverPosture();
    }
}

void CNPCComponent::TakeMachineGun() {
    CGameObject* gun = m_machineGunObject.Get();
    CMachineGunAIComponent* gunAI = GunAIOf(gun);
    if (gunAI == nullptr) {
        return;
    }
    ShowWeapons(false);
    gunAI->TakeByAI(m_owner);
    Face(gun->GetPosition());
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode>& seat = gunAI->GetSeatNode();
    if (m_owner->LinkToParent(*gun, seat) && node && seat) {
        node->setPosition(vantor::core::vector3df());
        node->setRotation(vantor::core::quaternion());
    }
    m_onMachineGun = true;
    // The gun's own AI aims and fires; the soldier only watches whether to stay.
    SetMode(MODE_MACHINE_GUN);
}

void CNPCComponent::UpdateMachineGunMode() {
    if (!m_modeEntered) {
        m_modeEntered = true;
        PlayFullBody(AnimRow(NPCAnim::AttackMachineGun), -1, 1);
    }
    // Left by an order, a posture change or the gun going away: the mode follows.
    if (!m_onMachineGun) {
        m_modeDone = true;
        return;
    }
    if (m_machineGunCheckTimer >= 0) {
        return;
    }
    m_machineGunCheckTimer = RandomRange(kGunCheckMinMs, kGunCheckMaxMs);
    const CGameObject* target = GetTarget();
    const CComponentNPC_Config* config = GetConfig();
    // Only a soldier that may choose guns by itself leaves one by itself; a scripted gunner stays.
    if (target == nullptr || target->IsDead() || config == nullptr || !config->canUseMachineGuns) {
        return;
    }
    const CMachineGunAIComponent* gunAI = GunAIOf(m_machineGunObject.Get());
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (gunAI != nullptr && gunAI->IsInArc(target) && awareness != nullptr && awareness->HasAwareTarget()) {
        return;
    }
    m_modeDone = true;
    // Off the gun and back on its feet: posture 3 is only ever held on a gun.
    SetCoverState(POSTURE_STAND);
    EndFullBody();
}

void CNPCComponent::DismountMachineGun() {
    CGameObject* gun = m_machineGunObject.Get();
    if (CMachineGunAIComponent* gunAI = GunAIOf(gun)) {
        gunAI->Release();
    }
    if (m_onMachineGun) {
        m_owner->ClearParentLink();
        // The NPC stands where the seat held it, and its node goes back under the scene's root.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
            node->updateAbsolutePositionTree(false);
            const vantor::core::matrix4 world = node->getAbsoluteTransformation();
            AddToSceneRoot(node);
            node->setTransformFromMatrix(world);
            const vantor::core::vector3df rotation = world.getRotationDegrees();
            m_owner->SetPosition(world.getTranslation());
            m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
        }
        ShowWeapons(true);
    }
    m_machineGunObject = ObjectHandle{};
    m_onMachineGun = false;
}

void CNPCComponent::FreeMachineGun() {
    if (m_onMachineGun) {
        DismountMachineGun();
    }
    // A gun on the way to (or reserved by its orders) is free for others.
    if (CMachineGunAIComponent* gunAI = GunAIOf(m_machineGunObject.Get());
        gunAI != nullptr && gunAI->GetUser() == m_owner) {
        gunAI->Release();
    }
    m_machineGunObject = ObjectHandle{};
    if (auto* ai = static_cast<CAIComponent*>(m_owner->GetComponent(CAIComponent::kTypeId))) {
        ai->ReleaseMachineGuns();
    }
}

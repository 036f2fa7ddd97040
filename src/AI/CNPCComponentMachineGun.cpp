// The soldier on a mounted machine gun: it runs to the gun's standing point, plays its mount there, and is
// seated on the gun when the animation says it has reached the gun's posture; leaving puts it back on its feet.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/core/quaternion.h"

namespace {

// Squared distance within which the NPC counts as standing at the gun's point.
constexpr float kAtGunSquared = 0.04f;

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

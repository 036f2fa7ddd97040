#include "Physics/CPlayerMechComponent.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include "vantor/scene/ICameraSceneNode.h"

CPlayerMechComponent::CPlayerMechComponent(CGameObject* owner) : IComponent(owner) {
    // Switched on only by entering a mech.
    IComponent::SetEnabled(false);
    if (CHealthComponent* health = Health()) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

CPlayerMechComponent::~CPlayerMechComponent() {
    if (CHealthComponent* health = Health()) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
}

void CPlayerMechComponent::Init() {
    // Again here: the health component may have come after this one (the set ignores a second entry).
    if (CHealthComponent* health = Health()) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

const CComponentPlayerMechComponent* CPlayerMechComponent::Data() const {
    return dynamic_cast<const CComponentPlayerMechComponent*>(m_data);
}

CHealthComponent* CPlayerMechComponent::Health() const {
    return dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
}

CWeaponManager* CPlayerMechComponent::Weapons() const {
    const auto* walker = dynamic_cast<const PlayerComponent*>(m_owner->GetComponent(COMPONENT_PLAYER));
    return walker != nullptr ? walker->GetWeaponManager() : nullptr;
}

void CPlayerMechComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
}

void CPlayerMechComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerMechComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

void CPlayerMechComponent::OnMessage(int message, void* parameter) {
    if (message != CHealthComponent::kMessageHit && message != CHealthComponent::kMessageHitInCooldown &&
        message != CHealthComponent::kMessageDied) {
        return;
    }
    if (parameter == nullptr) {
        return;
    }
    const auto& record = *static_cast<const TDamageInfo*>(parameter);
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId))) {
        base->PlayHitReaction(record);
    }
    // The health component took the whole hit before telling its listeners; the mech gives back what it
    // does not keep.
    const CComponentPlayerMechComponent* data = Data();
    if (message != CHealthComponent::kMessageDied && data != nullptr && !PlayerInvulnerable()) {
        m_owner->SetHealth(m_owner->GetHealth() + record.amount - record.amount * data->damageTakenFactor);
    }
}

void CPlayerMechComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    CWeaponManager* weapons = Weapons();
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (enabled) {
        if (weapons != nullptr) {
            weapons->SetFireMode(0);
            m_savedWeapon = weapons->GetCurrentIndex();
            if (CWeaponComponent* inHand = weapons->GetCurrentWeapon()) {
                inHand->Holster();
            }
        }
        m_savedCameraNode = camera != nullptr ? vantor::Ptr<vantor::scene::ISceneNode>(camera->GetCameraNode())
                                              : vantor::Ptr<vantor::scene::ISceneNode>();
    } else {
        if (camera != nullptr && m_savedCameraNode) {
            camera->FollowNode(m_savedCameraNode, false, true);
        }
        m_savedCameraNode = nullptr;
        if (weapons != nullptr) {
            if (m_savedWeapon >= 0) {
                weapons->SwitchTo(m_savedWeapon);
            }
            weapons->RestoreFireMode();
        }
        m_savedWeapon = -1;
    }
    IComponent::SetEnabled(enabled);
}

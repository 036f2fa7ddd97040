// The level's side of a weapon change of the local player: the level camera looks through the new weapon, the
// on-screen controls follow what the weapon can do, and the weapon buttons show the weapon in hand.

#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

namespace {

// The object templates of the player (single player, and the local participants of a session).
constexpr int32_t kPlayerTemplates[] = {15, CLevel::kLocalCoopParticipantTemplate, CLevel::kLocalParticipantTemplate};

bool IsPlayerTemplate(const CGameObject* player) {
    if (player == nullptr) {
        return false;
    }
    for (const int32_t templateId : kPlayerTemplates) {
        if (player->GetTemplateId() == templateId) {
            return true;
        }
    }
    return false;
}

} // namespace

void CLevel::OnWeaponChanged(int32_t weaponIndex) {
    const PlayerComponent* player = GetPlayerComponent();
    CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : CWeaponManager::Get();
    // 1. The level camera looks through the camera of the weapon in hand.
    if (weapons != nullptr && m_camera != nullptr) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = weapons->GetCurrentWeaponCamera()) {
            m_camera->FollowNode(node, true, true);
        }
    }
    // 2. Iron sight, shoot and second shoot as the weapon in hand has them.
    if (const CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr) {
        const bool ironSight = weapon->GetStateRow(CWeaponComponent::STATE_AIM) >= 0;
        const bool shoot = weapon->HasAttack();
        const bool shootSecond = weapon->HasSeveralFireModes();
        if (m_ui != nullptr) {
            m_ui->EnableControl(ILevelUi::CONTROL_IRON_SIGHT, ironSight);
            m_ui->EnableControl(ILevelUi::CONTROL_SHOOT, shoot);
            m_ui->EnableControl(ILevelUi::CONTROL_SHOOT_SECOND, shootSecond);
        }
        m_weaponHud.EnableIronSightControl(ironSight);
        m_weaponHud.EnableShootControl(shoot);
        m_weaponHud.EnableShootSecondControl(shootSecond);
    }
    // 3. The weapon buttons again, the one in hand marked; they take presses while the player may switch to it.
    m_weaponHud.RefreshWeaponSelector();
    m_weaponHud.ShowCurrentWeapon(weaponIndex);
    const bool switchable = weapons != nullptr && weapons->IsWeaponAvailable(weapons->GetCurrentIndex());
    m_weaponHud.SetWeaponSelectorEnabled(switchable && IsPlayerTemplate(GetPlayer()));
}

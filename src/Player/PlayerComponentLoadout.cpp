// What a session's loadout gives the player at each respawn: its weapon in hand, the jetpack and the item that
// its perks choose.
#include "Player/PlayerComponent.h"

#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"

void PlayerComponent::ApplyMpLoadoutPowers() {
    const auto* loadout = dynamic_cast<const CMPLoadoutComponent*>(m_owner->GetComponent(CMPLoadoutComponent::kTypeId));
    if (!GameMpManager::IsMultiplayerGame() || loadout == nullptr || !m_powers) {
        return;
    }
    const bool jetpack = loadout->HasJetpack();
    if (const int entry = m_powers->FindPower(CSpecialPowersComponent::kPowerJetpack, true); entry >= 0) {
        if (jetpack) {
            m_powers->UnlockPower(entry);
            m_powers->SelectPower(entry);
            m_powers->ActivatePower(false);
        } else {
            m_powers->LockPower(entry);
        }
    }
    // The HUD's jetpack control comes with the in-game interface; the loop follows the loadout.
    SetJetpackSound(jetpack);
    if (m_powers->GetSelectedItem() < 0) {
        return;
    }
    for (const int32_t perk : kLoadoutItemPerks) {
        if (loadout->HasPerk(perk)) {
            // The first perk held decides, even when the powers have no item of its type.
            if (const int item = m_powers->FindPower(perk, false); item >= 0) {
                m_powers->SelectItem(item);
            }
            return;
        }
    }
}

void PlayerComponent::SetBioArmour(bool on) {
    if (!GameMpManager::IsMultiplayerGame()) {
        return;
    }
    m_armourLook = on;
    if (m_weapons) {
        m_weapons->SetBioArmor(on);
    }
}

// The HUD's choice among the player's vehicle behaviours, and the gauge value of their guns.
#include "Physics/IPlayerVehicleHud.h"

#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/PlayerComponent.h"

#include <algorithm>

namespace {

// The special power whose indicator the HUD shows again when the player gets out.
constexpr int32_t kJetpackPower = 12;

} // namespace

// A null gun gives 0, the same reading as a cool-down that has run out.
float VehicleGunRechargeFraction(const CWeaponComponent* gun, int mode) {
    if (gun == nullptr) {
        return 0.0f;
    }
    // A cool-down run past its end reads below 0; the gauge takes 0..1 only.
    return std::clamp(gun->GetCooldownFraction(mode), 0.0f, 1.0f);
}

// The first enabled behaviour wins, in the order machine gun, mech, jeep, so with two enabled at
// once the earlier one supplies the display. A component that is present but disabled is passed
// over, and null comes back when none of the three is enabled.
IPlayerVehicleHud* FindPlayerVehicleHud(CGameObject* player) {
    if (player == nullptr) {
        return nullptr;
    }
    if (auto* gun = dynamic_cast<CPlayerMachineGunComponent*>(player->GetComponent(CPlayerMachineGunComponent::kTypeId));
        gun != nullptr && gun->IsEnabled()) {
        return gun;
    }
    if (auto* mech = dynamic_cast<CPlayerMechComponent*>(player->GetComponent(CPlayerMechComponent::kTypeId));
        mech != nullptr && mech->IsEnabled()) {
        return mech;
    }
    if (auto* jeep = dynamic_cast<CPlayerJeepComponent*>(player->GetComponent(CPlayerJeepComponent::kTypeId));
        jeep != nullptr && jeep->IsEnabled()) {
        return jeep;
    }
    return nullptr;
}

// Without a level or its UI nothing happens, not even the change of the jetpack sound. A null
// player still switches the vehicle display, with the indicator off and no sound to set.
void ShowPlayerVehicleHud(CGameObject* player, bool seated) {
    const CLevel* level = GetLevel();
    ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr;
    if (ui == nullptr) {
        return;
    }
    auto* onFoot = player != nullptr ? dynamic_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER)) : nullptr;
    const CSpecialPowersComponent* powers = onFoot != nullptr ? onFoot->GetSpecialPowers() : nullptr;
    // The selection must be 0 or above before it is compared: a negative selection would otherwise
    // count as the jetpack whenever FindPower returned that same negative number. Being seated
    // rules the indicator out whatever is selected.
    const bool jetpack = !seated && powers != nullptr && powers->GetSelectedPower() >= 0 &&
                         powers->FindPower(kJetpackPower, true) == powers->GetSelectedPower();
    ui->ShowHudVehicleDisplay(seated);
    ui->ShowHudIndicator(jetpack);
    if (onFoot != nullptr) {
        onFoot->SetJetpackSound(jetpack);
    }
}

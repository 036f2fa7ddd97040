#pragma once

class CGameObject;
class CWeaponComponent;

// What the HUD asks of the vehicle the local player rides (the mounted gun, the mech, the jeep): the recharge
// of its gun's fire mode for the second-shot gauge, and its own aim HUD in place of the weapon's crosshair.
class IPlayerVehicleHud {
public:
    virtual ~IPlayerVehicleHud() = default;

    // The gun's recharge for the fire mode, 0 (ready) to 1 (just fired); 0 without a gun.
    virtual float GetRechargeFraction(int mode) const = 0;
    // The vehicle's aim HUD with the alpha (0 to 255).
    virtual void DrawHud(int alpha) = 0;
};

// The recharge fraction of the weapon's fire mode kept within 0..1; 0 without a weapon.
float VehicleGunRechargeFraction(const CWeaponComponent* gun, int mode);

// The vehicle behaviour of the player that the HUD follows: the first enabled of the mounted gun, the mech
// and the jeep, in that order; null on foot (or without a player).
IPlayerVehicleHud* FindPlayerVehicleHud(CGameObject* player);

// Switches the HUD between the vehicle's display (seated) and the player's own: the power indicator and the
// jetpack loop come back on foot when the selected special power is the jetpack.
void ShowPlayerVehicleHud(CGameObject* player, bool seated);

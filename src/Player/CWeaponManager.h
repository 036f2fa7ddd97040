#pragma once

// The local player's weapon inventory and current weapon. So far it holds only the setting that
// the hit tests use.
class CWeaponManager {
public:
    // Sets the factor by which the capsule and sphere contact tests scale the second shape's radius.
    static void SetContactFactor(float factor);
};

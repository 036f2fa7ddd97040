#pragma once

#include <cstdint>

class CNPCComponent;
struct CContainerName;

// The firing, reloading and attack starts the attack behaviours ask of the soldier, each at one call point:
// a burst of the profile's shots at its gaps, a reload of the posture's row, an attack of the chosen row.
// The soldier's own weapon and special-move passes take these places as they grow.
namespace soldierfire {

// A burst under way.
struct SBurst {
    int32_t shotsLeft = 0;
    int32_t gapMs = 0;
};

// The weapon in hand cannot fire `shots` more shots without reloading.
bool WeaponLacksAmmo(const CNPCComponent& npc, int32_t shots);
// A reload of the posture's row when the weapon is low; false when none starts.
bool StartReload(CNPCComponent& npc);
// The same behind low cover, with the reload row of the cover side.
bool StartLowCoverReload(CNPCComponent& npc);
// Aims the weapon and loads a burst of the profile's shots (one without a profile).
void StartBurst(CNPCComponent& npc, SBurst& burst, const CContainerName* profile);
// Fires the burst's next shot at the target once its gap has passed; true when the burst is over.
bool UpdateBurst(CNPCComponent& npc, SBurst& burst, const CContainerName* profile, int elapsedMs);
// Every weapon stops firing.
void StopAllWeapons(CNPCComponent& npc);
// Plays the chosen attack row; a melee row lands its blow, any other fires a shot at the target.
void StartAttack(CNPCComponent& npc);
// The crouched attack row, and a burst from it.
void StartCrouchAttack(CNPCComponent& npc, SBurst& burst, const CContainerName* profile);
// Asks for a melee on the target: the melee row becomes the attack row when a melee place is held.
bool RequestMelee(CNPCComponent& npc);
void SetWeaponAiming(CNPCComponent& npc, bool aiming);

} // namespace soldierfire

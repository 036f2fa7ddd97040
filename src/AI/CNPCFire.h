#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

class CNPCComponent;

// The soldier's ranged fight, owned by its NPC component: starting an attack, the attack mode that plays it, the
// fire pass that spaces single shots into bursts by the AI's profile, the shot with its aim point, the weapon's
// aiming and the laser sight.
class CNPCFire {
public:
    explicit CNPCFire(CNPCComponent& npc) : m_npc(npc) {}
    CNPCFire(const CNPCFire&) = delete;
    CNPCFire& operator=(const CNPCFire&) = delete;

    // Carries out the chosen attack row: a throw, a grenade, a full-body (melee) attack, or a ranged attack in
    // the attack mode for a duration by aggressiveness; nothing while a behaviour script is about to start.
    void StartAttack();
    // Each frame of the attack mode: the row played, the fire pass, and the end (duration over, clip empty,
    // target lost, row changed).
    void UpdateAttackMode(int elapsedMs);
    // The fire pass: a shot whenever both the shot and the burst timers have run out and shots are left;
    // after the last one the pause before the next burst (the pause runs at the urgency's rate). Each burst fired
    // is logged with its shots, its target and the target's health.
    void UpdateBurst(int elapsedMs);
    // A burst from cover after the pause.
    void StartBurst(int pauseMs);
    // "CrouchAttack" on the full-body layers, then a burst at once.
    void StartCrouchAttack();
    // One shot at the target's head or body, spread by the weapon's accuracy; out of cover nothing with an
    // empty clip, in cover the clip refills.
    void FireAtTarget(const vantor::core::vector3df* hint);
    bool WeaponLacksAmmo(int32_t shots) const;
    // The current weapon aims or stops; peers hear of it when it changes.
    void SetWeaponAiming(bool on);
    // Class 3: the laser sight follows whether the target is seen.
    void UpdateLaserAiming();
    // A client shows the server's shot.
    void ShowRemoteMuzzleFlash();

    int32_t GetBurstShots() const { return m_burstShots; }
    float GetShotTimer() const { return m_shotTimer; }
    float GetBurstTimer() const { return m_burstTimer; }
    // The pause before the next burst has run out.
    bool IsBurstDue() const { return m_burstTimer < 0.0f; }

private:
    void BarkAttackStart();
    // Shot timer 0, burst timer the pause, the profile's shots.
    void ResetBurst(int pauseMs);
    void LogBurst() const;

    CNPCComponent& m_npc;
    // Milliseconds until the next shot of a burst may go, and until the next burst may begin.
    float m_shotTimer = 0.0f;
    float m_burstTimer = 0.0f;
    int32_t m_burstShots = 0;
    // Shots fired in the burst running, for its log line.
    int32_t m_burstFired = 0;
    // The weapon's height over the feet, measured at the first shot (-1 until then).
    float m_headHeight = -1.0f;
};

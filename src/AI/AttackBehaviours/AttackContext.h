#pragma once

#include "Objects/CHandleTable.h"

#include <cstdint>

class CAIComponent;
class CAIController;
class CComponentAI;
class CGameObject;
class CNPCComponent;
struct CContainerName;

// The soldier's countdowns (milliseconds; run out below 0) that pace its attack behaviours.
enum EAttackTimer : int {
    TIMER_ORDER_REFRESH = 0,
    TIMER_CROUCH_PAUSE = 3,
    TIMER_JUMP_PAUSE = 4,
    TIMER_REPOSITION = 6,
    TIMER_LOW_COVER_PAUSE = 7,
    TIMER_LOW_COVER_FIRING = 8,
    TIMER_COVER_RECHECK = 9,
    TIMER_FIRE_LANE = 10,
    TIMER_SLOT_REQUEST = 11,
    TIMER_CROUCH_FIRING = 12,
    TIMER_COMBAT = 13,
    TIMER_SLOT_KEEP_ALIVE = 14,
    TIMER_LEAN_LIMIT = 15,
    TIMER_COVER_SEARCH = 17,
    TIMER_REPOSITION_RETRY = 18,
    TIMER_CROUCH_ATTACK_PAUSE = 23,
    TIMER_HIGH_COVER_WAIT = 24,
    TIMER_HIGH_COVER_FIRING = 25,
    TIMER_MELEE_PAUSE = 27,
};

// What one attack behaviour pass works with: the soldier's mind, its body, the AI director (null in a level
// without one) and the mind's data (defaults when the soldier has none).
struct SAttackContext {
    static constexpr int32_t kPlayersTeam = 1;
    // The weapon counts as low when it cannot fire this many more shots.
    static constexpr int32_t kLowAmmoShots = 5;

    CAIComponent& ai;
    CNPCComponent& npc;
    CAIController* controller;
    const CComponentAI& data;
    CGameObject& owner;
    // The attacker a granted slot displaced, given its slot back when the soldier does not attack after all.
    ObjectHandle* displaced;

    // The mind's profile in force (null when none is).
    const CContainerName* Profile() const;
    // The firing time from cover: the attack duration blended by aggressiveness, in whole milliseconds.
    int32_t FiringTime() const;
    // A random whole number in [low, high); low when the range is empty.
    static int32_t RandomIn(int32_t low, int32_t high);

    // The director grants a slot on the soldier's target (always without a director).
    bool RequestSlot();
    // Gives the slot up; a displaced attacker gets its slot back.
    void ReleaseSlot();
    void MarkSlotFiring();
    bool HasSlot() const;
    // The director lets the soldier attack its target: any target but the player's team, or with a slot.
    bool MayAttack() const;
    // Free for a new order and not reloading for its posture.
    bool IsReady() const;
    // The cover point just taken becomes the current order (kind 1, against the target) and the soldier
    // runs there and enters the cover.
    void GoToNewCover();
    // A reaction plays or the AI passes are suspended.
    bool IsSuspended() const;
    bool Expired(EAttackTimer timer) const;
    void Arm(EAttackTimer timer, int32_t ms) const;
    // The soldier's AI order flag: the next attack may be requested at once.
    bool HasAIOrder() const;
};

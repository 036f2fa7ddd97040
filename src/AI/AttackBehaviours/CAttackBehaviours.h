#pragma once

#include "AI/AttackBehaviours/AttackContext.h"
#include "AI/AttackBehaviours/CCrouchedAttack.h"
#include "AI/AttackBehaviours/CHighCoverAttack.h"
#include "AI/AttackBehaviours/CLowCoverAttack.h"
#include "AI/AttackBehaviours/COpenFieldAttack.h"
#include "Objects/CHandleTable.h"

#include <cstdint>
#include <vector>

class CAIComponent;
class CGameObject;

// The soldier's fighting in combat and close combat. Each frame one behaviour runs, chosen by the posture:
// crouched, behind low cover, behind high cover, or in the open; close combat (enemies within the close
// radius) is a state of its own. The behaviours hand the soldier transitions, bursts, moves and attacks,
// paced by its timers, by the aggressiveness profile in force and by the director's attack slots.
class CAttackBehaviours {
public:
    // The engagement distances of the profile in force.
    struct SDistances {
        float nearDist = 0.0f;
        float farDist = 0.0f;
        float preferred = 0.0f;
    };

    explicit CAttackBehaviours(CAIComponent& ai) : m_ai(ai) {}

    // Combat: the posture's behaviour, else the switch to close combat, the melee, a new attack or the open field.
    void UpdateCombat(int elapsedMs);
    // Close combat: fights the enemies within the close radius and goes back to combat when none is left.
    void UpdateCloseCombat(int elapsedMs);
    // The mind is in close combat (its state 5), which the combat pass enters and the close-combat pass leaves.
    bool IsInCloseCombat() const;
    // Every behaviour back to its first phase (the mind's Init).
    void Reset();
    void ResetCrouched() { m_crouched.Reset(); }
    // An order to stand up from a crouch: the crouched behaviour waits for the way up.
    void StandUpFromCrouch() { m_crouched.SetStandingUp(); }

    // Without profiles: 0, twice the soldier's engage range, the engage range. Otherwise from the profile in
    // force; the values stay as given when none is.
    static void GetEngageDistances(const SAttackContext& context, SDistances& out);
    // The close-attack check: whether the soldier may attack its target now (it may start a move instead).
    static bool TryCloseAttack(SAttackContext& context);
    // The target when it can be shot; else the first enemy the soldier knows of that can be, which becomes its
    // target (the answer stays false until the next look).
    static bool FindShootableTarget(SAttackContext& context);

    const CLowCoverAttack& GetLowCover() const { return m_lowCover; }
    const CHighCoverAttack& GetHighCover() const { return m_highCover; }
    const CCrouchedAttack& GetCrouched() const { return m_crouched; }
    const COpenFieldAttack& GetOpenField() const { return m_openField; }
    const std::vector<CGameObject*>& GetCloseEnemies() const { return m_closeEnemies; }

private:
    SAttackContext ContextFor(CNPCComponent& npc);
    void Combat(SAttackContext& context, int elapsedMs);
    void CloseCombat(SAttackContext& context);
    // A melee on the target: when one is possible; true when the pass ends there.
    static bool TryMelee(SAttackContext& context, const CGameObject* meleeTarget);
    // Starts the chosen attack when a slot is granted and the close check passes.
    static bool TryStartAttack(SAttackContext& context);
    void EnterCloseCombat(CNPCComponent& npc);
    void LeaveCloseCombat(CNPCComponent& npc);

    CAIComponent& m_ai;
    CLowCoverAttack m_lowCover;
    CHighCoverAttack m_highCover;
    CCrouchedAttack m_crouched;
    COpenFieldAttack m_openField;
    std::vector<CGameObject*> m_closeEnemies;
    ObjectHandle m_displaced;
};

#pragma once

#include <cstdint>

struct SAttackContext;

// In the open the soldier keeps its distance to the target: it reloads, takes cover, jumps, crouches and
// moves to firing positions inside the profile's window; a simple soldier without profiles dashes, rolls,
// approaches or closes in for melee. Its own orders are continued while they last.
class COpenFieldAttack {
public:
    // Whether it acted.
    bool Update(SAttackContext& context);
    // Re-checks the order being carried out (cover or firing position) and drops it when it no longer holds.
    static void ContinueOrder(SAttackContext& context);
    bool HadActionLastFrame() const { return m_actionLastFrame; }

private:
    bool UpdateSimple(SAttackContext& context);
    // With profiles; answers whether it acted, and sets `reloading` when it stops early for a reload.
    bool UpdateWithProfiles(SAttackContext& context, float nearDist, float farDist, float preferred);
    void Reposition(SAttackContext& context, float nearDist, float farDist, float preferred);

    bool m_actionLastFrame = false;
};

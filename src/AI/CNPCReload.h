#pragma once

#include "Objects/CHandleTable.h"

#include <cstdint>

class CCoverPoint;
class CNPCComponent;

// The soldier's reloads, owned by its NPC component: standing or crouched through the reload mode (the animation's
// event refills the clip), behind low cover through a full-body transition, and the roll out of low cover that
// reloads on the way.
class CNPCReload {
public:
    explicit CNPCReload(CNPCComponent& npc) : m_npc(npc) {}
    CNPCReload(const CNPCReload&) = delete;
    CNPCReload& operator=(const CNPCReload&) = delete;

    // Standing or crouched while engaged or strafing: the reload mode with the posture's reload row.
    bool StartReload();
    // Behind low cover with fewer than five shots: the side's low-cover reload transition.
    bool StartLowCoverReload();
    // The side's roll out of low cover; the point is left, and a low clip refilled on the way.
    void RollOutOfLowCover();
    // "ReloadCrouch" when crouched, else "Reload".
    int32_t GetReloadAnimation() const;
    // Each frame of the reload mode: the reload row once; the mode is done when the layer leaves it.
    void UpdateReloadMode();
    // The low-cover point left by the roll out, while its object lives.
    CCoverPoint* GetNextCoverPoint() const;

private:
    CNPCComponent& m_npc;
    CCoverPoint* m_nextCoverPoint = nullptr;
    ObjectHandle m_nextCoverOwner;
};

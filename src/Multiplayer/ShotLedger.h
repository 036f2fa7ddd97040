#pragma once

#include <array>
#include <cstdint>

// The shots one client's player fired, as the host received them (message 24), for the host's check of the hits
// that client claims: every claimed hit needs a shot of the same weapon that arrived a little before it and still
// has a pellet left. A hit without a shot behind it was never fired.
class ShotLedger {
public:
    // How long after its arrival a shot may still be reported as a hit: a slow projectile's flight across a
    // weapon's range, plus the report's way back and a resend of it.
    static constexpr int32_t kHitWindowMs = 3000;
    // A full ledger forgets its oldest shot: no weapon fires this many shots within the window.
    static constexpr size_t kCapacity = 128;

    // Records a shot of the weapon that may make as many hits as its pellets (at least one).
    void AddShot(int32_t nowMs, int32_t weaponId, int32_t pellets);
    // Takes one hit from the oldest shot of the weapon that is still within the window and has hits left; false
    // (and nothing taken) when there is none.
    bool TakeHit(int32_t nowMs, int32_t weaponId);

private:
    struct Shot {
        int32_t timeMs = 0;
        int32_t weaponId = -1;
        int32_t hitsLeft = 0;
    };
    // Forgets the shots older than the window (or from a clock that went back) and those with no hit left.
    void DropSpent(int32_t nowMs);

    // Oldest first.
    std::array<Shot, kCapacity> m_shots{};
    size_t m_count = 0;
};

#include "Multiplayer/MpPlayer.h"

#include "GameThread/GameTime.h"

namespace {

constexpr int32_t kArmourDecayIntervalMs = 1000;
constexpr float kArmourDecayStep = 2.1f;

} // namespace

void MpPlayer::AddPoints(int32_t points, int32_t scoreGained) {
    matchPoints += points;
    if (points != 0) {
        score += scoreGained;
    }
}

void MpPlayer::AddStreakKill() {
    if (killStreak == 0) {
        ++streaksBegun;
    }
    ++killStreak;
}

void MpPlayer::UpdateArmour() {
    const int32_t now = GetTimeMs();
    if (armour > 0.0f && now - armourDecayTimeMs > kArmourDecayIntervalMs) {
        armour -= kArmourDecayStep;
        armourDecayTimeMs = now;
    }
}

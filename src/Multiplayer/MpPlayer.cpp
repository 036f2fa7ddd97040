#include "Multiplayer/MpPlayer.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"

#include <algorithm>

namespace {

constexpr int32_t kArmourDecayIntervalMs = 1000;
constexpr float kArmourDecayStep = 2.1f;
constexpr int32_t kShortEffectMs = 500;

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

void MpPlayer::UpdateArmour(int32_t elapsedMs) {
    const int32_t now = GetTimeMs();
    if (armour > 0.0f && now - armourDecayTimeMs > kArmourDecayIntervalMs) {
        armour -= kArmourDecayStep;
        armourDecayTimeMs = now;
    }
    // (The trigger countdown is run by the capture points' update.)
    if (secondCountdownMs >= 0) {
        secondCountdownMs -= elapsedMs;
    }
}

void MpPlayer::AddVisibleEffect(int32_t type) {
    const CLevel* level = GetLevel();
    if (type == 0 || (gameObject != nullptr && level != nullptr && gameObject == level->GetPlayer())) {
        return;
    }
    if (type != 1 && type != 2 && type != 11) {
        return;
    }
    const auto shown = std::find_if(visiblePerks.begin(), visiblePerks.end(),
                                    [type](const PerkVisible& perk) { return perk.type == type; });
    if (shown != visiblePerks.end()) {
        shown->remainingMs = kShortEffectMs;
        shown->totalMs = kShortEffectMs;
        return;
    }
    visiblePerks.push_back({type, kShortEffectMs, kShortEffectMs});
}

void MpPlayer::ExpireVisibleEffects() {
    for (PerkVisible& perk : visiblePerks) {
        perk.remainingMs = -1;
    }
}

void MpPlayer::UpdateEffects(int32_t elapsedMs) {
    if (damageOverTimeRemainingMs >= 0) {
        damageOverTimeRemainingMs -= elapsedMs;
    }
    if (timedEffectRemainingMs >= 0) {
        timedEffectRemainingMs -= elapsedMs;
    }
    for (PerkVisible& perk : visiblePerks) {
        if (perk.remainingMs >= 1) {
            perk.remainingMs -= elapsedMs;
        }
    }
    const auto lastExpired = std::find_if(visiblePerks.rbegin(), visiblePerks.rend(),
                                          [](const PerkVisible& perk) { return perk.remainingMs < 1; });
    if (lastExpired != visiblePerks.rend()) {
        visiblePerks.erase(std::next(lastExpired).base());
    }
}

int MpPlayer::FindSampleAtOrBefore(const PlayerPositionHistory& samples, int32_t time) {
    for (int index = samples.GetCount() - 1; index >= 0; --index) {
        if (samples.GetRecord(index).time <= time) {
            return index;
        }
    }
    return -1;
}

void MpPlayer::Reset() {
    carriedFlagId = 0;
    downed = false;
    kills = 0;
    killStreak = 0;
    matchPoints = 0;
    score = 0;
    volleyCount = 0;
    hitCount = 0;
    armourDecayTimeMs = 0;
    armour = 0.0f;
    playerFlags = 0;
    lastSpawnPointId = -1;
    triggerCountdownMs = -1;
    secondCountdownMs = -1;
    damageOverTimeRemainingMs = -1;
    timedEffectRemainingMs = -1;
    scoreMultiplier = 1.0f;
    std::fill(std::begin(consumableTimers), std::end(consumableTimers), 0);
    visiblePerks.clear();
    positionHistory.Clear();
}

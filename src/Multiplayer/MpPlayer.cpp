/*
 * Keeps one player's match state: points, streaks, armour, timed effects, consumables and the
 * purchased killchain flags. Starting an effect sets a countdown, and the update methods, given
 * the elapsed milliseconds, run it down and act on it. The effect countdowns run at 0 or above and
 * rest at a negative value, while the consumable timers rest at 0 or less; Reset puts both kinds
 * back to idle. Components are looked up at each use, and where one is absent the step is skipped
 * or gets a duration of 0.
 */
#include "Multiplayer/MpPlayer.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kArmourDecayIntervalMs = 1000;
constexpr float kArmourDecayStep = 2.1f;
constexpr int32_t kShortEffectMs = 500;
// Shown effects 10 and 13 are those of the damage over time and of the timed effect.
constexpr int32_t kDamageOverTimeEffect = 10;
constexpr int32_t kTimedEffectEffect = 13;
// The perk that gives health back to what the player drives.
constexpr int32_t kRegenerationPerk = 12;
// Bits 0 to 6 of the flags byte name killchains; bit 7 says the byte is worked out.
constexpr int kFlagBits = 7;

const CMPLoadoutComponent* LoadoutOf(const CGameObject* object) {
    return object != nullptr
               ? dynamic_cast<const CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))
               : nullptr;
}

RemotePlayerComponent* RemotePlayerOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))
                             : nullptr;
}

// Perk 12: the object's health grows by the loadout's rate unless it is already above its maximum.
void Regenerate(CGameObject* object, const CMPLoadoutComponent& loadout, int32_t elapsedMs) {
    if (object == nullptr || object->GetHealth() > object->GetMaxHealth()) {
        return;
    }
    // The rate is per second: a rate of 5 over 200 ms gives 5 * 200 * 0.001 = 1.
    const double gained = static_cast<double>(loadout.GetRegenerationRate()) * elapsedMs * 0.001;
    object->SetHealth(static_cast<float>(object->GetHealth() + gained));
}

} // namespace

namespace {

// A sum of counters held to the 32-bit range: the host's score messages carry any 32-bit value.
int32_t SaturatedSum(int32_t total, int32_t added) {
    const int64_t sum = static_cast<int64_t>(total) + added;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

// Zero points also hold back the score: AddPoints(0, 50) changes nothing.
void MpPlayer::AddPoints(int32_t points, int32_t scoreGained) {
    matchPoints = SaturatedSum(matchPoints, points);
    if (points != 0) {
        score = SaturatedSum(score, scoreGained);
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
    // One fixed step per interval, however much time has passed: from 5.0 the armour goes to 2.9,
    // 0.8 and -1.3, after which this test stops it.
    if (armour > 0.0f && now - armourDecayTimeMs > kArmourDecayIntervalMs) {
        armour -= kArmourDecayStep;
        armourDecayTimeMs = now;
    }
    // (The trigger countdown is run by the capture points' update.)
    if (secondCountdownMs >= 0) {
        secondCountdownMs -= elapsedMs;
    }
}

// Records an effect to show on another player; the level's own player is left out, and type 0 is
// no effect. Each type has one entry, which a repeat sets back to full time instead of adding a
// second.
void MpPlayer::AddVisibleEffect(int32_t type) {
    const CLevel* level = GetLevel();
    if (type == 0 || (gameObject != nullptr && level != nullptr && gameObject == level->GetPlayer())) {
        return;
    }
    int32_t durationMs = kShortEffectMs;
    if (type == kDamageOverTimeEffect || type == kTimedEffectEffect) {
        // The duration comes from the loadout of the level's own player, not from this player's.
        const CMPLoadoutComponent* loadout = LoadoutOf(level != nullptr ? level->GetPlayer() : nullptr);
        if (loadout == nullptr) {
            durationMs = 0;
        } else {
            durationMs = type == kDamageOverTimeEffect ? loadout->GetDamageOverTimeDuration()
                                                       : loadout->GetTimedEffectDuration();
        }
    } else if (type != 1 && type != 2 && type != 11) {
        return;
    }
    const auto shown = std::find_if(visiblePerks.begin(), visiblePerks.end(),
                                    [type](const PerkVisible& perk) { return perk.type == type; });
    if (shown != visiblePerks.end()) {
        shown->remainingMs = durationMs;
        shown->totalMs = durationMs;
        return;
    }
    visiblePerks.push_back({type, durationMs, durationMs});
}

void MpPlayer::ExpireVisibleEffects() {
    for (PerkVisible& perk : visiblePerks) {
        // This only marks the entries; UpdateEffects erases them, one per call.
        perk.remainingMs = -1;
    }
}

// The duration comes from this player's own loadout. The source is kept as a handle that each
// update resolves again, so no raw pointer to it is held.
void MpPlayer::StartDamageOverTime(CGameObject* source) {
    const CMPLoadoutComponent* loadout = LoadoutOf(gameObject);
    damageOverTimeRemainingMs = loadout != nullptr ? loadout->GetDamageOverTimeDuration() : 0;
    damageOverTimeSource = source != nullptr ? source->GetHandle() : ObjectHandle();
}

void MpPlayer::StartTimedEffect() {
    const CMPLoadoutComponent* loadout = LoadoutOf(gameObject);
    timedEffectRemainingMs = loadout != nullptr ? loadout->GetTimedEffectDuration() : 0;
}

void MpPlayer::UpdateEffects(int32_t elapsedMs) {
    const CMPLoadoutComponent* loadout = LoadoutOf(gameObject);
    if (damageOverTimeRemainingMs >= 0) {
        damageOverTimeRemainingMs -= elapsedMs;
        if (gameObject != nullptr && loadout != nullptr) {
            TDamageInfo damage;
            // The rate is per second: 4 over 250 ms gives 1.0 damage. A step that overshoots the
            // end still deals the full step.
            damage.amount = loadout->GetDamageOverTimeRate() * static_cast<float>(elapsedMs) * 0.001f;
            damage.kind = TDamageInfo::kKindNotReported;
            damage.source = damageOverTimeSource.Get();
            gameObject->ApplyDamage(&damage, false, false);
        }
    }
    if (timedEffectRemainingMs >= 0) {
        timedEffectRemainingMs -= elapsedMs;
    }
    if (loadout != nullptr && loadout->HasPerk(kRegenerationPerk)) {
        // Regeneration goes to the vehicle and the mech, not to gameObject; Regenerate skips
        // whichever is absent.
        Regenerate(vehicleObject.Get(), *loadout, elapsedMs);
        Regenerate(GetLinkedObject(), *loadout, elapsedMs);
    }
    for (PerkVisible& perk : visiblePerks) {
        if (perk.remainingMs >= 1) {
            perk.remainingMs -= elapsedMs;
        }
    }
    const auto lastExpired = std::find_if(visiblePerks.rbegin(), visiblePerks.rend(),
                                          [](const PerkVisible& perk) { return perk.remainingMs < 1; });
    if (lastExpired != visiblePerks.rend()) {
        // A reverse iterator's base lies one element past it, so std::next gives the entry itself.
        // At most one entry goes per call, the last expired one.
        visiblePerks.erase(std::next(lastExpired).base());
    }
}

void MpPlayer::UpdateTimers(int32_t elapsedMs) {
    for (int timer = 0; timer < kTimedConsumableCount; ++timer) {
        int32_t& remainingMs = consumableTimers[timer];
        // A timer at 0 or less is idle. This test makes the end steps below run once, in the
        // update that takes the timer down from above 0.
        if (remainingMs <= 0) {
            continue;
        }
        remainingMs -= elapsedMs;
        if (remainingMs > 0) {
            continue;
        }
        if (timer == kBioArmourTimer) {
            SetBioArmour(false);
        } else if (timer == kPowerUpTimer) {
            if (RemotePlayerComponent* remote = RemotePlayerOf(gameObject)) {
                remote->SetPowerUpObject(false);
            }
        }
    }
}

void MpPlayer::SetBioArmour(bool on) {
    if (gameObject == nullptr) {
        return;
    }
    if (RemotePlayerComponent* remote = RemotePlayerOf(gameObject)) {
        remote->SetBioArmor(on);
    } else if (auto* player = dynamic_cast<PlayerComponent*>(gameObject->GetComponent(COMPONENT_PLAYER))) {
        player->SetBioArmour(on);
    }
}

void MpPlayer::EndPowerUp() {
    // At 0 UpdateTimers skips the timer, so its end step does not run; the protection killchain is
    // switched off here instead.
    consumableTimers[kPowerUpTimer] = 0;
    auto* killchains =
        gameObject != nullptr
            ? dynamic_cast<CMPKillchainsComponent*>(gameObject->GetComponent(CMPKillchainsComponent::kTypeId))
            : nullptr;
    if (killchains != nullptr) {
        killchains->SetKillchainActive(CMPKillchainsComponent::kProtection, false);
    }
}

// Works the flags out once after each Reset. With entries 0 and 3 purchased the bits are 0x09; a
// client sends that for its own player, and bit 7 is added afterwards, giving 0x89. Bit 7 makes
// the byte nonzero even with no purchase, so the first test skips later calls.
void MpPlayer::UpdatePlayerFlags() {
    if (playerFlags != 0) {
        return;
    }
    GameMpManager* session = GameMpManager::Get();
    if (session != nullptr) {
        for (int entry = 0; entry < kFlagBits; ++entry) {
            const CContainerKillchain* killchain = session->GetKillchain(entry);
            if (killchain != nullptr && killchain->purchased) {
                playerFlags |= static_cast<uint8_t>(1u << entry);
            }
        }
        if (session->IsMultiplayer() && !session->IsServer() && playerIndex == session->GetMyPlayerId()) {
            session->MP_ClientSendPlayerFlags(playerIndex, playerFlags);
        }
    }
    playerFlags |= kFlagsComputed;
}

// A mech component settles the answer, even when its mech is null; the remote component is asked
// only without one.
CGameObject* MpPlayer::GetLinkedObject() const {
    if (gameObject == nullptr) {
        return nullptr;
    }
    if (const auto* mech =
            dynamic_cast<const CPlayerMechComponent*>(gameObject->GetComponent(CPlayerMechComponent::kTypeId))) {
        return mech->GetMech();
    }
    if (const RemotePlayerComponent* remote = RemotePlayerOf(gameObject)) {
        return remote->GetMech();
    }
    return nullptr;
}

// Walks back from the newest sample, so it needs the samples in time order: for times 100, 150 and
// 200, time 170 gives index 1. The result is -1 when the samples are all later or there are none.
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
    captures = 0;
    captureStreak = 0;
    downed = false;
    kills = 0;
    killStreak = 0;
    deaths = 0;
    mode2Counters = {};
    mode7Damage = 0.0f;
    mode7Revives = 0;
    knockDownStreak = 0;
    bestKnockDownStreak = 0;
    reviveStreak = 0;
    knockedDownThisRound = false;
    renderDelayMs = 0;
    matchPoints = 0;
    score = 0;
    volleyCount = 0;
    hitCount = 0;
    armourDecayTimeMs = 0;
    armour = 0.0f;
    playerFlags = 0;
    lastSpawnPointId = -1;
    triggerCountdownMs = -1;
    // This countdown and the next two run while at 0 or above, so idle must be negative; 0 would
    // give them one more step.
    secondCountdownMs = -1;
    damageOverTimeRemainingMs = -1;
    timedEffectRemainingMs = -1;
    scoreMultiplier = 1.0f;
    // These timers run only above 0, so 0 is idle here.
    std::fill(std::begin(consumableTimers), std::end(consumableTimers), 0);
    visiblePerks.clear();
    positionHistory.Clear();
    receivedPositions.Clear();
    extrapolationCount = 0;
    stallCount = 0;
    positionsReceived = 0;
    lastGradingTime = 0;
    connectionStatus = 0;
    badSince = 0;
    lastSentStatus = 0;
    renderedPositions.Clear();
    regenBlocker = 0;
}

#pragma once

#include "Multiplayer/PlayerPositionHistory.h"
#include "Objects/CHandleTable.h"
#include "vantor/video/ITexture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGameObject;

// One participant of a multiplayer session, in its player slot.
struct MpPlayer {
    // Consumable kinds 3 to 8 run a timer each.
    static constexpr int kFirstTimedConsumable = 3;
    static constexpr int kTimedConsumableCount = 6;

    // The participant's index in the session (its slot).
    int32_t playerIndex = -1;
    bool active = false;
    CGameObject* gameObject = nullptr;
    int32_t team = 0;
    // The team the balance moves it to at its next respawn; 0 none.
    int32_t pendingTeamSwitch = 0;
    // When the host answered its snapshot request (GetTimeMs); the balance moves the last joiner.
    int32_t joinTimeMs = 0;
    // The name the participant goes by in the session; empty until it is known.
    std::string name;
    // The id of the flag object it carries; below 1: none.
    int32_t carriedFlagId = 0;
    // The vehicle it is linked to; 0: none.
    int32_t linkedVehicle = 0;
    // The object of the vehicle it occupies; none on foot.
    ObjectHandle vehicleObject;
    // It flies with its jetpack (messages 151 and 152).
    bool jetpack = false;
    // Set when the player dies, cleared on respawn.
    bool dead = false;
    // Waiting out the respawn delay after a death, and when it died (GetTimeMs); the HUD counts it down.
    bool respawnWait = false;
    int32_t deathTimeMs = 0;
    // Game mode 2: the player's own flag, and per player slot when that player last marked it (GetTimeMs; 0
    // none); the HUD counts three seconds from the latest.
    bool mode2Flag = false;
    int32_t slotStampsMs[12] = {};
    // The session's state of the player; 2 while its avatar shows.
    int32_t state = 0;
    // Knocked down (the last-standing mode), and when (GetTimeMs); cleared with the dead flag.
    bool downed = false;
    int32_t downTimeMs = 0;
    // Watching only (game mode 2); the respawn countdown the HUD shows (ms, never negative) and the time of
    // the last spawn since the match started (ms).
    bool spectator = false;
    int32_t respawnCountdownMs = 0;
    int32_t spawnTimeMs = 0;
    // Raised while the multiplayer code makes the player's hurt flash repeat.
    bool flashing = false;
    // Absorbed before health.
    float armour = 0.0f;
    // Milliseconds of protection left; hits take nothing while it is above 0.
    int32_t protectionTimeMs = 0;
    int32_t score = 0;
    // The id of the spawn point the participant last spawned at; -1: none.
    int32_t lastSpawnPointId = -1;
    // A countdown (ms) after a respawn, a round restart or the match start during which triggers without a
    // target and capture points pass the participant over; counted down every frame while not negative.
    int32_t triggerCountdownMs = 0;
    // The capture point the participant stands in (game mode 4); none while it stands in none.
    ObjectHandle currentCapturePoint;
    // The object it holds (released at a capture round's restart) and its class value.
    ObjectHandle heldObject;
    int32_t classValue = 0;

    // Shot accuracy, counted by the host: trigger pulls, those that hit something, and the percentage.
    int32_t volleyCount = 0;
    int32_t hitCount = 0;
    float accuracy = 0.0f;
    // The last accuracy the host reported (message 110), and when (GetTimeMs).
    float reportedAccuracy = 0.0f;
    int32_t accuracyReportTime = 0;

    // Milliseconds left of the consumable effects of kinds 3 to 8 (the effect timers): kind 7's is the bio
    // armour's, kind 8's the power-up's.
    int32_t consumableTimers[kTimedConsumableCount] = {};
    static constexpr int kBioArmourTimer = 4;
    static constexpr int kPowerUpTimer = 5;
    // The value consumable kind 1 gives, and the two values of kind 7.
    float kind1Value = 0.0f;
    float kind7Values[2] = {};

    // The server's damage-zone accumulators: milliseconds spent in zones and the damage taken there since
    // the last damage message.
    int32_t damageZoneTimeMs = 0;
    float damageZoneTotal = 0.0f;

    // The server's view of the participant for its shots' rewind: the round trip to its device (ms), where
    // its object was over the last frames, and the skip flag and override word, either of which keeps its
    // object out of every rewind while set.
    int32_t pingMs = 0;
    PlayerPositionHistory positionHistory;
    // The positions received for the participant (message 20), in time order, that the other devices draw it
    // between; the frames it was drawn ahead of them (extrapolated) or left standing (stalled), and the
    // positions received in all.
    PlayerPositionHistory receivedPositions;
    int32_t extrapolationCount = 0;
    int32_t stallCount = 0;
    int32_t positionsReceived = 0;
    // The host's grading of the participant's connection: when it last ran, its status (0 good, 1 lagging,
    // 2 bad), since when it is bad (0 not) and the status last announced.
    int32_t lastGradingTime = 0;
    int32_t connectionStatus = 0;
    int32_t badSince = 0;
    int32_t lastSentStatus = 0;
    bool rewindSkipped = false;
    int32_t positionOverride = 0;
    // Where this device showed the participant's avatar (the received positions are above); the avatar counts as
    // moving until this holds a few positions.
    PlayerPositionHistory renderedPositions;
    // Above 0 while the server holds the participant's health regeneration back.
    int32_t regenBlocker = 0;

    // The radar's view of the participant from the local player: its blip's fade in and fade out and its blink
    // (ms left), and its distance in the ground plane as the last update measured it.
    int32_t radarFadeInMs = 0;
    int32_t radarFadeOutMs = 0;
    int32_t radarBlinkMs = 0;
    float radarLastDistance = 0.0f;
    // Killchains in stock, one counter per killchain index.
    int32_t killchainStock[4] = {};
    // Another player's killchain 2 shows on this player while it is active.
    bool killchainShown = false;
    // Further rewards in stock; the status icons show each while it is 1 or more.
    int32_t rewardCounters[3] = {};
    // Shield points: set from the loadout at spawn, worn down by damage; -1 for none.
    int32_t shieldPoints = -1;
    bool HasShield() const { return shieldPoints >= 0; }
    // An effect shown above the player: its type, the milliseconds it has left and its whole duration (their
    // difference is its age, which makes its pop).
    struct PerkVisible {
        int32_t type = 0;
        int32_t remainingMs = 0;
        int32_t totalMs = 0;
    };
    std::vector<PerkVisible> visiblePerks;
    // Bit i: effect i of the match's effect table shows on this player; bit 7: the byte has been worked out.
    uint8_t playerFlags = 0;
    static constexpr uint8_t kFlagsComputed = 0x80;
    // Damage over time and the timed effect: milliseconds left, below 0 none.
    int32_t damageOverTimeRemainingMs = -1;
    ObjectHandle damageOverTimeSource;
    int32_t timedEffectRemainingMs = -1;
    // A second countdown beside the trigger countdown, counted down by UpdateArmour while not negative.
    int32_t secondCountdownMs = -1;
    int32_t bestKillStreak = 0;
    // Level updates left until a death another device announced (message 28) reaches the player's object; 0
    // none.
    int32_t delayedDeathFrames = 0;
    // Kill and XP score multiplier.
    float scoreMultiplier = 1.0f;

    // The player's picture from the lobby service, and whether it was asked for: each record asks once.
    vantor::Ptr<vantor::video::ITexture> avatarTexture;
    bool avatarFetched = false;

    // Match counters: points that rank the match, kills, the running kill streak and the streaks begun.
    int32_t matchPoints = 0;
    int32_t kills = 0;
    int32_t killStreak = 0;
    int32_t streaksBegun = 0;
    // Further match counters that the rankings show and the match record carries: deaths, the two counters
    // of game mode 2 (shown in place of kills and deaths; the record takes the first), and in game mode 7
    // the damage dealt and the revives given.
    int32_t deaths = 0;
    std::array<int32_t, 2> mode2Counters{};
    // Kills of this player against each player id since that player last took revenge (the host counts them).
    std::array<int32_t, 12> killsAgainst{};
    float mode7Damage = 0.0f;
    int32_t mode7Revives = 0;
    // GetTimeMs of the armour's last decay step.
    int32_t armourDecayTimeMs = 0;
    // What a joining device learns of the player beyond the counters above: its knock-down and revive
    // streaks (the last-standing mode), whether it was knocked down this round, and how far behind the
    // present this device shows it (ms).
    int32_t knockDownStreak = 0;
    int32_t bestKnockDownStreak = 0;
    int32_t knockDownStreaksBegun = 0;
    // Head shots of the local player's kills in this match.
    int32_t headShots = 0;
    int32_t reviveStreak = 0;
    // Game mode 2, per team mate's player id: the session time its revive of this player began (0 none).
    std::array<int32_t, 12> reviveTimers{};
    int32_t revivesMade = 0;
    bool knockedDownThisRound = false;
    int32_t renderDelayMs = 0;
    // Milliseconds the chat indicator over the player still shows; set when its quick-chat line arrives.
    int32_t chatIndicatorMs = 0;
    // Flag captures and capture points taken this match, and the running capture streak.
    int32_t captures = 0;
    int32_t captureStreak = 0;

    // Match points += points; the score moves only with points that are not 0. Both stay within 32 bits.
    void AddPoints(int32_t points, int32_t scoreGained);
    void AddKill() { ++kills; }
    void AddStreakKill();
    int32_t GetMatchPoints() const { return matchPoints; }
    int32_t GetScore() const { return score; }
    void ClearArmour() { armour = 0.0f; }
    // Once per frame: armour above 0 loses 2.1 when more than a second has passed since its last step (it may
    // end a little below 0, and then stays); then the second countdown, while not negative, moves on by the frame.
    void UpdateArmour(int32_t elapsedMs = 0);

    // Shows an effect above the player: types 1, 2 and 11 for 500 ms, 10 and 13 for the local player's loadout
    // durations of the damage over time and the timed effect (others are not shown). An effect already shown
    // starts over. Nothing for type 0 or on the local player's own avatar (it never sees itself).
    void AddVisibleEffect(int32_t type);
    // Every shown effect ends (its remaining time becomes -1).
    void ExpireVisibleEffects();
    // Once per frame for an active player: the damage over time hurts the avatar (credited to its source) and
    // runs down, the timed effect runs down, perk 12 gives health back to the vehicle and to the object the
    // player drives, and the shown effects count down; of those that ran out, the last in the list goes (one a
    // frame).
    void UpdateEffects(int32_t elapsedMs);
    // Once per frame after the effects: each running effect timer counts down; the bio armour's switches the
    // look off when it runs out, the power-up's takes the power-up object away.
    void UpdateTimers(int32_t elapsedMs);
    // Switches the avatar's bio-armour look: the remote player's when it has one, else the local player's.
    void SetBioArmour(bool on);
    // The power-up ends now, and with it the protecting killchain.
    void EndPowerUp();
    // Once, while the flags byte is 0: bit i for each killchain of the match's table the player owns, sent to
    // the host by a client for its own player; then bit 7.
    void UpdatePlayerFlags();
    // The object the player drives: the mech of its avatar's mech or remote player behaviour; null on foot.
    CGameObject* GetLinkedObject() const;
    bool HasEffectBit(int32_t bit) const { return bit >= 0 && bit < 8 && (playerFlags >> bit & 1) != 0; }
    // The damage over time (perk 10) and the timed effect (perk 13) start for the durations of the player's
    // loadout; the damage is credited to the source.
    void StartDamageOverTime(CGameObject* source);
    void StopDamageOverTime() { damageOverTimeRemainingMs = -1; }
    void StartTimedEffect();
    void StopTimedEffect() { timedEffectRemainingMs = -1; }
    bool HasTimedEffect() const { return timedEffectRemainingMs >= 0; }
    // The index in the history of the newest sample at or before the time; -1 when none is.
    static int FindSampleAtOrBefore(const PlayerPositionHistory& samples, int32_t time);
    // The record as a player who left leaves it: counters, timers, effects and positions back to their start.
    void Reset();

    // The counters of one match back to their start: score, carried flag and the shot accuracy.
    void ResetMatchStats() {
        score = 0;
        matchPoints = 0;
        kills = 0;
        killStreak = 0;
        bestKillStreak = 0;
        streaksBegun = 0;
        deaths = 0;
        mode2Counters = {};
        killsAgainst = {};
        captures = 0;
        captureStreak = 0;
        mode7Damage = 0.0f;
        mode7Revives = 0;
        knockDownStreak = 0;
        knockDownStreaksBegun = 0;
        headShots = 0;
        reviveStreak = 0;
        carriedFlagId = 0;
        volleyCount = 0;
        hitCount = 0;
        accuracy = 0.0f;
        reportedAccuracy = 0.0f;
    }
};

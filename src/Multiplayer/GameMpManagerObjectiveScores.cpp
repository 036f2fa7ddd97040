// The scores of the objective modes: flag actions and capture points. Every device scores them alike from the
// same messages, so the records agree without sending points.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Multiplayer/MatchAwardHelpers.h"

namespace {

// XP gain entries: a flag taken, returned, captured; a capture point taken, taken from the other team; a round
// won.
constexpr size_t kGainFlagTaken = 12;
constexpr size_t kGainPointTaken = 15;
constexpr size_t kGainPointTakenFromOther = 16;
constexpr size_t kGainRoundWon = 17;
// Game-action texts of the flag kinds 1 to 3 and of a capture point taken (from neutral, from the other team).
constexpr int32_t kTextFlagTaken = 1503;
constexpr int32_t kTextPointTaken = 1506;
constexpr int32_t kTextPointTakenFromOther = 1507;
// The local player's statistics of the flag kinds 1 to 3 and of a point taken.
constexpr int32_t kFlagStats[3] = {13, 15, 16};
constexpr int32_t kStatPointTaken = 19;
// Announcer entries: the local player took a flag; a capture.
constexpr int32_t kVoiceFlagTakenByMe = 24;
constexpr int32_t kVoiceFlagCaptured = 21;

using matchawards::CountStat;
using matchawards::XpGain;

} // namespace

void GameMpManager::AwardFlagScore(int32_t kind, int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr || kind < FLAG_TAKEN || kind > FLAG_CAPTURED) {
        return;
    }
    const auto index = static_cast<size_t>(kind - FLAG_TAKEN);
    const int32_t gain = XpGain(GetExperienceGainData(), kGainFlagTaken + index);
    const int32_t text = kTextFlagTaken + static_cast<int32_t>(index);
    const bool local = playerIndex == GetMyPlayerId();
    const MpPlayer* me = GetMyMpPlayer();
    if (local) {
        CountStat(kFlagStats[index]);
    }
    if (local) {
        // The local player's game action shows the points and the gain.
        AwardScore(*player, gain, text, 0);
    } else {
        const auto points = static_cast<int32_t>(static_cast<float>(gain) * GetXpMultiplier(playerIndex));
        player->AddPoints(points, gain);
        if (me != nullptr && me->team == player->team) {
            if (CLevel* level = GetLevel()) {
                level->AddLocalGameAction(text, 0, 0, 0, GetMyPlayerId());
            }
        }
    }
    // A team mate's take is already announced by whoever handled it (the flag on the host, the flag
    // message on a client): only the taker's own line is this score's.
    if (kind == FLAG_TAKEN && local) {
        AddVoiceQueueEntry(kVoiceFlagTakenByMe, 0);
    } else if (kind == FLAG_CAPTURED) {
        AddVoiceQueueEntry(kVoiceFlagCaptured, 0);
    }
}

void GameMpManager::AwardCapturePointScore(int32_t playerIndex, bool takenFromOther, bool roundWon) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr) {
        return;
    }
    const IComponentData* gains = GetExperienceGainData();
    const auto multiplied = [&](int32_t gain) {
        return static_cast<int32_t>(static_cast<float>(gain) * GetXpMultiplier(playerIndex));
    };
    if (roundWon) {
        const int32_t gain = XpGain(gains, kGainRoundWon);
        player->AddPoints(multiplied(gain), gain);
        return;
    }
    const int32_t gain = XpGain(gains, takenFromOther ? kGainPointTakenFromOther : kGainPointTaken);
    if (playerIndex != GetMyPlayerId()) {
        player->AddPoints(multiplied(gain), gain);
        return;
    }
    CountStat(kStatPointTaken);
    ++player->captures;
    ++player->captureStreak;
    AwardScore(*player, gain, takenFromOther ? kTextPointTakenFromOther : kTextPointTaken, 0);
}

// The scores of kills: every device scores a kill by the killer's streak; the host alone sees dominations,
// revenges and several kills in one frame, scores them and tells every device with message 50.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"

#include <array>

namespace {

// XP gain entries of the kill scores.
constexpr size_t kScoreFirstKill = 0;
// This entry is multiplied by the length of the streak, while kScoreFirstKill is paid as it
// stands.
constexpr size_t kScoreStreakKill = 3;
constexpr size_t kScoreTwoKills = 4;
constexpr size_t kScoreThreeKills = 5;
constexpr size_t kScoreManyKills = 6;
constexpr size_t kScoreDomination = 7;
constexpr size_t kScoreRevenge = 8;
constexpr size_t kScoreMode7Kill = 32;
// Game-action texts.
constexpr int32_t kTextKill = 1491;
constexpr int32_t kTextStreak = 1494;
constexpr int32_t kTextTwoKills = 1495;
constexpr int32_t kTextThreeKills = 1496;
constexpr int32_t kTextManyKills = 1497;
constexpr int32_t kTextDomination = 1498;
constexpr int32_t kTextRevenge = 1499;
// Announcer lines of the fifth and tenth kill of a streak.
constexpr int32_t kVoiceStreakFive = 3;
constexpr int32_t kVoiceStreakTen = 4;
// The kinds of message 50 and their announcer lines (-1: none).
constexpr int32_t kKindDomination = 9;
constexpr int32_t kKindRevenge = 10;
// Indexed by the kind of the message: 0 is two kills, 1 three, 2 four, 3 five, 4 six or more, 9 a
// domination and 10 a revenge. Kind 8 has no line, so the receiver must test for -1 before
// queueing.
constexpr std::array<int32_t, 11> kScoreKindVoices = {5, 6, 7, 8, 9, 28, 29, 27, -1, 10, 11};
constexpr int32_t kStatDomination = 11;
constexpr int32_t kStatRevenge = 12;
// A domination is the third kill of the same victim; a revenge answers more than two.
constexpr int32_t kDominationKills = 3;
constexpr int32_t kRevengeAbove = 2;

// Without a gain table each score is worth 0, but it still runs its course with texts and
// messages.
int32_t ScoreGain(const IComponentData* data, size_t entry) {
    const auto* gains = ComponentDataCast<CComponentMPXPGain>(data);
    return gains != nullptr ? gains->xp[entry] : 0;
}

void CountScoreStat(int32_t stat) {
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->IncrementStat(stat);
    }
}

} // namespace

// Scales the gain by the player's multiplier, shows the action and books the points. The scaled
// points are returned so that the host can send exactly what it booked: a gain of 50 at 1.5 gives
// 75.
int32_t GameMpManager::AwardScore(MpPlayer& player, int32_t gain, int32_t textId, int32_t extra) {
    const auto points = static_cast<int32_t>(static_cast<float>(gain) * GetXpMultiplier(player.playerIndex));
    if (CLevel* level = GetLevel()) {
        level->AddLocalGameAction(textId, points, gain, extra, player.playerIndex);
    }
    player.AddPoints(points, gain);
    return points;
}

// The streak must already include this kill when the method is called, since 1 is treated as the
// first kill.
void GameMpManager::AwardKillScore(MpPlayer& killer, CGameObject* victim) {
    const IComponentData* gains = GetExperienceGainData();
    if (IsGameMode7()) {
        const int32_t gain = ScoreGain(gains, kScoreMode7Kill);
        // Mode 7 pays a flat gain without the multiplier, so both arguments are the same number.
        killer.AddPoints(gain, gain);
        if (killer.playerIndex == GetMyPlayerId() && victim != nullptr) {
            AddDeathScore(
                {victim->GetHandle(), GetTimeMs(), gain, victim->GetPosition(), victim->GetCollisionHeight()});
        }
        // Leaving here keeps streaks, dominations and revenges out of mode 7.
        return;
    }
    const int32_t streak = killer.killStreak;
    if (streak >= 1) {
        // A streak kill pays more the longer the streak: with an entry of 10, the fourth kill in a
        // row gives 40.
        const int32_t gain =
            streak == 1 ? ScoreGain(gains, kScoreFirstKill) : streak * ScoreGain(gains, kScoreStreakKill);
        AwardScore(killer, gain, streak == 1 ? kTextKill : kTextStreak, streak == 1 ? 0 : streak);
        if (killer.playerIndex == GetMyPlayerId() && (streak == 5 || streak == 10)) {
            AddVoiceQueueEntry(streak == 5 ? kVoiceStreakFive : kVoiceStreakTen, 0);
        }
    }
    const int32_t victimId = GetPlayerIndexForObject(victim);
    // What follows needs the pairwise kill counts, which only the host keeps. A victim that is not
    // a player has no valid index and ends here too.
    if (!IsServer() || victimId < 0 || victimId >= kParticipantSlots) {
        return;
    }
    MpPlayer* dead = FindPlayer(victimId);
    if (dead == nullptr || killer.playerIndex < 0 || killer.playerIndex >= kParticipantSlots) {
        return;
    }
    int32_t& against = killer.killsAgainst[static_cast<size_t>(victimId)];
    ++against;
    // Tested for equality so that the third kill pays and the fourth and later ones do not, until
    // the count has been reset.
    if (against == kDominationKills) {
        AwardServerScore(killer, ScoreGain(gains, kScoreDomination), kKindDomination, kTextDomination);
    }
    int32_t& answered = dead->killsAgainst[static_cast<size_t>(killer.playerIndex)];
    // Looks at the same pair from the other side. If B has killed A three times and A now kills B,
    // B's count of 3 is above 2 and A earns the revenge.
    if (answered > kRevengeAbove) {
        AwardServerScore(killer, ScoreGain(gains, kScoreRevenge), kKindRevenge, kTextRevenge);
    }
    // Reset by any kill in return, even one too early for a revenge, so B must again kill A three
    // times without an answer to dominate.
    answered = 0;
}

// Scores several kills made at once. Fewer than two are ignored, so UpdateMultiKills can pass on a
// single kill without a check.
void GameMpManager::AwardMultiKill(int32_t kills, int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (!IsServer() || kills < 2 || IsGameMode7() || player == nullptr) {
        return;
    }
    const IComponentData* gains = GetExperienceGainData();
    int32_t gain = 0;
    int32_t text = kTextManyKills;
    int32_t kind = 0;
    if (kills == 2) {
        gain = ScoreGain(gains, kScoreTwoKills);
        text = kTextTwoKills;
    } else if (kills == 3) {
        gain = ScoreGain(gains, kScoreThreeKills);
        text = kTextThreeKills;
        kind = 1;
    } else {
        // From four kills on the gain grows with the number: four at an entry of 20 give 80 as
        // kind 2. Five are kind 3, and six or more share kind 4.
        gain = kills * ScoreGain(gains, kScoreManyKills);
        kind = kills >= 6 ? 4 : kills - 2;
    }
    const int32_t points = AwardScore(*player, gain, text, 0);
    MP_SendScoreMessage(playerIndex, points, gain, kind, text);
    if (playerIndex == GetMyPlayerId() && m_firstBlood) {
        AddVoiceQueueEntry(kScoreKindVoices[static_cast<size_t>(kind)], 0);
    }
}

// Finds kills made together by comparing each player's count with that of the previous call, so it
// has to run once per frame; a longer gap would merge separate kills into one multi-kill.
void GameMpManager::UpdateMultiKills() {
    if (!IsServer()) {
        return;
    }
    for (int32_t id = 0; id < kParticipantSlots; ++id) {
        const MpPlayer* player = FindPlayer(id);
        int32_t& before = m_killsAtFrameStart[static_cast<size_t>(id)];
        if (player == nullptr || !player->active) {
            // An empty or inactive slot goes back to zero, so that whoever takes it next is not
            // measured against the former player's count.
            before = 0;
            continue;
        }
        const int32_t now = player->kills;
        if (now > before) {
            AwardMultiKill(now - before, id);
        }
        // Stored even when the count has dropped, so that after a reset of the kills the next ones
        // are counted from the new value.
        before = now;
    }
}

void GameMpManager::AwardServerScore(MpPlayer& player, int32_t gain, int32_t kind, int32_t textId) {
    const int32_t points = AwardScore(player, gain, textId, 0);
    MP_SendScoreMessage(player.playerIndex, points, gain, kind, textId);
    if (player.playerIndex == GetMyPlayerId()) {
        // Any kind but a domination counts as a revenge here, so the method suits only these two.
        // A client does the same counting in HandleScoreMessage.
        CountScoreStat(kind == kKindDomination ? kStatDomination : kStatRevenge);
        AddVoiceQueueEntry(kScoreKindVoices[static_cast<size_t>(kind)], 0);
    }
}

// Layout: type in byte 0, player in 1, points in 2 to 5, gain in 6 to 9, kind in 10 and text id in
// 11 to 14. HandleScoreMessage reads the same offsets, so both must change together.
void GameMpManager::MP_SendScoreMessage(int32_t playerIndex, int32_t points, int32_t gain, int32_t kind,
                                        int32_t textId) {
    uint8_t message[kScoreMessageSize] = {kMessageScore, static_cast<uint8_t>(playerIndex)};
    message_words::PutWord(message + 2, static_cast<uint32_t>(points));
    message_words::PutWord(message + 6, static_cast<uint32_t>(gain));
    message[10] = static_cast<uint8_t>(kind);
    message_words::PutWord(message + 11, static_cast<uint32_t>(textId));
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleScoreMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kScoreMessageSize) {
        return false;
    }
    MpPlayer* player = FindPlayer(message[1]);
    // A player unknown here is not an error: the message counts as handled and nothing is booked.
    if (player == nullptr) {
        return true;
    }
    const auto points = static_cast<int32_t>(message_words::GetWord(message + 2));
    const auto gain = static_cast<int32_t>(message_words::GetWord(message + 6));
    const int32_t kind = message[10];
    const auto textId = static_cast<int32_t>(message_words::GetWord(message + 11));
    // The host's points are booked as sent. Applying the multiplier again would pay it twice.
    player->AddPoints(points, gain);
    // Everyone's points are booked, but statistics, action text and announcer concern only the
    // player of this device.
    if (player->playerIndex != GetMyPlayerId()) {
        return true;
    }
    if (kind == kKindDomination || kind == kKindRevenge) {
        CountScoreStat(kind == kKindDomination ? kStatDomination : kStatRevenge);
    }
    if (CLevel* level = GetLevel()) {
        level->AddLocalGameAction(textId, points, gain, 0, player->playerIndex);
    }
    // The kind comes from the message and may be any byte value, so it is checked against the
    // table before it is used as an index.
    if (kind >= 0 && static_cast<size_t>(kind) < kScoreKindVoices.size() &&
        kScoreKindVoices[static_cast<size_t>(kind)] >= 0) {
        AddVoiceQueueEntry(kScoreKindVoices[static_cast<size_t>(kind)], 0);
    }
    return true;
}

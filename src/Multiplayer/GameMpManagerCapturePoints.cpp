// The session's side of the capture points (game mode 4): the list of points, the participants' presence in
// them, their messages and the round score.

#include "Level/CLevel.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The game action of a round won and its XP gain entry.
constexpr int32_t kTextRoundWon = 1508;
// Index into the xp values of the gain record, read when the local player's team wins a round.
constexpr size_t kGainRoundWon = 17;

// A null object, a missing component and a component of another type all come out as null, so
// callers need a single test.
CCapturePointComponent* CapturePointOf(CGameObject* object) {
    return object != nullptr
               ? dynamic_cast<CCapturePointComponent*>(object->GetComponent(CCapturePointComponent::kTypeId))
               : nullptr;
}

} // namespace

// A point's place in the list is its index in the messages, and receivers look it up in their own
// list, so every machine must add the points in the same order. The index travels as one byte,
// which reaches places 0 to 255.
void GameMpManager::AddCapturePoint(const CGameObject* point) {
    if (point != nullptr) {
        m_capturePoints.push_back(point->GetHandle());
    }
}

// Handles that no longer resolve are passed over but keep their place, so the indices of later
// points do not shift. An unknown id answers -1.
int32_t GameMpManager::GetCapturePointIndex(int32_t objectId) const {
    for (size_t i = 0; i < m_capturePoints.size(); ++i) {
        const CGameObject* point = m_capturePoints[i].Get();
        if (point != nullptr && point->GetId() == objectId) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Compares where each participant stands with the point stored for it and writes a message only
// when that changes. Participants skipped by the first test keep their stored point and send
// nothing.
void GameMpManager::UpdateCapturePointPresence() {
    for (MpPlayer& player : m_players) {
        if (!IsPlayerActive(player.playerIndex) || player.triggerCountdownMs > 0 || player.gameObject == nullptr) {
            continue;
        }
        // List order decides how overlapping points hand over. A player who leaves point 1 while
        // standing in point 3 sends both messages in this pass, as 3 is tested after 1 is cleared.
        // Going from 3 to 1, point 1 is tested while 3 is still held, so its entry waits for the
        // next call.
        for (size_t j = 0; j < m_capturePoints.size(); ++j) {
            CGameObject* pointObject = m_capturePoints[j].Get();
            const CCapturePointComponent* point = CapturePointOf(pointObject);
            if (point == nullptr) {
                continue;
            }
            const bool inside = point->IsInside(player.gameObject);
            const auto index = static_cast<int32_t>(j);
            // A participant stands in one point at a time: the first it entered keeps it until it leaves.
            if (inside && player.currentCapturePoint.Get() == nullptr) {
                // Stored at once, so that later points in this same loop find the player already
                // taken.
                player.currentCapturePoint = pointObject->GetHandle();
                MP_WriteCapturePointPresence(kMessageCapturePointEntered, player.playerIndex, index);
            } else if (!inside && player.currentCapturePoint.Get() == pointObject) {
                player.currentCapturePoint = ObjectHandle();
                MP_WriteCapturePointPresence(kMessageCapturePointLeft, player.playerIndex, index);
            }
        }
    }
}

// Three bytes: type, player, point index. HandleCapturePointPresenceMessage reads them in this
// order, so the two must change together.
void GameMpManager::MP_WriteCapturePointPresence(uint8_t type, int32_t playerId, int32_t pointIndex) {
    const uint8_t message[] = {type, static_cast<uint8_t>(playerId), static_cast<uint8_t>(pointIndex)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendCapturePointProgress(float progress, int32_t pointIndex, int32_t newOwner,
                                                int32_t previousOwner) {
    // The progress is the one little-endian field of the session's messages.
    uint32_t bits = 0;
    // Copies the float's bit pattern, not its value: 1.0 is 0x3F800000 and goes out as 00 00 80
    // 3F.
    std::memcpy(&bits, &progress, sizeof bits);
    const uint8_t message[] = {kMessageCapturePointProgress,     static_cast<uint8_t>(pointIndex),
                               static_cast<uint8_t>(bits),       static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24),
                               static_cast<uint8_t>(newOwner),   static_cast<uint8_t>(previousOwner)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendCaptureRoundWon(int32_t team) {
    const uint8_t message[] = {kMessageCaptureRoundWon, static_cast<uint8_t>(team)};
    AppendToPacket(message, sizeof message);
}

// The fields are checked before any player changes, so a refused message has no effect. Bytes
// beyond the third are ignored.
bool GameMpManager::HandleCapturePointPresenceMessage(const uint8_t* message, size_t size) {
    constexpr size_t kPresenceMessageSize = 3;
    if (message == nullptr || size < kPresenceMessageSize ||
        (message[0] != kMessageCapturePointEntered && message[0] != kMessageCapturePointLeft)) {
        bkf::Printf("MP_CapturePoint: message refused, cut short or of another type");
        return false;
    }
    // Widened from unsigned bytes, both values lie between 0 and 255, so the checks below need
    // only an upper bound.
    const int32_t playerId = message[1];
    const int32_t index = message[2];
    MpPlayer* player = FindPlayer(playerId);
    if (playerId > kMaxCapturePlayerId || player == nullptr || static_cast<size_t>(index) >= m_capturePoints.size()) {
        bkf::Printf("MP_CapturePoint: message refused, player %d or point %d unknown", playerId, index);
        return false;
    }
    // An entry replaces whatever point the player had, and a leave clears it whichever index it
    // names; the one-point rule is applied by the sender.
    if (message[0] == kMessageCapturePointEntered) {
        player->currentCapturePoint = m_capturePoints[static_cast<size_t>(index)];
    } else {
        player->currentCapturePoint = ObjectHandle();
    }
    return true;
}

bool GameMpManager::HandleCapturePointProgressMessage(const uint8_t* message, size_t size) {
    constexpr size_t kProgressMessageSize = 1 + 1 + 4 + 1 + 1;
    if (message == nullptr || size < kProgressMessageSize || message[0] != kMessageCapturePointProgress) {
        bkf::Printf("MP_CapturePoint: progress refused, cut short or of another type");
        return false;
    }
    const size_t index = message[1];
    CCapturePointComponent* point =
        index < m_capturePoints.size() ? CapturePointOf(m_capturePoints[index].Get()) : nullptr;
    if (point == nullptr) {
        bkf::Printf("MP_CapturePoint: progress refused, point %zu unknown", index);
        return false;
    }
    // Each byte is widened before its shift: a plain uint8_t promotes to int, where a top byte of
    // 128 or more would reach the sign bit.
    const uint32_t bits = static_cast<uint32_t>(message[2]) | (static_cast<uint32_t>(message[3]) << 8) |
                          (static_cast<uint32_t>(message[4]) << 16) | (static_cast<uint32_t>(message[5]) << 24);
    float progress = 0.0f;
    std::memcpy(&progress, &bits, sizeof progress);
    // Four arbitrary bytes can spell a NaN or an infinity, which must not reach the point's
    // progress.
    if (!std::isfinite(progress)) {
        bkf::Printf("MP_CapturePoint: progress refused, not a number");
        return false;
    }
    point->SetProgress(progress, message[6]);
    return true;
}

bool GameMpManager::HandleCaptureRoundWonMessage(const uint8_t* message, size_t size) {
    constexpr size_t kRoundWonMessageSize = 2;
    if (message == nullptr || size < kRoundWonMessageSize || message[0] != kMessageCaptureRoundWon ||
        (message[1] != 1 && message[1] != 2)) {
        bkf::Printf("MP_CaptureRound: message refused, cut short, of another type or of no team");
        return false;
    }
    const int32_t team = message[1];
    // The score is awarded before the capture phase restarts, and the running streams are stopped
    // before the announcement starts, so that the stop cannot cut it off.
    AwardRoundWon(team);
    if (CLevel* level = GetLevel()) {
        level->RestartCapturePhase();
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopStreamGroups();
    }
    PlayAnnouncementStream(team == 1 ? kStreamRoundWonTeam1 : kStreamRoundWonTeam2);
    return true;
}

// Queues bytes for one participant, unlike AppendToPacket, which takes no player. An id outside
// the slots is dropped silently.
void GameMpManager::AppendToPlayerPacket(int32_t playerId, const uint8_t* bytes, size_t count) {
    if (playerId < 0 || playerId >= kParticipantSlots) {
        return;
    }
    m_forwardedMessages[static_cast<size_t>(playerId)].AppendMessages(bytes, count);
}

// The timer goes out with its highest byte first, the reverse of the progress field: 5000 is 00 00
// 13 88. Without a level the timer is -1, sent as four FF bytes and read back as -1, with team 0.
void GameMpManager::MP_SendCaptureCountdown(int32_t playerId) {
    const CLevel* level = GetLevel();
    const int32_t timer = level != nullptr ? level->GetCaptureHoldTimer() : -1;
    const int32_t team = level != nullptr ? level->GetCaptureHoldingTeam() : 0;
    const auto bits = static_cast<uint32_t>(timer);
    const uint8_t message[kCaptureCountdownMessageSize] = {
        kMessageCaptureCountdown,        static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
        static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits),       static_cast<uint8_t>(team)};
    AppendToPlayerPacket(playerId, message, sizeof message);
}

// Writes one message per point, each with the point's list place, so a skipped point leaves a gap
// in the indices and does not renumber the rest.
void GameMpManager::MP_SendCapturePointStates(int32_t playerId) {
    for (size_t j = 0; j < m_capturePoints.size(); ++j) {
        const CCapturePointComponent* point = CapturePointOf(m_capturePoints[j].Get());
        if (point == nullptr) {
            continue;
        }
        std::vector<uint8_t> message{kMessageCapturePointState, static_cast<uint8_t>(j)};
        point->WriteState(message);
        AppendToPlayerPacket(playerId, message.data(), message.size());
    }
}

bool GameMpManager::HandleCaptureCountdownMessage(const uint8_t* message, size_t size) {
    // The size test must come before message[5] is read. Team 0 is accepted here, unlike in the
    // round-won message, because the sender uses it when it has no level.
    if (message == nullptr || size < kCaptureCountdownMessageSize || message[0] != kMessageCaptureCountdown ||
        message[5] > 2) {
        bkf::Printf("MP_CaptureCountdown: message refused, cut short, of another type or of no team");
        return false;
    }
    const uint32_t bits = static_cast<uint32_t>(message[1]) << 24 | static_cast<uint32_t>(message[2]) << 16 |
                          static_cast<uint32_t>(message[3]) << 8 | static_cast<uint32_t>(message[4]);
    // A well-formed message counts as handled even when there is no level to take the values.
    if (CLevel* level = GetLevel()) {
        level->SetCaptureHold(static_cast<int32_t>(bits), message[5]);
    }
    return true;
}

bool GameMpManager::HandleCapturePointStateMessage(const uint8_t* message, size_t size) {
    constexpr size_t kStateMessageSize = 1 + 1 + CCapturePointComponent::kStateSize;
    if (message == nullptr || size < kStateMessageSize || message[0] != kMessageCapturePointState) {
        bkf::Printf("MP_CapturePoint: state refused, cut short or of another type");
        return false;
    }
    const size_t index = message[1];
    CCapturePointComponent* point =
        index < m_capturePoints.size() ? CapturePointOf(m_capturePoints[index].Get()) : nullptr;
    if (point == nullptr) {
        bkf::Printf("MP_CapturePoint: state refused, point %zu unknown", index);
        return false;
    }
    // The component gets everything after the two header bytes, and its own verdict on them
    // becomes the result.
    return point->ReadState(message + 2, size - 2);
}

int32_t GameMpManager::GetTeamScore(int32_t team) const {
    // Teams are numbered from 1 and the scores from 0; any other team answers 0.
    return team == 1 || team == 2 ? m_teamScores[team - 1] : 0;
}

void GameMpManager::AwardRoundWon(int32_t team) {
    // Guards the index below: team 0 would address the element before the scores.
    if (team != 1 && team != 2) {
        return;
    }
    ++m_teamScores[team - 1];
    // The win is credited to each active member of the team, while the game action further down is
    // only for the local player.
    for (const MpPlayer& player : m_players) {
        if (IsPlayerActive(player.playerIndex) && player.team == team) {
            AwardCapturePointScore(player.playerIndex, false, true);
        }
    }
    // The local player's team won: its game action shows the round's gain.
    const MpPlayer* me = GetMyMpPlayer();
    if (me != nullptr && me->team == team) {
        const auto* gains = ComponentDataCast<CComponentMPXPGain>(GetExperienceGainData());
        const int32_t gain = gains != nullptr ? gains->xp[kGainRoundWon] : 0;
        // The product is cut toward zero: a gain of 25 at a multiplier of 1.5 gives 37. The action
        // receives both this and the unmultiplied gain.
        const auto points = static_cast<int32_t>(static_cast<float>(gain) * GetXpMultiplier(me->playerIndex));
        if (CLevel* level = GetLevel()) {
            level->AddLocalGameAction(kTextRoundWon, points, gain, 0, me->playerIndex);
        }
    }
}

void GameMpManager::UpdatePlayerCountdowns(int32_t elapsedMs) {
    for (MpPlayer& player : m_players) {
        // Zero still counts down, so a finished countdown comes to rest below zero: 16 ms with
        // steps of 16 goes to 0, then to -16, and stays. The presence check takes a player up
        // again from 0 downwards.
        if (player.triggerCountdownMs >= 0) {
            player.triggerCountdownMs -= elapsedMs;
        }
    }
}

void GameMpManager::UpdatePlayerEffects(int32_t elapsedMs) {
    for (MpPlayer& player : m_players) {
        // Inactive players keep their effects, timers and flags as they were, whereas the
        // countdowns above run for every player.
        if (IsPlayerActive(player.playerIndex)) {
            player.UpdateEffects(elapsedMs);
            player.UpdateTimers(elapsedMs);
            player.UpdatePlayerFlags();
        }
    }
}

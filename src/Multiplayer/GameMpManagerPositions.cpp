// The players' positions, outside the reliable stream: a client sends its own about 15 times a second, the host
// sends each client the others at a rate by distance and sight, each group stamped by a message 83.
#include "Multiplayer/GameMpManager.h"

#include "AI/CActorsCollisionComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "vantor/os/Printer.h"

using vantor::core::vector3df;

namespace {

// Turns each player's newest drawn position into a short message, queues it through m_transport,
// and on the other side files what arrives as samples for drawing. SendPositions picks the host or
// the client path, and both write a time message first and the position after it. The position
// message holds no time of its own, so HandlePlayerPositionMessage stamps its sample with
// m_currentPositionTime, which must already belong to that group. The drawn histories also feed
// GetPositionRate, by which the host thins out what each receiver gets.
constexpr float kFarPlayerDistance = 100.0f;
// Sends per second for one receiver and sender pair. The full rate is also a marker:
// MP_ServerSendPositionsMessage skips the per-pair wait for it, while 10 and 5 become waits of 100
// ms and 200 ms.
constexpr int32_t kFullRate = 15;
constexpr int32_t kFarRate = 10;
constexpr int32_t kHiddenRate = 5;
// One type byte and a 32-bit time.
constexpr size_t kPositionTimeMessageSize = 5;

// Leaves newest untouched when the history is empty, so the result has to be tested before the
// value is used.
bool NewestOf(const PlayerPositionHistory& history, PlayerPosition& newest) {
    if (history.GetCount() == 0) {
        return false;
    }
    newest = history.GetRecord(history.GetCount() - 1);
    return true;
}

} // namespace

void GameMpManager::RecordOwnPosition(const vector3df& position) {
    MpPlayer* own = FindPlayer(m_myPlayerId);
    if (own == nullptr) {
        return;
    }
    const int32_t time = GetMatchTime();
    PlayerPositionHistory& drawn = own->positionHistory;
    // A second call at the same clock time adds nothing. The test starts at two entries, so the
    // first two are recorded even with equal times.
    if (drawn.GetCount() >= 2 && drawn.GetRecord(drawn.GetCount() - 1).time == time) {
        return;
    }
    drawn.Record(position, time);
}

// An unknown id or a player with nothing drawn yet counts as out of sight, which puts the pair on
// the lowest rate in GetPositionRate.
bool GameMpManager::ArePlayersVisible(int32_t receiver, int32_t sender) const {
    const MpPlayer* a = receiver >= 0 && static_cast<size_t>(receiver) < m_players.size() ? &m_players[receiver] : nullptr;
    const MpPlayer* b = sender >= 0 && static_cast<size_t>(sender) < m_players.size() ? &m_players[sender] : nullptr;
    if (a == nullptr || b == nullptr || a->positionHistory.GetCount() == 0 || b->positionHistory.GetCount() == 0) {
        return false;
    }
    // The eye points: the newest drawn positions raised by each object's collision height.
    const auto eye = [](const MpPlayer& player) {
        // Reading the last entry relies on the test above that neither history is empty.
        const PlayerPosition& newest = player.positionHistory.GetRecord(player.positionHistory.GetCount() - 1);
        const auto* capsule = player.gameObject != nullptr ? dynamic_cast<const CActorsCollisionComponent*>(
                                                                 player.gameObject->GetComponent(COMPONENT_ACTORS_COLLISION))
                                                           : nullptr;
        // Without an object or a collision component the eye sits at the drawn position itself.
        return vector3df(newest.x, newest.y, newest.z + (capsule != nullptr ? capsule->GetTopHeight() : 0.0f));
    };
    return ArePointsVisible(eye(*a), eye(*b));
}

// Starts at the full rate and lets later tests lower it. In sight at 60 units the result is 15, in
// sight at 150 units it is 10, and out of sight it is 5 at either distance. When either position
// is missing the distance test is skipped, and the sight test then gives 5.
int32_t GameMpManager::GetPositionRate(int32_t receiver, int32_t sender) const {
    int32_t rate = kFullRate;
    const bool known = receiver >= 0 && sender >= 0 && static_cast<size_t>(receiver) < m_players.size() &&
                       static_cast<size_t>(sender) < m_players.size();
    PlayerPosition from{};
    PlayerPosition to{};
    if (known && NewestOf(m_players[receiver].positionHistory, from) &&
        NewestOf(m_players[sender].positionHistory, to) &&
        (vector3df(from.x, from.y, from.z) - vector3df(to.x, to.y, to.z)).getLength() > kFarPlayerDistance) {
        const CGameObject* object = m_players[receiver].gameObject;
        // The weapon is known only through the receiver's remote component. For the local player,
        // or a receiver with no object, this stays null and the far rate applies.
        const auto* remote = object != nullptr && receiver != m_myPlayerId
                                 ? static_cast<const RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))
                                 : nullptr;
        // The long-range weapon sees far players at the full rate.
        if (remote == nullptr || remote->GetCurrentWeaponId() != kLongRangeWeapon) {
            rate = kFarRate;
        }
    }
    // Tested last so that it overrides the distance result, the long-range weapon's exception
    // included.
    if (!ArePlayersVisible(receiver, sender)) {
        rate = kHiddenRate;
    }
    return rate;
}

// Appends to out, so several groups can follow one another in one buffer.
void GameMpManager::WritePositionTime(int32_t time, std::vector<uint8_t>& out) {
    uint8_t message[kPositionTimeMessageSize] = {kMessagePositionTime};
    message_words::PutWord(message + 1, static_cast<uint32_t>(time));
    out.insert(out.end(), message, message + sizeof(message));
}

// Appends the player's newest drawn position to out. On an unknown id or an empty history it
// returns false and leaves out as it was.
bool GameMpManager::MP_WritePlayerPosition(int32_t playerId, std::vector<uint8_t>& out) const {
    const MpPlayer* player =
        playerId >= 0 && static_cast<size_t>(playerId) < m_players.size() ? &m_players[playerId] : nullptr;
    PlayerPosition newest{};
    if (player == nullptr || !NewestOf(player->positionHistory, newest)) {
        return false;
    }
    uint16_t steps[3] = {};
    QuantizePosition({newest.x, newest.y, newest.z}, steps);
    const CGameObject* object = player->gameObject;
    const vector3df rotation = object != nullptr ? object->GetRotation() : vector3df();
    float pitch = rotation.X;
    // HandlePlayerPositionMessage stores a received pitch in the remote component and leaves the
    // object's X rotation alone. Taking rotation.X for another player would therefore not pass on
    // the pitch that player sent.
    if (playerId != m_myPlayerId) {
        const auto* remote = object != nullptr
                                 ? static_cast<const RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))
                                 : nullptr;
        pitch = remote != nullptr ? remote->GetAimPitch() : 0.0f;
    }
    // Byte 0 is the type, 1 the player id, 2 to 7 the three quantized coordinates, 8 the Z
    // rotation and 9 the pitch. HandlePlayerPositionMessage reads the same offsets, so the two
    // must change together.
    uint8_t message[kPlayerPositionSize] = {kMessagePlayerPosition, static_cast<uint8_t>(playerId)};
    message_words::PutHalf(message + 2, steps[0]);
    message_words::PutHalf(message + 4, steps[1]);
    message_words::PutHalf(message + 6, steps[2]);
    message[8] = AngleToByte(rotation.Z);
    message[9] = AngleToByte(pitch);
    out.insert(out.end(), message, message + sizeof(message));
    return true;
}

// The size is a lower bound: a longer buffer is accepted and only its first message is read.
bool GameMpManager::HandlePlayerPositionMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPlayerPositionSize || message[0] != kMessagePlayerPosition) {
        vantor::os::Printer::log("MP_PlayerPosition: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    // Read from an unsigned byte, so it cannot be negative and the upper bound is the only one to
    // test.
    const int32_t playerId = message[1];
    if (playerId >= kParticipantSlots) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Received positions for unknown player id %d\n", playerId);
        return false;
    }
    MpPlayer& player = GetPlayer(playerId);
    // Counted before the echo test below, so a client's own echoed positions are included.
    ++player.positionsReceived;
    const uint16_t steps[3] = {message_words::GetHalf(message + 2), message_words::GetHalf(message + 4),
                               message_words::GetHalf(message + 6)};
    // A client draws its own player itself, never from the host's echo.
    if (!IsServer() && playerId == m_myPlayerId) {
        return true;
    }
    const vector3df position = DequantizePosition(steps);
    if (m_positionLineRate.Due(static_cast<size_t>(playerId), m_currentPositionTime)) {
        MpPlayerPositionLine(playerId, false, m_currentPositionTime, position.X, position.Y, position.Z);
    }
    // Stamped with the group's time and not with the moment of arrival, because GetNextRender
    // interpolates between samples by these times.
    AddReceivedPositionSample({position.X, position.Y, position.Z, m_currentPositionTime}, player.receivedPositions);
    // Only the rotation is applied to the object at once. The position goes no further than
    // receivedPositions, from which GetNextRender works out where to draw the player.
    if (CGameObject* object = player.gameObject) {
        const vector3df rotation = object->GetRotation();
        object->SetRotation(rotation.X, rotation.Y, ByteToDegrees(message[8]));
        if (playerId != m_myPlayerId) {
            if (auto* remote = static_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                remote->SetAimPitch(ByteToDegrees(message[9]));
            }
        }
    }
    return true;
}

// Does nothing until the period has passed, so it can be called more often than positions are
// sent.
void GameMpManager::MP_ClientSendPositionsMessage() {
    const int32_t now = CurrentTimeMs();
    // Zero means the timer has not started; the first call starts it, and the period is counted
    // from there.
    if (m_clientPositionTimer == 0) {
        m_clientPositionTimer = now;
    }
    if (now - m_clientPositionTimer < kClientPositionPeriodMs) {
        return;
    }
    // Restarted before the tests below, so a dead player or a lost link is looked at again after a
    // full period, not on the next call.
    m_clientPositionTimer = now;
    const MpPlayer* own = FindPlayer(m_myPlayerId);
    if (own == nullptr || own->positionHistory.GetCount() == 0 || own->dead) {
        return;
    }
    // Once the match has ended and the transport has let the host go, there is nobody to send to.
    if (m_transport == nullptr || !m_transport->IsDeviceConnected(0)) {
        return;
    }
    std::vector<uint8_t> messages;
    // The client stamps its position with the match clock at sending, whereas the host sends the
    // time recorded with each drawn entry.
    const int32_t time = GetMatchTime();
    WritePositionTime(time, messages);
    if (!MP_WritePlayerPosition(m_myPlayerId, messages)) {
        return;
    }
    LogOwnPositionSent(*own, time);
    // Reset drops the previous content, and Finish has to come after the last append and before
    // Datagram is read.
    m_playerPositions.Reset();
    m_playerPositions.AppendMessages(messages.data(), messages.size());
    if (m_transport == nullptr || !m_playerPositions.Finish()) {
        return;
    }
    if (m_playerPositions.HasOverflow()) {
        vantor::os::Printer::log("MP_ClientSendPositionsMessage: m_playerPositions memory overflow\n",
                                 vantor::ELL_ERROR);
    }
    if (m_transport->PutMessageInQueue(m_playerPositions.Datagram(), m_playerPositions.DatagramLength(), 0, false,
                                       false) < 0) {
        vantor::os::Printer::log("MP_ClientSendPositionsMessage: m_playerPositions message failed\n",
                                 vantor::ELL_ERROR);
    }
}

// The caller must have found the own player and a non-empty history, since the id is used as an
// index and the last entry is read.
void GameMpManager::LogOwnPositionSent(const MpPlayer& own, int32_t time) {
    // A client sends to the host alone: one tally, its own player's.
    int64_t second = 0;
    int32_t count = 0;
    // second and count are only read when Add returns true, which keeps this from writing a line
    // for each send.
    if (m_positionTally.Add(static_cast<size_t>(m_myPlayerId), time, second, count)) {
        MpEventLine("positions of player %d to the host: %d in second %lld", m_myPlayerId, count,
                    static_cast<long long>(second));
    }
    if (m_positionLineRate.Due(static_cast<size_t>(m_myPlayerId), time)) {
        const PlayerPosition& newest = own.positionHistory.GetRecord(own.positionHistory.GetCount() - 1);
        MpPlayerPositionLine(m_myPlayerId, true, time, newest.x, newest.y, newest.z);
    }
}

void GameMpManager::MP_ServerSendPositionsMessage() {
    const int32_t now = CurrentTimeMs();
    if (now - m_serverPositionTimer < kServerPositionPeriodMs) {
        return;
    }
    m_serverPositionTimer = now;
    // i is the receiver and j the sender. Each receiver gets one datagram holding the senders that
    // are due.
    for (int32_t i = 0; i < kParticipantSlots && static_cast<size_t>(i) < m_players.size(); ++i) {
        const bool ownOnLocal = i == m_myPlayerId && IsLocalConnection();
        if (!MpManager::IsPlayerActive(i) || ownOnLocal || i == m_myPlayerId ||
            m_players[i].positionHistory.GetCount() == 0) {
            continue;
        }
        std::vector<uint8_t> messages;
        for (int32_t j = 0; j < kParticipantSlots && static_cast<size_t>(j) < m_players.size(); ++j) {
            if (j == i || !MpManager::IsPlayerActive(j) || m_players[j].positionHistory.GetCount() == 0) {
                continue;
            }
            const int32_t rate = GetPositionRate(i, j);
            int32_t& sentAt = m_positionSentAt[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // Times are kept per receiver and sender, so one player can be due for one client and
            // not for another. At rate 10 the wait is 1000 / 10 = 100 ms: a gap of 100 is still
            // skipped and 101 is sent.
            if (rate != kFullRate && now - sentAt <= 1000 / rate) {
                continue;
            }
            // Also set at the full rate, so a pair that drops to a slower rate waits from its last
            // real send.
            sentAt = now;
            int64_t second = 0;
            int32_t count = 0;
            // j stays below kParticipantSlots, so each pair gets a tally index of its own.
            if (m_positionTally.Add(static_cast<size_t>(i * kParticipantSlots + j), GetMatchTime(), second, count)) {
                MpEventLine("positions of player %d to player %d: %d in second %lld", j, i, count,
                            static_cast<long long>(second));
            }
            const PlayerPositionHistory& drawn = m_players[j].positionHistory;
            // Each position gets its own time message, because the players' newest entries can
            // carry different times.
            WritePositionTime(drawn.GetRecord(drawn.GetCount() - 1).time, messages);
            MP_WritePlayerPosition(j, messages);
        }
        const int32_t device = GetDeviceIndexForPlayer(i);
        // The buffer is empty when no sender was due for this receiver.
        if (messages.empty() || m_transport == nullptr || device < 0) {
            continue;
        }
        m_playerPositions.Reset();
        m_playerPositions.AppendMessages(messages.data(), messages.size());
        if (!m_playerPositions.Finish()) {
            continue;
        }
        if (m_playerPositions.HasOverflow()) {
            vantor::os::Printer::log("MP_ServerSendPositionsMessage: m_playerPositions memory overflow\n",
                                     vantor::ELL_ERROR);
        }
        if (m_transport->PutMessageInQueue(m_playerPositions.Datagram(), m_playerPositions.DatagramLength(), device,
                                           false, false) < 0) {
            vantor::os::Printer::log("MP_ServerSendPositionsMessage: m_playerPositions message failed\n",
                                     vantor::ELL_ERROR);
        }
    }
}

// The player paths keep their own timers, so the caller need not pace this. NPC positions are sent
// by the host alone, and only in mode 7.
void GameMpManager::SendPositions() {
    if (IsServer()) {
        MP_ServerSendPositionsMessage();
        if (m_gameMode == 7) {
            MP_ServerSendNPCPositionsMessage();
        }
    } else {
        MP_ClientSendPositionsMessage();
    }
}

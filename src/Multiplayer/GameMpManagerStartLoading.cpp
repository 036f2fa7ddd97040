// Message 16: the host tells a device that became a player to load the match, with the match's settings.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/PacketBuffer.h"

#include "vantor/os/Printer.h"

// Carries the match settings from the host to one device and stores them in that device's manager.
// WriteStartLoadingMessage lays the host's fields out at fixed byte offsets,
// MP_ServerSendStartLoading wraps those bytes in a packet and queues it, and
// HandleStartLoadingMessage reads the same offsets back on the receiving side. The player id in
// byte 1 belongs to the target device, so the message is built anew for each send. Writer and
// handler share no layout type, so a changed offset must be changed in both.
bool GameMpManager::WriteStartLoadingMessage(int32_t device, std::vector<uint8_t>& message) const {
    const int32_t record = GetPlayerIndexForDevice(device);
    if (record < 0) {
        return false;
    }
    message.assign(kStartLoadingMessageSize, 0);
    message[0] = kMessageStartLoading;
    message[1] = static_cast<uint8_t>(GetPlayerRecord(record).playerId);
    message[2] = static_cast<uint8_t>(m_currentMap);
    // The two words fill bytes 3 to 6 and 7 to 10, which is why the single bytes resume at 11.
    message_words::PutWord(message.data() + 3, static_cast<uint32_t>(m_timeLimitMinutes));
    message_words::PutWord(message.data() + 7, static_cast<uint32_t>(m_scoreLimit));
    message[11] = static_cast<uint8_t>(m_gameMode);
    message[12] = static_cast<uint8_t>(m_maxPlayers);
    message[13] = m_aimAssist ? 1 : 0;
    message[14] = m_weaponsStay ? 1 : 0;
    message[15] = m_friendlyFire ? 1 : 0;
    message[16] = m_teamBalanceOn ? 1 : 0;
    message[17] = m_killchainsOn ? 1 : 0;
    return true;
}

void GameMpManager::MP_ServerSendStartLoading(int32_t device) {
    std::vector<uint8_t> message;
    if (!WriteStartLoadingMessage(device, message)) {
        return;
    }
    UDPPacket packet(static_cast<int32_t>(kStartLoadingMessageSize));
    packet.AddMessageHeader(kMessageStartLoading);
    // AddMessageHeader has been given the type, so the body starts at byte 1 to keep the type from
    // being written twice.
    packet.WriteBytes(message.data() + 1, static_cast<int32_t>(message.size() - 1));
    packet.EndMessage();
    if (packet.HasOverflow()) {
        vantor::os::Printer::log("MP_ServerSendStartLoading: startLoading memory overflow\n", vantor::ELL_ERROR);
        return;
    }
    // The null test comes first so that a missing transport is logged like a failed send, which
    // shows as a negative result. The caller gets no result in either case.
    if (m_transport == nullptr ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, true, false) <
            0) {
        vantor::os::Printer::log("MP_ServerSendStartLoading: startLoading message failed\n", vantor::ELL_ERROR);
    }
}

bool GameMpManager::HandleStartLoadingMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < kStartLoadingMessageSize || message[0] != kMessageStartLoading) {
        vantor::os::Printer::log("MP_StartLoading: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t playerId = message[1];
    const int32_t mode = message[11];
    const int32_t maxPlayers = message[12];
    // All checks come before the first assignment, so a refused message leaves the current
    // settings untouched. The values were read from unsigned bytes and cannot be negative, so the
    // player id and mode need just an upper bound.
    if (playerId >= kParticipantSlots || mode > 7 || maxPlayers < 1 || maxPlayers > kMaxPlayers) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_StartLoading: refused, player %d, game mode %d, most players %d out of range\n",
                                  playerId, mode, maxPlayers);
        return false;
    }
    m_myPlayerId = playerId;
    m_currentMap = message[2];
    m_timeLimitMinutes = static_cast<int32_t>(message_words::GetWord(message + 3));
    m_scoreLimit = static_cast<int32_t>(message_words::GetWord(message + 7));
    m_gameMode = mode;
    m_maxPlayers = maxPlayers;
    m_aimAssist = message[13] != 0;
    m_weaponsStay = message[14] != 0;
    m_friendlyFire = message[15] != 0;
    m_teamBalanceOn = message[16] != 0;
    m_killchainsOn = message[17] != 0;
    // The session's part: the transport in game, loading begins.
    HandleBaseMessages(kMessageStartLoading, message, size, device);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                              "HandleincomingMessages: MP_MESSAGE_STARTLOADING - I am player %d\n", playerId);
    return true;
}

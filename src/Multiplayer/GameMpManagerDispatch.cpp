// The game's half of receiving: every message the transport queued this frame reaches its handler, in the
// order it arrived; and the frame's broadcast packet leaves through the transport.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Player/CPowerUpComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <vector>

namespace {

// Numbers that the size table frames but that nothing sends: the session handler logs them as unknown.
constexpr uint8_t kReservedMessages[] = {36, 64, 65, 71, 72, 73, 74, 75, 76, 77,  84,
                                         88, 92, 93, 94, 95, 96, 97, 98, 99, 156, 157};
constexpr uint8_t kFirstGameMessage = 16;
constexpr uint8_t kFinishedLoading = 17;
// Received and dropped unread.
constexpr uint8_t kIgnoredMessage = 35;

bool IsSessionMessage(uint8_t type) {
    return type < kFirstGameMessage || type >= kMessageTypeCount || type == kFinishedLoading ||
           std::find(std::begin(kReservedMessages), std::end(kReservedMessages), type) != std::end(kReservedMessages);
}

// The length of the whole messages at the packet's start that fit in `room` bytes.
size_t WholeMessagesWithin(const std::vector<uint8_t>& packet, size_t room) {
    size_t position = 0;
    while (position < packet.size()) {
        const int32_t size = GetMessageSize(packet.data() + position, packet.size() - position);
        if (size <= 0 || position + static_cast<size_t>(size) > room) {
            break;
        }
        position += static_cast<size_t>(size);
    }
    return position;
}

} // namespace

void GameMpManager::HandleincomingMessages() {
    size_t size = 0;
    int32_t device = -1;
    while (const uint8_t* message = PopGameMessage(size, device)) {
        const uint8_t type = message[0];
        if (IsSessionMessage(type)) {
            HandleBaseMessages(type, message, size, device);
        } else if (type != kIgnoredMessage) {
            DispatchGameMessage(type, message, size);
        }
    }
}

bool GameMpManager::DispatchGameMessage(uint8_t type, const uint8_t* message, size_t size) {
    switch (type) {
    case CPowerUpComponent::kMessagePickedUp:
        return CPowerUpComponent::HandlePickedUpMessage(message, size);
    case kMessageTriggerAction:
        return HandleTriggerActionMessage(message, size);
    case kMessageSpawnEnemy:
        return HandleSpawnEnemyMessage(message, size);
    case kMessageDoorState:
        return HandleDoorStateMessage(message, size);
    case kMessageInteract:
        return HandleInteractMessage(message, size);
    case kMessagePhysicsObjectState:
        return HandlePhysicsObjectStateMessage(message, size);
    case kMessageCapturePointEntered:
    case kMessageCapturePointLeft:
        return HandleCapturePointPresenceMessage(message, size);
    case kMessageCapturePointProgress:
        return HandleCapturePointProgressMessage(message, size);
    case kMessageCapturePointState:
        return HandleCapturePointStateMessage(message, size);
    case kMessageCaptureRoundWon:
        return HandleCaptureRoundWonMessage(message, size);
    case kMessageCaptureCountdown:
        return HandleCaptureCountdownMessage(message, size);
    case kMessageDelayedDeath:
        return HandleDelayedDeathMessage(message, size);
    case kMessageHealth:
        return HandleHealthMessage(message, size);
    case kMessageShotCounters:
        return HandleShotCountersMessage(message, size);
    case kMessageIgnoredPair:
        return size >= 3;
    default:
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "HandleincomingMessages: no handler for message %d\n", type);
        return false;
    }
}

void GameMpManager::MP_SendCommandsMessage() {
    if (m_transport == nullptr || m_broadcastPacket.empty()) {
        return;
    }
    // A datagram holds what fits after its header; the messages beyond are lost, as a full packet's are.
    const size_t room = Comms::kLargestDatagram - Comms::kHeaderSize;
    size_t length = m_broadcastPacket.size();
    if (length > room) {
        vantor::os::Printer::log("MP_SendCommandsMessage: m_playerCommands memory overflow\n", vantor::ELL_ERROR);
        length = WholeMessagesWithin(m_broadcastPacket, room);
    }
    std::vector<uint8_t> datagram(Comms::kHeaderSize, 0);
    datagram.insert(datagram.end(), m_broadcastPacket.begin(),
                    m_broadcastPacket.begin() + static_cast<std::ptrdiff_t>(length));
    // A client's broadcast goes to the host; the host's to every connected device (device 0, itself, never).
    if (m_transport->PutMessageInQueue(datagram.data(), datagram.size(), Comms::kEveryDevice, true, false) < 0) {
        vantor::os::Printer::log("MP_SendCommandsMessage: m_playerCommands message failed\n", vantor::ELL_ERROR);
    }
}

void GameMpManager::MP_ServerSendForwardedMessages() {
    if (m_transport == nullptr) {
        return;
    }
    const size_t room = Comms::kLargestDatagram - Comms::kHeaderSize;
    const size_t count = std::min(m_playerPackets.size(), static_cast<size_t>(kMaxPlayers));
    for (size_t slot = 0; slot < count; ++slot) {
        const auto playerId = static_cast<int32_t>(slot);
        const std::vector<uint8_t>& packet = m_playerPackets[slot];
        if (!MpManager::IsPlayerActive(playerId) || (IsLocalConnection() && playerId == GetMyPlayerId()) ||
            packet.empty()) {
            continue;
        }
        size_t length = packet.size();
        if (length > room) {
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "MP_ServerSendForwardedMessages: m_forwardedMessages %d memory overflow\n", playerId);
            length = WholeMessagesWithin(packet, room);
        }
        std::vector<uint8_t> datagram(Comms::kHeaderSize, 0);
        datagram.insert(datagram.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(length));
        const int32_t device = GetDeviceIndexForPlayer(playerId) & 0xFF;
        if (m_transport->PutMessageInQueue(datagram.data(), datagram.size(), device, true, false) < 0) {
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "MP_ServerSendForwardedMessages: m_forwardedMessages %d message failed\n", playerId);
        }
    }
}

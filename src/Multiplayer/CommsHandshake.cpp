// The transport's own messages: discovery answers, the join request, server full, bye, pings and the
// explicit acknowledgement.

#include "Multiplayer/Comms.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"

#include <cstring>

namespace {

// The round trip moved a tenth of the way to a new ping, worked out wide: a peer's ping word may be any
// 32-bit value, and the mean of two 32-bit values is one.
int32_t SmoothedRtt(int32_t rtt, int32_t ping) {
    // The division drops the fraction. A round trip of 200 with a new ping of 300 gives (18000 +
    // 3000) / 100 = 210, while 100 with a ping of 109 gives 100.9 and stays at 100.
    return static_cast<int32_t>((int64_t{rtt} * 90 + int64_t{ping} * 10) / 100);
}

// Checks that a datagram's first message is whole; its size, or 0.
int32_t FirstMessageSize(const uint8_t* datagram, size_t length) {
    // A datagram of exactly 13 bytes is a header without a message and counts as not whole. The
    // test must come before the subtraction below, which is unsigned and would wrap to a huge size
    // for a shorter datagram.
    if (length <= Comms::kHeaderSize) {
        return 0;
    }
    const size_t left = length - Comms::kHeaderSize;
    const int32_t size = GetMessageSize(datagram + Comms::kHeaderSize, left);
    return size > 0 && static_cast<size_t>(size) <= left ? size : 0;
}

} // namespace

// Quit is absent from this list although HandleMessage may consume it: who handles a quit depends
// on the sender's state, not on the type alone.
bool Comms::IsTransportMessage(uint8_t type) {
    return type == kMessageDiscover || type == kMessageGameDetails || type == kMessageClientDetails ||
           type == kMessagePing || type == kMessageAcknowledge;
}

// True ends the message's journey here, even when its content was ignored; false leaves it for the
// owner's parser.
bool Comms::HandleMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size == 0) {
        return false;
    }
    switch (message[0]) {
    case kMessageDiscover: {
        GamePacketReader reader(message, static_cast<int32_t>(size));
        reader.ReadMessageType();
        const int32_t gameId = reader.ReadInt();
        // A device that already has a slot gets the details again when it repeats its discovery,
        // since the earlier answer went out unreliably and may be lost. The overflow test keeps a
        // cut-short id from being compared as if it had been read.
        if (m_hosting != 0 && IsDeviceKnown(device) && !reader.HasOverflow() && gameId == m_gameId) {
            ServerSendGameDetails(device);
        }
        return true;
    }
    case kMessageGameDetails:
        MpDebugLog(nullptr, MpLog::kInformation, "Comms: game details again from known device %d\n", device);
        return true;
    case kMessageClientDetails:
        HandleClientDetails(message, size, device);
        return true;
    case kMessagePing:
        HandlePingPacket(message, size, device);
        return true;
    // Nothing is left to do: the acknowledgements travel in the datagram's header, which is
    // processed before its messages.
    case kMessageAcknowledge:
        return true;
    case kMessageQuit:
        // A device that never joined is known to the transport alone, so its quit ends here. The
        // quit of a connected device returns false and reaches the owner.
        if (GetDeviceState(device) == kDeviceKnown) {
            HandleQuit(device);
            return true;
        }
        return false;
    default:
        return false;
    }
}

int32_t Comms::SendTransportMessage(uint8_t type, const uint8_t* payload, size_t payloadLength, int32_t device,
                                    bool reliable, bool broadcast) {
    UDPPacket packet(MpMessageSizeTable[type]);
    packet.AddMessageHeader(type);
    if (payloadLength > 0) {
        packet.WriteBytes(payload, static_cast<int32_t>(payloadLength));
    }
    packet.EndMessage();
    if (packet.HasOverflow()) {
        MpDebugLog(nullptr, MpLog::kError, "Comms: message %d memory overflow\n", type);
    }
    return PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, reliable, broadcast);
}

namespace {

// Messages 2 and 3 share one layout: int32 game id, str8 details, 20 bytes name.
struct DetailsMessage {
    // The name is one byte longer than the 20 read into it, so the zero from the initialiser
    // terminates even a name that fills all 20. ReadString is given no capacity, so the details
    // buffer itself has to hold the longest string an 8-bit length allows, 255 bytes.
    int32_t gameId = 0;
    uint8_t details[256] = {};
    int32_t detailsLength = 0;
    char name[Comms::kNameSize + 1] = {};
};

// False when the message is cut short.
bool ReadDetailsMessage(const uint8_t* message, int32_t size, DetailsMessage& read) {
    GamePacketReader reader(message, size);
    reader.ReadMessageType();
    read.gameId = reader.ReadInt();
    reader.ReadString(read.details, read.detailsLength);
    reader.ReadBytes(read.name, static_cast<int32_t>(Comms::kNameSize));
    // On false the fields may be partly filled, so callers test this result before they look at
    // the game id.
    return !reader.HasOverflow();
}

} // namespace

int32_t Comms::SendDetailsMessage(uint8_t type, const std::vector<uint8_t>& details, int32_t device, bool reliable) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(type);
    packet.WriteInt(m_gameId);
    packet.WriteString(details.data(), static_cast<int32_t>(details.size()));
    // Copies 20 bytes whatever the name's length, so the pointer must have that many readable
    // bytes behind it.
    packet.WriteBytes(GetLocalDeviceName(), static_cast<int32_t>(kNameSize));
    packet.EndMessage();
    if (packet.HasOverflow()) {
        MpDebugLog(nullptr, MpLog::kError, "Comms: details message %d memory overflow\n", type);
    }
    // The game details answer a device that is only known; the join request goes reliably to the host.
    if (PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, reliable, !reliable) < 0) {
        // Both failures of the queue, -1 and -2, become -2 here, and the same error code is
        // recorded for game details as for a join request.
        RecordError(kErrorJoinSend, 0);
        return -2;
    }
    return 1;
}

int32_t Comms::ServerSendGameDetails(int32_t device) {
    // Works on a copy, so the player count written below never alters the stored details.
    std::vector<uint8_t> details = m_gameDetails;
    if (details.size() >= 2) {
        // The second byte of the details carries the current player count. With three devices
        // connected it is 4 on a local network or Bluetooth, where the host is added, and 3
        // online. Details shorter than two bytes go out unchanged.
        const int32_t players = GetConnectedDevicesCount() + (IsLocalConnection() ? 1 : 0);
        details[1] = static_cast<uint8_t>(players);
    }
    return SendDetailsMessage(kMessageGameDetails, details, device, false);
}

int32_t Comms::ClientSendDetails(int32_t device) {
    return SendDetailsMessage(kMessageClientDetails, m_playerDetails, device, true);
}

int32_t Comms::SendServerFull(int32_t device) {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: send server full to client: %d\n", device);
    // Sent unreliably and with the broadcast flag, because the refused device is known but not
    // connected.
    return SendTransportMessage(kMessageServerFull, nullptr, 0, device, false, true);
}

bool Comms::SendPingPachet(int32_t device) {
    UDPPacket packet(MpMessageSizeTable[kMessagePing]);
    packet.AddMessageHeader(kMessagePing);
    packet.WriteInt(m_pingCycle);
    // Passes on the last ping measured for this device, which is how the client learns its own
    // round trip without timing anything.
    packet.WriteInt(GetDevicePing(device));
    packet.EndMessage();
    // There is one send time per device, so a new ping overwrites the previous one's;
    // HandlePingPacket therefore accepts only the latest id.
    m_devices[Slot(device)].pingSendTime = Now();
    return PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, false, false) >= 0;
}

bool Comms::AnswerPingPachet(int32_t device, int32_t id) {
    UDPPacket packet(MpMessageSizeTable[kMessagePing]);
    packet.AddMessageHeader(kMessagePing);
    packet.WriteInt(id);
    // The host reads this second value but does not use it: it measures the time itself.
    packet.WriteInt(0);
    packet.EndMessage();
    return PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, false, false) >= 0;
}

int32_t Comms::SendTimeSynctoClient(int32_t device, int32_t offset) {
    UDPPacket packet(MpMessageSizeTable[kMessageTimeSync]);
    packet.AddMessageHeader(kMessageTimeSync);
    packet.WriteInt(GetDeviceRtt(device));
    packet.WriteInt(offset);
    packet.EndMessage();
    return PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, true, false);
}

// Returns 1 when the ping was used, 0 when it was ignored and -1 when it was malformed or the
// answer could not be sent. The host takes the message as an answer and measures; a client takes
// it as a question, stores the host's measurement and echoes the id.
int32_t Comms::HandlePingPacket(const uint8_t* message, size_t size, int32_t device) {
    GamePacketReader reader(message, static_cast<int32_t>(size));
    reader.ReadMessageType();
    const int32_t id = reader.ReadInt();
    const int32_t value = reader.ReadInt();
    if (reader.HasOverflow() || !IsValidDevice(device)) {
        return -1;
    }
    Device& slot = m_devices[Slot(device)];
    if (m_hosting != 0) {
        // The cycle must have advanced once since the pings went out: with the cycle at 8, only an
        // answer with id 7 counts. An older answer would be timed against the newer send time and
        // look too fast.
        if (id != m_pingCycle - 1) {
            MpDebugLog(nullptr, MpLog::kInformation,
                       "Comms: incorrect ping ID from client %d recvId: %d, wantedId: %d\n", device, id,
                       m_pingCycle - 1);
            return 0;
        }
        slot.ping = Now() - slot.pingSendTime;
        // The unmeasured mark of 1000 is not a time and must not enter the average: with a first
        // ping of 50 it would yield 905 and fall only slowly.
        if (slot.state == kDeviceConnected && slot.rtt != kUnmeasuredRtt) {
            slot.rtt = SmoothedRtt(slot.rtt, slot.ping);
        }
        return 1;
    }
    // On a client the host is device 0, and pings are left unanswered until that slot is
    // connected.
    if (!IsDeviceConnected(0)) {
        return 0;
    }
    Device& host = m_devices[0];
    host.ping = value;
    if (host.rtt != kUnmeasuredRtt) {
        host.rtt = SmoothedRtt(host.rtt, value);
    }
    if (!AnswerPingPachet(0, id)) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: AnswerPingPachet error!\n");
        return -1;
    }
    return 1;
}

void Comms::HandleClientDetails(const uint8_t* message, size_t size, int32_t device) {
    if (m_hosting == 0 || !IsDeviceKnown(device)) {
        return;
    }
    DetailsMessage join;
    if (!ReadDetailsMessage(message, static_cast<int32_t>(size), join) || join.gameId != m_gameId) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: join request from %d ignored\n", device);
        return;
    }
    // The second condition lets a device that is already connected repeat its request in a full
    // game. With a limit of three and three connected, a fourth device is refused, but one of the
    // three still passes.
    if (GetConnectedDevicesCount() >= m_maxConnectedClients && !IsDeviceConnected(device)) {
        MpDebugLog(nullptr, MpLog::kInformation, "Comms: OnNewConnection: Server full for client %d\n", device);
        SendServerFull(device);
        return;
    }
    Device& slot = m_devices[Slot(device)];
    // Both arrays hold 21 bytes, so the terminating zero is copied along with the name.
    std::memcpy(slot.record->name, join.name, sizeof slot.record->name);
    // Connected before the owner is told, so its handlers already find the device in that state.
    SetDeviceConnected(device);
    if (m_owner != nullptr) {
        m_owner->AddPlayerToLobbyListHandler(join.name, join.details, join.detailsLength, device);
        if (!m_owner->IsDeferredJoining()) {
            m_owner->AddJoiningPlayerDetails(device);
        }
    }
    MpDebugLog(nullptr, MpLog::kInformation, "Comms:OnNewConnection: client(%d) - %.20s has joined\n", device,
               join.name);
}

void Comms::HandleQuit(int32_t device) {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: Received BYE from %d\n", device);
    // The slot is cleared first, so the count of known devices below no longer includes the one
    // that left.
    ClearDevice(device);
    if (m_hosting != 0) {
        return;
    }
    if (m_owner != nullptr && m_owner->GetSessionPhase() == 1) {
        m_owner->RemovePlayerFromLobbyListHandler(device);
    }
    if (GetKnownDevicesCount() == 0) {
        ResetDiscoverCounters();
    }
}

void Comms::OnNewConnection(const uint8_t* datagram, size_t length, const sockaddr_in& from) {
    const int32_t size = FirstMessageSize(datagram, length);
    if (size == 0) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Invalid message received - no header!\n");
        return;
    }
    const uint8_t type = datagram[kHeaderSize];
    // Only a discovery opens a slot. A join request from an address without one is dropped, so a
    // client has to discover the game before it can join.
    if (type != kMessageDiscover) {
        MpDebugLog(nullptr, MpLog::kInformation, "Comms:OnNewConnection: unknown packet type %d from unknown client\n",
                   type);
        return;
    }
    GamePacketReader reader(datagram + kHeaderSize, size);
    reader.ReadMessageType();
    // The read must come before the overflow test, which reports on reads already made.
    if (reader.ReadInt() != m_gameId || reader.HasOverflow()) {
        return;
    }
    if (GetKnownDevicesCount() >= kMaxDevices) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: OnNewConnection - too many connections\n");
        RecordError(kErrorTooManyConnections, 0);
        return;
    }
    const int32_t device = AddDevice(nullptr, from, kDeviceKnown);
    if (device < 0) {
        return;
    }
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: New client accepted %d, nbConnected %d, nbKnown %d\n", device,
               GetConnectedDevicesCount(), GetKnownDevicesCount());
    if (ServerSendGameDetails(device) < 0) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: OnNewConnection: Failed to send response to client %d\n", device);
        // Gives the slot back at once when the answer could not be sent; the device's next
        // discovery then starts afresh as from an unknown address.
        ClearDevice(device);
    }
}

// The client's counterpart to OnNewConnection: an answer for the same game id puts the host in the
// table under the address it came from. The host is only known at this point; joining it is a
// separate step, made with ClientSendDetails.
void Comms::CheckServerResponse(const uint8_t* datagram, size_t length, const sockaddr_in& from) {
    const int32_t size = FirstMessageSize(datagram, length);
    if (size == 0 || datagram[kHeaderSize] != kMessageGameDetails) {
        MpDebugLog(nullptr, MpLog::kInformation,
                   "Comms: CheckServerResponse Received unknown message from unknown peer\n");
        return;
    }
    DetailsMessage game;
    if (!ReadDetailsMessage(datagram + kHeaderSize, size, game) || game.gameId != m_gameId) {
        return;
    }
    const int32_t device = AddDevice(game.name, from, kDeviceKnown);
    if (device < 0) {
        return;
    }
    if (m_owner != nullptr) {
        // The owner's lobby list is filled through the same handler on both sides: with hosts
        // found on a client, with joined players on a host.
        m_owner->AddPlayerToLobbyListHandler(game.name, game.details, game.detailsLength, device);
    }
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: Discovered Server name %.20s\n", game.name);
}

// The session's own messages: the lobby list, the clock exchange, player quits and the start of loading.
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"

#include "GameThread/GameTime.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kMessageLobbyList = 5;
constexpr uint8_t kMessageClockRequest = 6;
constexpr uint8_t kMessageClock = 7;
constexpr uint8_t kMessagePlayerQuit = 12;
constexpr uint8_t kMessagePings = 14;
constexpr uint8_t kMessageStartLoading = 16;
constexpr uint8_t kMessageFinishedLoading = 17;

// Only the host (device 0 as a client sees it) may send these; a host ignores them from its clients.
bool IsHostOnly(uint8_t type) {
    return type == kMessageLobbyList || type == Comms::kMessageTimeSync || type == kMessageStartLoading;
}

} // namespace

// The type is passed in apart from the bytes. Host-only types are filtered by direction first,
// then each case reads its own payload; the lobby list and clock answer go on as raw bytes to
// helpers that build their own reader.
void MpManager::HandleBaseMessages(uint8_t type, const uint8_t* message, size_t size, int32_t device) {
    if (IsHostOnly(type) && (IsServer() || device != 0)) {
        if (type == Comms::kMessageTimeSync && IsServer()) {
            vantor::os::Printer::log("MP_HandleIncomingMessages server received MP_MESSAGE_TIMESYNC\n",
                                     vantor::ELL_WARNING);
        } else {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "HandleBaseMessages: host message %d from device %d ignored\n", type, device);
        }
        return;
    }
    GamePacketReader reader(message, static_cast<int32_t>(size));
    reader.ReadMessageType();
    switch (type) {
    case kMessageLobbyList:
        HandleLobbyList(message, size);
        return;
    case Comms::kMessageServerFull:
        m_serverFull = true;
        return;
    case kMessageClockRequest: {
        const uint8_t index = reader.ReadByte();
        if (!reader.HasOverflow()) {
            // The index is handed back because HandleClockAnswer needs it to find the sample. The
            // time is this device's raw clock, with no session base taken off.
            MP_SendClock(index, CurrentTimeMs());
        }
        return;
    }
    case kMessageClock:
        HandleClockAnswer(message, size, device);
        return;
    case Comms::kMessageTimeSync: {
        const int32_t roundTrip = reader.ReadInt();
        const int32_t offset = reader.ReadInt();
        // The base is the offset negated: the one offset without a negation is refused, as a cut message is.
        if (reader.HasOverflow() || offset == std::numeric_limits<int32_t>::min()) {
            vantor::os::Printer::log("MpManager: time sync refused, cut short or past any clock\n", vantor::ELL_WARNING);
            return;
        }
        if (m_transport != nullptr) {
            m_transport->InitRtt(0, roundTrip);
        }
        // The base is how far this clock runs ahead of the host's session time: an offset of -5000
        // gives a base of 5000, and a local clock of 6050 then stands for session time 1050.
        m_sessionBaseTime = -offset;
        return;
    }
    case Comms::kMessageQuit:
        if (m_transport != nullptr && m_transport->IsDeviceConnected(device)) {
            // The log line comes before the removal because it looks the player up in the record
            // that RemovePlayer may wipe.
            LogPlayerLeaving(device, "quit");
            RemovePlayer(device);
            vantor::os::Printer::log("MpManager: Received MP_MESSAGE_QUIT\n", vantor::ELL_INFORMATION);
        }
        return;
    case kMessagePlayerQuit: {
        const int32_t player = reader.ReadByte();
        DropPlayer(player);
        // The quit names this device's own player, so the link to device 0 is cleared. On a local
        // connection the host's record goes too, since on a client the host is device 0.
        if (player == m_myPlayerId && m_transport != nullptr) {
            m_transport->ClearDevice(0);
            const int32_t hostIndex = IsLocalConnection() ? GetPlayerIndexForDevice(0) : -1;
            if (hostIndex >= 0) {
                DropPlayer(m_players[static_cast<size_t>(hostIndex)].playerId);
            }
        }
        return;
    }
    case kMessagePings: {
        // With no player in the table each entry would miss and log a warning, so the message is
        // dropped first.
        if (std::none_of(m_players.begin(), m_players.end(), [](const PlayerRecord& r) { return r.used; })) {
            return;
        }
        const int32_t count = reader.ReadByte();
        // The count comes from the message and may promise more pairs than it holds; the overflow
        // test ends the loop at the cut, and pairs read before it stay applied.
        for (int32_t i = 0; i < count && !reader.HasOverflow(); ++i) {
            const int32_t pingDevice = reader.ReadByte();
            const uint8_t ping = reader.ReadByte();
            // A cut pair gets -1 without a lookup, so it is neither stored nor logged as an
            // unknown device.
            const int32_t index = reader.HasOverflow() ? -1 : GetPlayerIndexForDevice(pingDevice);
            if (index >= 0) {
                m_players[static_cast<size_t>(index)].ping = ping;
            } else if (!reader.HasOverflow()) {
                vantor::os::Printer::logf(vantor::ELL_WARNING,
                                          "MpManager::AddPingValueToDevice device %d not found value %d\n", pingDevice,
                                          ping);
            }
        }
        // The host's own record carries this device's ping to it.
        const int32_t hostIndex = IsLocalConnection() ? GetPlayerIndexForDevice(0) : -1;
        if (hostIndex >= 0) {
            m_players[static_cast<size_t>(hostIndex)].ping = static_cast<uint8_t>(m_transport->GetDevicePing(0));
        }
        return;
    }
    case kMessageStartLoading:
        vantor::os::Printer::log("Received MP_MESSAGE_STARTLOADING!\n", vantor::ELL_INFORMATION);
        if (m_transport != nullptr) {
            m_transport->SetState(Comms::kStateInGame);
        }
        m_sessionPhase = 2;
        m_startLoadingReceived = true;
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "My player id is %d\n", m_myPlayerId);
        return;
    case kMessageFinishedLoading:
        if (IsServer()) {
            // ResetSession leaves -1 here, which names no sample; 0 is the first valid index, so
            // the clock exchange with this device can begin once it has loaded.
            SetClockRequestIndex(device, 0);
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MP_HandleIncomingMessages client %d finished loading\n",
                                      device);
        } else {
            vantor::os::Printer::log("MP_HandleIncomingMessages client received finished loading\n",
                                     vantor::ELL_WARNING);
        }
        return;
    default:
        vantor::os::Printer::logf(vantor::ELL_WARNING, "HandleBaseMessages: Message unknown type %d\n", type);
        return;
    }
}

// Takes over the host's lobby list in the order MP_ServerSendLocalLobbyDetails writes it: number,
// game details, count, then name, details and device for each entry. The old list is replaced, not
// merged.
void MpManager::HandleLobbyList(const uint8_t* message, size_t size) {
    GamePacketReader reader(message, static_cast<int32_t>(size));
    reader.ReadMessageType();
    const int32_t number = reader.ReadInt();
    // The host raises the number for each list it builds, so a list that arrives after a newer one
    // is dropped here. Zero and negative numbers are refused outright.
    if (number <= 0 || !m_lobbyList.IsNewerList(number)) {
        return;
    }
    uint8_t details[255];
    int32_t detailsLength = 0;
    reader.ReadString(details, detailsLength);
    const int32_t count = reader.ReadByte();
    // Checked before anything is stored: a message cut within its head leaves the present list and
    // game details as they were.
    if (reader.HasOverflow()) {
        vantor::os::Printer::log("HandleBaseMessages: lobby list cut short\n", vantor::ELL_WARNING);
        return;
    }
    m_gameDetails.assign(details, details + detailsLength);
    m_lobbyList.RemoveAll();
    for (int32_t i = 0; i < count; ++i) {
        // The name travels as a fixed kNameSize bytes that need not end in a zero; the extra
        // zeroed byte ends it.
        char name[LobbyListHandler::kNameSize + 1] = {};
        reader.ReadBytes(name, static_cast<int32_t>(LobbyListHandler::kNameSize));
        uint8_t entryDetails[255];
        int32_t entryLength = 0;
        reader.ReadString(entryDetails, entryLength);
        const int32_t entryDevice = reader.ReadByte();
        // From here the old list is already gone: a cut entry is left out, and the entries added
        // before it stay.
        if (reader.HasOverflow()) {
            vantor::os::Printer::log("HandleBaseMessages: lobby list cut short\n", vantor::ELL_WARNING);
            break;
        }
        m_lobbyList.AddPlayerToLobbyListHandler(name, entryDetails, entryLength, entryDevice);
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Client received lobby players list from server %d\n", count);
}

// Packs the stored game details and the lobby list into one message. The field order must match
// the reads in HandleLobbyList.
void MpManager::MP_ServerSendLocalLobbyDetails() {
    if (m_transport == nullptr) {
        return;
    }
    vantor::os::Printer::log("Server sends lobby list to all clients!\n", vantor::ELL_INFORMATION);
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(kMessageLobbyList);
    // Raised before the packet is complete, so a list lost to overflow uses up its number and the
    // next one is still newer.
    packet.WriteInt(++m_lobbyListCounter);
    // A string of no bytes cannot be written: its length byte alone stands for it.
    const auto writeText = [&packet](const uint8_t* bytes, size_t length) {
        if (length == 0) {
            packet.WriteByte(0);
        } else {
            packet.WriteString(bytes, static_cast<int32_t>(std::min<size_t>(length, 255)));
        }
    };
    writeText(m_gameDetails.data(), m_gameDetails.size());
    const int32_t count = m_lobbyList.GetPlayersCount();
    packet.WriteByte(static_cast<uint8_t>(count));
    m_lobbyList.ResetIteration();
    for (int32_t i = 0; i < count; ++i) {
        const LobbyListHandler::Entry* entry = m_lobbyList.GetNextListHandlerPlayer();
        packet.WriteBytes(entry->name, static_cast<int32_t>(LobbyListHandler::kNameSize));
        writeText(entry->details.data(), static_cast<size_t>(entry->detailsLength));
        packet.WriteByte(static_cast<uint8_t>(entry->deviceId));
    }
    packet.EndMessage();
    // One test after the last write covers the whole packet. On overflow nothing is queued and the
    // clients keep the list they have.
    if (packet.HasOverflow()) {
        vantor::os::Printer::log("MP_ServerSendLocalLobbyDetails overflow\n", vantor::ELL_ERROR);
        return;
    }
    m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), 255, true, true);
}

// Turns a client's answer into a clock offset and a round trip. The arithmetic fits a sample that
// holds the send time negated: sent at 1000 (sample -1000), answered at 1100 with client time
// 6050, the offset is 2100 / 2 - 6050 = -5000 and the sample becomes 1100 - 1000 = 100. The
// halfway point stands for the moment the client read its clock, so the offset is exact when both
// directions take equally long.
void MpManager::HandleClockAnswer(const uint8_t* message, size_t size, int32_t device) {
    GamePacketReader reader(message, static_cast<int32_t>(size));
    reader.ReadMessageType();
    const int32_t index = reader.ReadByte();
    const int32_t clientTime = reader.ReadInt();
    // A late answer past the requests (or a forged index) has no sample to update.
    if (reader.HasOverflow() || index >= kClockRequests) {
        return;
    }
    int32_t& sample = m_clockSamples[Slot(device)][static_cast<size_t>(index)];
    // Worked out wide and kept as 32-bit clock values: the peer's time and the host's base are any words.
    const int64_t now = int64_t{CurrentTimeMs()} - m_sessionBaseTime;
    // Has to come before the next statement, which overwrites the sample this one reads.
    m_clockOffsets[Slot(device)][static_cast<size_t>(index)] = static_cast<int32_t>((now - sample) / 2 - clientTime);
    sample = static_cast<int32_t>(now + sample);
}

int32_t MpManager::GetClockRequestIndex(int32_t device) const {
    return m_requestIndex[Slot(device)];
}

void MpManager::SetClockRequestIndex(int32_t device, int32_t index) {
    m_requestIndex[Slot(device)] = index;
}

// Callers must send this while the transport and its devices still exist. A failure is logged and
// the leaving goes on.
void MpManager::MP_SendQuit() {
    if (m_transport == nullptr) {
        return;
    }
    UDPPacket packet(MpMessageSizeTable[Comms::kMessageQuit]);
    packet.AddMessageHeader(Comms::kMessageQuit);
    packet.EndMessage();
    if (m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), Comms::kEveryDevice,
                                       false, true) < 0) {
        vantor::os::Printer::log("MP_SendQuit: message failed\n", vantor::ELL_ERROR);
    }
}

// The host sends this from RemoveGameDevice. Receivers drop the player, and the one whose own id
// it is also clears its link to the host. The id travels as one byte.
void MpManager::MP_SendPlayerQuit(int32_t player) {
    if (m_transport == nullptr) {
        return;
    }
    UDPPacket packet(MpMessageSizeTable[kMessagePlayerQuit]);
    packet.AddMessageHeader(kMessagePlayerQuit);
    packet.WriteByte(static_cast<uint8_t>(player));
    packet.EndMessage();
    if (m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), Comms::kEveryDevice,
                                       true, false) < 0) {
        vantor::os::Printer::log("MP_SendPlayerQuit: message failed\n", vantor::ELL_ERROR);
        return;
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Comms: Sent player quit message for player %d\n", player);
}

// Sends one device the pings of the connected devices and stores the same values in the host's own
// player records, whether or not the send succeeds.
void MpManager::MP_ServerSendPings(int32_t device) {
    if (m_transport == nullptr) {
        return;
    }
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(kMessagePings);
    int32_t count = 0;
    // The count stands before the pairs in the message, so the devices are counted in a pass of
    // their own. Both passes must apply the same test, or the reader would lose step.
    for (int32_t each = 0; each < Comms::kMaxDevices; ++each) {
        count += m_transport->IsDeviceConnected(each) ? 1 : 0;
    }
    packet.WriteByte(static_cast<uint8_t>(count));
    for (int32_t each = 0; each < Comms::kMaxDevices; ++each) {
        if (!m_transport->IsDeviceConnected(each)) {
            continue;
        }
        const uint8_t ping = static_cast<uint8_t>(m_transport->GetDevicePing(each));
        packet.WriteByte(static_cast<uint8_t>(each));
        packet.WriteByte(ping);
        for (PlayerRecord& record : m_players) {
            if (record.used && record.device == each) {
                record.ping = ping;
            }
        }
    }
    packet.EndMessage();
    if (packet.HasOverflow() ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, false,
                                       false) < 0) {
        vantor::os::Printer::log("MP_ServerSendPings: message failed\n", vantor::ELL_ERROR);
    }
}

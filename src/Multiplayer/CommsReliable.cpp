// The transport's reliability layer: per-destination headers, the reliable window and its resends,
// acknowledgements, duplicate detection and the hand-over of received messages.

#include "Multiplayer/Comms.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/BluetoothGlue.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/SendThread.h"

#include <algorithm>
#include <cstring>

namespace {

// Splitting into bytes makes the wire format independent of the processor's byte order and of
// alignment: 0x01020304 is stored as 04 03 02 01.
void PutLittleWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetLittleWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

// The caller must leave the first kHeaderSize bytes free: WriteHeader overwrites them anew for
// each destination. With kEveryDevice a -1 from one device does not stop the loop, so the others
// still get their copy and the result is 1.
int32_t Comms::PutMessageInQueue(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast) {
    if (datagram == nullptr || length < kHeaderSize || length > kLargestDatagram) {
        MpDebugLog(nullptr, MpLog::kError, "Comms: PutMessageInQueue datagram of %d bytes refused\n",
                   static_cast<int>(length));
        return -1;
    }
    if (device == kEveryDevice) {
        for (int32_t each = 0; each < kMaxDevices; ++each) {
            const int32_t state = m_devices[Slot(each)].state;
            const bool wanted = state == kDeviceConnected || (broadcast && state == kDeviceKnown);
            if (!wanted || (m_hosting != 0 && each == 0)) {
                continue;
            }
            if (PutMessageToDevice(datagram, length, each, reliable, broadcast) == -2) {
                return -2;
            }
        }
        return 1;
    }
    const int32_t state = GetDeviceState(device);
    if (!IsValidDevice(device) || (broadcast ? state == kDeviceFree : state != kDeviceConnected)) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: PutMessageInQueue to not connected device id: %d, broacast: %d\n",
                   device, broadcast ? 1 : 0);
        return -1;
    }
    return PutMessageToDevice(datagram, length, device, reliable, broadcast);
}

// An unreliable datagram is sent once; its header shows the next reliable id without using it up.
// A reliable one takes that id and stays in reliableQueue until ProcessAcknowledgements removes
// it. A failed first send leaves the record queued for SendQueuedMessages, so queueing the message
// again could deliver it twice.
int32_t Comms::PutMessageToDevice(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast) {
    Device& slot = m_devices[Slot(device)];
    const int32_t now = Now();
    if (m_owner != nullptr) {
        m_owner->GetTrafficStats().CountQueued(length - kHeaderSize, reliable);
    }
    if (!reliable) {
        WriteHeader(datagram, device, false, slot.nextReliableId);
        slot.lastSendTime = now;
        const int32_t result = SendData(datagram, length, device, broadcast);
        return result < 0 ? result : 1;
    }
    PacketData& record = slot.reliableQueue.emplace_back();
    record.id = slot.nextReliableId;
    record.sendTime = static_cast<uint32_t>(now);
    record.length = static_cast<uint32_t>(length);
    record.device = static_cast<uint32_t>(device);
    // The header goes in before the copy because resends send the stored bytes unchanged, and the
    // receiver spots duplicates by the id in them.
    WriteHeader(datagram, device, true, record.id);
    std::memcpy(record.data.data(), datagram, length);
    ++slot.nextReliableId;
    int32_t result = 1;
    // The front record is the oldest one not acknowledged. If its id is 10, ids up to 10 +
    // kReliableWindow go out now and later ones wait. A record alone in the queue is at distance 0
    // and goes at once.
    if (record.id - slot.reliableQueue.front().id <= kReliableWindow) {
        record.sent = 1;
        slot.lastSendTime = now;
        const int32_t sent = SendData(datagram, length, device, broadcast);
        result = sent < 0 ? sent : 1;
    } else {
        MpDebugLog(nullptr, MpLog::kInformation,
                   "Comms: PutMessageInQueue send failed because we have too may messages not acked\n");
    }
    return result;
}

// Fills 13 bytes: the reliable flag, the sequence, the newest id received from this device and a
// mask in which bit n acknowledges the id newest - n. With 20, 19 and 17 received, newest is 20
// and the mask is 1 + 2 + 8 = 11. An empty history gives mask 0, which acknowledges nothing.
void Comms::WriteHeader(uint8_t* datagram, int32_t device, bool reliable, uint32_t sequence) {
    Device& slot = m_devices[Slot(device)];
    uint32_t bits = 0;
    const size_t count = std::min<size_t>(slot.history.size(), 32);
    for (size_t i = slot.history.size() - count; i < slot.history.size(); ++i) {
        PacketInfo& info = slot.history[i];
        const uint32_t distance = slot.newestReceivedId - info.id;
        // Gaps can put one of the last 32 entries more than 31 ids behind the newest; it has no
        // bit, and shifting by 32 or more would be undefined.
        if (distance <= 31) {
            bits |= 1u << distance;
        }
        if (info.announcements < kAnnouncements) {
            ++info.announcements;
        }
    }
    datagram[0] = reliable ? 1 : 0;
    PutLittleWord(datagram + 1, sequence);
    PutLittleWord(datagram + 5, slot.newestReceivedId);
    PutLittleWord(datagram + 9, bits);
}

int32_t Comms::SendData(const uint8_t* datagram, size_t length, int32_t device, bool broadcast) {
    if (device == kEveryDevice) {
        for (int32_t each = 0; each < kMaxDevices; ++each) {
            const int32_t state = m_devices[Slot(each)].state;
            if (state == kDeviceConnected || (broadcast && state == kDeviceKnown)) {
                SendData(datagram, length, each, broadcast);
            }
        }
        return 1;
    }
    const int32_t state = GetDeviceState(device);
    if (!IsValidDevice(device) || (broadcast ? state == kDeviceFree : state != kDeviceConnected) ||
        !m_devices[Slot(device)].record) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: SendData to not connected device id: %d, broacast: %d\n", device,
                   broadcast ? 1 : 0);
        return -1;
    }
    if (m_connectionType == kConnectionBluetooth) {
        // The paired peer session is the medium; it takes the whole datagram, header included.
        if (!BluetoothSendData(datagram, length)) {
            return -1;
        }
    } else {
        m_sendThread->QueueDatagram(datagram, length, m_devices[Slot(device)].record->address, device);
    }
    if (m_owner != nullptr) {
        m_owner->GetTrafficStats().CountSent(length);
    }
    return 1;
}

// Walks the queue in id order and sends two kinds of record: those unacknowledged for longer than
// the round trip plus kResendMarginMs, and those held back that now fall inside the window. The
// first failed send ends the pass; that record keeps its state, so the next pass picks it up
// again.
bool Comms::SendQueuedMessages(int32_t device) {
    Device& slot = m_devices[Slot(device)];
    const int32_t now = Now();
    for (PacketData& record : slot.reliableQueue) {
        const bool resend =
            record.sent != 0 && now - static_cast<int32_t>(record.sendTime) > slot.rtt + kResendMarginMs;
        const bool release = record.sent == 0 && record.id - slot.reliableQueue.front().id <= kReliableWindow;
        if (!resend && !release) {
            continue;
        }
        if (release) {
            MpDebugLog(nullptr, MpLog::kInformation, "Comms: send queued message to %d\n", device);
        }
        if (SendData(record.data.data(), record.length, device, false) < 0) {
            MpDebugLog(nullptr, MpLog::kWarning, "Comms: SendData from queue failed for %d\n", device);
            return false;
        }
        record.sent = 1;
        // Restarting the clock makes the next resend wait a full interval instead of going out on
        // every pass.
        record.sendTime = static_cast<uint32_t>(now);
        slot.lastSendTime = now;
    }
    return true;
}

// WriteHeader counts how many headers were written since an id arrived. A separate, empty message
// is sent only while a recent id is below kAnnouncements; true also means that nothing needed
// sending.
bool Comms::SendMessageAcknowledge(int32_t device) {
    const std::vector<PacketInfo>& history = m_devices[Slot(device)].history;
    if (history.empty()) {
        return true;
    }
    bool unannounced = false;
    // From the newest back to the 32nd newest, never the oldest entry.
    for (size_t i = history.size() - 1, looked = 0; i > 0 && looked < 32; --i, ++looked) {
        unannounced = unannounced || history[i].announcements < kAnnouncements;
    }
    if (!unannounced) {
        return true;
    }
    if (SendTransportMessage(kMessageAcknowledge, nullptr, 0, device, false, false) < 0) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms SendMessageAcknowledge failed for %d\n", device);
        return false;
    }
    return true;
}

// The first caller becomes the owner and later ones do not replace it. Without an owner the
// reliability state is still updated, but no game messages are parsed.
void Comms::ReceiveDatagram(MpManager& owner, const uint8_t* datagram, size_t length, int32_t device) {
    if (m_owner == nullptr) {
        m_owner = &owner;
    }
    ReceiveDatagram(datagram, length, device);
}

void Comms::ReceiveDatagram(const uint8_t* datagram, size_t length, int32_t device) {
    if (datagram == nullptr || length < kHeaderSize) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Invalid message received - no header!\n");
        return;
    }
    if (length > kReceiveBufferSize || !IsValidDevice(device)) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Invalid datagram of %d bytes from %d dropped\n",
                   static_cast<int>(length), device);
        return;
    }
    Device& slot = m_devices[Slot(device)];
    if (m_owner != nullptr) {
        m_owner->GetTrafficStats().CountReceived(length, datagram[0] != 0);
    }
    const uint32_t sequence = GetLittleWord(datagram + 1);
    if (datagram[0] != 0) {
        // An id recorded is acknowledged: record it only when every game message in the datagram can be queued.
        if (m_owner != nullptr && !m_owner->HasRoomForDatagram(datagram + kHeaderSize, length - kHeaderSize)) {
            MpDebugLog(nullptr, MpLog::kWarning, "Comms: game queue full, message id %u left unacknowledged\n",
                       sequence);
            return;
        }
        // A resend repeats the first copy's header, so its acknowledgements were already handled
        // then.
        if (!AddReceivedId(slot, sequence, device)) {
            MpDebugLog(nullptr, MpLog::kInformation, "Comms: Received duplicate message id: %u size %d\n", sequence,
                       static_cast<int>(length));
            return;
        }
        // Does not move backwards: if 18 arrives after 20, newest stays 20 and 18 shows up as bit
        // 2 of the next mask.
        slot.newestReceivedId = std::max(slot.newestReceivedId, sequence);
    }
    ProcessAcknowledgements(GetLittleWord(datagram + 5), GetLittleWord(datagram + 9), device);
    const int32_t now = Now();
    // A clock reading of 0 is stored as 1, so receiving a datagram cannot leave 0 here.
    slot.lastHeard = now != 0 ? now : 1;
    if (m_owner != nullptr) {
        m_owner->ParseGameMessages(datagram + kHeaderSize, length - kHeaderSize, device);
    }
}

// Keeps the history sorted by id and free of repeats, as WriteHeader expects the newest entries at
// the end. With 5, 6 and 8 held, 7 goes in before 8 and 6 is refused.
bool Comms::AddReceivedId(Device& device, uint32_t id, int32_t index) {
    std::vector<PacketInfo>& history = device.history;
    // Once the history is full, an id older than all it holds was received long ago: a late resend.
    if (history.size() >= kReceivedHistory && id < history.front().id) {
        return false;
    }
    const auto at = std::lower_bound(history.begin(), history.end(), id,
                                     [](const PacketInfo& info, uint32_t value) { return info.id < value; });
    if (at != history.end() && at->id == id) {
        return false;
    }
    history.insert(at, PacketInfo{id, static_cast<uint32_t>(index), 0});
    // The erased entry is not the new one: with a full history the first test lets through only
    // ids from the front upwards, and the front's own id is refused as a duplicate.
    if (history.size() > kReceivedHistory) {
        history.erase(history.begin());
    }
    return true;
}

// Bit i stands for id base - i, the reverse of WriteHeader: base 20 with mask 11 removes 20, 19
// and 17. Ids not in the queue are passed over, so repeated acknowledgements change nothing.
// Removing the front moves the window on, and SendQueuedMessages then releases held records.
void Comms::ProcessAcknowledgements(uint32_t base, uint32_t bits, int32_t device) {
    std::vector<PacketData>& queue = m_devices[Slot(device)].reliableQueue;
    for (uint32_t i = 0; i < 32 && !queue.empty(); ++i) {
        if ((bits & (1u << i)) == 0) {
            continue;
        }
        const uint32_t id = base - i;
        const auto acknowledged =
            std::find_if(queue.begin(), queue.end(), [id](const PacketData& record) { return record.id == id; });
        if (acknowledged != queue.end()) {
            queue.erase(acknowledged);
        }
    }
}

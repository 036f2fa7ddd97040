/*
 * Holds the session's transport and the queue between it and the game's message handling.
 * UpdateTransport lets the transport receive, ParseGameMessages cuts a datagram into messages, and
 * QueueGameMessageAt appends those the transport did not consume. PopGameMessage later hands them
 * out in arrival order, for instance to ProcessIncomingMessages. The queue is one flat buffer with
 * a write and a read offset, not a ring: a popped record frees no room until a pop finds the queue
 * empty and sets both offsets back to 0.
 */
#include "Multiplayer/MpManager.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MessageWords.h"

#include "vantor/os/Printer.h"

#include <cstring>

using message_words::GetWord;
using message_words::PutWord;

namespace {

// A queued record's head: the size and device word, then the time received.
constexpr size_t kRecordHead = 8;
// The room check keeps three bytes spare beyond the record, as the peers' queue does.
constexpr size_t kQueueSpare = 3;

// The size of the message at `at` with `left` bytes remaining: the size table's or a variable message's own
// length; a variable message cut off before its length field counts as longer than what is left.
int32_t MessageSizeAt(const uint8_t* at, size_t left) {
    // The type indexes the size table, so callers run IsValidType first. With 2 bytes left, a
    // variable message yields 3, which is more than is left, and both callers stop there.
    const uint8_t type = at[0];
    return left < 3 && MpMessageSizeTable[type] == kVariableMessageSize ? 3 : GetMessageSize(at, left);
}

bool IsValidType(uint8_t type) {
    return type != 0 && type < kMessageTypeCount;
}

} // namespace

MpManager::MpManager() {
    // The member initialiser has already created the log, so the pointer is valid here.
    MpDebugLogInstall(m_debugLog.get());
}

MpManager::~MpManager() {
    // The transport logs its last lines while it goes, before the log does.
    m_transport.reset();
    // Another manager may have installed its own log since; only this one's is taken out, so no
    // pointer to a deleted log stays behind.
    if (MpDebugLogInstalled() == m_debugLog.get()) {
        MpDebugLogInstall(nullptr);
    }
}

bool MpManager::IsServer() const {
    return m_transport != nullptr && m_transport->IsServer();
}

bool MpManager::IsLocalConnection() const {
    return m_transport != nullptr && m_transport->IsLocalConnection();
}

int32_t MpManager::GetSessionTime() const {
    // While the base is still 0, before synchronisation, this is the plain clock.
    return CurrentTimeMs() - m_sessionBaseTime;
}

void MpManager::UpdateTransport() {
    if (m_transport != nullptr) {
        m_transport->Update(*this);
    }
}

void MpManager::ParseGameMessages(const uint8_t* bytes, size_t length, int32_t device) {
    // The messages of one datagram were received together: one time for all.
    const int32_t received = CurrentTimeMs();
    size_t position = 0;
    while (bytes != nullptr && position < length) {
        const uint8_t type = bytes[position];
        const size_t left = length - position;
        if (!IsValidType(type)) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "ParseGameMessages: Received invalid game message type %d\n",
                                      type);
            return;
        }
        const int32_t size = MessageSizeAt(bytes + position, left);
        // The sign is tested before the cast: a negative size would become a huge size_t and be
        // reported as incomplete instead of empty.
        if (size > 0 && static_cast<size_t>(size) > left) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "ParseGameMessages: Received incomplete message, type: %d, size %d, "
                                      "size left %d\n",
                                      type, size, static_cast<int>(left));
            return;
        }
        if (size <= 0) {
            vantor::os::Printer::log("ParseGameMessages: Received empty message\n", vantor::ELL_WARNING);
            return;
        }
        // The transport consumes its own messages; without one they are dropped all the same.
        const bool consumed = m_transport != nullptr
                                  ? m_transport->HandleMessage(bytes + position, static_cast<size_t>(size), device)
                                  : Comms::IsTransportMessage(type);
        if (!consumed && !QueueGameMessageAt(bytes + position, static_cast<size_t>(size), device, received)) {
            vantor::os::Printer::log("Comms: OnDataRecv game queue full!\n", vantor::ELL_WARNING);
            return;
        }
        // The size is between 1 and the bytes left here, so the loop always advances and never
        // steps past the end.
        position += static_cast<size_t>(size);
    }
}

// Walks the bytes with the same stopping rules as ParseGameMessages, but without logging or
// queueing. The two must change together, or a datagram could be accepted here and then only
// partly queued. Messages of 20 and 5 bytes need 28 + 13 = 41 bytes with their heads.
bool MpManager::HasRoomForDatagram(const uint8_t* bytes, size_t length) const {
    size_t needed = 0;
    size_t position = 0;
    while (bytes != nullptr && position < length && IsValidType(bytes[position])) {
        const size_t left = length - position;
        const int32_t size = MessageSizeAt(bytes + position, left);
        if (size <= 0 || static_cast<size_t>(size) > left) {
            break;
        }
        if (!Comms::IsTransportMessage(bytes[position])) {
            needed += kRecordHead + static_cast<size_t>(size);
        }
        position += static_cast<size_t>(size);
    }
    // Bytes that queue nothing pass even when the queue is full. With the write offset at 75720,
    // 41 bytes fit (75764 is below 75776), while 53 reach 75776 and do not.
    return needed == 0 || m_queueWrite + needed + kQueueSpare < kGrownMessageQueueCapacity;
}

bool MpManager::QueueGameMessage(const uint8_t* message, size_t size, int32_t device) {
    return QueueGameMessageAt(message, size, device, CurrentTimeMs());
}

bool MpManager::QueueGameMessageAt(const uint8_t* message, size_t size, int32_t device, int32_t received) {
    // The record's head has 16 bits for the size, so a longer message could not be stored with its
    // true length. Refusing size 0 lets readers take the type from the first byte of each popped
    // message.
    if (message == nullptr || size == 0 || size > 0xFFFF) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Game messages queue - message of %d bytes refused\n",
                                  static_cast<int>(size));
        return false;
    }
    if (m_queueWrite + kRecordHead + size + kQueueSpare >= m_messageQueue.size()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "Game messages queue - insuficient space! msgSize %d, currIndex %d\n",
                                  static_cast<int>(size), static_cast<int>(m_queueWrite));
        // Any size other than the first means the queue has grown already. A message too big even
        // for the grown room is refused before anything is resized.
        if (m_messageQueue.size() != kMessageQueueCapacity ||
            m_queueWrite + kRecordHead + size + kQueueSpare >= kGrownMessageQueueCapacity) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "Game messages queue - resized but still insuficient space! msgSize %d, "
                                      "currIndex %d\n",
                                      static_cast<int>(size), static_cast<int>(m_queueWrite));
            return false;
        }
        m_messageQueue.resize(kGrownMessageQueueCapacity);
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Game messages queue increased size to %d!\n",
                                  static_cast<int>(kGrownMessageQueueCapacity));
    }
    // Taken only after the resize, which may move the buffer.
    uint8_t* record = m_messageQueue.data() + m_queueWrite;
    // Size 5 from device 3 gives 0x00030005. Only the device's low 8 bits are kept, so -1 would be
    // read back as 255.
    PutWord(record, static_cast<uint32_t>(size & 0xFFFF) | static_cast<uint32_t>(device & 0xFF) << 16);
    PutWord(record + 4, static_cast<uint32_t>(received));
    std::memcpy(record + kRecordHead, message, size);
    m_queueWrite += kRecordHead + size;
    return true;
}

const uint8_t* MpManager::PopGameMessage(size_t& size, int32_t& device) {
    // The reset waits for the pop after the last message, so the pointer to that message stays
    // usable until then. In this case size and device are left as the caller set them.
    if (m_queueRead >= m_queueWrite) {
        m_queueRead = 0;
        m_queueWrite = 0;
        if (m_messageQueue.size() != kMessageQueueCapacity) {
            m_messageQueue.assign(kMessageQueueCapacity, 0);
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Game messages queue decreased size to %d!\n",
                                      static_cast<int>(kMessageQueueCapacity));
        }
        return nullptr;
    }
    const uint8_t* record = m_messageQueue.data() + m_queueRead;
    const uint32_t word = GetWord(record);
    size = word & 0xFFFF;
    device = static_cast<int32_t>(word >> 16 & 0xFF);
    m_queueRead += kRecordHead + size;
    return record + kRecordHead;
}

// Going through PopGameMessage until it answers null, rather than just clearing the offsets, also
// brings a grown queue back to its first size.
void MpManager::EmptyGameMessageQueue() {
    size_t size = 0;
    int32_t device = -1;
    while (PopGameMessage(size, device) != nullptr) {
    }
}

void MpManager::ProcessIncomingMessages() {
    size_t size = 0;
    int32_t device = -1;
    // The write offset is read again at each pop, so messages queued by a handler are still
    // handled in this same call.
    while (const uint8_t* message = PopGameMessage(size, device)) {
        HandleBaseMessages(message[0], message, size, device);
    }
}

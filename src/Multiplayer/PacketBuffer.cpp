/*
 * Implements the bounds-checked cursor that the packet writers and the message reader share. Each
 * sequential read or write asks Fits first, then moves the position, and a refusal leaves the
 * position alone and raises a flag that stays up. A variable message is written in two steps:
 * AddMessageHeader reserves its length field, and CloseMessage fills it in once the payload is
 * known. The derived classes differ in who owns the buffer, where the position starts and which
 * sizes they refuse.
 */
#include "Multiplayer/PacketBuffer.h"

#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MessageWords.h"

#include <cstring>

namespace {

// The bound comes first because a type byte can be as high as 255; a type outside the table counts
// as not variable.
bool IsVariableType(uint8_t type) {
    return type < kMessageTypeCount && MpMessageSizeTable[type] == kVariableMessageSize;
}

} // namespace

PacketBuffer::PacketBuffer(uint8_t* buffer, int32_t position, int32_t limit, bool ownsBuffer)
    : m_buffer(buffer), m_position(position), m_limit(limit), m_ownsBuffer(ownsBuffer ? 1 : 0) {}

PacketBuffer::~PacketBuffer() {
    if (m_ownsBuffer != 0) {
        delete[] m_buffer;
    }
    m_buffer = nullptr;
    m_position = 0;
    m_limit = 0;
    m_ownsBuffer = 0;
    m_overflow = 0;
}

uint8_t* PacketBuffer::Allocate(int32_t size) {
    return size > 0 ? new uint8_t[static_cast<size_t>(size)]() : nullptr;
}

bool PacketBuffer::Fits(int32_t count) {
    // Compares with the room left instead of adding to the position, so a huge count cannot
    // overflow the sum. At position 2040 with limit 2048, 8 bytes fit and 9 set the flag.
    if (m_buffer == nullptr || count < 0 || m_position < 0 || m_position > m_limit || count > m_limit - m_position) {
        m_overflow = 1;
        return false;
    }
    return true;
}

void PacketBuffer::AddMessageHeader(uint8_t type) {
    CloseMessage();
    if (m_position >= m_limit) {
        m_overflow = 1;
        return;
    }
    const bool variable = IsVariableType(type);
    // All three head bytes are checked together, so a type byte is never left without its length
    // field.
    if (!Fits(variable ? 3 : 1)) {
        return;
    }
    m_buffer[m_position++] = type;
    if (variable) {
        // The type byte lies before this position, so it is at least 1 and 0 can stand for no
        // pending message.
        m_pendingLengthPosition = m_position;
        m_position += 2;
    }
}

void PacketBuffer::WriteByte(uint8_t value) {
    if (Fits(1)) {
        m_buffer[m_position++] = value;
    }
}

void PacketBuffer::WriteShort(uint16_t value) {
    if (Fits(2)) {
        message_words::PutHalf(m_buffer + m_position, value);
        m_position += 2;
    }
}

void PacketBuffer::WriteInt(int32_t value) {
    if (Fits(4)) {
        message_words::PutWord(m_buffer + m_position, static_cast<uint32_t>(value));
        m_position += 4;
    }
}

void PacketBuffer::WriteFloat(float value) {
    if (Fits(4)) {
        message_words::PutFloat(m_buffer + m_position, value);
        m_position += 4;
    }
}

void PacketBuffer::WriteString(const void* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0 || length > 255) {
        m_overflow = 1;
        return;
    }
    // One check covers the length byte and the text, so a string that does not fit leaves no stray
    // length byte behind.
    if (Fits(1 + length)) {
        m_buffer[m_position] = static_cast<uint8_t>(length);
        std::memcpy(m_buffer + m_position + 1, bytes, static_cast<size_t>(length));
        m_position += 1 + length;
    }
}

void PacketBuffer::WriteBytes(const void* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0) {
        m_overflow = 1;
        return;
    }
    if (Fits(length)) {
        std::memcpy(m_buffer + m_position, bytes, static_cast<size_t>(length));
        m_position += length;
    }
}

void PacketBuffer::WriteByteAt(int32_t position, uint8_t value) {
    if (m_buffer == nullptr || position < 0 || position >= m_limit) {
        m_overflow = 1;
        return;
    }
    m_buffer[position] = value;
}

void PacketBuffer::CloseMessage() {
    if (m_pendingLengthPosition == 0) {
        return;
    }
    // The added 1 is the type byte before the length field. With the type at 13, the field at 14
    // and four payload bytes, the position is 20 and the length 20 - 14 + 1 = 7.
    const int32_t length = m_position - m_pendingLengthPosition + 1;
    message_words::PutHalf(m_buffer + m_pendingLengthPosition, static_cast<uint16_t>(length));
    m_pendingLengthPosition = 0;
}

void PacketBuffer::EndMessage() {
    CloseMessage();
    // With no room left between position and limit, Fits refuses every later write of a byte or
    // more.
    m_limit = m_position;
}

uint8_t PacketBuffer::ReadMessageType() {
    if (!Fits(1)) {
        return 0;
    }
    const uint8_t type = m_buffer[m_position];
    if (IsVariableType(type)) {
        // Checked before the position moves, so a cut-off head leaves the reader still at the type
        // byte.
        if (!Fits(3)) {
            return 0;
        }
        m_position += 2;
    }
    ++m_position;
    return type;
}

uint8_t PacketBuffer::ReadByte() {
    return Fits(1) ? m_buffer[m_position++] : 0;
}

uint16_t PacketBuffer::ReadShort() {
    if (!Fits(2)) {
        return 0;
    }
    const uint16_t value = message_words::GetHalf(m_buffer + m_position);
    m_position += 2;
    return value;
}

int32_t PacketBuffer::ReadInt() {
    if (!Fits(4)) {
        return 0;
    }
    const uint32_t value = message_words::GetWord(m_buffer + m_position);
    m_position += 4;
    return static_cast<int32_t>(value);
}

float PacketBuffer::ReadFloat() {
    if (!Fits(4)) {
        return 0.0f;
    }
    const float value = message_words::GetFloat(m_buffer + m_position);
    m_position += 4;
    return value;
}

int32_t PacketBuffer::ReadString(uint8_t* destination, int32_t& length) {
    length = 0;
    if (!Fits(1)) {
        return 0;
    }
    const int32_t count = m_buffer[m_position];
    // The count is only peeked at until the whole string is known to be there. The flag is set
    // here as well because a null destination never reaches Fits.
    if (destination == nullptr || !Fits(1 + count)) {
        m_overflow = 1;
        return 0;
    }
    std::memcpy(destination, m_buffer + m_position + 1, static_cast<size_t>(count));
    m_position += 1 + count;
    length = count;
    return count;
}

void PacketBuffer::ReadBytes(void* destination, int32_t length) {
    if (destination == nullptr || length < 0) {
        m_overflow = 1;
        return;
    }
    // Reading zero bytes is allowed and copies nothing, whereas WriteBytes treats a zero length as
    // an overflow.
    if (Fits(length) && length > 0) {
        std::memcpy(destination, m_buffer + m_position, static_cast<size_t>(length));
        m_position += length;
    }
}

namespace {

// The buffer size for a message of the given size, or 0 for a refused one. Sizes from 2036 to 2048
// pass here but come out above 2048 with the header added, and the constructor flags those.
int32_t DatagramAllocation(int32_t size) {
    if (size == kVariableMessageSize) {
        return PacketBuffer::kLargestDatagram;
    }
    // A size no message has is refused outright rather than allocated.
    return size < 0 || size > PacketBuffer::kLargestDatagram ? 0 : size + PacketBuffer::kHeaderSize;
}

} // namespace

UDPPacket::UDPPacket(int32_t size)
    : PacketBuffer(Allocate(DatagramAllocation(size)), kHeaderSize, DatagramAllocation(size), true) {
    // A refused size has no buffer and a limit of 0, below the starting position of 13, so each
    // write fails in Fits too.
    if (DatagramAllocation(size) == 0 || DatagramAllocation(size) > kLargestDatagram) {
        SetOverflow();
    }
}

UDPPacket::UDPPacket(uint8_t* buffer, int32_t payloadCapacity)
    : PacketBuffer(buffer, kHeaderSize, payloadCapacity + kHeaderSize, false) {
    // The largest payload accepted is 2035 bytes, as 2035 + 13 = 2048.
    if (buffer == nullptr || payloadCapacity < 0 || payloadCapacity + kHeaderSize > kLargestDatagram) {
        SetOverflow();
    }
}

UDPPacket::~UDPPacket() = default;

// A size of 0 gives no buffer and no flag at first; the first write then sets it. Above 1024 the
// buffer is still allocated, but the packet starts out overflowed.
GamePacket::GamePacket(int32_t size) : PacketBuffer(Allocate(size), 0, size < 0 ? 0 : size, true) {
    if (size > kLargestReadableMessage || size < 0) {
        SetOverflow();
    }
}

GamePacket::~GamePacket() = default;

namespace {

int32_t ReaderSize(const uint8_t* start, int32_t size) {
    if (size == kVariableMessageSize) {
        if (start == nullptr) {
            return -1;
        }
        size = static_cast<int16_t>(message_words::GetHalf(start));
        return size < 3 ? -1 : size;
    }
    return size;
}

} // namespace

// Readers never write through the buffer; the family shares one pointer type.
GamePacketReader::GamePacketReader(const uint8_t* start, int32_t size)
    : PacketBuffer(const_cast<uint8_t*>(start), 0, 0, false) {
    const int32_t readable = ReaderSize(start, size);
    // The limit is still the 0 given to the base class, so a refused message has no readable byte.
    if (readable < 0 || readable > kLargestReadableMessage) {
        SetOverflow();
        return;
    }
    SetLimit(readable);
}

GamePacketReader::~GamePacketReader() = default;

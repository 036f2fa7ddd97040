#pragma once

#include <cstddef>
#include <cstdint>

// The byte buffers every multiplayer message is written into and read out of. A datagram is the transport's
// 13-byte header followed by messages end to end; a message is its type byte (1..164) and its payload, whose
// size comes from MpMessageSizeTable or, for a variable message, from its own 16-bit length. Integers are
// big-endian, floats least significant byte first.
//
// Every operation checks its bytes against [0, limit): one that does not fit changes nothing and sets the
// overflow flag, which no later operation clears. Writers test HasOverflow once, after EndMessage.
class PacketBuffer {
public:
    // No datagram is larger, header included; no received message is read beyond this size.
    static constexpr int32_t kLargestDatagram = 2048;
    static constexpr int32_t kHeaderSize = 13;
    static constexpr int32_t kLargestReadableMessage = 1024;

    virtual ~PacketBuffer();
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    // --- Writing ---
    // Closes a pending variable message, then writes the type byte; a variable message also reserves its two
    // length bytes (it needs three free bytes, or nothing is written).
    void AddMessageHeader(uint8_t type);
    void WriteByte(uint8_t value);
    void WriteShort(uint16_t value);
    void WriteInt(int32_t value);
    void WriteFloat(float value);
    // A length byte, then the bytes: at most 255, and never none (an empty string cannot be sent).
    void WriteString(const void* bytes, int32_t length);
    // Raw bytes without a length; never none.
    void WriteBytes(const void* bytes, int32_t length);
    // Overwrites one byte already in [0, limit), such as a count written before what it counts.
    void WriteByteAt(int32_t position, uint8_t value);
    // Writes the pending variable message's length (type byte, length bytes and payload); the packet stays open.
    void CloseMessage();
    // Closes the message and the packet: the limit becomes the length and any further write overflows.
    void EndMessage();

    // --- Reading ---
    // The type byte; a variable message's two length bytes are skipped.
    uint8_t ReadMessageType();
    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    float ReadFloat();
    // The length byte and that many bytes into a destination of 255 bytes; the length, or 0 with nothing
    // copied when the bytes are not all there.
    int32_t ReadString(uint8_t* destination, int32_t& length);
    void ReadBytes(void* destination, int32_t length);

    // The limit: a writer's capacity, after EndMessage the datagram's length; a reader's message size.
    int32_t GetSize() const { return m_limit; }
    int32_t GetPosition() const { return m_position; }
    uint8_t* GetBuffer() const { return m_buffer; }
    bool HasOverflow() const { return m_overflow != 0; }

protected:
    // Takes ownership of an owned buffer (allocated with new[]).
    PacketBuffer(uint8_t* buffer, int32_t position, int32_t limit, bool ownsBuffer);
    // A zero-filled buffer of the given size, owned; none for a size that is not positive.
    static uint8_t* Allocate(int32_t size);
    void SetOverflow() { m_overflow = 1; }
    void SetLimit(int32_t limit) { m_limit = limit; }
    // Whether count more bytes lie between the position and the limit; sets the flag when not.
    bool Fits(int32_t count);

private:
    uint8_t* m_buffer;
    int32_t m_position;
    int32_t m_limit;
    uint8_t m_ownsBuffer;
    uint8_t m_overflow = 0;
    int32_t m_pendingLengthPosition = 0;
};

// An outgoing datagram: the header's 13 bytes are reserved and writing starts after them.
class UDPPacket : public PacketBuffer {
public:
    // Room for one message of a table size (type byte included), or for kLargestDatagram bytes with
    // kVariableMessageSize. Overflowed at once when that exceeds the largest datagram.
    explicit UDPPacket(int32_t size);
    // Over a caller's buffer of payloadCapacity + 13 bytes, not owned.
    UDPPacket(uint8_t* buffer, int32_t payloadCapacity);
    ~UDPPacket() override;
};

// An owned scratch buffer the game layer fills with the writer's operations; overflowed above 1024 bytes.
class GamePacket : public PacketBuffer {
public:
    explicit GamePacket(int32_t size);
    ~GamePacket() override;
};

// Reads one received message in place. With kVariableMessageSize the size is the message's own length
// field; a size above 1024, or a variable length below its three head bytes, is refused: the reader starts
// overflowed and reads nothing.
class GamePacketReader : public PacketBuffer {
public:
    GamePacketReader(const uint8_t* start, int32_t size);
    ~GamePacketReader() override;
};

#pragma once

#include "Multiplayer/PacketBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One of the session's outgoing packets: a 2048-byte buffer of its own and the UDPPacket written over it. The
// buffer's first 13 bytes are the datagram header that the transport fills in when it sends, so a packet whose
// length is 13 holds no message. The packet exists from the first Reset until Drop (the session ended).
class OutgoingPacket {
public:
    static constexpr int32_t kBufferSize = PacketBuffer::kLargestDatagram;
    // The header and the payload together fill the buffer exactly.
    static constexpr int32_t kPayloadCapacity = kBufferSize - PacketBuffer::kHeaderSize;

    OutgoingPacket() = default;
    OutgoingPacket(const OutgoingPacket&) = delete;
    OutgoingPacket& operator=(const OutgoingPacket&) = delete;

    // Clears the buffer to zeros and starts a new, empty packet over it.
    void Reset();
    // Deletes the packet; the next Reset makes it again.
    void Drop() { m_packet.reset(); }
    bool Exists() const { return m_packet != nullptr; }
    // The packet to write into; a packet not made yet is made empty first.
    UDPPacket& Writer();

    // Appends whole messages one by one, each as an ordinary message: a pending variable-size message is closed
    // first. A message that does not fit is left out whole and sets the overflow flag; so are bytes that do not
    // frame as a message by the size table.
    void AppendMessages(const uint8_t* bytes, size_t count);

    // Ends the last message and closes the packet. True when it holds a message to send: the datagram is then
    // Datagram()[0, DatagramLength()).
    bool Finish();
    uint8_t* Datagram() { return m_buffer.data(); }
    size_t DatagramLength() const;
    bool HasOverflow() const { return m_packet != nullptr && m_packet->HasOverflow(); }
    // The messages written so far, without the header (none before the first Reset).
    std::vector<uint8_t> Payload() const;

private:
    std::array<uint8_t, kBufferSize> m_buffer{};
    std::unique_ptr<UDPPacket> m_packet;
};

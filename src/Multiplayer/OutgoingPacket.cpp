/*
 * Gathers messages in one fixed buffer and closes them into a datagram. Writing goes through
 * Writer, which makes the packet on demand, and the length and payload are then taken from the
 * packet's position. Finish sets the limit to that position, so Reset must come before anything
 * more is written.
 */
#include "Multiplayer/OutgoingPacket.h"

#include "Multiplayer/MessageSizeTable.h"

#include "vantor/os/Printer.h"

void OutgoingPacket::Reset() {
    m_buffer.fill(0);
    m_packet = std::make_unique<UDPPacket>(m_buffer.data(), kPayloadCapacity);
}

UDPPacket& OutgoingPacket::Writer() {
    if (m_packet == nullptr) {
        Reset();
    }
    return *m_packet;
}

void OutgoingPacket::AppendMessages(const uint8_t* bytes, size_t count) {
    UDPPacket& packet = Writer();
    // Left open, a pending message would count the appended bytes into its own length.
    packet.CloseMessage();
    size_t at = 0;
    while (bytes != nullptr && at < count) {
        const int32_t size = GetMessageSize(bytes + at, count - at);
        if (size <= 0 || static_cast<size_t>(size) > count - at) {
            // A writer's fault: what is not a whole message would break the receiver's framing of the rest.
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "OutgoingPacket: %d bytes that are not whole messages left out\n",
                                      static_cast<int>(count - at));
            return;
        }
        packet.WriteBytes(bytes + at, size);
        at += static_cast<size_t>(size);
    }
}

bool OutgoingPacket::Finish() {
    if (m_packet == nullptr) {
        return false;
    }
    m_packet->EndMessage();
    // Once ended, the size is the position: 13 is the bare header, 14 a header and a one-byte
    // message.
    return m_packet->GetSize() > PacketBuffer::kHeaderSize;
}

size_t OutgoingPacket::DatagramLength() const {
    return m_packet != nullptr ? static_cast<size_t>(m_packet->GetPosition()) : 0;
}

std::vector<uint8_t> OutgoingPacket::Payload() const {
    if (m_packet == nullptr || m_packet->GetPosition() <= PacketBuffer::kHeaderSize) {
        return {};
    }
    return {m_buffer.begin() + PacketBuffer::kHeaderSize, m_buffer.begin() + m_packet->GetPosition()};
}

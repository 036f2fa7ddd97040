#pragma once

#include <cstddef>
#include <cstdint>

class MpManager;

// The transport of one multiplayer session: whether this device hosts it and whether it runs on the local
// network, the datagram's header and the hand-over of what arrived to the session. The medium (sockets and
// their peers) is a subclass's: this class alone sends and receives nothing.
class Comms {
public:
    // Every datagram starts with this header; no datagram is larger than the largest one, header included.
    static constexpr size_t kHeaderSize = 13;
    static constexpr size_t kLargestDatagram = 2048;
    // The device index that names every connected device.
    static constexpr int32_t kEveryDevice = 255;
    static constexpr int32_t kMaxDevices = 32;

    explicit Comms(bool hosting, bool localConnection = true)
        : m_hosting(hosting), m_localConnection(localConnection) {}
    Comms(const Comms&) = delete;
    Comms& operator=(const Comms&) = delete;
    virtual ~Comms() = default;

    bool IsServer() const { return m_hosting; }
    // True for a session over the local network or Bluetooth, false for an online match.
    bool IsLocalConnection() const { return m_localConnection; }

    // Once a frame: every datagram that arrived since the last frame goes to the owner's parser.
    void Update(MpManager& owner);
    // The only entry for sending: the datagram (kHeaderSize free bytes, then messages) goes to the device, or
    // to every device for kEveryDevice. Writes the header's reliable byte. 1 when it left, -1 when it could not.
    virtual int32_t PutMessageInQueue(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast);
    // A datagram from a known device: one shorter than its header is dropped with a log line; the messages
    // after the header go to the owner's parser.
    void ReceiveDatagram(MpManager& owner, const uint8_t* datagram, size_t length, int32_t device);
    // The transport's own messages (discovery, joining, pings, acknowledgements) never reach the game.
    static bool IsTransportMessage(uint8_t type);

protected:
    // Hands every datagram waiting on the medium to ReceiveDatagram.
    virtual void ReceivePending(MpManager& /*owner*/) {}

private:
    bool m_hosting;
    bool m_localConnection;
};

#pragma once

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace tests {

// One direction of an in-process link: the datagrams sent and not yet received, in order.
using LoopbackWire = std::deque<std::vector<uint8_t>>;

// A transport whose medium is a pair of wires: what it sends goes onto one, and at each update it receives
// what lies on the other, as datagrams of the given device.
class LoopbackComms : public Comms {
public:
    LoopbackComms(bool hosting, std::shared_ptr<LoopbackWire> out, std::shared_ptr<LoopbackWire> in, int32_t peerDevice)
        : Comms(hosting), m_out(std::move(out)), m_in(std::move(in)), m_peerDevice(peerDevice) {}

    int32_t PutMessageInQueue(uint8_t* datagram, size_t length, int32_t /*device*/, bool reliable,
                              bool /*broadcast*/) override {
        if (datagram == nullptr || length < kHeaderSize || length > kLargestDatagram) {
            return -1;
        }
        datagram[0] = reliable ? 1 : 0;
        m_out->emplace_back(datagram, datagram + length);
        return 1;
    }

protected:
    void ReceivePending(MpManager& owner) override {
        while (!m_in->empty()) {
            const std::vector<uint8_t> datagram = std::move(m_in->front());
            m_in->pop_front();
            ReceiveDatagram(owner, datagram.data(), datagram.size(), m_peerDevice);
        }
    }

private:
    std::shared_ptr<LoopbackWire> m_out;
    std::shared_ptr<LoopbackWire> m_in;
    int32_t m_peerDevice;
};

// A session on this device whose transport is one end of a loopback link; the host's player is 0, a client's 1.
// The host hears the client as device 1, the client hears the host as device 0.
class LoopbackSession : public GameMpManager {
public:
    LoopbackSession(bool hosting, std::shared_ptr<LoopbackWire> out, std::shared_ptr<LoopbackWire> in) {
        m_transport = std::make_unique<LoopbackComms>(hosting, std::move(out), std::move(in), hosting ? 1 : 0);
        m_myPlayerId = hosting ? 0 : 1;
    }
};

} // namespace tests

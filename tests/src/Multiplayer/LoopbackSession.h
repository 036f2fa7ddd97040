#pragma once

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace tests {

// One direction of an in-process link: the datagrams sent and not yet received, in order.
using LoopbackWire = std::deque<std::vector<uint8_t>>;

// A transport whose medium is a pair of wires: what it sends goes onto one, and at each update it receives
// what lies on the other, as datagrams of its peer. Headers, acknowledgements and resends run as over sockets.
class LoopbackComms : public Comms {
public:
    LoopbackComms(bool hosting, std::shared_ptr<LoopbackWire> out, std::shared_ptr<LoopbackWire> in, int32_t peerDevice)
        : Comms(hosting), m_out(std::move(out)), m_in(std::move(in)), m_peerDevice(peerDevice) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(40000 + peerDevice));
        // The host hears its client in slot 1 (slot 0 is its own); the client hears the host in slot 0.
        if (hosting) {
            AddDevice("host", sockaddr_in{}, kDeviceKnown);
        }
        AddDevice("peer", peer, kDeviceConnected);
        SetState(kStateInGame);
    }

    int32_t SendData(const uint8_t* datagram, size_t length, int32_t /*device*/, bool /*broadcast*/) override {
        if (datagram == nullptr || length < kHeaderSize || length > kLargestDatagram) {
            return -1;
        }
        m_out->emplace_back(datagram, datagram + length);
        return 1;
    }

    // Hands what lies on the incoming wire to the transport.
    void ReceiveWire(MpManager& owner) {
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
        // The host's table: its own player 0 and the client's player 1, both in the match.
        if (hosting) {
            AddPlayerDetails("host", 0, 0, nullptr);
            AddPlayerDetails("peer", 1, 1, nullptr);
            SetPlayerStatusActive(0);
            SetPlayerStatusActive(1);
        }
    }

    void UpdateTransport() override {
        static_cast<LoopbackComms&>(*m_transport).ReceiveWire(*this);
        GameMpManager::UpdateTransport();
    }
};

} // namespace tests

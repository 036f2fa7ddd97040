#pragma once

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include <arpa/inet.h>

#include <memory>
#include <utility>
#include <vector>

namespace tests {

using Bytes = std::vector<uint8_t>;

// A hosting transport with connected devices whose datagrams wait in `sent` with the device they went to.
class DevicesLinkComms : public Comms {
public:
    // Over the local network, or online (a game server's session).
    explicit DevicesLinkComms(int count, bool localConnection = true) : Comms(true, localConnection) {
        // Slot 0 is the host itself; the others join as devices 1, 2, 3.
        AddDevice("host", sockaddr_in{}, kDeviceKnown);
        for (int i = 0; i < count; ++i) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(1 + i));
            const char* names[] = {"a", "b", "c"};
            devices.push_back(AddDevice(names[i], address, kDeviceConnected));
        }
        SetState(kStateInGame);
    }
    int32_t SendData(const uint8_t* datagram, size_t length, int32_t device, bool /*broadcast*/) override {
        sent.emplace_back(device, Bytes(datagram, datagram + length));
        return 1;
    }
    // The game messages of a datagram: what follows its header.
    static Bytes Payload(const Bytes& datagram) { return Bytes(datagram.begin() + Comms::kHeaderSize, datagram.end()); }

    std::vector<int32_t> devices;
    std::vector<std::pair<int32_t, Bytes>> sent;
};

// A host (of a local or an online session) whose own player is 0; players 1 and 3 are active on devices 1 and 2, player 5 (device 3) is not.
class ForwardingHost : public GameMpManager {
public:
    explicit ForwardingHost(bool localConnection = true) {
        auto transport = std::make_unique<DevicesLinkComms>(3, localConnection);
        link = transport.get();
        m_transport = std::move(transport);
        m_myPlayerId = 0;
        const std::pair<int32_t, int32_t> players[] = {
            {0, 0}, {1, link->devices[0]}, {3, link->devices[1]}, {5, link->devices[2]}};
        for (const auto& [player, device] : players) {
            AddPlayerDetails("p", device, player, nullptr);
            if (player != 5) {
                SetPlayerStatusActive(player);
            }
        }
        GetPlayer(kMaxPlayers - 1);
    }
    void Write(int32_t player, Bytes message) { AppendToPlayerPacket(player, message.data(), message.size()); }
    // Queues a message as the device sent it and runs the frame's dispatch pass.
    void Receive(int32_t device, const Bytes& message) {
        QueueGameMessage(message.data(), message.size(), device);
        HandleincomingMessages();
    }
    // The player's packet as it stands (empty for a player without one).
    Bytes Packet(int32_t player) const { return GetPlayerPacket(player); }

    DevicesLinkComms* link = nullptr;
};

} // namespace tests

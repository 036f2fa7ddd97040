#pragma once

// Fixed byte vectors of game messages, worked out by hand, checked against both sides of a device: the writer of
// the sending role produces exactly the vector in the packet it goes into, and the receiving role, fed the vector as
// a peer's datagram payload (framed by the size table, run through the dispatch pass), ends in the expected state.
// A copy with one byte changed must end in another state, and a copy one byte short in the state of a device that
// received nothing.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tests {

using WireBytes = std::vector<uint8_t>;

// The host (own player 0) or a client (own player 1) of a session whose players 0 to 3 sit on devices 0 to 3, all
// in the match, each with an object (an avatar, 40 of 100 health); on a clock the test sets.
class WireVectorDevice : public GameMpManager {
public:
    static constexpr int32_t kPlayers = 4;

    explicit WireVectorDevice(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = hosting ? 0 : 1;
        for (int32_t id = 0; id < kPlayers; ++id) {
            AddPlayerDetails("p", id, id, nullptr);
            SetPlayerStatusActive(id);
            objects.push_back(std::make_unique<CGameObject>(10 + id));
            CGameObject& object = *objects.back();
            object.AddComponent(new RemotePlayerComponent(&object));
            auto* health = new CHealthComponent(&object);
            object.AddComponent(health);
            health->SetMaxHealth(100.0f);
            health->SetHealth(40.0f);
            GetPlayer(id).gameObject = &object;
            GetPlayer(id).active = true;
        }
        ResetPlayerPackets();
        ResetOutgoingPacket();
    }
    ~WireVectorDevice() override {
        for (int32_t id = 0; id < kPlayers; ++id) {
            GetPlayer(id).gameObject = nullptr;
        }
    }
    WireVectorDevice(const WireVectorDevice&) = delete;
    WireVectorDevice& operator=(const WireVectorDevice&) = delete;

    int32_t CurrentTimeMs() const override { return now; }

    // The bytes as the payload of a datagram from the peer: device 1 (player 1) for the host, the host (device 0)
    // for a client.
    void Receive(const WireBytes& bytes) {
        ParseGameMessages(bytes.data(), bytes.size(), IsServer() ? 1 : 0);
        HandleincomingMessages();
    }

    RemotePlayerComponent& Remote(int32_t id) {
        return *static_cast<RemotePlayerComponent*>(GetPlayer(id).gameObject->GetComponent(COMPONENT_REMOTE_PLAYER));
    }

    std::vector<std::unique_ptr<CGameObject>> objects;
    int32_t now = 1000;
};

inline std::string Hex(const WireBytes& bytes) {
    std::ostringstream text;
    text << std::hex;
    for (const uint8_t byte : bytes) {
        text << static_cast<int>(byte) << ' ';
    }
    return text.str();
}

// What a sender's writer produced.
using WireWriter = std::function<WireBytes(WireVectorDevice&)>;

// The writer's bytes as they stand in the broadcast packet, or in the host's packet for one player.
inline WireWriter IntoBroadcast(std::function<void(WireVectorDevice&)> write) {
    return [write](WireVectorDevice& device) {
        write(device);
        return device.GetBroadcastPacket();
    };
}
inline WireWriter IntoPlayerPacket(int32_t player, std::function<void(WireVectorDevice&)> write) {
    return [player, write](WireVectorDevice& device) {
        write(device);
        return device.GetPlayerPacket(player);
    };
}

struct SWireVector {
    const char* name;
    // Who sends it: the host (a client reads it) or a client (the host reads it).
    bool hostSends;
    WireBytes bytes;
    // The sender's writer; null where no device of ours writes the message (it is only ever received).
    WireWriter write;
    // What the receiver holds afterwards, as one line.
    std::function<std::string(WireVectorDevice&)> state;
    std::string expected;
    size_t changedAt;
    uint8_t changedTo;
    std::string expectedChanged;
    // What the writer puts into the same packet after the vector (a message that always goes with it).
    WireBytes writtenAfter = {};
    // What the receiver needs before the message means anything to it (its data, its level).
    std::function<void(WireVectorDevice&)> prepare = {};
};

inline void Prepare(const SWireVector& vector, WireVectorDevice& receiver) {
    if (vector.prepare) {
        vector.prepare(receiver);
    }
}

inline void CheckWireVector(const SWireVector& vector) {
    SCOPED_TRACE(vector.name);
    if (vector.write) {
        WireVectorDevice sender(vector.hostSends);
        WireBytes expected = vector.bytes;
        expected.insert(expected.end(), vector.writtenAfter.begin(), vector.writtenAfter.end());
        EXPECT_EQ(Hex(vector.write(sender)), Hex(expected)) << "written";
    }
    std::string untouched;
    {
        WireVectorDevice receiver(!vector.hostSends);
        Prepare(vector, receiver);
        untouched = vector.state(receiver);
    }
    ASSERT_NE(untouched, vector.expected) << "the vector must change what the receiver holds";
    {
        WireVectorDevice receiver(!vector.hostSends);
        Prepare(vector, receiver);
        receiver.Receive(vector.bytes);
        EXPECT_EQ(vector.state(receiver), vector.expected) << "read";
    }
    {
        ASSERT_LT(vector.changedAt, vector.bytes.size());
        WireBytes changed = vector.bytes;
        ASSERT_NE(changed[vector.changedAt], vector.changedTo);
        changed[vector.changedAt] = vector.changedTo;
        WireVectorDevice receiver(!vector.hostSends);
        Prepare(vector, receiver);
        receiver.Receive(changed);
        EXPECT_EQ(vector.state(receiver), vector.expectedChanged)
            << "read with byte " << vector.changedAt << " changed";
        EXPECT_NE(vector.expectedChanged, vector.expected);
    }
    {
        const WireBytes cut(vector.bytes.begin(), vector.bytes.end() - 1);
        WireVectorDevice receiver(!vector.hostSends);
        Prepare(vector, receiver);
        receiver.Receive(cut);
        EXPECT_EQ(vector.state(receiver), untouched) << "one byte short";
    }
}

} // namespace tests

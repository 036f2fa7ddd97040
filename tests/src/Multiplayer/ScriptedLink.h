#pragma once

#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"

#include "platform/app/RunLoopClock.h"

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace tests {

// A transport whose medium is a list the test delivers by hand: what it sends waits in `sent`, with its
// header as written, so a test can drop, copy or reorder datagrams before handing them to the peer.
class ScriptedLinkComms : public Comms {
public:
    explicit ScriptedLinkComms(MpManager* owner) : Comms(owner) { AddPeer(); }
    // A hosting end: its owner is the session whose update first drives it.
    ScriptedLinkComms() : Comms(true) { AddPeer(); }

    int32_t SendData(const uint8_t* datagram, size_t length, int32_t /*device*/, bool /*broadcast*/) override {
        sent.emplace_back(datagram, datagram + length);
        return 1;
    }

    std::deque<std::vector<uint8_t>> sent;

private:
    void AddPeer() {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(1);
        AddDevice("peer", peer, kDeviceConnected);
        SetState(kStateInGame);
    }
};

// A session that owns a scripted-link transport, as a session owns its transport.
class LinkSession : public MpManager {
public:
    explicit LinkSession(bool hosting = false) {
        m_transport = hosting ? std::make_unique<ScriptedLinkComms>() : std::make_unique<ScriptedLinkComms>(this);
    }
    ScriptedLinkComms& Link() { return static_cast<ScriptedLinkComms&>(*m_transport); }
};

// A variable message (type 24) carrying one counter, sent reliably to a device (the peer in slot 0 by default).
inline void SendCounter(Comms& comms, int32_t counter, int32_t device = 0) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(24);
    packet.WriteInt(counter);
    packet.EndMessage();
    comms.PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, true, false);
}

// The counters the session has queued, in arrival order.
inline std::vector<int32_t> ReceivedCounters(MpManager& session) {
    std::vector<int32_t> counters;
    size_t size = 0;
    int32_t device = -1;
    while (const uint8_t* message = session.PopGameMessage(size, device)) {
        GamePacketReader reader(message, static_cast<int32_t>(size));
        if (reader.ReadMessageType() == 24) {
            counters.push_back(reader.ReadInt());
        }
    }
    return counters;
}

// Virtual time for a test: GetTimeMs starts again from 0 and moves only when the test steps it.
class SteppedClock {
public:
    SteppedClock() {
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
    }
    ~SteppedClock() {
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;
    void Advance(int32_t milliseconds) { platform::app::RunLoopClock::advance(milliseconds / 1000.0); }
};

} // namespace tests

#pragma once

// Stepping peers of one process on real sockets and a stepped clock: each step runs every peer, waits until what
// they sent is on the wire, then moves the clock one frame.
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/Eventually.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace tests {

template <class Peer> void WaitForPeerSends(const std::vector<Peer*>& peers) {
    vesk::testing::eventually([&] {
        return std::all_of(peers.begin(), peers.end(), [](const Peer* peer) {
            return peer->GetComms() == nullptr || peer->GetComms()->GetSendThread().QueuedCount() == 0;
        });
    });
}

// Steps until the condition holds (at most 30 s of real time).
template <class Peer>
bool StepPeers(const std::vector<Peer*>& peers, SteppedClock& clock, int32_t frameMs,
               const std::type_identity_t<std::function<void(Peer&)>>& step, const std::function<bool()>& condition) {
    return vesk::testing::eventually(
        [&] {
            for (Peer* peer : peers) {
                step(*peer);
            }
            WaitForPeerSends(peers);
            clock.Advance(frameMs);
            return condition();
        },
        std::chrono::seconds(30));
}

// Steps of the transport and the incoming messages alone.
template <class Peer>
bool PumpPeers(const std::vector<Peer*>& peers, SteppedClock& clock, int32_t frameMs,
               const std::function<bool()>& condition) {
    return StepPeers<Peer>(
        peers, clock, frameMs,
        [](Peer& peer) {
            peer.UpdateTransport();
            peer.ProcessIncomingMessages();
        },
        condition);
}

} // namespace tests

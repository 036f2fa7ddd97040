// A frame of twelve players' shots on the host: each shot written as message 24 into the packet of every player
// of another device (what the host's relay writes), against memcpy of the same bytes into twelve plain buffers.
//   vesk_benchmarks --benchmark_filter='^BM_ShotRelay_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vesk::bench::shot_relay {
namespace {

// The objects array below spells out one initialiser for each player, so a change here has to be
// matched there.
constexpr int32_t kPlayers = 12;

// The host (player 0) with twelve players on devices 0 to 11, each with an object.
class HostSession : public GameMpManager {
public:
    HostSession() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        SetWorldBox({{-500, -500, -500}, {500, 500, 500}});
        // The shots in both benchmarks name this weapon type, so the id has to stay the same in
        // all three places.
        AddWeaponType(7001);
        for (int32_t player = 0; player < kPlayers; ++player) {
            AddPlayerDetails("p", player, player, nullptr);
            SetPlayerStatusActive(player);
            objects[static_cast<size_t>(player)].SetActive(true);
            // The pointer leads into this object's own array, so a session has to stay where it
            // was built: a copy would still point at the first one's objects.
            GetPlayer(player).gameObject = &objects[static_cast<size_t>(player)];
        }
    }
    std::array<CGameObject, kPlayers> objects{CGameObject(1), CGameObject(1), CGameObject(1), CGameObject(1),
                                              CGameObject(1), CGameObject(1), CGameObject(1), CGameObject(1),
                                              CGameObject(1), CGameObject(1), CGameObject(1), CGameObject(1)};
};

void BM_ShotRelay_Session(benchmark::State& state) {
    HostSession host;
    for (auto _ : state) {
        // One iteration is one frame. The reset comes before the twelve shots and is timed with
        // them, as the clearing of the offsets is in the memcpy version.
        host.ResetPlayerPackets();
        for (int32_t shooter = 0; shooter < kPlayers; ++shooter) {
            const float x = static_cast<float>(shooter);
            host.MP_SendFireMessage({x, 1, 2}, {x, 100, 2}, 7001, &host.objects[static_cast<size_t>(shooter)], 0, false,
                                    0, 0.0f, 0, 3, 255, shooter, 1000);
        }
        benchmark::DoNotOptimize(host.GetForwardedMessages(1));
    }
}
BENCHMARK(BM_ShotRelay_Session);

void BM_ShotRelay_Memcpy(benchmark::State& state) {
    HostSession host;
    std::vector<uint8_t> message;
    // Player 0's shot is written once, outside the timed loop, and its bytes serve for all twelve
    // shooters, so the loop measures copying alone.
    host.MP_WriteFireMessage(message, {0, 1, 2}, {0, 100, 2}, 7001, &host.objects[0], 0, false, 0, 0.0f, 0, 3, 255,
                             1000);
    // Each packet takes eleven messages a frame and the copy does not check for room, so a message
    // may be at most 186 bytes long (11 * 186 = 2046).
    std::array<std::array<uint8_t, 2048>, kPlayers> packets{};
    std::array<size_t, kPlayers> used{};
    for (auto _ : state) {
        used.fill(0);
        for (int32_t shooter = 0; shooter < kPlayers; ++shooter) {
            for (int32_t player = 0; player < kPlayers; ++player) {
                // Leaving out the shooter gives 12 * 11 = 132 copies an iteration.
                if (player != shooter) {
                    auto& packet = packets[static_cast<size_t>(player)];
                    std::memcpy(packet.data() + used[static_cast<size_t>(player)], message.data(), message.size());
                    used[static_cast<size_t>(player)] += message.size();
                }
            }
        }
        benchmark::DoNotOptimize(packets.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShotRelay_Memcpy);

} // namespace
} // namespace vesk::bench::shot_relay

// A frame's dispatch pass against a plain switch: 200 received messages of a client (position times, XP levels,
// the host's shot counters, an ignored pair and the ignored 35) queued and handed to their handlers. Ours runs
// each through the message index (the sender's direction, the acting player, the host's relay) before its
// handler; the alternative keeps a std::vector of the same records and switches on the type straight into the
// same handlers.
//   vesk_benchmarks --benchmark_filter='^BM_GameMessageDispatch_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::bench::game_message_dispatch {
namespace {

constexpr int kMessages = 200;

std::vector<uint8_t> Datagram() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kMessages; ++i) {
        const auto low = static_cast<uint8_t>(i);
        switch (i % 5) {
        case 0:
            bytes.insert(bytes.end(), {83, 0, 0, 1, low});
            break;
        case 1:
            bytes.insert(bytes.end(), {164, 1, 0, 0, 0, low});
            break;
        case 2:
            bytes.insert(bytes.end(), {153, 0, 0, 0, low, 0, 0, 1, low});
            break;
        case 3:
            bytes.insert(bytes.end(), {160, low, low});
            break;
        default:
            bytes.insert(bytes.end(), {35, 1, 2, 3, 4, low});
            break;
        }
    }
    return bytes;
}

// A client whose own player is 1; the host is device 0.
class ClientSession : public GameMpManager {
public:
    ClientSession() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 1;
        AddPlayerDetails("host", 0, 0, nullptr);
        AddPlayerDetails("me", 1, 1, nullptr);
        GetPlayer(1);
    }
};

void BM_GameMessageDispatch_Index(benchmark::State& state) {
    const std::vector<uint8_t> datagram = Datagram();
    ClientSession session;
    for (auto _ : state) {
        session.ParseGameMessages(datagram.data(), datagram.size(), 0);
        session.HandleincomingMessages();
        benchmark::DoNotOptimize(session.GetCurrentPositionTime());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

struct Record {
    int32_t device;
    std::vector<uint8_t> bytes;
};

void BM_GameMessageDispatch_Switch(benchmark::State& state) {
    const std::vector<uint8_t> datagram = Datagram();
    ClientSession session;
    std::vector<Record> queue;
    for (auto _ : state) {
        for (size_t position = 0; position < datagram.size();) {
            const int32_t size = GetMessageSize(datagram.data() + position, datagram.size() - position);
            if (size <= 0 || static_cast<size_t>(size) > datagram.size() - position) {
                break;
            }
            queue.push_back({0, std::vector<uint8_t>(datagram.begin() + static_cast<std::ptrdiff_t>(position),
                                                     datagram.begin() + static_cast<std::ptrdiff_t>(position) + size)});
            position += static_cast<size_t>(size);
        }
        for (const Record& record : queue) {
            const uint8_t* message = record.bytes.data();
            const size_t size = record.bytes.size();
            switch (message[0]) {
            case GameMpManager::kMessagePositionTime:
                session.HandlePositionTimeMessage(message, size);
                break;
            case GameMpManager::kMessageXpLevel:
                session.HandleXpLevelMessage(message, size);
                break;
            case GameMpManager::kMessageShotCounters:
                session.HandleShotCountersMessage(message, size);
                break;
            default:
                break;
            }
        }
        queue.clear();
        benchmark::DoNotOptimize(session.GetCurrentPositionTime());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(BM_GameMessageDispatch_Index);
BENCHMARK(BM_GameMessageDispatch_Switch);

} // namespace
} // namespace vesk::bench::game_message_dispatch

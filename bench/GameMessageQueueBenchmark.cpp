// The session's game-message queue against a std::vector queue of the same records: a datagram of 200
// messages (fixed-size ones of 5 bytes and variable ones of 12) is split by the size table, each message
// queued with its sender and the datagram's time of receipt, and the queue drained in order, the types
// summed. Ours keeps the records end to end in one buffer that is reused; the alternative keeps a vector of
// records that each own their bytes.
//   vesk_benchmarks --benchmark_filter='^BM_GameMessageQueue_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "GameThread/GameTime.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace vesk::bench::game_message_queue {
namespace {

constexpr int kMessages = 200;

std::vector<uint8_t> Datagram() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kMessages; ++i) {
        if (i % 3 == 0) {
            bytes.insert(bytes.end(), {24, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, static_cast<uint8_t>(i)});
        } else {
            bytes.insert(bytes.end(), {80, 0, 0, 0, static_cast<uint8_t>(i)});
        }
    }
    return bytes;
}

void BM_GameMessageQueue_MpManager(benchmark::State& state) {
    const std::vector<uint8_t> datagram = Datagram();
    MpManager session;
    for (auto _ : state) {
        session.ParseGameMessages(datagram.data(), datagram.size(), 3);
        int64_t sum = 0;
        size_t size = 0;
        int32_t device = -1;
        while (const uint8_t* message = session.PopGameMessage(size, device)) {
            sum += message[0] + static_cast<int64_t>(size) + device;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

struct Record {
    int32_t device;
    int32_t time;
    std::vector<uint8_t> bytes;
};

void BM_GameMessageQueue_StdVector(benchmark::State& state) {
    const std::vector<uint8_t> datagram = Datagram();
    std::vector<Record> queue;
    for (auto _ : state) {
        const int32_t received = GetTimeMs();
        for (size_t position = 0; position < datagram.size();) {
            const int32_t size = GetMessageSize(datagram.data() + position, datagram.size() - position);
            if (size <= 0 || static_cast<size_t>(size) > datagram.size() - position) {
                break;
            }
            queue.push_back({3, received,
                             std::vector<uint8_t>(datagram.begin() + static_cast<std::ptrdiff_t>(position),
                                                  datagram.begin() + static_cast<std::ptrdiff_t>(position) + size)});
            position += static_cast<size_t>(size);
        }
        int64_t sum = 0;
        for (const Record& record : queue) {
            sum += record.bytes[0] + static_cast<int64_t>(record.bytes.size()) + record.device;
        }
        queue.clear();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(BM_GameMessageQueue_MpManager);
BENCHMARK(BM_GameMessageQueue_StdVector);

} // namespace
} // namespace vesk::bench::game_message_queue

// Reading mixed big-endian fields through CDataStream against a plain memcpy and byte-swap loop over
// the same bytes, which checks nothing. The ratio of the times is the stream's cost for its bounds
// checks: field by field (one check per field) and grouped (one check per group of fixed fields).
//
// Each runs on a 27.5 MB buffer, far beyond the caches, and on a 44 KB buffer that stays in them,
// where memory no longer hides the checks. Every side does the same work per group: eight fields
// decoded and summed. Compare under load with interleaved repetitions:
//   vesk_benchmarks --benchmark_filter='^BM_(CDataStream|MemcpyByteSwap)' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Data/CDataStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace vesk::bench::data_stream {
namespace {

// One group: int, short, byte, float, int, unsigned short, byte, float (22 bytes, 8 fields).
constexpr int kFieldsPerGroup = 8;
constexpr int kGroupBytes = 22;
constexpr int kLargeGroups = 1'250'000; // 27.5 MB
constexpr int kSmallGroups = 2'000;     // 44 KB

const std::vector<char>& Fields(int groups) {
    static std::map<int, std::vector<char>> buffers;
    std::vector<char>& bytes = buffers[groups];
    if (bytes.empty()) {
        CDataStream writer(groups * kGroupBytes);
        for (int i = 0; i < groups; ++i) {
            writer.WriteInt(static_cast<int>(static_cast<unsigned>(i) * 7919u));
            writer.WriteShort(static_cast<short>(i));
            writer.WriteByte(i);
            writer.WriteFloat(static_cast<float>(i) * 0.5f);
            writer.WriteInt(-i);
            writer.WriteUShort(static_cast<unsigned short>(i * 3));
            writer.WriteByte(i >> 3);
            writer.WriteFloat(1.0f / static_cast<float>(i + 1));
        }
        bytes.assign(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    return bytes;
}

void Report(benchmark::State& state, int groups) {
    state.SetItemsProcessed(state.iterations() * groups * kFieldsPerGroup);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(groups) * kGroupBytes);
}

void BM_CDataStreamFieldByField(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    std::vector<char> bytes = Fields(groups);
    for (auto _ : state) {
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        std::int64_t sum = 0;
        float floats = 0.0f;
        for (int i = 0; i < groups; ++i) {
            sum += stream.ReadInt();
            sum += stream.ReadShort();
            sum += stream.ReadByte();
            floats += stream.ReadFloat();
            sum += stream.ReadInt();
            sum += stream.ReadUShort();
            sum += stream.ReadByte();
            floats += stream.ReadFloat();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(floats);
        if (stream.HasOverrun()) {
            state.SkipWithError("the stream ran past its data");
        }
    }
    Report(state, groups);
}

void BM_CDataStreamGrouped(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    std::vector<char> bytes = Fields(groups);
    for (auto _ : state) {
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        std::int64_t sum = 0;
        float floats = 0.0f;
        for (int i = 0; i < groups; ++i) {
            int a, e;
            short b;
            signed char c, g;
            unsigned short f;
            float d, h;
            stream.ReadFields(a, b, c, d, e, f, g, h);
            sum += a;
            sum += b;
            sum += c;
            floats += d;
            sum += e;
            sum += f;
            sum += g;
            floats += h;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(floats);
        if (stream.HasOverrun()) {
            state.SkipWithError("the stream ran past its data");
        }
    }
    Report(state, groups);
}

template <class T> T LoadBigEndian(const char*& cursor) {
    T raw;
    std::memcpy(&raw, cursor, sizeof(T));
    cursor += sizeof(T);
    if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(raw)));
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(__builtin_bswap16(static_cast<std::uint16_t>(raw)));
    } else {
        return raw;
    }
}

float LoadBigEndianFloat(const char*& cursor) {
    const std::uint32_t bits = LoadBigEndian<std::uint32_t>(cursor);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void BM_MemcpyByteSwap(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    std::vector<char> bytes = Fields(groups);
    for (auto _ : state) {
        const char* cursor = bytes.data();
        std::int64_t sum = 0;
        float floats = 0.0f;
        for (int i = 0; i < groups; ++i) {
            sum += LoadBigEndian<std::int32_t>(cursor);
            sum += LoadBigEndian<std::int16_t>(cursor);
            sum += LoadBigEndian<std::int8_t>(cursor);
            floats += LoadBigEndianFloat(cursor);
            sum += LoadBigEndian<std::int32_t>(cursor);
            sum += LoadBigEndian<std::uint16_t>(cursor);
            sum += LoadBigEndian<std::int8_t>(cursor);
            floats += LoadBigEndianFloat(cursor);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(floats);
    }
    Report(state, groups);
}

BENCHMARK(BM_CDataStreamFieldByField)->Arg(kLargeGroups)->Arg(kSmallGroups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CDataStreamGrouped)->Arg(kLargeGroups)->Arg(kSmallGroups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyByteSwap)->Arg(kLargeGroups)->Arg(kSmallGroups)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::data_stream

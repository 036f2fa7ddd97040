// Reading mixed big-endian fields through CDataStream against a plain memcpy and byte-swap loop
// over the same bytes. The ratio of the two times is the stream's cost for its bounds checks.
#include "Data/CDataStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One group: int, short, byte, float, int, unsigned short, byte, float (22 bytes, 8 fields).
constexpr int kFieldsPerGroup = 8;
constexpr int kGroupBytes = 22;
constexpr int kGroups = 10'000'000 / kFieldsPerGroup;

const std::vector<char>& Fields() {
    static const std::vector<char> bytes = [] {
        CDataStream writer(kGroups * kGroupBytes);
        for (int i = 0; i < kGroups; ++i) {
            writer.WriteInt(static_cast<int>(static_cast<unsigned>(i) * 7919u));
            writer.WriteShort(static_cast<short>(i));
            writer.WriteByte(i);
            writer.WriteFloat(static_cast<float>(i) * 0.5f);
            writer.WriteInt(-i);
            writer.WriteUShort(static_cast<unsigned short>(i * 3));
            writer.WriteByte(i >> 3);
            writer.WriteFloat(1.0f / static_cast<float>(i + 1));
        }
        return std::vector<char>(writer.GetData(), writer.GetData() + writer.GetSize());
    }();
    return bytes;
}

void BM_CDataStreamMixedFields(benchmark::State& state) {
    std::vector<char> bytes = Fields();
    for (auto _ : state) {
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        std::int64_t sum = 0;
        float floats = 0.0f;
        for (int i = 0; i < kGroups; ++i) {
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
    state.SetItemsProcessed(state.iterations() * kGroups * kFieldsPerGroup);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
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

void BM_MemcpyByteSwapMixedFields(benchmark::State& state) {
    std::vector<char> bytes = Fields();
    for (auto _ : state) {
        const char* cursor = bytes.data();
        std::int64_t sum = 0;
        float floats = 0.0f;
        for (int i = 0; i < kGroups; ++i) {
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
    state.SetItemsProcessed(state.iterations() * kGroups * kFieldsPerGroup);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_CDataStreamMixedFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyByteSwapMixedFields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The web service's record packing against the standard alternative doing the same kind of work:
//   String2Blob (6-bit symbols, lowest bits first) against OpenSSL's EVP_EncodeBlock (base64), each
//   packing the same 4 KB of random bytes into a text of about 5.5 KB.
// Compare with interleaved repetitions:
//   vesk_benchmarks --benchmark_filter='^BM_BlobPack_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "BKXPlayer/src/Online/String2Blob.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vesk::bench::blob_pack {
namespace {

constexpr size_t kInputBytes = 4096;

std::vector<uint8_t> RandomInput() {
    std::mt19937 random(4096);
    std::vector<uint8_t> input(kInputBytes);
    for (uint8_t& byte : input) {
        byte = static_cast<uint8_t>(random());
    }
    return input;
}

void BM_BlobPack_String2Blob(benchmark::State& state) {
    const std::vector<uint8_t> input = RandomInput();
    for (auto _ : state) {
        std::string packed = String2Blob(input.data(), input.size(), kDefaultBlobAlphabet);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(state.iterations() * kInputBytes);
}

void BM_BlobPack_EvpEncodeBlock(benchmark::State& state) {
    const std::vector<uint8_t> input = RandomInput();
    for (auto _ : state) {
        // Allocated per call, as String2Blob allocates its text.
        std::string packed((kInputBytes + 2) / 3 * 4 + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(packed.data()), input.data(),
                                           static_cast<int>(input.size()));
        packed.resize(static_cast<size_t>(length));
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(state.iterations() * kInputBytes);
}

BENCHMARK(BM_BlobPack_String2Blob);
BENCHMARK(BM_BlobPack_EvpEncodeBlock);

} // namespace
} // namespace vesk::bench::blob_pack

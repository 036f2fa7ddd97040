// The social bridge's photo text against OpenSSL's EVP_EncodeBlock, in one run: EncodePhoto (a quote
// and standard Base64) and EVP_EncodeBlock each turn the same 64 x 64 RGBA PNG (written by the tools'
// PNG writer from random pixels, so that it hardly compresses) into text.
//   social_photo_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "social/KelvoTransferTexts.h"
#include "tools/vantor/PngFileWriter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vesk::bench::photo_encode {
namespace {

const std::string& Picture() {
    static const std::string png = [] {
        std::mt19937 random(64);
        std::vector<uint16_t> samples(64 * 64 * 4);
        for (uint16_t& sample : samples) {
            sample = static_cast<uint16_t>(random() & 0xFF);
        }
        return tools::PngFileWriter(64, 64, 6, 8, std::move(samples)).write();
    }();
    return png;
}

void BM_PhotoEncode_EncodePhoto(benchmark::State& state) {
    const std::string& png = Picture();
    for (auto _ : state) {
        std::string text = kelvo::EncodePhoto(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(png.size()));
}

void BM_PhotoEncode_EvpEncodeBlock(benchmark::State& state) {
    const std::string& png = Picture();
    for (auto _ : state) {
        // Allocated per call with the leading quote, as EncodePhoto makes its text.
        std::string text((png.size() + 2) / 3 * 4 + 2, '\0');
        text[0] = '"';
        const int length =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + 1),
                            reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()));
        text.resize(static_cast<std::size_t>(length) + 1);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(png.size()));
}

BENCHMARK(BM_PhotoEncode_EncodePhoto);
BENCHMARK(BM_PhotoEncode_EvpEncodeBlock);

} // namespace
} // namespace vesk::bench::photo_encode

BENCHMARK_MAIN();

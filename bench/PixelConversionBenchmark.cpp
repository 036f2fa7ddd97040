// Converting a 1024 x 1024 image between the common pixel formats with convertPixels against pixman doing the
// same conversion (a SRC composite between the two layouts) in the same run. Before timing, each pair is
// checked to give the same bytes both ways, so the two sides do the same work.
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vesk::bench::pixel_conversion {
namespace {

using namespace vantor::video;

constexpr int kSize = 1024;

struct SFormat {
    E_PIXEL_FORMAT ours;
    pixman_format_code_t pixman; // 0 where pixman has no such layout
};

// Our formats by memory layout and pixman's by the bits of a little-endian pixel word: the same layouts.
constexpr SFormat kRGBA8 = {EPF_R8G8B8A8, PIXMAN_a8b8g8r8};
constexpr SFormat kRGB565 = {EPF_R5G6B5, PIXMAN_r5g6b5};
constexpr SFormat kARGB4444 = {EPF_A4R4G4B4, PIXMAN_a4r4g4b4};
constexpr SFormat kRGBA4444 = {EPF_R4G4B4A4, pixman_format_code_t(0)};
constexpr SFormat kRGB8 = {EPF_R8G8B8, PIXMAN_b8g8r8};

struct SImage {
    std::vector<uint8_t> bytes;
    int pitch;
};

SImage makeImage(E_PIXEL_FORMAT format, bool random) {
    const int pitch = static_cast<int>((getPixelFormatPitch(format, kSize) + 3) & ~3u); // pixman wants 4-byte rows
    SImage image{std::vector<uint8_t>(static_cast<std::size_t>(pitch) * kSize), pitch};
    if (random) {
        std::mt19937 generator(42);
        for (uint8_t& byte : image.bytes) {
            byte = static_cast<uint8_t>(generator());
        }
    }
    return image;
}

bool convertOurs(const SFormat& from, const SImage& source, const SFormat& to, SImage& destination) {
    return convertPixels(from.ours, source.bytes.data(), source.pitch, to.ours, destination.bytes.data(),
                         destination.pitch, kSize, kSize, false);
}

void convertPixman(pixman_image_t* source, pixman_image_t* destination) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kSize, kSize);
}

pixman_image_t* wrap(const SFormat& format, SImage& image) {
    return pixman_image_create_bits(format.pixman, kSize, kSize, reinterpret_cast<uint32_t*>(image.bytes.data()),
                                    image.pitch);
}

void BM_Ours(benchmark::State& state, SFormat from, SFormat to) {
    const SImage source = makeImage(from.ours, true);
    SImage destination = makeImage(to.ours, false);
    for (auto _ : state) {
        if (!convertOurs(from, source, to, destination)) {
            state.SkipWithError("convertPixels refused the pair");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void BM_Pixman(benchmark::State& state, SFormat from, SFormat to) {
    SImage source = makeImage(from.ours, true);
    SImage destination = makeImage(to.ours, false);
    pixman_image_t* sourceImage = wrap(from, source);
    pixman_image_t* destinationImage = wrap(to, destination);

    // Both sides must produce the same bytes, or the comparison means nothing.
    SImage ours = makeImage(to.ours, false);
    convertOurs(from, source, to, ours);
    convertPixman(sourceImage, destinationImage);
    for (int y = 0; y < kSize; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * ours.pitch;
        if (std::memcmp(&ours.bytes[row], &destination.bytes[row], getPixelFormatPitch(to.ours, kSize)) != 0) {
            state.SkipWithError("pixman and convertPixels disagree");
            break;
        }
    }
    for (auto _ : state) {
        convertPixman(sourceImage, destinationImage);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    pixman_image_unref(sourceImage);
    pixman_image_unref(destinationImage);
}

BENCHMARK_CAPTURE(BM_Ours, RGBA8_to_RGB565, kRGBA8, kRGB565);
BENCHMARK_CAPTURE(BM_Pixman, RGBA8_to_RGB565, kRGBA8, kRGB565);
BENCHMARK_CAPTURE(BM_Ours, RGB565_to_RGBA8, kRGB565, kRGBA8);
BENCHMARK_CAPTURE(BM_Pixman, RGB565_to_RGBA8, kRGB565, kRGBA8);
BENCHMARK_CAPTURE(BM_Ours, RGBA8_to_ARGB4444, kRGBA8, kARGB4444);
BENCHMARK_CAPTURE(BM_Pixman, RGBA8_to_ARGB4444, kRGBA8, kARGB4444);
BENCHMARK_CAPTURE(BM_Ours, ARGB4444_to_RGBA8, kARGB4444, kRGBA8);
BENCHMARK_CAPTURE(BM_Pixman, ARGB4444_to_RGBA8, kARGB4444, kRGBA8);
BENCHMARK_CAPTURE(BM_Ours, RGBA8_to_RGB8, kRGBA8, kRGB8);
BENCHMARK_CAPTURE(BM_Pixman, RGBA8_to_RGB8, kRGBA8, kRGB8);
BENCHMARK_CAPTURE(BM_Ours, RGB8_to_RGBA8, kRGB8, kRGBA8);
BENCHMARK_CAPTURE(BM_Pixman, RGB8_to_RGBA8, kRGB8, kRGBA8);
// The 4-4-4-4 layout OpenGL ES uploads; pixman has no such format.
BENCHMARK_CAPTURE(BM_Ours, RGBA8_to_RGBA4444, kRGBA8, kRGBA4444);
BENCHMARK_CAPTURE(BM_Ours, RGBA4444_to_RGBA8, kRGBA4444, kRGBA8);

} // namespace
} // namespace vesk::bench::pixel_conversion

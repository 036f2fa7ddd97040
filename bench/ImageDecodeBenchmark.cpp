// Decoding a 2048 x 2048 PNG (RGB and RGBA) and JPEG through the engine's loaders against stb_image decoding
// the same file from memory, in the same run. The loaders decode through libpng and libjpeg straight into the
// image's storage; stb_image has decoders of its own. Each side checks that it decoded the whole image.
#include "tools/vantor/JpegFileWriter.h"
#include "tools/vantor/PngFileWriter.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CImageLoaderJPG.h"
#include "vantor/video/CImageLoaderPNG.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vesk::bench::image_decode {
namespace {

using namespace vantor;
using namespace vantor::video;

constexpr uint32_t kSize = 2048;

// A picture-like image: smooth gradients and circles with a little noise, so that both formats compress
// it as they would a texture.
std::vector<uint8_t> picture(int channels) {
    // The fixed seed makes every call return the same picture. Noise is drawn once a pixel, not
    // once a channel, so the RGB and RGBA pictures have equal colours.
    std::mt19937 generator(5);
    std::vector<uint8_t> samples(std::size_t{kSize} * kSize * static_cast<std::size_t>(channels));
    std::size_t at = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const double ring = std::sin((x - 900.0) * (x - 900.0) / 40000.0 + (y - 1100.0) * (y - 1100.0) / 30000.0);
            const int noise = static_cast<int>(generator() % 7) - 3;
            // Only the two ramps can leave the byte range: at x = 2047 the first is 255 and noise
            // of 3 makes it 258, clamped to 255. The ring stays within 25 to 231, and alpha, which
            // has no noise, falls from 255 to 128. There are four values, so channels may be at
            // most 4.
            const int values[4] = {static_cast<int>(x / 8) + noise, static_cast<int>(128 + 100 * ring) + noise,
                                   static_cast<int>(y / 8) - noise, static_cast<int>(255 - x / 16)};
            for (int channel = 0; channel < channels; ++channel) {
                samples[at++] = static_cast<uint8_t>(std::clamp(values[channel], 0, 255));
            }
        }
    }
    return samples;
}

// Both files are encoded together on the first call and kept for the rest of the run. The
// benchmarks fetch them before their loops start, so encoding is never timed. Any channel count
// but 4 gives the RGB file.
const std::string& pngFile(int channels) {
    static const std::string files[2] = {
        [] {
            const std::vector<uint8_t> samples = picture(3);
            return tools::PngFileWriter(kSize, kSize, 2, 8, std::vector<uint16_t>(samples.begin(), samples.end()))
                .write();
        }(),
        [] {
            const std::vector<uint8_t> samples = picture(4);
            return tools::PngFileWriter(kSize, kSize, 6, 8, std::vector<uint16_t>(samples.begin(), samples.end()))
                .write();
        }(),
    };
    return files[channels == 4 ? 1 : 0];
}

const std::string& jpegFile() {
    static const std::string file = [] {
        tools::JpegFileWriter jpeg(kSize, kSize, 3, picture(3));
        // The quality has to be set before write, which encodes the picture.
        jpeg.quality = 85;
        return jpeg.write();
    }();
    return file;
}

void decodeWithLoader(benchmark::State& state, const IImageLoader& loader, const std::string& file, const char* name) {
    for (auto _ : state) {
        // The read file is made anew for each decode, so each starts at the first byte of the same
        // memory. Its creation is timed, as is the release of the image at the end of the
        // iteration.
        Ptr<io::IReadFile> input =
            io::createMemoryReadFile(file.data(), static_cast<int32_t>(file.size()), name, false);
        Ptr<CImage> image = loader.loadImage(input.get());
        if (image == nullptr || image->getDimension().Width != kSize) {
            state.SkipWithError("the loader decoded no image");
            return;
        }
        benchmark::DoNotOptimize(image->getData());
    }
    // The bytes counted are those of the compressed file, not of the pixels. The rate compares the
    // two decoders on one file, but not PNG with JPEG.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void decodeWithStb(benchmark::State& state, const std::string& file, int channels) {
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int stored = 0;
        // The last argument is the channel count wanted in the result. Callers pass the file's own
        // count, so stb_image does no channel conversion that the loader's side would lack.
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                                static_cast<int>(file.size()), &width, &height, &stored, channels);
        if (pixels == nullptr || width != static_cast<int>(kSize)) {
            state.SkipWithError("stb_image decoded no image");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        // The pixels belong to the caller. Freeing them inside the loop keeps memory from growing
        // by up to 16 MB an iteration, and times the release as on the loader's side.
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_PngRgb_Loader(benchmark::State& state) {
    // The temporary loader lives until the call returns, so the reference to it holds for the
    // whole loop.
    decodeWithLoader(state, CImageLoaderPNG(), pngFile(3), "bench.png");
}
void BM_PngRgb_StbImage(benchmark::State& state) {
    decodeWithStb(state, pngFile(3), 3);
}
void BM_PngRgba_Loader(benchmark::State& state) {
    decodeWithLoader(state, CImageLoaderPNG(), pngFile(4), "bench.png");
}
void BM_PngRgba_StbImage(benchmark::State& state) {
    decodeWithStb(state, pngFile(4), 4);
}
void BM_Jpeg_Loader(benchmark::State& state) {
    decodeWithLoader(state, CImageLoaderJPG(), jpegFile(), "bench.jpg");
}
void BM_Jpeg_StbImage(benchmark::State& state) {
    decodeWithStb(state, jpegFile(), 3);
}

// Each loader is registered next to its stb_image counterpart, so the two times to compare are
// printed one after the other.
BENCHMARK(BM_PngRgb_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgb_StbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgba_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgba_StbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_StbImage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::image_decode

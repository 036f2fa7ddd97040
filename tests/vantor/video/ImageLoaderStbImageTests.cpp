// Every loader against stb_image on the same files, written at test time: PNG and JPEG through libpng
// and libjpeg, BMP and TGA through the writers in tools/. stb_image has decoders of its own, so a field
// that our loader and our writer both got wrong shows here.
#include "vantor/video/CImageLoaderBMP.h"
#include "vantor/video/CImageLoaderJPG.h"
#include "vantor/video/CImageLoaderPNG.h"
#include "vantor/video/CImageLoaderTGA.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/BmpFileWriter.h"
#include "tools/vantor/JpegFileWriter.h"
#include "tools/vantor/PngFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::rgbaPixels;

// The file decoded by stb_image to RGBA words; empty when stb_image cannot read it.
std::vector<uint32_t> stbPixels(const std::string& bytes) {
    // These stay 0 when decoding fails; the code below reads them only once the pixel pointer has
    // proved non-null.
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 requests four channels whatever the file stores, so grey, palette and RGB files
    // also arrive as R, G, B, A bytes and one comparison serves them all.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    std::vector<uint32_t> words;
    if (pixels != nullptr) {
        words.resize(static_cast<std::size_t>(width) * height);
        // Copied as bytes: on a little-endian machine red lands in the lowest byte of each word,
        // the same layout rgbaPixels gives for our loader.
        std::memcpy(words.data(), pixels, words.size() * 4);
        // The buffer belongs to stb_image and has to go back through its own free function, after
        // the copy.
        stbi_image_free(pixels);
    }
    return words;
}

// Our side of the comparison. The temporary file lives until the end of the loadImage statement,
// so the loader may read from it throughout the call. A null image becomes an empty vector, which
// expectClose reports as a failure.
std::vector<uint32_t> ourPixels(const IImageLoader& loader, const std::string& bytes, const char* name) {
    Ptr<CImage> image = loader.loadImage(imageFile(bytes, name).get());
    return image != nullptr ? rgbaPixels(*image) : std::vector<uint32_t>{};
}

// Every channel of every pixel within the tolerance, the channels masked first.
void expectClose(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs, const std::string& what,
                 int tolerance = 0, uint32_t mask = 0xFFFFFFFF) {
    // Checked before the sizes: if both decoders failed, two empty vectors would compare equal and
    // pass. It also makes index 0 valid for the message at the end.
    ASSERT_FALSE(ours.empty()) << what << ": our loader gave no image";
    // Guards the indexing of theirs below. It compares pixel counts, not width and height. A
    // failed ASSERT leaves only this function, so the caller's loop goes on to its next case.
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    int worst = 0;
    std::size_t worstPixel = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        for (int channel = 0; channel < 4; ++channel) {
            // The mask is applied to both sides before the channel is cut out. With 0xFFF8F8F8,
            // red values 0x57 and 0x52 both become 0x50 and count as equal.
            const int a = static_cast<int>(((ours[i] & mask) >> (8 * channel)) & 0xFF);
            const int b = static_cast<int>(((theirs[i] & mask) >> (8 * channel)) & 0xFF);
            // The strict comparison keeps the first pixel that shows the largest difference, and
            // one message then stands for the whole image.
            if (std::abs(a - b) > worst) {
                worst = std::abs(a - b);
                worstPixel = i;
            }
        }
    }
    // The words are printed in hex without the mask, so bits that were left out of the comparison
    // can differ in the message too.
    EXPECT_LE(worst, tolerance) << what << ": pixel " << worstPixel << " is " << std::hex << ours[worstPixel]
                                << ", stb_image reads " << theirs[worstPixel];
}

// The same seed gives the same samples on every run, because the standard fixes the output of
// mt19937. A failing case can therefore be repeated.
std::vector<uint16_t> randomSamples(std::size_t count, int bits, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint16_t> samples(count);
    for (uint16_t& sample : samples) {
        // Keeps the low bits: 2 bits give the mask 3 and samples 0 to 3, 16 bits give 0xFFFF, the
        // most a sample can hold.
        sample = static_cast<uint16_t>(generator() & ((1u << bits) - 1));
    }
    return samples;
}

TEST(ImageLoadersAgainstStbImage, Png) {
    struct SCase {
        const char* name;
        // The PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
        int colorType;
        int bitDepth;
        bool interlaced;
        // For palette images this adds alphas for the first half of the entries; for grey and RGB
        // it marks one sample value as transparent.
        bool transparency;
    };
    const SCase cases[] = {
        {"grey 1-bit", 0, 1, false, false},
        {"grey 2-bit", 0, 2, false, false},
        {"grey 4-bit", 0, 4, false, false},
        {"grey 8-bit", 0, 8, false, false},
        {"grey 16-bit", 0, 16, false, false},
        {"grey with a transparent value", 0, 8, false, true},
        {"grey and alpha 8-bit", 4, 8, false, false},
        {"grey and alpha 16-bit", 4, 16, false, false},
        {"RGB 8-bit", 2, 8, false, false},
        {"RGB 16-bit", 2, 16, false, false},
        {"RGB with a transparent colour", 2, 8, false, true},
        {"RGBA 8-bit", 6, 8, false, false},
        {"RGBA 16-bit", 6, 16, false, false},
        {"palette 1-bit", 3, 1, false, false},
        {"palette 2-bit", 3, 2, false, false},
        {"palette 4-bit", 3, 4, false, true},
        {"palette 8-bit", 3, 8, false, true},
        {"interlaced RGBA", 6, 8, true, false},
        {"interlaced palette", 3, 4, true, true},
        {"interlaced grey 2-bit", 0, 2, true, false},
    };
    Ptr<CImageLoaderPNG> loader(new CImageLoaderPNG);
    // Raised before each use, so the first case draws with seed 2 and no two cases share a seed.
    uint32_t seed = 1;
    for (const SCase& c : cases) {
        // Samples per pixel. Grey and palette images both fall through to 1, since a palette pixel
        // is a single index.
        const int channels = c.colorType == 2 ? 3 : c.colorType == 4 ? 2 : c.colorType == 6 ? 4 : 1;
        // At 13 pixels wide, a 1-bit row fills one byte and five bits of a second, so a decoder
        // that mishandles the padding at row ends shows up here.
        tools::PngFileWriter png(13, 11, c.colorType, c.bitDepth,
                                 randomSamples(std::size_t{13} * 11 * channels, c.bitDepth, ++seed));
        png.interlaced = c.interlaced;
        if (c.colorType == 3) {
            // One entry for each index the bit depth can express, so no random sample points past
            // the palette: 4 bits give 16 entries.
            const std::size_t entries = std::size_t{1} << c.bitDepth;
            for (std::size_t i = 0; i < entries; ++i) {
                // Gives neighbouring entries different values in all three channels: entry 0 is
                // 0x102030, entry 1 is 0x1A3B5C.
                png.palette.push_back(static_cast<uint32_t>(i * 0x0A1B2C + 0x102030) & 0xFFFFFF);
                // The alpha list is deliberately shorter than the palette. With 16 entries, the
                // first eight get alphas 0, 17 and so on up to 119, and PNG treats the entries
                // beyond the list as opaque.
                if (c.transparency && i < entries / 2) {
                    png.transparency.push_back(static_cast<uint16_t>(i * 17));
                }
            }
        } else if (c.transparency) {
            // A transparent colour needs one value per colour channel: three for RGB, one for
            // grey. Taking them from the samples guarantees at least one matching pixel.
            png.transparency.assign(static_cast<std::size_t>(c.colorType == 2 ? 3 : 1), 0);
            for (std::size_t i = 0; i < png.transparency.size(); ++i) {
                png.transparency[i] = png.samples[i]; // the first pixel's value is transparent
            }
        }
        const std::string file = png.write();
        // The default tolerance of 0 applies, as PNG is lossless; 16-bit samples must also be cut
        // to 8 bits the same way by both decoders.
        expectClose(ourPixels(*loader, file, "test.png"), stbPixels(file), c.name);
    }
}

TEST(ImageLoadersAgainstStbImage, Jpeg) {
    Ptr<CImageLoaderJPG> loader(new CImageLoaderJPG);
    // The decoders differ in their inverse transforms (a step or two), and subsampled colour is widened
    // differently: stb_image interpolates it, our loader repeats it (libjpeg without fancy upsampling).
    const struct {
        const char* name;
        int components;
        bool progressive;
        bool subsampled;
        // The largest difference allowed in a channel, on a scale of 0 to 255.
        int tolerance;
    } cases[] = {
        {"baseline", 3, false, false, 2},
        {"progressive", 3, true, false, 2},
        {"greyscale", 1, false, false, 1},
        {"baseline 4:2:0", 3, false, true, 12},
    };
    for (const auto& c : cases) {
        // 40 x 24 is not a multiple of the 16 x 16 blocks that 4:2:0 works in, so the right and
        // bottom blocks are only partly filled.
        tools::JpegFileWriter jpeg(40, 24, c.components, {});
        jpeg.quality = 92;
        jpeg.progressive = c.progressive;
        jpeg.subsampled = c.subsampled;
        for (uint32_t y = 0; y < 24; ++y) {
            for (uint32_t x = 0; x < 40; ++x) {
                // Gentle ramps that stay in a byte: at x 39, y 23 they are 234, 207 and 53. Smooth
                // colour keeps the two ways of widening subsampled colour within the tolerance;
                // noise would drive them apart.
                const uint8_t values[3] = {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 9),
                                           static_cast<uint8_t>(200 - x * 2 - y * 3)};
                // Takes as many of the three values as there are components, so the greyscale case
                // stores just the horizontal ramp.
                jpeg.samples.insert(jpeg.samples.end(), values, values + c.components);
            }
        }
        const std::string file = jpeg.write();
        expectClose(ourPixels(*loader, file, "test.jpg"), stbPixels(file), c.name, c.tolerance);
    }
}

TEST(ImageLoadersAgainstStbImage, Bmp) {
    Ptr<CImageLoaderBMP> loader(new CImageLoaderBMP);
    // An odd width makes row padding matter: 11 pixels of 24 bits take 33 bytes, which BMP pads to
    // 36.
    const int32_t width = 11;
    const int32_t height = 7;
    // One generator feeds the images in the order they are built, top-down first and then the
    // table from its first row. Reordering the cases changes their pixels.
    std::mt19937 generator(7);
    const auto indices = [&](uint32_t bits) {
        std::vector<uint32_t> values(static_cast<std::size_t>(width * height));
        for (uint32_t& value : values) {
            // Shifting a 32-bit value by 32 is undefined, so full-width pixels take the all-ones
            // mask instead.
            value = static_cast<uint32_t>(generator()) & (bits >= 32 ? ~0u : (1u << bits) - 1);
        }
        return values;
    };
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i) {
        palette.push_back((i * 0x0B1D2F + 0x405060) & 0xFFFFFF);
    }
    const auto withPalette = [](tools::BmpFileWriter bmp, std::vector<uint32_t> entries) {
        bmp.palette = std::move(entries);
        return bmp;
    };
    // An alpha mask goes inside a 108-byte info header: stb_image reads only three after the 40-byte one.
    const auto withMasks = [](tools::BmpFileWriter bmp, std::vector<uint32_t> masks) {
        bmp.compression = 3;
        // The mask count has to be read before the next line moves the vector away.
        bmp.infoHeaderSize = masks.size() == 4 ? 108 : 40;
        bmp.masks = std::move(masks);
        return bmp;
    };
    tools::BmpFileWriter topDown(width, height, 24, indices(24));
    topDown.topDown = true;
    // Palette images come out as R5G5B5A1: compared on the top five bits of each channel.
    constexpr uint32_t kFiveBits = 0xFFF8F8F8;
    const struct {
        const char* name;
        tools::BmpFileWriter file;
        uint32_t mask;
    } cases[] = {
        {"1-bit", withPalette({width, height, 1, indices(1)}, {0x000000, 0xFFFFFF}), kFiveBits},
        {"4-bit", withPalette({width, height, 4, indices(4)}, {palette.begin(), palette.begin() + 16}), kFiveBits},
        {"8-bit", withPalette({width, height, 8, indices(8)}, palette), kFiveBits},
        {"16-bit", {width, height, 16, indices(15)}, 0xFFFFFFFF},
        {"24-bit", {width, height, 24, indices(24)}, 0xFFFFFFFF},
        // stb_image makes alpha opaque when every pixel's is 0.
        {"32-bit", {width, height, 32, indices(24)}, 0x00FFFFFF},
        {"32-bit bit fields", withMasks({width, height, 32, indices(32)}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         0xFFFFFFFF},
        {"16-bit bit fields 565", withMasks({width, height, 16, indices(16)}, {0xF800, 0x07E0, 0x001F}), 0xFFFFFFFF},
        {"top-down", topDown, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        // Both decoders get the same file, and both results pass through the case's mask.
        const std::string file = c.file.write();
        expectClose(ourPixels(*loader, file, "test.bmp"), stbPixels(file), c.name, 0, c.mask);
    }

    // stb_image reads no run-length bitmaps: ours must equal the same image stored plain.
    for (uint16_t bits : {4, 8}) {
        tools::BmpFileWriter plain(23, 9, bits, {});
        // Sixteen or 256 entries, matching the bit depth, so index 5 and the remainders below stay
        // inside the palette.
        plain.palette.assign(palette.begin(), palette.begin() + (1 << bits));
        for (uint32_t i = 0; i < 23 * 9; ++i) {
            // Pixels 0 to 2 are index 5; pixels 3 to 6 are 39, 52, 65 and 78 at 8 bits, or 7, 4, 1
            // and 14 at 4 bits.
            plain.pixels.push_back(i % 7 < 3 ? 5 : (i * 13) % (1u << bits)); // runs and literal stretches
        }
        tools::BmpFileWriter encoded = plain;
        // BMP compression 1 is RLE8 and 2 is RLE4, each tied to its own bit depth.
        encoded.compression = bits == 8 ? 1 : 2;
        expectClose(ourPixels(*loader, encoded.write(), "test.bmp"), stbPixels(plain.write()),
                    bits == 8 ? "RLE8" : "RLE4", 0, kFiveBits);
    }
}

TEST(ImageLoadersAgainstStbImage, Tga) {
    Ptr<CImageLoaderTGA> loader(new CImageLoaderTGA);
    std::mt19937 generator(3);
    std::vector<uint32_t> pixels(17 * 5);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Four equal pixels, then five random ones, so the run-length cases have both repeats and
        // literal stretches to encode.
        pixels[i] = i % 9 < 4 ? 0x80402010 : static_cast<uint32_t>(generator());
    }
    const struct {
        const char* name;
        uint8_t type;
        uint8_t depth;
        // The low four bits count the alpha bits and 0x20 marks the top row as first: 0x28 is
        // top-down with 8 bits of alpha.
        uint8_t descriptor;
        uint32_t mask;
        int tolerance;
    } cases[] = {
        {"24-bit bottom-up", 2, 24, 0x00, 0xFFFFFFFF, 0},
        {"32-bit top-down", 2, 32, 0x28, 0xFFFFFFFF, 0},
        {"32-bit bottom-up", 2, 32, 0x08, 0xFFFFFFFF, 0},
        {"run-length 24-bit", 10, 24, 0x20, 0xFFFFFFFF, 0},
        {"run-length 32-bit", 10, 32, 0x08, 0xFFFFFFFF, 0},
        {"grey", 3, 8, 0x00, 0xFFFFFFFF, 0},
        // stb_image drops the alpha bit of 16-bit files and widens 5 bits by scaling, not by repeating them.
        {"16-bit", 2, 16, 0x20, 0x00FFFFFF, 1},
    };
    for (const auto& c : cases) {
        tools::TgaFileWriter tga(17, 5, c.depth, pixels);
        tga.imageType = c.type;
        tga.descriptor = c.descriptor;
        // The id sits between the 18-byte header and the pixels. A loader that ignored its length
        // would start two bytes early and shift every channel.
        tga.imageId = "id";
        const std::string file = tga.write();
        expectClose(ourPixels(*loader, file, "test.tga"), stbPixels(file), c.name, c.tolerance, c.mask);
    }
}

} // namespace

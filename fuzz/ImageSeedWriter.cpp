// Writes the seeds of the image loaders' fuzz targets, one writer per format, into the folder given:
// files of that format in their main variants (depths, palettes, run-length data, mip chains, cube
// maps, interlacing, progression) and some of them cut short or with a damaged header field.
#include "WriteSeed.h"

#include "tools/vantor/BmpFileWriter.h"
#include "tools/vantor/DdsFileWriter.h"
#include "tools/vantor/JpegFileWriter.h"
#include "tools/vantor/PngFileWriter.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Seeds = std::vector<std::pair<std::string, std::string>>;

// Builds test samples that fit in the given number of bits: the first two of every five are 3, a
// short run for run-length data, and the rest come from the index times a large odd constant. With
// 4 bits the list begins 3, 3, 2, 3, 4, 3, 3, 7.
std::vector<uint32_t> pattern(std::size_t count, uint32_t bits) {
    std::vector<uint32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = static_cast<uint32_t>((i % 5 < 2 ? 3 : i * 2654435761u) & (bits >= 32 ? ~0u : (1u << bits) - 1));
    }
    return values;
}

Seeds bmpSeeds() {
    Seeds seeds;
    for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        // An odd width makes rows need padding: at 24 bits seven pixels take 21 bytes, and BMP
        // rounds a row up to 24.
        tools::BmpFileWriter bmp(7, 5, bits, pattern(35, bits > 16 ? 32 : bits));
        if (bits <= 8) {
            bmp.palette = pattern(std::size_t{1} << bits, 24);
        }
        seeds.emplace_back("plain" + std::to_string(bits) + ".bmp", bmp.write());
        if (bits == 4 || bits == 8) {
            // The same writer goes on with only the compression changed, so the plain file has to
            // be written first. BMP uses 1 for 8-bit runs and 2 for 4-bit runs.
            bmp.compression = bits == 8 ? 1 : 2;
            seeds.emplace_back("rle" + std::to_string(bits) + ".bmp", bmp.write());
        }
    }
    tools::BmpFileWriter fields(4, 3, 32, pattern(12, 32));
    fields.compression = 3;
    fields.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    seeds.emplace_back("fields32.bmp", fields.write());
    fields.infoHeaderSize = 124;
    seeds.emplace_back("v5.bmp", fields.write());
    tools::BmpFileWriter r5g6b5(4, 3, 16, pattern(12, 16));
    r5g6b5.compression = 3;
    r5g6b5.masks = {0xF800, 0x07E0, 0x001F};
    r5g6b5.topDown = true;
    seeds.emplace_back("fields16.bmp", r5g6b5.write());
    return seeds;
}

Seeds tgaSeeds() {
    Seeds seeds;
    for (uint8_t depth : {8, 16, 24, 32}) {
        for (uint8_t type : {2, 10}) {
            tools::TgaFileWriter tga(6, 4, depth, pattern(24, depth));
            // An 8-bit uncompressed file is stored as type 3, TGA's grey type, though its seed is
            // still named type2-8.
            tga.imageType = depth == 8 && type == 2 ? 3 : type;
            tga.descriptor = depth == 24 ? 0x00 : 0x28;
            seeds.emplace_back("type" + std::to_string(type) + "-" + std::to_string(depth) + ".tga", tga.write());
        }
    }
    tools::TgaFileWriter mapped(2, 2, 32, pattern(4, 32));
    // In TGA the id and the colour map lie between header and pixels, so a loader must step over
    // both: 2 bytes of id, then three 15-bit entries of 2 bytes each.
    mapped.imageId = "id";
    mapped.colorMapType = 1;
    mapped.colorMapLength = 3;
    mapped.colorMapEntrySize = 15;
    mapped.footer = false;
    seeds.emplace_back("mapped.tga", mapped.write());
    return seeds;
}

// Fills a block with steps of 7 that wrap at 256, so byte 36 is 252 and byte 37 is 3.
std::string byteRamp(std::size_t count) {
    std::string out(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<char>(i * 7);
    }
    return out;
}

Seeds pvrSeeds() {
    Seeds seeds;
    tools::PvrFileWriter rgba(4, 4, 0x12, byteRamp(64));
    seeds.emplace_back("rgba.pvr", rgba.write());
    tools::PvrFileWriter chain(8, 8, 0x19 | 0x100 | 0x8000, byteRamp(128));
    // The PVR count leaves out the base level: 3 stands for sizes 8, 4, 2 and 1, and the 128 bytes
    // give each of these four levels 32.
    chain.mipMapCount = 3;
    seeds.emplace_back("pvrtc-chain.pvr", chain.write());
    tools::PvrFileWriter twiddled(8, 8, 0x18 | 0x200, byteRamp(32));
    seeds.emplace_back("twiddled.pvr", twiddled.write());
    // Each face holds 16 + 4 + 1 bytes at one byte a pixel, three levels for a count of 2.
    tools::PvrFileWriter cube(4, 4, 22 | 0x100 | 0x1000, byteRamp(6 * 21));
    cube.mipMapCount = 2;
    cube.surfaceCount = 6;
    seeds.emplace_back("cube.pvr", cube.write());
    tools::PvrFileWriter volume(4, 4, 22 | 0x4000, byteRamp(64));
    volume.surfaceCount = 4;
    seeds.emplace_back("volume.pvr", volume.write());
    return seeds;
}

Seeds ddsSeeds() {
    Seeds seeds;
    // A DXT1 block of 4x4 pixels takes 8 bytes: the 8x8 level has four blocks, and the levels of
    // 4, 2 and 1 still need one each. The DDS count includes the base level, hence 4.
    tools::DdsFileWriter dxt(8, 8, byteRamp(32 + 8 + 8 + 8));
    dxt.mipMapCount = 4;
    dxt.pixelFormatFlags = 0x4;
    dxt.fourCC = "DXT1";
    seeds.emplace_back("dxt1-chain.dds", dxt.write());
    dxt.fourCC = "DXT5";
    dxt.data = byteRamp(64 + 16 + 16 + 16);
    seeds.emplace_back("dxt5-chain.dds", dxt.write());
    // Copied after the change to DXT5, so it keeps that format and the four levels; each of its
    // six faces needs 112 bytes.
    tools::DdsFileWriter cube = dxt;
    cube.data = byteRamp(6 * (64 + 16 + 16 + 16));
    cube.caps2 = 0x200 | 0xFC00;
    seeds.emplace_back("dxt5-cube.dds", cube.write());
    tools::DdsFileWriter rgba(4, 2, byteRamp(32));
    rgba.flags |= 0x8;
    rgba.pitchOrLinearSize = 16;
    rgba.pixelFormatFlags = 0x41;
    rgba.redMask = 0xFF0000;
    rgba.greenMask = 0xFF00;
    rgba.blueMask = 0xFF;
    rgba.alphaMask = 0xFF000000;
    seeds.emplace_back("bgra-pitch.dds", rgba.write());
    tools::DdsFileWriter luminance(4, 4, byteRamp(16 + 4 + 1));
    luminance.mipMapCount = 3;
    luminance.pixelFormatFlags = 0x20000;
    luminance.redMask = 0xFF;
    seeds.emplace_back("l8-chain.dds", luminance.write());
    tools::DdsFileWriter volume(4, 4, byteRamp(64));
    volume.flags |= 0x800000;
    volume.depth = 4;
    volume.caps2 = 0x200000;
    volume.pixelFormatFlags = 0x20000;
    volume.redMask = 0xFF;
    seeds.emplace_back("volume.dds", volume.write());
    return seeds;
}

Seeds pngSeeds() {
    Seeds seeds;
    const struct {
        int colorType;
        int bitDepth;
        bool interlaced;
    } kinds[] = {{0, 1, false}, {0, 16, false}, {2, 8, false}, {3, 4, false},
                 {4, 8, true},  {6, 8, true},   {6, 16, false}};
    for (const auto& kind : kinds) {
        // Samples per pixel by PNG colour type: 3 for RGB, 2 for grey with alpha, 4 for RGBA, and
        // 1 for grey or a palette index. A 9 by 5 RGBA file thus takes 180 samples.
        const int channels = kind.colorType == 2 ? 3 : kind.colorType == 4 ? 2 : kind.colorType == 6 ? 4 : 1;
        std::vector<uint16_t> samples;
        for (uint32_t value : pattern(std::size_t{9} * 5 * channels, static_cast<uint32_t>(kind.bitDepth))) {
            samples.push_back(static_cast<uint16_t>(value));
        }
        tools::PngFileWriter png(9, 5, kind.colorType, kind.bitDepth, samples);
        png.interlaced = kind.interlaced;
        if (kind.colorType == 3) {
            png.palette = pattern(16, 24);
            png.transparency = {0, 128, 255};
        }
        seeds.emplace_back("type" + std::to_string(kind.colorType) + "-" + std::to_string(kind.bitDepth) +
                               (kind.interlaced ? "-interlaced" : "") + ".png",
                           png.write());
    }
    return seeds;
}

Seeds jpegSeeds() {
    Seeds seeds;
    for (int variant = 0; variant < 4; ++variant) {
        const int components = variant == 2 ? 1 : 3;
        std::vector<uint8_t> samples;
        for (uint32_t value : pattern(std::size_t{24} * 16 * components, 8)) {
            samples.push_back(static_cast<uint8_t>(value));
        }
        tools::JpegFileWriter jpeg(24, 16, components, samples);
        // Variant 0 is the plain subsampled case and each later one changes one setting: 1 is
        // progressive, 2 has a single component, 3 is not subsampled.
        jpeg.progressive = variant == 1;
        jpeg.subsampled = variant != 3;
        seeds.emplace_back("variant" + std::to_string(variant) + ".jpg", jpeg.write());
    }
    return seeds;
}

// Each of the first files again cut in half, and with a header byte changed; then every file written.
bool WriteImageSeeds(const std::filesystem::path& folder, Seeds seeds) {
    // Taken before the loop appends, so the copies are not cut or damaged in turn.
    const std::size_t whole = seeds.size();
    for (std::size_t i = 0; i < whole && i < 3; ++i) {
        // A copy rather than a reference, because emplace_back may move the list's storage and
        // leave references dangling.
        const auto [name, file] = seeds[i];
        seeds.emplace_back("cut-" + name, file.substr(0, file.size() / 2));
        std::string damaged = file;
        // Flipping one bit always changes the byte; a file of 20 bytes or fewer has no byte 20, so
        // its first is changed.
        damaged[damaged.size() > 20 ? 20 : 0] ^= 0x40;
        seeds.emplace_back("damaged-" + name, damaged);
    }
    for (const auto& [name, file] : seeds) {
        if (!fuzzseeds::WriteSeed(folder, name, file)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The list's order picks which files get cut and damaged copies: here plain1, plain4 and rle4,
// making 17 files out of 11.
bool WriteBmpLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, bmpSeeds());
}

bool WriteTgaLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, tgaSeeds());
}

bool WritePvrLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, pvrSeeds());
}

bool WriteDdsLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, ddsSeeds());
}

bool WritePngLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, pngSeeds());
}

bool WriteJpgLoaderSeeds(const std::filesystem::path& folder) {
    return WriteImageSeeds(folder, jpegSeeds());
}

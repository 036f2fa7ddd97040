// Writes the seeds of the terrain heightmap fuzz target into the folder given: grey BMP heightmaps of a
// ramp, a single pixel, a non-square image and one row far wider than any grid, and a BMP cut short.
#include "WriteSeed.h"

#include "tools/vantor/BmpFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> GreyRamp(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const auto grey = static_cast<uint32_t>((10 * column + row) & 0xFF);
            pixels.push_back(grey << 16 | grey << 8 | grey);
        }
    }
    return pixels;
}

} // namespace

bool WriteTerrainHeightmapSeeds(const std::filesystem::path& folder) {
    const std::string ramp = tools::BmpFileWriter(9, 9, 24, GreyRamp(9, 9)).write();
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"ramp.bmp", ramp},
        {"pixel.bmp", tools::BmpFileWriter(1, 1, 24, GreyRamp(1, 1)).write()},
        {"wide.bmp", tools::BmpFileWriter(12, 5, 32, GreyRamp(12, 5)).write()},
        {"cut.bmp", ramp.substr(0, ramp.size() / 2)},
        // One row far wider than any grid: refused before its square is allocated.
        {"one-long-row.bmp", tools::BmpFileWriter(2304, 1, 24, std::vector<uint32_t>(2304, 0x202020)).write()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

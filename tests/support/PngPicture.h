#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tests {

// A PNG file's pixels as libpng reads them: RGBA, 8 bits a channel, top row first.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // empty when the file cannot be read as a PNG

    // The channel (0 red to 3 alpha) of the pixel at (x, y), counted from the top left.
    uint8_t At(int x, int y, int channel) const {
        return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(channel)];
    }
};

PngPicture ReadPngPicture(const std::filesystem::path& path);

} // namespace tests

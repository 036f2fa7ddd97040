#pragma once

// Reading a whole-program run's outputs: its text files, its frame files by number and their pixels' colours.

#include "tests/support/PngPicture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

struct SPoint {
    int x = 0;
    int y = 0;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

// The files of a folder and below it, by their paths relative to it, with their bytes.
inline std::map<std::string, std::string> ReadFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::is_directory(folder)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Whole, through the stream buffer: a run leaves hundreds of frames, which a character at a time
            // took a tenth of the test in the unoptimised test build.
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadText(entry.path());
        }
    }
    return files;
}

// The kinds of the states the log's "[states] top N" lines put on top, in order.
inline std::vector<int> TopStates(const std::string& log) {
    std::vector<int> states;
    const std::regex line(R"(\[states\] top (\d+))");
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found) {
        states.push_back(std::stoi((*found)[1].str()));
    }
    return states;
}

// The name `--frame-output` gives a frame's file.
inline std::string FrameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return name;
}

// The pixel's red, green and blue each within the tolerance of the colour's (0xRRGGBBAA).
inline bool NearColor(const tests::PngPicture& picture, SPoint at, uint32_t rgba, int tolerance = 8) {
    for (int c = 0; c < 3; ++c) {
        const int expected = static_cast<int>((rgba >> (24 - 8 * c)) & 0xFF);
        if (std::abs(picture.At(at.x, at.y, c) - expected) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string ColorAt(const tests::PngPicture& picture, SPoint at) {
    return "(" + std::to_string(picture.At(at.x, at.y, 0)) + ", " + std::to_string(picture.At(at.x, at.y, 1)) + ", " +
           std::to_string(picture.At(at.x, at.y, 2)) + ") at " + std::to_string(at.x) + ", " + std::to_string(at.y);
}

} // namespace gametest

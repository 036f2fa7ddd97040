#pragma once

#include <cstdint>
#include <string>

namespace platform::gl {

// Writes a frame read back from GL (RGBA, 8 bits a channel, bottom row first) as a PNG file. The file is
// replaced whole or not at all: on failure (false) a picture already at the path stays as it was, and reason
// says what went wrong.
bool WriteFramePng(const char* path, int width, int height, const uint8_t* bottomUpRgba, std::string& reason);
bool WriteFramePng(const char* path, int width, int height, const uint8_t* bottomUpRgba);

} // namespace platform::gl

#pragma once

#include <string>

namespace tools {

// Writes an MPEG-4 movie (MPEG-4 part 2 pictures in an MP4 file) with libavcodec and libavformat:
// the given number of pictures at the given rate, a colour bar that moves one step a picture. Its
// duration is frames / framesPerSecond. False with the reason when it cannot be written.
bool WriteMovie(const std::string& path, int width, int height, int frames, int framesPerSecond, std::string& error);

} // namespace tools

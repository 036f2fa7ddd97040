#pragma once

#include <string>

namespace platform::media {

// What opening a movie file tells: its picture size, its duration and whether its first picture
// decodes. Read with FFmpeg's libavformat and libavcodec.
struct MovieFileInfo {
    bool valid = false;
    int width = 0;
    int height = 0;
    double durationSeconds = 0.0;
    // Why the file cannot be played, for the log; empty when it can.
    std::string error;
};

// Opens the file, finds its video stream, reads its size and duration and decodes its first picture.
// A missing file, one without a video stream or duration, or one whose first picture does not decode
// gives an invalid answer with the reason.
MovieFileInfo ReadMovieFile(const std::string& path);

} // namespace platform::media

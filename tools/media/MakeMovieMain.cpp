// make_movie PATH WIDTH HEIGHT FRAMES FPS: writes a small MPEG-4 test movie.

#include "tools/media/MovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_movie PATH WIDTH HEIGHT FRAMES FPS\n");
        return 2;
    }
    std::string error;
    if (!tools::WriteMovie(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                           error)) {
        std::fprintf(stderr, "make_movie: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}

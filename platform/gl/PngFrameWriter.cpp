#include "platform/gl/PngFrameWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace platform::gl {

bool WriteFramePng(const char* path, int width, int height, const uint8_t* bottomUpRgba) {
    if (width <= 0 || height <= 0 || bottomUpRgba == nullptr) {
        return false;
    }
    // Written beside the target and renamed over it once complete: whoever watches the file (a test, a
    // viewer) never reads half a picture, and a failed write keeps the previous one.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * 4;
        // GL reads the bottom row first; PNG stores the top row first.
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, const_cast<png_bytep>(bottomUpRgba + static_cast<size_t>(row) * stride));
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    written = (std::fclose(file) == 0) && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform::gl

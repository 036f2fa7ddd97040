#include "platform/gl/PngFrameWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::gl {

namespace {

// libpng's error text, kept for the caller before libpng jumps back.
void KeepPngError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason != nullptr && message != nullptr) {
        *reason = message;
    }
    png_longjmp(png, 1);
}

// Encodes the rows into the open file; false when libpng gave up (its error jumps back here). Nothing of this
// function's state is used after the jump, so no local can be lost to it.
bool EncodeRows(png_structp png, png_infop info, FILE* file, int width, int height, const uint8_t* bottomUpRgba) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The quickest deflate level: a run writes a picture of every frame it is asked to while the game goes on,
    // and the pictures are read back by viewers and tests, never kept for their size (the default level took
    // three fifths of such a run).
    png_set_compression_level(png, 1);
    // One row filter (each row less the one above): libpng otherwise tries all five on every row and keeps the
    // best, which took a sixth of a run writing every frame for a few percent of the file's size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    // GL reads the bottom row first; PNG stores the top row first.
    for (int row = height - 1; row >= 0; --row) {
        png_write_row(png, const_cast<png_bytep>(bottomUpRgba + static_cast<size_t>(row) * stride));
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool WriteFramePng(const char* path, int width, int height, const uint8_t* bottomUpRgba, std::string& reason) {
    if (width <= 0 || height <= 0 || bottomUpRgba == nullptr) {
        reason = "the frame is empty";
        return false;
    }
    // Written beside the target and renamed over it once complete: whoever watches the file (a test, a
    // viewer) never reads half a picture, and a failed write keeps the previous one.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    reason.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, KeepPngError, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = info != nullptr && EncodeRows(png, info, file, width, height, bottomUpRgba);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (std::fclose(file) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        if (reason.empty()) {
            reason = "the PNG encoder failed";
        }
    }
    return written;
}

bool WriteFramePng(const char* path, int width, int height, const uint8_t* bottomUpRgba) {
    std::string reason;
    return WriteFramePng(path, width, height, bottomUpRgba, reason);
}

} // namespace platform::gl

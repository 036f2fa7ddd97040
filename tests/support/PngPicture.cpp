/*
 * Decodes a PNG file through libpng's simplified API, filling the picture only after both read
 * steps have succeeded.
 */
#include "tests/support/PngPicture.h"

#include <png.h>

namespace tests {

PngPicture ReadPngPicture(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngPicture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    // Set between the two steps, since the buffer size below and the pixel conversion depend on
    // it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba = std::move(pixels);
    return picture;
}

} // namespace tests

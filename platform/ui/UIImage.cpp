/*
 * Decodes PNG bytes in memory to RGBA pixels with libpng's simplified API, in two steps: reading
 * the header gives the size, then a buffer of that size is filled. Failure at either step is
 * logged and gives null.
 */
#include "platform/ui/UIImage.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform::ui {

std::shared_ptr<const UIImage> UIImage::imageWithData(const uint8_t* bytes, std::size_t size, const std::string& name) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (bytes == nullptr || size == 0 || png_image_begin_read_from_memory(&image, bytes, size) == 0) {
        std::fprintf(stderr, "UIImage: %s is not a PNG image\n", name.c_str());
        return nullptr;
    }
    // Must be set before PNG_IMAGE_SIZE, which works from the format: 4 bytes per pixel, so 2x3
    // pixels take 24.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "UIImage: %s cannot be decoded: %s\n", name.c_str(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    return std::make_shared<const UIImage>(image.width, image.height, std::move(pixels), name);
}

UIImage::UIImage(uint32_t width, uint32_t height, std::vector<uint8_t> pixels, std::string name)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)), m_name(std::move(name)) {}

std::string UIImage::describe() const {
    return m_name + " " + std::to_string(m_width) + "x" + std::to_string(m_height);
}

} // namespace platform::ui

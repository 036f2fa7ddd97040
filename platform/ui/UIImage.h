#pragma once

#include "platform/app/UIScreen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// An image with real pixels: 8-bit RGBA rows, top first, decoded from PNG bytes. Immutable once made.
class UIImage {
public:
    // Decodes the PNG bytes; null (and a log line naming the image) when they are not a PNG.
    static std::shared_ptr<const UIImage> imageWithData(const uint8_t* bytes, std::size_t size,
                                                        const std::string& name);

    UIImage(uint32_t width, uint32_t height, std::vector<uint8_t> pixels, std::string name);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    app::CGRect bounds() const { return {0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height)}; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    const std::string& name() const { return m_name; }
    // "name WxH" for view tree dumps.
    std::string describe() const;

private:
    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_pixels;
    std::string m_name;
};

} // namespace platform::ui

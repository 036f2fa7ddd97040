/*
 * Scales a picture by averaging, for each output pixel, the block of source pixels that falls
 * under it, channel by channel.
 */
#include "social/KelvoImageResize.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

std::shared_ptr<const platform::ui::UIImage> KelvoResizeImage(const platform::ui::UIImage* image, int width,
                                                                int height) {
    // An empty source is refused here as well, since the loops below would otherwise read pixels
    // that do not exist.
    if (image == nullptr || width <= 0 || height <= 0 || image->width() == 0 || image->height() == 0) {
        return nullptr;
    }
    const auto outWidth = static_cast<uint32_t>(width);
    const auto outHeight = static_cast<uint32_t>(height);
    const uint32_t inWidth = image->width();
    const uint32_t inHeight = image->height();
    const std::vector<uint8_t>& in = image->pixels();
    std::vector<uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * 4);
    for (uint32_t y = 0; y < outHeight; ++y) {
        // The source rows and columns this pixel covers (at least one of each).
        const uint32_t top = static_cast<uint32_t>(uint64_t{y} * inHeight / outHeight);
        // The product is taken in 64 bits so that it cannot overflow. Shrinking 4 rows to 2 gives
        // rows 0-1 and 2-3; enlarging 2 rows to 4 makes output row 1 reuse source row 0, where max
        // keeps the range from being empty.
        const uint32_t bottom = std::max(top + 1, static_cast<uint32_t>(uint64_t{y + 1} * inHeight / outHeight));
        for (uint32_t x = 0; x < outWidth; ++x) {
            const uint32_t left = static_cast<uint32_t>(uint64_t{x} * inWidth / outWidth);
            const uint32_t right = std::max(left + 1, static_cast<uint32_t>(uint64_t{x + 1} * inWidth / outWidth));
            uint64_t sum[4] = {};
            for (uint32_t sy = top; sy < bottom; ++sy) {
                for (uint32_t sx = left; sx < right; ++sx) {
                    const std::size_t at = (static_cast<std::size_t>(sy) * inWidth + sx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += in[at + static_cast<std::size_t>(c)];
                    }
                }
            }
            // At least 1, because both ranges hold at least one pixel, so the division below is
            // never by zero.
            const uint64_t covered = uint64_t{bottom - top} * (right - left);
            const std::size_t to = (static_cast<std::size_t>(y) * outWidth + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1)
                // / 2 = 4.
                out[to + static_cast<std::size_t>(c)] = static_cast<uint8_t>((sum[c] + covered / 2) / covered);
            }
        }
    }
    bkf::DebugPrintf("return copy image size = %d x %d", width, height);
    return std::make_shared<const platform::ui::UIImage>(outWidth, outHeight, std::move(out), image->name());
}

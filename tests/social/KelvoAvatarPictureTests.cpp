// The avatar picture stretched upright to a size (squeezed, never cropped).
#include "social/KelvoImageResize.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A picture in four quadrants: red top left, green top right, blue bottom left, white bottom right.
std::shared_ptr<const platform::ui::UIImage> Quadrants(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba& colour = y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return std::make_shared<const platform::ui::UIImage>(width, height, std::move(pixels), "quadrants");
}

Rgba PixelAt(const platform::ui::UIImage& image, uint32_t x, uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
    return {image.pixels()[at], image.pixels()[at + 1], image.pixels()[at + 2], image.pixels()[at + 3]};
}

TEST(KelvoResizeImage, APhotoIsSqueezedUprightToTheSize) {
    const auto photo = Quadrants(640, 480);
    const auto avatar = KelvoResizeImage(photo.get(), 64, 64);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->width(), 64u);
    EXPECT_EQ(avatar->height(), 64u);
    // Squeezed, not cropped: each quadrant fills a quarter, the red one top left.
    EXPECT_EQ(PixelAt(*avatar, 0, 0), kRed);
    EXPECT_EQ(PixelAt(*avatar, 31, 31), kRed);
    EXPECT_EQ(PixelAt(*avatar, 32, 0), kGreen);
    EXPECT_EQ(PixelAt(*avatar, 63, 31), kGreen);
    EXPECT_EQ(PixelAt(*avatar, 0, 63), kBlue);
    EXPECT_EQ(PixelAt(*avatar, 63, 63), kWhite);
    const auto small = KelvoResizeImage(Quadrants(64, 64).get(), 40, 40);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 40u);
    EXPECT_EQ(PixelAt(*small, 5, 5), kRed);
    EXPECT_EQ(PixelAt(*small, 34, 34), kWhite);
    EXPECT_EQ(KelvoResizeImage(nullptr, 64, 64), nullptr);
    EXPECT_EQ(KelvoResizeImage(photo.get(), 0, 64), nullptr);
}

} // namespace

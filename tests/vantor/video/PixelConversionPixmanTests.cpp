#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace vantor::video;

// Our formats by memory layout, pixman's by the bits of a little-endian pixel word: the same layouts.
struct SShared {
    E_PIXEL_FORMAT ours;
    pixman_format_code_t pixman;
};

const SShared kShared[] = {
    {EPF_R8G8B8A8, PIXMAN_a8b8g8r8}, {EPF_B8G8R8A8, PIXMAN_a8r8g8b8},
    {EPF_A8R8G8B8, PIXMAN_b8g8r8a8}, {EPF_A8B8G8R8, PIXMAN_r8g8b8a8},
    {EPF_R8G8B8, PIXMAN_b8g8r8},     {EPF_B8G8R8, PIXMAN_r8g8b8},
    {EPF_R5G6B5, PIXMAN_r5g6b5},     {EPF_A4R4G4B4, PIXMAN_a4r4g4b4},
    {EPF_A1R5G5B5, PIXMAN_a1r5g5b5}, {EPF_A8, PIXMAN_a8},
};

// pixman reads and writes these layouts too: every conversion between two of them must give pixman's bytes
// (a SRC composite), so a field that our table and converter both got wrong cannot hide.
TEST(PixelConversionAgainstPixman, EveryPairGivesPixmansBytes) {
    constexpr int kWidth = 13; // three groups of four pixels and a tail
    constexpr int kHeight = 3;
    std::mt19937 generator(99);
    for (const SShared& from : kShared) {
        for (const SShared& to : kShared) {
            if (from.ours == to.ours) {
                continue;
            }
            SCOPED_TRACE(::testing::Message()
                         << getPixelFormatName(from.ours) << " to " << getPixelFormatName(to.ours));
            const int sourcePitch = static_cast<int>((getPixelFormatPitch(from.ours, kWidth) + 3) & ~3u);
            const int destinationPitch = static_cast<int>((getPixelFormatPitch(to.ours, kWidth) + 3) & ~3u);
            std::vector<uint8_t> source(static_cast<std::size_t>(sourcePitch) * kHeight);
            for (uint8_t& byte : source) {
                byte = static_cast<uint8_t>(generator());
            }
            std::vector<uint8_t> theirs(static_cast<std::size_t>(destinationPitch) * kHeight);
            std::vector<uint8_t> ours(theirs.size());
            pixman_image_t* sourceImage = pixman_image_create_bits(
                from.pixman, kWidth, kHeight, reinterpret_cast<uint32_t*>(source.data()), sourcePitch);
            pixman_image_t* destinationImage = pixman_image_create_bits(
                to.pixman, kWidth, kHeight, reinterpret_cast<uint32_t*>(theirs.data()), destinationPitch);
            pixman_image_composite32(PIXMAN_OP_SRC, sourceImage, nullptr, destinationImage, 0, 0, 0, 0, 0, 0, kWidth,
                                     kHeight);
            pixman_image_unref(sourceImage);
            pixman_image_unref(destinationImage);

            ASSERT_TRUE(convertPixels(from.ours, source.data(), sourcePitch, to.ours, ours.data(), destinationPitch,
                                      kWidth, kHeight, false));
            const std::size_t rowBytes = getPixelFormatPitch(to.ours, kWidth);
            for (int y = 0; y < kHeight; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * destinationPitch;
                EXPECT_EQ(std::vector<uint8_t>(ours.begin() + row, ours.begin() + row + rowBytes),
                          std::vector<uint8_t>(theirs.begin() + row, theirs.begin() + row + rowBytes))
                    << "row " << y;
            }
        }
    }
}

} // namespace

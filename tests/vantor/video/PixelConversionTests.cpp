/*
 * Checks the pixel conversion functions against results worked out by hand and against each other.
 * Single pixels go through convertOne, whole images through convertPixels with and without
 * flipping, and further tests cover block decompression, palettes, byte swapping and clipped
 * copies. The fixture captures the log, because a refusal is judged both by the false result and
 * by the exact text logged, while a supported conversion is expected to stay silent apart from the
 * slow PVRTC path. Messages pile up during a test, so a test that compares them more than once
 * clears the sink in between.
 */
#include "vantor/video/convertPixels.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/video/SPixelConversionShifts.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/copyPixelRect.h"
#include "vantor/video/decompressPVRTC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture for each test, so the sink starts empty and no message carries
// over from an earlier test.
class PixelConversionTest : public ::testing::Test {
protected:
    // The texts logged since the test began, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& message : sink->messages) {
            // A hint is joined to its text with " | ", which lets one string in an expected list
            // check both.
            texts.push_back(message.hint.empty() ? message.text : message.text + " | " + message.hint);
        }
        return texts;
    }

    // One pixel of the source format (its little-endian value) converted to one destination pixel.
    uint32_t convertOne(E_PIXEL_FORMAT from, uint32_t value, E_PIXEL_FORMAT to) {
        // Sixteen bytes hold one pixel of the widest format used here, RGBA32F. Zeroed buffers
        // keep the result free of stray bits when a pixel has fewer than 4 bytes.
        uint8_t source[16] = {};
        uint8_t destination[16] = {};
        // All 4 bytes of the value are copied whatever the source format; a 2-byte format reads
        // the low two, which come first on a little-endian machine.
        std::memcpy(source, &value, 4);
        // A pitch of 0 stands for rows packed without padding, here and in the tests below.
        EXPECT_TRUE(convertPixels(from, source, 0, to, destination, 0, 1, 1, false))
            << getPixelFormatName(from) << " to " << getPixelFormatName(to);
        uint32_t result = 0;
        // At most 4 bytes fit into the result, so a wider destination pixel is seen only by its
        // first 4.
        std::memcpy(&result, destination,
                    PixelFormatDescs[to].bytesPerBlock < 4 ? PixelFormatDescs[to].bytesPerBlock : 4);
        return result;
    }

    // The seed fixes the sequence, so a failure comes back with the same bytes on the next run.
    static Bytes randomBytes(std::size_t count, uint32_t seed) {
        std::mt19937 generator(seed);
        Bytes bytes(count);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(generator());
        }
        return bytes;
    }

    vantor::testing::ScopedCapturingLogSink sink;
};

// Both values are pixel words whose lowest byte is first in memory: in R8G8B8A8, 0x78563412 is red
// 0x12, green 0x34, blue 0x56 and alpha 0x78.
struct SPixelCase {
    E_PIXEL_FORMAT from;
    uint32_t value;
    E_PIXEL_FORMAT to;
    uint32_t expected;
    const char* why;
};

TEST_F(PixelConversionTest, SinglePixelsMatchHandComputedValues) {
    // Widening repeats a field's top bits below it: the 5-bit 0x10 gives 0x80 | 0x04 = 0x84.
    // Narrowing cuts the low bits without rounding: red 0x12, green 0x34 and blue 0x56 become 2,
    // 13 and 10 in R5G6B5, which is 0x1000 | 0x01A0 | 0x000A = 0x11AA. Alpha missing from the
    // source is filled with ones, while missing colour becomes 0.
    const SPixelCase cases[] = {
        {EPF_R5G6B5, 0xFFFF, EPF_R8G8B8A8, 0xFFFFFFFF, "white widens to white, alpha filled"},
        {EPF_R5G6B5, 0x10 << 11, EPF_R8G8B8A8, 0xFF000084, "5-bit 0x10 replicates to 0x84"},
        {EPF_A4R4G4B4, 0xF000, EPF_R8G8B8A8, 0xFF000000, "4-bit alpha 0xF widens to 0xFF"},
        {EPF_A4R4G4B4, 0x7A5C, EPF_R8G8B8A8, 0x77CC55AA, "4-bit channels repeat"},
        {EPF_A1R5G5B5, 0x8000, EPF_A4R4G4B4, 0xF000, "1-bit alpha widens to 0xF"},
        {EPF_A1R5G5B5, 0x7FFF, EPF_A4R4G4B4, 0x0FFF, "clear alpha stays clear"},
        {EPF_R8G8B8A8, 0x78563412, EPF_A4R4G4B4, 0x7135, "the top 4 bits of each channel"},
        {EPF_R8G8B8A8, 0x78563412, EPF_R5G6B5, 0x11AA, "top 5, 6 and 5 bits"},
        {EPF_R8G8B8A8, 0x78563412, EPF_R5G5B5A1, 0x1194, "top bits, alpha 0x78 keeps its top bit 0"},
        {EPF_A8L8, 0xABCD, EPF_R5G6B5, 0xAD55, "the luminance's top bits in all three fields"},
        {EPF_L8, 0x9C, EPF_A8L8, 0x9CFF, "a missing alpha is filled"},
        {EPF_L8, 0xFF, EPF_R5G6B5, 0xFFFF, "luminance into colour"},
        {EPF_L8, 0xAB, EPF_L16, 0xABAB, "8 to 16 bits replicates"},
        {EPF_L16, 0xABCD, EPF_L8, 0xAB, "16 to 8 bits keeps the top byte"},
        {EPF_R8G8B8, 0x563412, EPF_R8G8B8A8, 0xFF563412, "alpha 0xFF"},
        {EPF_R8G8B8, 0x563412, EPF_R5G6B5, 0x11AA, "3-byte pixels through the channel rule"},
        {EPF_R8G8B8A8, 0x78563412, EPF_B8G8R8, 0x123456, "alpha dropped, bytes reordered"},
        {EPF_B8G8R8A8, 0x78563412, EPF_A8B8G8R8, 0x56341278, "bytes reordered"},
        {EPF_R5G6B5, 0xF800, EPF_B8G8R8, 0xFF0000, "a 3-byte destination"},
        {EPF_R4G4B4A4, 0xA00F, EPF_A2B10G10R10, 0xC00002AA, "4 to 10 bits through the expansion table"},
        {EPF_A2B10G10R10, 0x40000000, EPF_R8G8B8A8, 0x55000000, "2-bit alpha widens through its table"},
        {EPF_DEPTH24, 0xABCDEF00, EPF_DEPTH16, 0xABCD, "the top 16 depth bits"},
        {EPF_A8, 0x80, EPF_R8G8B8A8, 0x80000000, "colour the source lacks is 0"},
    };
    for (const SPixelCase& c : cases) {
        EXPECT_EQ(convertOne(c.from, c.value, c.to), c.expected)
            << std::hex << getPixelFormatName(c.from) << " 0x" << c.value << " to " << getPixelFormatName(c.to) << ": "
            << c.why;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(PixelConversionTest, LuminanceIsTheWeightedSumInSinglePrecision) {
    // The weights are 0.30, 0.59 and 0.11, and the sum is cut, not rounded: red gives 76.5 and is
    // stored as 76, green 150.45 as 150. With no blue channel white reaches only 0.89 x 255 =
    // 226.95, stored as 226. The 16-bit case scales to 65535 instead of 255.
    const SPixelCase cases[] = {
        {EPF_R5G6B5, 0xFFFF, EPF_L8, 255, "white"},
        {EPF_R5G6B5, 0xFFFF, EPF_L16, 65535, "white, 16 bits"},
        {EPF_R5G6B5, 0xF800, EPF_L8, 76, "pure red: 0.30 x 255"},
        {EPF_R5G6B5, 0xF800, EPF_L8A8, 0xFF4C, "no source alpha: alpha 255"},
        {EPF_R8G8B8A8, 0x80FF0000, EPF_A8L8, 0x1C80, "pure blue 0.11 x 255 = 28, alpha kept"},
        {EPF_R8G8B8, 0x00FF00, EPF_L8, 150, "pure green 0.59 x 255"},
        {EPF_A1R5G5B5, 0x0000, EPF_L8A8, 0x0000, "1-bit alpha 0"},
        {EPF_A1R5G5B5, 0x8000, EPF_L8A8, 0xFF00, "1-bit alpha 1 scales to 255"},
        {EPF_DEPTH24_STENCIL8, 0xFFFFFFFF, EPF_L8, 226, "a missing blue channel counts 0"},
    };
    for (const SPixelCase& c : cases) {
        EXPECT_EQ(convertOne(c.from, c.value, c.to), c.expected)
            << getPixelFormatName(c.from) << " to " << getPixelFormatName(c.to) << ": " << c.why;
    }
    EXPECT_TRUE(messages().empty());
}

// The message is the full logged text, with the hint after " | " where there is one.
struct SRefusal {
    E_PIXEL_FORMAT from;
    E_PIXEL_FORMAT to;
    const char* message; // null: refused without a message
};

TEST_F(PixelConversionTest, RefusedPairsSayWhy) {
    const char* luminance = "conversion to luminance from float format not implemented yet";
    const char* floating = "handling floating point conversion (except swizzle from RGBA to RGB with same component "
                           "type) not implemented yet";
    // The luminance text also comes up for sources without colour, A8 and STENCIL8, and for the
    // float destination LF. When the source is itself a luminance format, as from LF to L8, the
    // general floating point text appears instead.
    const SRefusal cases[] = {
        {EPF_A8, EPF_L8, luminance},
        {EPF_STENCIL8, EPF_A8L8, luminance},
        {EPF_RGBA16F, EPF_L8, luminance},
        {EPF_R8G8B8A8, EPF_LF, luminance},
        {EPF_LF, EPF_L8, floating},
        {EPF_RGB16F, EPF_RGBA16F, floating},
        {EPF_R8G8B8A8, EPF_RGBA32F, floating},
        {EPF_L8A8, EPF_L8, nullptr},
        {EPF_STENCIL1, EPF_R8G8B8A8, nullptr},
        {EPF_R8G8B8A8, EPF_STENCIL4, nullptr},
        {EPF_R8G8B8A8, EPF_COMPRESSED_RGB8_ETC, "Compressed destination format not supported | COMPRESSED_RGB8_ETC"},
        {EPF_R8G8B8A8, EPF_UNKNOWN, nullptr},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, EPF_R8G8B8A8, "decompression of DXT formats not implemented"},
    };
    for (const SRefusal& c : cases) {
        // Clearing here lets each case be compared with its own messages alone.
        sink->messages.clear();
        // The widest case, 2 x 2 pixels of RGBA32F, needs 4 x 16 = 64 bytes.
        uint8_t source[64] = {};
        uint8_t destination[64] = {};
        EXPECT_FALSE(convertPixels(c.from, source, 0, c.to, destination, 0, 2, 2, false))
            << getPixelFormatName(c.from) << " to " << getPixelFormatName(c.to);
        // A null message becomes an empty list, so a silent refusal fails the test if anything is
        // logged.
        const std::vector<std::string> expected =
            c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(messages(), expected) << getPixelFormatName(c.from) << " to " << getPixelFormatName(c.to);
    }
    uint8_t half[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t out[12] = {};
    // Dropping alpha between float formats of the same component type is allowed. Each source
    // pixel has 8 bytes and each destination pixel 6, so bytes 7, 8, 15 and 16 vanish.
    EXPECT_TRUE(convertPixels(EPF_RGBA16F, half, 0, EPF_RGB16F, out, 0, 2, 1, false));
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));
}

// Lossless pairs convert there and back to the same bytes, also through a flipped and an in-place pass.
TEST_F(PixelConversionTest, LosslessPairsRoundTrip) {
    // The first format of each pair is never the wider one, so every value it holds survives.
    const std::pair<E_PIXEL_FORMAT, E_PIXEL_FORMAT> pairs[] = {
        {EPF_R8G8B8A8, EPF_B8G8R8A8},
        {EPF_R8G8B8A8, EPF_A8R8G8B8},
        {EPF_A8B8G8R8, EPF_B8G8R8A8},
        {EPF_R8G8B8, EPF_B8G8R8},
        {EPF_R5G6B5, EPF_R8G8B8A8},
        {EPF_R5G6B5, EPF_R8G8B8},
        {EPF_R4G4B4A4, EPF_R8G8B8A8},
        {EPF_A4R4G4B4, EPF_R4G4B4A4},
        {EPF_A1R5G5B5, EPF_R5G5B5A1},
        {EPF_R5G5B5A1, EPF_B8G8R8A8},
        {EPF_L8, EPF_L16},
        {EPF_L8A8, EPF_A8L8},
        {EPF_A2B10G10R10, EPF_A2B10G10R10},
    };
    // Both sizes are odd on purpose: 5 pixels are no multiple of four, and 7 rows leave a middle
    // one that a flip keeps in place.
    constexpr uint32_t kWidth = 5;
    constexpr uint32_t kHeight = 7;
    uint32_t seed = 1;
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(::testing::Message() << getPixelFormatName(first) << " and " << getPixelFormatName(second));
        const uint32_t firstPitch = getPixelFormatPitch(first, kWidth);
        const uint32_t secondPitch = getPixelFormatPitch(second, kWidth);
        // Each pair gets its own seed and so its own bytes.
        const Bytes original = randomBytes(firstPitch * kHeight, seed++);
        Bytes middle(secondPitch * kHeight);
        Bytes back(firstPitch * kHeight);
        ASSERT_TRUE(convertPixels(first, original.data(), 0, second, middle.data(), 0, kWidth, kHeight, false));
        ASSERT_TRUE(convertPixels(second, middle.data(), 0, first, back.data(), 0, kWidth, kHeight, false));
        EXPECT_EQ(back, original);

        // Flipping twice restores the rows; flipping once reverses them.
        ASSERT_TRUE(convertPixels(first, original.data(), 0, second, middle.data(), 0, kWidth, kHeight, true));
        // The way back is not flipped, so row 0 of the result must equal row 6 of the original.
        ASSERT_TRUE(convertPixels(second, middle.data(), 0, first, back.data(), 0, kWidth, kHeight, false));
        for (uint32_t row = 0; row < kHeight; ++row) {
            EXPECT_EQ(std::memcmp(&back[row * firstPitch], &original[(kHeight - 1 - row) * firstPitch], firstPitch), 0)
                << "row " << row;
        }

        // In place (same pixel size): the same result as out of place, flipped or not.
        if (firstPitch == secondPitch) {
            for (const bool flip : {false, true}) {
                Bytes expected(secondPitch * kHeight);
                ASSERT_TRUE(
                    convertPixels(first, original.data(), 0, second, expected.data(), 0, kWidth, kHeight, flip));
                // The conversion overwrites its input, so it works on a fresh copy and the
                // original stays whole for the second round. The result made out of place serves
                // as the reference.
                Bytes inPlace = original;
                ASSERT_TRUE(convertPixels(first, inPlace.data(), 0, second, inPlace.data(), 0, kWidth, kHeight, flip));
                EXPECT_EQ(inPlace, expected) << "in place, flip " << flip;
            }
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(PixelConversionTest, SameFormatCopiesBlocksAndFlipsRows) {
    // Two L8A8 pixels take 4 bytes, so these 12 bytes are three rows.
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Bytes destination(12);
    ASSERT_TRUE(convertPixels(EPF_L8A8, source.data(), 0, EPF_L8A8, destination.data(), 0, 2, 3, false));
    EXPECT_EQ(destination, source);
    ASSERT_TRUE(convertPixels(EPF_L8A8, source.data(), 0, EPF_L8A8, destination.data(), 0, 2, 3, true));
    EXPECT_EQ(destination, (Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));

    // Pitches wider than the rows: only the rows' bytes move.
    Bytes padded(3 * 6, 0xEE);
    // The 0xEE bytes mark the padding: destination rows start at 0, 6 and 12, and the last two
    // bytes of each must survive.
    ASSERT_TRUE(convertPixels(EPF_L8A8, source.data(), 4, EPF_L8A8, padded.data(), 6, 2, 3, false));
    EXPECT_EQ(padded, (Bytes{1, 2, 3, 4, 0xEE, 0xEE, 5, 6, 7, 8, 0xEE, 0xEE, 9, 10, 11, 12, 0xEE, 0xEE}));

    // In place with flip: rows 0 and 2 exchanged, row 1 kept; without flip nothing is touched.
    Bytes image = source;
    // Source and destination are one buffer, so rows must be exchanged in pairs; copying row 2
    // over row 0 outright would lose row 0.
    ASSERT_TRUE(convertPixels(EPF_L8A8, image.data(), 0, EPF_L8A8, image.data(), 0, 2, 3, true));
    EXPECT_EQ(image, (Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
    ASSERT_TRUE(convertPixels(EPF_L8A8, image.data(), 0, EPF_L8A8, image.data(), 0, 2, 3, false));
    EXPECT_EQ(image, (Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));

    // A compressed image 2 rows high has one row of blocks.
    const Bytes block = randomBytes(16, 7);
    Bytes copied(16, 0);
    // DXT1 packs 4 x 4 pixels into 8 bytes. A width of 8 is two blocks and a height of 2 rounds up
    // to one row, which makes the 16 bytes.
    ASSERT_TRUE(convertPixels(EPF_COMPRESSED_RGB_S3TC_DXT1, block.data(), 0, EPF_COMPRESSED_RGB_S3TC_DXT1,
                              copied.data(), 0, 8, 2, false));
    EXPECT_EQ(copied, block);
    EXPECT_TRUE(messages().empty());

    // Three refusals, each with its own message: flipping blocks would mean reordering pixels
    // inside them, and working in place needs equal row pitches (4 against 6 here) as well as
    // equal pixel sizes (4 bytes against 3).
    EXPECT_FALSE(convertPixels(EPF_COMPRESSED_RGB_S3TC_DXT1, block.data(), 0, EPF_COMPRESSED_RGB_S3TC_DXT1,
                               copied.data(), 0, 8, 4, true));
    EXPECT_FALSE(convertPixels(EPF_L8A8, image.data(), 4, EPF_L8A8, image.data(), 6, 2, 3, true));
    EXPECT_FALSE(convertPixels(EPF_R8G8B8A8, image.data(), 0, EPF_R8G8B8, image.data(), 0, 1, 2, false));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"flipping compressed pixel format not supported",
                                        "Bad conversion parameters | in-place conversion with different pitch",
                                        "in place conversion with different format pitches not supported"}));
}

// A block of individual base colours (R, G, B 8 and 4 as 4-bit values), tables 0 and 1, no flip; pixel 0
// (column 0, row 0) has index 3 and every other pixel index 0.
const uint8_t kIndividualBlock[8] = {0x84, 0x84, 0x84, 0x04, 0x00, 0x01, 0x00, 0x01};

TEST_F(PixelConversionTest, ETC1DecodesToHandComputedPixels) {
    // The 4-bit base colours 8 and 4 widen to 0x88 and 0x44. Table 0 offers offsets of 2 and 8
    // either way, table 1 starts with 5. Index 0 adds the small offset and index 3 subtracts the
    // large one, so pixel (0, 0) is 0x88 - 8 = 0x80 and the rest of the left half 0x8A.
    uint8_t pixels[4 * 4 * 3] = {};
    ASSERT_TRUE(convertPixels(EPF_COMPRESSED_RGB8_ETC, kIndividualBlock, 0, EPF_R8G8B8, pixels, 0, 4, 4, false));
    // Returns the red byte only; a row is 4 pixels of 3 bytes.
    const auto at = [&](int x, int y) { return pixels[(y * 4 + x) * 3]; };
    EXPECT_EQ(at(0, 0), 0x88 - 8); // first sub-block, -b of table 0
    EXPECT_EQ(at(0, 1), 0x88 + 2); // +a of table 0
    EXPECT_EQ(at(1, 3), 0x88 + 2);
    EXPECT_EQ(at(2, 0), 0x44 + 5); // right half: second sub-block, +a of table 1
    EXPECT_EQ(at(3, 3), 0x44 + 5);
    EXPECT_EQ(pixels[1], pixels[0]); // grey: G and B follow R
    EXPECT_EQ(pixels[2], pixels[0]);

    // Flipped into RGBA: the first source row is the last destination row, alpha opaque.
    uint8_t rgba[4 * 4 * 4] = {};
    ASSERT_TRUE(convertPixels(EPF_COMPRESSED_RGB8_ETC, kIndividualBlock, 0, EPF_R8G8B8A8, rgba, 0, 4, 4, true));
    // Row 3 of the output holds source row 0, so the one pixel with index 3 turns up at the bottom
    // left.
    EXPECT_EQ(rgba[(3 * 4 + 0) * 4], 0x88 - 8);
    EXPECT_EQ(rgba[(3 * 4 + 0) * 4 + 3], 0xFF);
    EXPECT_EQ(rgba[(0 * 4 + 2) * 4], 0x44 + 5);

    // Sizes that are not whole blocks write only the pixels inside.
    uint8_t small[3 * 2 * 3 + 1] = {};
    // The image takes 3 x 2 x 3 = 18 bytes, and the extra byte behind it is a guard that shows a
    // write past the end.
    small[sizeof small - 1] = 0xEE;
    ASSERT_TRUE(convertPixels(EPF_COMPRESSED_RGB8_ETC, kIndividualBlock, 0, EPF_R8G8B8, small, 0, 3, 2, false));
    EXPECT_EQ(small[sizeof small - 1], 0xEE);
    // Column 2 is already in the right half, so the last pixel inside the image comes from the
    // second sub-block.
    EXPECT_EQ(small[(1 * 3 + 2) * 3], 0x44 + 5);
}

// PVRTC blocks made of one colour word and one modulation word each.
Bytes pvrtcImage(uint32_t blocks, uint32_t modulation, uint32_t colour) {
    // The modulation word comes first in a block, the colour word second. All blocks are alike, so
    // the twiddled order in which the decoder fetches them has no effect on the result.
    Bytes data(blocks * 8);
    for (uint32_t block = 0; block < blocks; ++block) {
        std::memcpy(&data[block * 8], &modulation, 4);
        std::memcpy(&data[block * 8 + 4], &colour, 4);
    }
    return data;
}

TEST_F(PixelConversionTest, PVRTCBlendsItsTwoColoursByTheModulation) {
    // Colour A opaque black, colour B opaque white.
    const uint32_t blackAndWhite = 0x8000 | 0x80000000u | (0x7FFFu << 16);
    // Each pixel has two modulation bits, and with the colour word's lowest bit clear the values 0
    // to 3 weigh colour B by 0, 3, 5 and 8 eighths. The word 0x55555555 is value 1 throughout and
    // gives 255 x 3 / 8 = 95 in integer arithmetic; 0xAAAAAAAA gives 159.
    struct SCase {
        uint32_t modulation;
        uint8_t grey;
    } cases[] = {{0x00000000, 0}, {0xFFFFFFFF, 255}, {0x55555555, 255 * 3 / 8}, {0xAAAAAAAA, 255 * 5 / 8}};
    for (const SCase& c : cases) {
        // An 8 x 8 image at 4 bpp is 2 x 2 blocks of 4 x 4 pixels. Blending between equal
        // neighbours changes nothing, so one grey is expected everywhere.
        const Bytes data = pvrtcImage(4, c.modulation, blackAndWhite);
        Bytes pixels(8 * 8 * 4);
        ASSERT_TRUE(
            convertPixels(EPF_COMPRESSED_RGB_PVRTC_4BPP, data.data(), 0, EPF_R8G8B8A8, pixels.data(), 0, 8, 8, false));
        for (uint32_t i = 0; i < 64; ++i) {
            ASSERT_EQ(pixels[i * 4], c.grey) << std::hex << c.modulation << " pixel " << i;
            ASSERT_EQ(pixels[i * 4 + 3], 255);
        }
    }
    // Packed RGBA output takes the direct path, which logs nothing.
    EXPECT_TRUE(messages().empty());

    // An 8 x 8 image at 2 bpp reads two block columns; pure red everywhere decodes to red, here through the slow
    // path into RGB.
    const uint32_t red = 0x8000 | (31u << 10) | 0x80000000u | (31u << 26);
    const Bytes data = pvrtcImage(4, 0x12345678, red);
    Bytes pixels(8 * 8 * 3);
    ASSERT_TRUE(
        convertPixels(EPF_COMPRESSED_RGB_PVRTC_2BPP, data.data(), 0, EPF_R8G8B8, pixels.data(), 0, 8, 8, false));
    for (uint32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(pixels[i * 3], 255);
        ASSERT_EQ(pixels[i * 3 + 1], 0);
    }
    // The slow path is only reported; the conversion above still succeeded.
    EXPECT_EQ(messages(), (std::vector<std::string>{"slow path decompression | destination is not R8G8B8A8 or does "
                                                    "not have the \"natural\" pitch of that format"}));
    // Without this the slow path message would still be in the list compared next.
    sink->messages.clear();
    EXPECT_FALSE(
        convertPixels(EPF_COMPRESSED_RGB_PVRTC_2BPP, data.data(), 64, EPF_R8G8B8A8, pixels.data(), 0, 8, 8, false));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"decompressing PVRTC formats with non \"natural\" pitch size not supported"}));
}

TEST_F(PixelConversionTest, ConversionRecordsFollowTheChannelWidths) {
    // The same record is filled three times in this test, so values left from an earlier pair,
    // such as the mask and the alpha fill, have to be overwritten by the next call.
    SPixelConversionReplication replication;
    initPixelConversionReplication(replication, EPF_R5G6B5, EPF_R8G8B8A8);
    // Widening 5 to 8 bits: the field moves up by 3 and its top 3 bits repeat below.
    EXPECT_EQ(replication.rightShift[0], 11);
    EXPECT_EQ(replication.leftShift[0], 3);
    EXPECT_EQ(replication.replicationMask[0], 0xE000u);
    EXPECT_EQ(replication.replicationRightShift[0], 13);
    EXPECT_EQ(replication.replicationLeftShift[0], 0);
    // The source has no alpha and the destination does, so these bits are set in every pixel.
    EXPECT_EQ(replication.alphaFill, 0xFF000000u);
    EXPECT_EQ(replication.alphaTable, nullptr);

    initPixelConversionReplication(replication, EPF_R8G8B8A8, EPF_R5G6B5);
    // Narrowing: the top bits move down; nothing repeats.
    EXPECT_EQ(replication.rightShift[1], 8 + 2);
    EXPECT_EQ(replication.leftShift[1], 5);
    EXPECT_EQ(replication.replicationMask[1], 0u);
    // R5G6B5 has no alpha bits to fill.
    EXPECT_EQ(replication.alphaFill, 0u);

    initPixelConversionReplication(replication, EPF_A1R5G5B5, EPF_A4R4G4B4);
    EXPECT_EQ(replication.alphaTable, getPixelExpansionTable(1));
    EXPECT_EQ(replication.alphaTableShift, 12);
    // Entries are 16 bits wide and repeat the index across them: 01 in two bits gives 0x5555, 3 in
    // four bits gives 0x3333. There is no table for three bits, and the answer is null.
    EXPECT_EQ(getPixelExpansionTable(2)[1], 0x5555);
    EXPECT_EQ(getPixelExpansionTable(4)[3], 0x3333);
    EXPECT_EQ(getPixelExpansionTable(3), nullptr);
}

TEST_F(PixelConversionTest, PalettesUnpackMostSignificantIndexFirst) {
    // Palette of two 16-bit entries; one bit per index, 10 pixels per row, each row on its own bytes.
    const uint16_t palette[2] = {0x1111, 0x2222};
    // Ten one-bit indices take 2 bytes, and the next row starts on a new byte. In row 0 the bits
    // 10110000 11 pick b a b b a a a a b b; the six bits left over are ignored, even in row 1
    // where they are all ones.
    const uint8_t indices[2 * 2] = {0b10110000, 0b11000000, 0b01000000, 0b01111111};
    uint16_t pixels[2 * 10] = {};
    ASSERT_TRUE(unpackPalettizedPixels(indices, 2, 1, EPF_R5G6B5, palette, pixels, 20, 10, 2, false));
    const uint16_t a = 0x1111;
    const uint16_t b = 0x2222;
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 10), (std::vector<uint16_t>{b, a, b, b, a, a, a, a, b, b}));
    EXPECT_EQ(std::vector<uint16_t>(pixels + 10, pixels + 20), (std::vector<uint16_t>{a, b, a, a, a, a, a, a, a, b}));

    // Four bits per index, flipped: the first row lands last.
    const uint32_t colours[16] = {0, 0xAABBCCDD, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x01020304};
    // The high nibble is the left pixel: row 0 picks entries 1 and 15, row 1 entries 15 and 1.
    // After the flip row 1 comes first.
    const uint8_t nibbles[2] = {0x1F, 0xF1};
    uint32_t wide[4] = {};
    ASSERT_TRUE(unpackPalettizedPixels(nibbles, 1, 4, EPF_R8G8B8A8, colours, wide, 8, 2, 2, true));
    EXPECT_EQ(std::vector<uint32_t>(wide, wide + 4),
              (std::vector<uint32_t>{0x01020304, 0xAABBCCDD, 0xAABBCCDD, 0x01020304}));
    EXPECT_TRUE(messages().empty());

    // Refused in turn: an index width of 3 bits, a palette with 3-byte entries, and unpacking into
    // the buffer that holds the indices.
    EXPECT_FALSE(unpackPalettizedPixels(indices, 2, 3, EPF_R5G6B5, palette, pixels, 20, 10, 2, false));
    EXPECT_FALSE(unpackPalettizedPixels(indices, 2, 8, EPF_R8G8B8, palette, pixels, 20, 2, 2, false));
    Bytes buffer(8);
    EXPECT_FALSE(unpackPalettizedPixels(buffer.data(), 2, 8, EPF_L8, palette, buffer.data(), 2, 2, 2, false));
    EXPECT_EQ(messages(), (std::vector<std::string>{"invalid bpp value | should be 1, 2, 4 or 8",
                                                    "palette format not supported | R8G8B8",
                                                    "in-place unpacking of palettized image not supported"}));
}

TEST_F(PixelConversionTest, EndiannessSwapsEachComponent) {
    Bytes shorts = {1, 2, 3, 4, 5, 6};
    // R5G6B5 counts as one 2-byte unit, so bytes swap in pairs. Source and destination may be the
    // same buffer.
    ASSERT_TRUE(swapPixelDataEndianness(EPF_R5G6B5, shorts.data(), 6, false, shorts.data()));
    EXPECT_EQ(shorts, (Bytes{2, 1, 4, 3, 6, 5}));

    const Bytes words = {1, 2, 3, 4, 5, 6};
    Bytes out(6, 0xEE);
    // Components of RGBA32F have 4 bytes. Six bytes hold one whole component, and the two left
    // over are not written.
    ASSERT_TRUE(swapPixelDataEndianness(EPF_RGBA32F, words.data(), 6, false, out.data()));
    EXPECT_EQ(out, (Bytes{4, 3, 2, 1, 0xEE, 0xEE}));

    // Refusals leave the output as it was, which the last check confirms: a format with one-byte
    // components, R5G6B5 with the fourth argument true, and a compressed format.
    EXPECT_FALSE(swapPixelDataEndianness(EPF_R8G8B8A8, words.data(), 6, false, out.data()));
    EXPECT_FALSE(swapPixelDataEndianness(EPF_R5G6B5, words.data(), 6, true, out.data()));
    EXPECT_FALSE(swapPixelDataEndianness(EPF_COMPRESSED_RGB8_ETC, words.data(), 6, false, out.data()));
    EXPECT_EQ(out, (Bytes{4, 3, 2, 1, 0xEE, 0xEE}));
}

TEST_F(PixelConversionTest, CopiesAreClippedToTheDestination) {
    // A 4 x 2 L8 source into a 4 x 3 destination.
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    const core::dimension2d<uint32_t> sourceSize(4, 2);
    const core::dimension2d<uint32_t> destinationSize(4, 3);
    Bytes destination(12, 0);
    // At x = -3 the first three source columns fall off the left edge, and only the fourth, 4 and
    // 8, lands in column 0.
    copyPixels(source.data(), EPF_L8, 4, sourceSize, destination.data(), EPF_L8, 4, destinationSize, {-3, 0});
    EXPECT_EQ(destination, (Bytes{4, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));

    destination.assign(12, 0);
    // Only two columns and one row remain from (2, 2) on, so just the pixels 1 and 2 arrive.
    copyPixels(source.data(), EPF_L8, 4, sourceSize, destination.data(), EPF_L8, 4, destinationSize, {2, 2});
    EXPECT_EQ(destination, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));

    destination.assign(12, 0);
    // Both positions lie wholly outside, one to the right and one below, and nothing may be
    // written.
    copyPixels(source.data(), EPF_L8, 4, sourceSize, destination.data(), EPF_L8, 4, destinationSize, {5, 0});
    copyPixels(source.data(), EPF_L8, 4, sourceSize, destination.data(), EPF_L8, 4, destinationSize, {0, 9});
    EXPECT_EQ(destination, Bytes(12, 0));

    // A clip rectangle bounds the copy; a source rectangle picks part of the source; formats convert.
    const core::rect<int32_t> clip(1, 0, 3, 3);
    Bytes wide(4 * 3 * 2, 0);
    copyPixelRect(source.data(), EPF_L8, 4, sourceSize, wide.data(), EPF_L8A8, 8, destinationSize, {0, 1},
                  core::rect<int32_t>(0, 0, 4, 2), &clip);
    EXPECT_EQ(wide, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255, 3, 255, 0, 0, 0, 0, 6, 255, 7, 255, 0, 0}));
}

// The whole source lands at the rectangle's top left, converted, and is cut by the rectangle and the destination.
TEST_F(PixelConversionTest, CopiesIntoARectangleConvertAndStayInsideIt) {
    // 2 x 2 R8G8B8A8 pixels (bytes red, green, blue, alpha) into a 3 x 3 B8G8R8A8 image (blue, green, red, alpha).
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const core::dimension2d<uint32_t> sourceSize(2, 2);
    const core::dimension2d<uint32_t> destinationSize(3, 3);
    const Bytes none(4, 0);
    // Cuts one 4-byte pixel out of an image that is 3 pixels wide.
    const auto pixel = [](const Bytes& image, int x, int y) {
        return Bytes(image.begin() + (y * 3 + x) * 4, image.begin() + (y * 3 + x) * 4 + 4);
    };

    Bytes destination(3 * 3 * 4, 0);
    copyPixelsToRect(source.data(), EPF_R8G8B8A8, 8, sourceSize, destination.data(), EPF_B8G8R8A8, 12,
                     destinationSize, core::rect<int32_t>(1, 0, 3, 2));
    EXPECT_EQ(pixel(destination, 0, 0), none);
    EXPECT_EQ(pixel(destination, 1, 0), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(pixel(destination, 2, 0), (Bytes{7, 6, 5, 8}));
    EXPECT_EQ(pixel(destination, 1, 1), (Bytes{11, 10, 9, 12}));
    EXPECT_EQ(pixel(destination, 2, 1), (Bytes{15, 14, 13, 16}));
    EXPECT_EQ(pixel(destination, 1, 2), none);

    // A rectangle one pixel wide takes the first column only; one reaching past the image is cut by it.
    destination.assign(3 * 3 * 4, 0);
    // This copy and the next draw into the same image without a reset between them; their
    // rectangles do not overlap, so one set of checks covers both.
    copyPixelsToRect(source.data(), EPF_R8G8B8A8, 8, sourceSize, destination.data(), EPF_B8G8R8A8, 12,
                     destinationSize, core::rect<int32_t>(0, 0, 1, 2));
    // From (2, 2) only one pixel of the image is left, so just the source's top left pixel fits,
    // although the rectangle is 4 x 4.
    copyPixelsToRect(source.data(), EPF_R8G8B8A8, 8, sourceSize, destination.data(), EPF_B8G8R8A8, 12,
                     destinationSize, core::rect<int32_t>(2, 2, 6, 6));
    EXPECT_EQ(pixel(destination, 0, 0), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(pixel(destination, 1, 0), none);
    EXPECT_EQ(pixel(destination, 0, 1), (Bytes{11, 10, 9, 12}));
    EXPECT_EQ(pixel(destination, 2, 2), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(pixel(destination, 1, 2), none);
}

TEST_F(PixelConversionTest, TwiddledIndicesInterleaveYBelowX) {
    // Bits alternate from the lowest up, y before x, for as many bits as the shorter side has; the
    // rest of the longer coordinate goes above them. For 8 x 2 and (5, 1), one bit of each gives
    // 3, and the remaining 5 >> 1 = 2 is placed at bit 2 for 8 more, so 11. With a side of 1
    // nothing interleaves and the index is the coordinate itself.
    struct SCase {
        uint32_t width, height, x, y, index;
    } cases[] = {{4, 4, 1, 0, 2},  {4, 4, 0, 1, 1}, {4, 4, 3, 3, 15}, {8, 2, 5, 1, 11},
                 {2, 8, 1, 5, 11}, {1, 1, 0, 0, 0}, {16, 1, 7, 0, 7}};
    for (const SCase& c : cases) {
        EXPECT_EQ(getTwiddledIndex(c.width, c.height, c.x, c.y), c.index)
            << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")";
    }

    // Copying PVRTC blocks moves each 8-byte block to its twiddled place: a 16 x 16 image at 4 bpp (4 x 4
    // blocks) copies its top-right 8 x 8 quarter to the top-left of an 8 x 8 image.
    Bytes source(16 * 8);
    // Every byte of a block holds the block's own stored index, so a copied block tells where it
    // came from.
    for (uint32_t block = 0; block < 16; ++block) {
        std::memset(&source[block * 8], static_cast<int>(block), 8);
    }
    Bytes destination(4 * 8, 0xEE);
    copyPixelRect(source.data(), EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {16, 16}, destination.data(),
                  EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {8, 8}, {0, 0}, core::rect<int32_t>(8, 0, 16, 8), nullptr);
    // Source blocks (2,0) (3,0) (2,1) (3,1) have twiddled indices 8, 10, 9, 11.
    EXPECT_EQ(destination[0], 8);
    EXPECT_EQ(destination[2 * 8], 10);
    EXPECT_EQ(destination[1 * 8], 9);
    EXPECT_EQ(destination[3 * 8], 11);
    // Other formats are not copied into PVRTC.
    Bytes untouched(4 * 8, 0xEE);
    // Even the RGB variant of the same bit depth counts as another format, so the 0xEE fill must
    // stay.
    copyPixelRect(source.data(), EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {16, 16}, untouched.data(),
                  EPF_COMPRESSED_RGB_PVRTC_4BPP, 0, {8, 8}, {0, 0}, core::rect<int32_t>(0, 0, 8, 8), nullptr);
    EXPECT_EQ(untouched, Bytes(4 * 8, 0xEE));
}

} // namespace

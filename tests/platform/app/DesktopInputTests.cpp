/*
 * Checks the two conversions a turned screen needs, for orientations 1 to 4. Points go from window
 * pixels to the points of a 320 x 480 portrait screen, and a picture goes the other way, from a
 * portrait frame stored bottom row first to one that stands as the window does, top row first.
 * Each test walks a table of orientations, and the two share no state.
 */
#include "platform/app/DesktopInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::app::CGPoint;
using platform::app::CGSize;
using platform::app::DesktopInput;

TEST(DesktopInput, WindowPixelsMapToScreenPointsThroughTheOrientation) {
    const DesktopInput input(CGSize{320.0f, 480.0f}, 2.0f, 0.5f); // one window pixel is one point
    EXPECT_FLOAT_EQ(input.windowSize(3).width, 480.0f);
    EXPECT_FLOAT_EQ(input.windowSize(3).height, 320.0f);
    EXPECT_FLOAT_EQ(input.windowSize(1).width, 320.0f);
    const struct {
        int orientation;
        CGPoint window, screen;
    } cases[] = {
        {1, {10, 20}, {10, 20}},   {2, {10, 20}, {310, 460}}, {3, {100, 50}, {270, 100}},
        {4, {100, 50}, {50, 380}}, {3, {0, 0}, {320, 0}},     {4, {0, 0}, {0, 480}},
    };
    // On this screen orientation 2 gives (320 - x, 480 - y), 3 gives (320 - y, x) and 4 gives (y,
    // 480 - x). So under 3 the window's (100, 50) becomes (270, 100).
    for (const auto& c : cases) {
        const CGPoint point = input.screenPoint(c.window, c.orientation);
        EXPECT_FLOAT_EQ(point.x, c.screen.x) << c.orientation;
        EXPECT_FLOAT_EQ(point.y, c.screen.y) << c.orientation;
    }
    // The point is reflected through the screen's centre: 320 - 100 = 220 and 480 - 100 = 380.
    const CGPoint mirrored = input.mirroredPoint(CGPoint{100.0f, 100.0f});
    EXPECT_FLOAT_EQ(mirrored.x, 220.0f);
    EXPECT_FLOAT_EQ(mirrored.y, 380.0f);
}

TEST(DesktopInput, ThePictureIsTurnedAsTheScreenStands) {
    // A 2 x 3 portrait frame read back bottom row first; pixel value = 10 * row-from-top + column.
    const int width = 2;
    const int height = 3;
    std::vector<uint8_t> bottomUp;
    for (int row = height - 1; row >= 0; --row) {
        for (int column = 0; column < width; ++column) {
            bottomUp.insert(bottomUp.end(), {static_cast<uint8_t>(10 * row + column), 0, 0, 255});
        }
    }
    const struct {
        int orientation;
        int width, height;
        std::vector<int> values; // top row first
    } cases[] = {
        {1, 2, 3, {0, 1, 10, 11, 20, 21}},
        {2, 2, 3, {21, 20, 11, 10, 1, 0}},
        {3, 3, 2, {1, 11, 21, 0, 10, 20}}, // the screen's top edge on the left
        {4, 3, 2, {20, 10, 0, 21, 11, 1}}, // the screen's top edge on the right
    };
    for (const auto& c : cases) {
        int turnedWidth = 0;
        int turnedHeight = 0;
        const std::vector<uint8_t> turned =
            DesktopInput::TurnPicture(bottomUp, width, height, c.orientation, turnedWidth, turnedHeight);
        ASSERT_EQ(turnedWidth, c.width) << c.orientation;
        ASSERT_EQ(turnedHeight, c.height) << c.orientation;
        std::vector<int> values;
        // A pixel has four bytes and its value sits in the first, so the loop steps by four.
        for (std::size_t i = 0; i < turned.size(); i += 4) {
            values.push_back(turned[i]);
        }
        EXPECT_EQ(values, c.values) << c.orientation;
    }
}

} // namespace

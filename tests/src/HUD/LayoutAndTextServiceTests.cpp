#include "HUD/LayoutScale.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// No engine device runs here: the viewport is the screen. Design points land on the viewport scaled evenly by the
// smaller scale and centred along the longer side.
TEST(LayoutServiceTest, DesignPointsAreScaledEvenlyAndCentred) {
    const struct {
        int32_t width, height;
        int32_t x, y;
        int32_t screenX, screenY;
        float scaleX, scaleY;
    } cases[] = {
        {480, 320, 240, 160, 240, 160, 1.0f, 1.0f},
        {960, 640, 240, 155, 480, 310, 2.0f, 2.0f},
        // 1136 x 640: s = 2, the 960 design pixels centred in 1136: 88 on each side.
        {1136, 640, 0, 320, 88, 640, 1136.0f / 480.0f, 2.0f},
        // 1024 x 768: s = 2.1333; 682 of 768 rows, 43 above.
        {1024, 768, 480, 0, 1024, 43, 1024.0f / 480.0f, 2.4f},
        // The size not known yet: design points stay as they are, the scales are 1.
        {-1, -1, 17, 23, 17, 23, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const ScreenSizeScope screen(c.width, c.height);
        EXPECT_EQ(LayoutToScreenX(c.x), c.screenX) << c.width << "x" << c.height;
        EXPECT_EQ(LayoutToScreenY(c.y), c.screenY) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(GetLayoutScaleX(), c.scaleX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(GetLayoutScaleY(), c.scaleY) << c.width << "x" << c.height;
    }
    EXPECT_EQ(GetVideoDriverTier(), 1) << "no driver, no second display";
}

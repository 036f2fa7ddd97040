#include "HUD/CStringTable.h"
#include "HUD/LayoutScale.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A table whose keys are given; index 0 up to the last key.
class KeyedTable : public CStringTable {
public:
    explicit KeyedTable(std::vector<const char*> keys) : m_keys(std::move(keys)) {}
    const char* GetKey(int index) const override {
        return index >= 0 && index < static_cast<int>(m_keys.size()) ? m_keys[static_cast<size_t>(index)] : "";
    }

private:
    std::vector<const char*> m_keys;
};

} // namespace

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

// A string id's key is copied by name, cut to the buffer with its zero, one trailing blank dropped.
TEST(StringTableTest, AKeyIsCopiedCutToTheBufferWithoutItsTrailingBlank) {
    const KeyedTable table({"STR_MENU_OK ", "STR_BACK", "STR_TWO  "});
    const struct {
        int index;
        size_t size;
        const char* copied;
    } cases[] = {
        {0, 32, "STR_MENU_OK"},
        {1, 32, "STR_BACK"},
        {1, 9, "STR_BACK"},
        {1, 5, "STR_"},
        {1, 6, "STR_B"},
        {2, 32, "STR_TWO "},
        {0, 12, "STR_MENU_OK"},
        {0, 1, ""},
        {3, 32, ""},
        {-1, 32, ""},
        // A cut that ends on a blank loses it too.
        {2, 9, "STR_TWO"},
    };
    for (const auto& c : cases) {
        char buffer[40];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        table.GetKeyName(c.index, buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.copied) << c.index << " into " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written beyond the buffer";
    }
    char untouched = 'x';
    table.GetKeyName(0, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

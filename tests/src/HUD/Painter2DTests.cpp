// The game's own 2-D painter writes and measures text in the sprite cache's font of the kind asked for.
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A font that notes what it was asked to draw and measures every text 7 pixels a byte.
class TextRecordingFont : public CFont {
public:
    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                        const char* /*caret*/, bool /*fade*/) override {
        drawn = text;
        at = {x, y, anchor, alpha, first, end};
        return 0;
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        width = static_cast<int>(std::string(text).size()) * 7;
        height = 12;
        return 1;
    }

    std::string drawn;
    struct {
        int x, y, anchor, alpha, first, end;
    } at{};
};

TEST(Painter2DTest, TextIsDrawnAndMeasuredInTheFontOfItsKindAndNothingWithoutIt) {
    CSpriteManager sprites;
    auto owned = std::make_unique<TextRecordingFont>();
    TextRecordingFont* medium = owned.get();
    sprites.AdoptSprite("font_medium", std::move(owned));
    CPainter2D& painter = CPainter2D::Get();

    painter.DrawText(1, "Loading", 300, 200, 0x22);
    EXPECT_EQ(medium->drawn, "Loading");
    EXPECT_EQ(medium->at.x, 300);
    EXPECT_EQ(medium->at.y, 200);
    EXPECT_EQ(medium->at.anchor, 0x22);
    EXPECT_EQ(medium->at.alpha, 255);
    EXPECT_EQ(medium->at.first, 0);
    EXPECT_EQ(medium->at.end, CFont::kWholeText) << "the whole text";
    EXPECT_EQ(painter.GetTextWidth(1, "Loading"), 49);

    // No big font is cached: nothing is drawn and the width is 0.
    medium->drawn.clear();
    painter.DrawText(0, "Loading", 300, 200, 0x22);
    EXPECT_TRUE(medium->drawn.empty());
    EXPECT_EQ(painter.GetTextWidth(0, "Loading"), 0);
    EXPECT_EQ(painter.GetTextWidth(1, nullptr), 0);
}

} // namespace

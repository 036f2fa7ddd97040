// The sprite button: its touch rectangle over both frames, its fades, and its text.
#include "Game/GameFonts.h"
#include "HUD/CAnimButton.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CCycleButton.h"
#include "HUD/CTextButton.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A font noting where each button text starts; each character is 10 pixels wide.
class ButtonTextFont : public CFont {
public:
    uint32_t DrawStringScrolling(const vantor::core::stringc& text, int x, int /*y*/, int anchor, int64_t /*timeMs*/,
                                 int /*left*/, int /*right*/, int alpha, int /*first*/, int /*end*/,
                                 const char* /*caret*/) override {
        drawn.push_back({text.c_str(), x, anchor, alpha, colour, outline, outlineColour});
        return 0;
    }
    uint32_t DrawString(const char* text, int x, int /*y*/, int anchor, int alpha, int /*first*/, int /*end*/,
                        const char* /*caret*/, bool /*fade*/) override {
        drawn.push_back({text, x, anchor, alpha, colour, outline, outlineColour});
        return 0;
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        width = 10 * static_cast<int>(std::string(text).size());
        height = 10;
        return width;
    }
    void SetColor(uint32_t value) override { colour = value; }
    uint32_t GetColor() const override { return colour; }
    void SetOutline(uint8_t on) override { outline = on; }
    uint8_t GetOutline() const override { return outline; }
    void SetOutlineColor(uint32_t value) override { outlineColour = value; }
    uint32_t GetOutlineColor() const override { return outlineColour; }
    struct SDrawn {
        std::string text;
        int x;
        int anchor;
        int alpha;
        uint32_t colour;
        uint8_t outline;
        uint32_t outlineColour;
    };
    std::vector<SDrawn> drawn;
    uint32_t colour = 0x01010101u;
    uint8_t outline = 0;
    uint32_t outlineColour = 0x02020202u;
};

// A button whose frames take 16 ms.
class SteadyButton : public CButtonSpr {
public:
    using CButtonSpr::CButtonSpr;
    int32_t GetFrameTime() const override { return 16; }
};

class SpriteButtonTest : public ::testing::Test {
protected:
    SpriteButtonTest() {
        // Frame 0 20 x 10, frame 1 30 x 14, frame 2 8 x 8.
        auto sheet = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>{{20, 10}, {30, 14}, {8, 8}});
        buttons = sheet.get();
        sprites.AdoptSprite("buttons.bsprite", std::move(sheet));
        auto text = std::make_unique<ButtonTextFont>();
        font = text.get();
        sprites.AdoptSprite(GetFontName(1, false), std::move(text));
    }

    ScreenSizeScope screen{480, 320};
    LevelTextHost texts;
    CSpriteManager sprites;
    RecordingSprite* buttons = nullptr;
    ButtonTextFont* font = nullptr;
};

// The touch rectangle holds both frames; once the frames or the flip are set, only the rest frame counts.
TEST_F(SpriteButtonTest, TheTouchRectangleCoversBothFramesUntilFramesOrFlipAreSet) {
    CButtonSpr button(100, 50, "buttons.bsprite", 0, 1);
    EXPECT_EQ(button.GetTouchRect().x1 - button.GetTouchRect().x0, 30);
    EXPECT_EQ(button.GetTouchRect().y1 - button.GetTouchRect().y0, 14);
    button.SetFlip(false);
    EXPECT_EQ(button.GetTouchRect().x1 - button.GetTouchRect().x0, 20);
    EXPECT_EQ(button.GetTouchRect().x0, 100);
    button.SetFrames(2, 1);
    EXPECT_EQ(button.GetTouchRect().x1 - button.GetTouchRect().x0, 8);
}

// Shown, the button fades in by the frame time: 16, 32 ... 240, then 255 on the 16th paint, and then paints
// with the alpha it is given.
TEST_F(SpriteButtonTest, ItFadesInByTheFrameTime) {
    const RecordingSprite::PaintScope scope;
    SteadyButton button(100, 50, "buttons.bsprite", 0, 1);
    button.SetShown(true);
    std::vector<int32_t> expected;
    for (int32_t alpha = 16; alpha <= 240; alpha += 16) {
        expected.push_back(alpha);
    }
    expected.push_back(255);
    expected.push_back(200);
    for (size_t paint = 0; paint < expected.size(); ++paint) {
        button.Paint(200);
    }
    std::vector<int32_t> painted;
    for (const RecordingSprite::SPaint& paint : buttons->Paints()) {
        painted.push_back(paint.alpha);
    }
    EXPECT_EQ(painted, expected);
}

// A hidden button (visible flag clear) paints no frame but still its text; an owned text with anchor 33 starts at
// the rectangle's left edge, one with anchor 34 at its centre.
TEST_F(SpriteButtonTest, TheTextShowsWithoutTheFrameAndOwnedTextsFollowTheAnchor) {
    const RecordingSprite::PaintScope scope;
    CButtonSpr button(100, 50, "buttons.bsprite", 0, 1);
    button.SetFlip(false);
    button.SetVisible(false);
    button.SetOwnedText("1");
    button.SetTextAnchor(33);
    button.Paint(255);
    button.SetTextAnchor(34);
    button.Paint(255);
    EXPECT_TRUE(buttons->Paints().empty());
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].text, "1");
    EXPECT_EQ(font->drawn[0].x, 100);
    EXPECT_EQ(font->drawn[1].x, 110);
    EXPECT_EQ(font->drawn[0].colour, 0xFFFFFFFFu) << "white until set";
    EXPECT_EQ(font->drawn[0].outline, 0);
}

TEST_F(SpriteButtonTest, TheLabelTakesItsColoursAndTheFontGetsItsOwnBack) {
    CButtonSpr button(100, 50, "buttons.bsprite", 0, 1);
    button.SetOwnedText("Go");
    button.SetTextColour(0xFFF4DA76u);
    button.SetOutlinedText(true, 0xFFFFFECBu);
    button.Paint(255);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].colour, 0xFFF4DA76u);
    EXPECT_EQ(font->drawn[0].outline, 1);
    EXPECT_EQ(font->drawn[0].outlineColour, 0xFFFFFECBu);
    EXPECT_EQ(font->colour, 0x01010101u);
    EXPECT_EQ(font->outline, 0);
    EXPECT_EQ(font->outlineColour, 0x02020202u);
}

// Each activation selects the next option and wraps; new options start again at the first. Without options, or
// asked for an index outside them, the button keeps what it shows.
TEST_F(SpriteButtonTest, ACycleButtonStepsThroughItsOptions) {
    texts.texts[{ILevelHost::kMainTextTable, 10}] = "A";
    texts.texts[{ILevelHost::kMainTextTable, 11}] = "B";
    CCycleButton cycle(100, 50, "buttons.bsprite", 0, 1, {10, 11});
    EXPECT_EQ(cycle.GetCurrentText(), "A");
    cycle.SetActivationForced(true);
    std::vector<std::string> shown;
    for (int activation = 0; activation < 3; ++activation) {
        cycle.Update();
        shown.push_back(cycle.GetCurrentText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"B", "A", "B"}));
    cycle.SetOptions({10, 11});
    EXPECT_EQ(cycle.GetCurrentText(), "A");
    cycle.SetIndex(2);
    cycle.SetIndex(-1);
    EXPECT_EQ(cycle.GetIndex(), 0);
    EXPECT_EQ(cycle.GetCurrentText(), "A");

    cycle.SetOptions({});
    cycle.Update();
    cycle.SetIndex(0);
    EXPECT_EQ(cycle.GetIndex(), 0);
    EXPECT_EQ(cycle.GetCurrentText(), "");
}

// A text button's touch rectangle is its text and 10 pixels around; its text is opaque whatever the alpha.
TEST_F(SpriteButtonTest, ATextButtonIsItsTextAndAlwaysOpaque) {
    texts.texts[{ILevelHost::kMainTextTable, 12}] = "Quit";
    CTextButton button(200, 100, 12, false, 34);
    EXPECT_EQ(button.GetTouchRect().x0, 200 - 20 - 10);
    EXPECT_EQ(button.GetTouchRect().x1, 200 + 20 + 10);
    button.Paint(0);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].text, "Quit");
    EXPECT_EQ(font->drawn[0].alpha, 255);
}

// An animated button on a sheet of three animations: idle (0), pressed (1), and an activation (2) of two frames
// of 100 ms; frames take 50 ms.
class SteadyAnimButton : public CAnimButton {
public:
    using CAnimButton::CAnimButton;
    int32_t GetFrameTime() const override { return 50; }
};

CSprite& AnimatedSheet(CSprite& sheet, std::string& bytes) {
    tools::SpriteSheet source;
    source.images = {"a.png"};
    source.modules = {{0, 0, 20, 20}};
    const uint16_t frame = source.AddFrame({{0, 0, 0, 0}});
    source.AddAnimation({{frame, 2}});
    source.AddAnimation({{frame, 2}});
    source.AddAnimation({{frame, 2}, {frame, 2}});
    bytes = tools::WriteSpriteSheet(source);
    EXPECT_TRUE(sheet.Load(ReadBytes(bytes).get()));
    return sheet;
}

// The activation animation plays to its end before the button reports the activation; a press meanwhile
// neither restarts it nor activates again, until Cancel re-arms the button.
TEST_F(SpriteButtonTest, AnAnimButtonPlaysItsActivationToTheEndOnce) {
    CSprite sheet;
    std::string bytes;
    SteadyAnimButton button(100, 50, &AnimatedSheet(sheet, bytes), 0, 1, 2);
    const auto tap = [&] {
        button.OnTouchBegan({105, 55}, &button);
        button.Update();
        button.OnTouchEnded({105, 55}, &button);
        button.Update();
    };
    button.OnTouchBegan({105, 55}, &button);
    button.Update();
    EXPECT_EQ(button.GetAnimation(), 1);
    // The click is taken once the button shows its idle animation again: a frame after the release.
    button.OnTouchEnded({105, 55}, &button);
    button.Update();
    button.Update();
    EXPECT_EQ(button.GetAnimation(), 2);
    EXPECT_FALSE(button.WasActivated());
    tap();
    EXPECT_EQ(button.GetAnimation(), 2);
    for (int frame = 0; frame < 4; ++frame) {
        button.Update();
    }
    EXPECT_TRUE(button.WasActivated());
    tap();
    EXPECT_EQ(button.GetAnimation(), 2) << "no second activation before the re-arm";
    EXPECT_TRUE(button.WasActivated()) << "nor a restart of the animation";

    button.Cancel();
    EXPECT_EQ(button.GetAnimation(), 0);
    EXPECT_FALSE(button.WasActivated());
}

} // namespace

// The side tab: activated once after any release or cancel of its finger, its fades by the frame time, its place
// on either screen edge (mirrored on the right) and its label.
#include "Menu/CSideTabButton.h"

#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/HUD/TouchControlSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A tab whose frames take the test's frame time.
class TimedTab : public CSideTabButton {
public:
    using CSideTabButton::CSideTabButton;
    int32_t GetFrameTime() const override { return frameTime; }
    int32_t frameTime = 16;
};

// Notes the texts drawn.
class NotingFont : public CFont {
public:
    uint32_t DrawString(const char* text, int x, int y, int /*anchor*/, int /*alpha*/, int /*first*/, int /*end*/,
                        const char* /*caret*/, bool /*fade*/) override {
        drawn.push_back({text, x, y});
        return 0;
    }
    struct SDrawn {
        std::string text;
        int x;
        int y;
    };
    std::vector<SDrawn> drawn;
};

// On a 480 x 320 screen (layout scale 1): frame 0 the tab (40 x 60), frame 1 its pressed look.
class SideTabTest : public TouchScreenTest {
protected:
    void SetUp() override {
        TouchScreenTest::SetUp();
        // The game made in the set-up reads its own texts; the test's take over.
        SetLevelHost(&texts);
        auto sheet = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>{{40, 60}, {40, 60}});
        tabs = sheet.get();
        sprites.AdoptSprite("tabs.bsprite", std::move(sheet));
        auto medium = std::make_unique<NotingFont>();
        font = medium.get();
        sprites.AdoptSprite(GetFontName(1, false), std::move(medium));
        texts.texts[{ILevelHost::kMainTextTable, 77}] = "CHAT";
    }
    void Tap(int16_t x, int16_t y) { root.OnTouchBegan({x, y}, &finger); }

    static inline int finger = 0;
    static inline int otherFinger = 0;
    LevelTextHost texts;
    CSpriteManager sprites;
    RecordingSprite* tabs = nullptr;
    NotingFont* font = nullptr;
};

TEST_F(SideTabTest, AnyReleaseOrCancelActivatesItOnceAtTheNextUpdate) {
    const struct {
        const char* what;
        void (*lift)(CRootTouchZone&, const void*);
    } cases[] = {
        {"lifted outside", [](CRootTouchZone& r, const void* t) { r.OnTouchEnded({300, 300}, t); }},
        {"lifted inside", [](CRootTouchZone& r, const void* t) { r.OnTouchEnded({20, 20}, t); }},
        {"cancelled outside", [](CRootTouchZone& r, const void* t) { r.OnTouchCancelled({300, 300}, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSideTabButton tab(0, 0, tabs, 0, 1, CSideTabButton::kNoLabel, 0);
        Tap(20, 20);
        EXPECT_TRUE(tab.IsPressed());
        root.OnTouchBegan({25, 25}, &otherFinger);
        root.OnTouchMoved({300, 300}, &finger);
        EXPECT_TRUE(tab.IsPressed()) << "held off the tab";
        c.lift(root, &finger);
        EXPECT_FALSE(tab.IsPressed());
        EXPECT_FALSE(tab.IsActivated()) << "not before the update";
        tab.Update();
        EXPECT_TRUE(tab.IsActivated());
        tab.Update();
        EXPECT_FALSE(tab.IsActivated()) << "once";
        root.OnTouchEnded({25, 25}, &otherFinger);
        tab.Update();
        EXPECT_FALSE(tab.IsActivated()) << "a second finger is not the tab's";
    }
}

// The pressed frame shows while a finger holds the tab.
TEST_F(SideTabTest, ThePressedFrameShowsWhileHeld) {
    const RecordingSprite::PaintScope scope;
    CSideTabButton tab(0, 0, tabs, 0, 1, CSideTabButton::kNoLabel, 0);
    tab.Paint(255);
    Tap(20, 20);
    tab.Paint(255);
    root.OnTouchEnded({20, 20}, &finger);
    tab.Paint(255);
    std::vector<int32_t> frames;
    for (const RecordingSprite::SPaint& paint : tabs->Paints()) {
        frames.push_back(paint.frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 0}));
}

// Fades run by the frame time; a fade landing exactly on 0 ends unregistered, disabled and reset in that frame,
// one landing exactly on 255 stays there.
TEST_F(SideTabTest, FadesRunByTheFrameTimeAndAFadeOutEndsUnregistered) {
    const RecordingSprite::PaintScope scope;
    TimedTab tab(0, 0, tabs, 0, 1, CSideTabButton::kNoLabel, 0);
    tab.frameTime = 85;
    tab.SetShown(true);
    for (int paint = 0; paint < 5; ++paint) {
        tab.Paint(200);
    }
    std::vector<int32_t> alphas;
    for (const RecordingSprite::SPaint& paint : tabs->Paints()) {
        alphas.push_back(paint.alpha);
    }
    EXPECT_EQ(alphas, (std::vector<int32_t>{85, 170, 255, 255, 255}));

    Tap(20, 20);
    tab.SetShown(false);
    tabs->ClearPaints();
    tab.Paint(200);
    tab.Paint(200);
    EXPECT_TRUE(tab.IsEnabled());
    tab.Paint(200);
    EXPECT_FALSE(tab.IsEnabled()) << "255 - 3 x 85 lands on 0";
    EXPECT_FALSE(tab.IsPressed()) << "reset";
    EXPECT_FALSE(tab.IsFadingOut());
    ASSERT_EQ(tabs->Paints().size(), 2u) << "nothing drawn once faded out";
    EXPECT_EQ(tabs->Paints()[1].alpha, 85);
    Tap(20, 20);
    EXPECT_FALSE(tab.IsPressed()) << "unregistered";
    tab.Paint(200);
    EXPECT_EQ(tabs->Paints().size(), 2u);
}

// On the right edge the tab stands 9 pixels past the viewport's edge, its frame and its touch rectangle mirrored
// about its x; on the left, 9 design half-pixels off the edge. Either side is the home it snaps back to. Here the
// screen is the recording driver's 256 x 256 viewport: layout scale 256 / 480.
TEST_F(SideTabTest, EachEdgePlacesTheTabAndTheRightOneMirrorsIt) {
    const ScreenSizeScope viewport{256, 256};
    const RecordingSprite::PaintScope scope;
    CSideTabButton tab(-2, 79, tabs, 0, 1, CSideTabButton::kNoLabel, 0);
    tab.SetX(10);
    const CTouchZone::Rect moved = tab.GetTouchRect();
    tab.SetSide(CSideTabButton::kLeft);
    EXPECT_EQ(tab.GetTouchRect().x0, moved.x0) << "the current side: nothing recomputed";
    EXPECT_EQ(tab.GetX(), 10);

    tab.SetSide(CSideTabButton::kRight);
    EXPECT_TRUE(tab.IsFlipped());
    EXPECT_EQ(tab.GetX(), 256 + 9);
    EXPECT_EQ(tab.GetY(), 79) << "int(256 / 480 x 148.5)";
    EXPECT_EQ(tab.GetHomeX(), 265);
    EXPECT_EQ(tab.GetTouchRect().x0, 265 - 40);
    EXPECT_EQ(tab.GetTouchRect().x1, 265);
    tab.Paint(255);
    ASSERT_EQ(tabs->Paints().size(), 1u);
    EXPECT_EQ(tabs->Paints()[0].x, 265 - 40) << "drawn mirrored";

    tab.SetSide(CSideTabButton::kLeft);
    EXPECT_FALSE(tab.IsFlipped());
    EXPECT_EQ(tab.GetX(), -2) << "int(256 / 480 x -4.5)";
    EXPECT_EQ(tab.GetTouchRect().x0, -2);
    EXPECT_EQ(tab.GetTouchRect().x1, 38);
}

// A label from the string table is drawn at the touch rectangle's middle plus its offsets; string id -1 has none.
TEST_F(SideTabTest, ALabelIsDrawnOnlyForAStringId) {
    const RecordingSprite::PaintScope scope;
    CSideTabButton labelled(100, 100, tabs, 0, 1, 77, 0, CSideTabButton::kCentred, 3, -2);
    CSideTabButton bare(200, 100, tabs, 0, 1, CSideTabButton::kNoLabel, 0);
    labelled.Paint(255);
    bare.Paint(255);
    EXPECT_TRUE(bare.GetLabel().empty());
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].text, "CHAT");
    EXPECT_EQ(font->drawn[0].x, 100 + 20 + 3);
    EXPECT_EQ(font->drawn[0].y, 100 + 30 - 2);
}

} // namespace

// The popups' paged text: typing, the hold past the page delay, the voices, the modal popup's controls, the
// kept last page, and the text drawn on the chat-board art.
#include "HUD/CPopup.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "tests/src/Level/RecordingLevelUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPopupFrameMs = 40;

// The level text table's pages 11 ("Hi."), 12 and 13 with their voice keys, the cursor text, and a frame
// counter the test sets.
class PopupHost : public LevelTextHost {
public:
    PopupHost() {
        texts = {{{kLevelTextTable, 11}, "Hi."},
                 {{kLevelTextTable, 12}, "Take the lift down to the yard"},
                 {{kLevelTextTable, 13}, "Go."},
                 {{kMainTextTable, CPopup::kPromptStringId}, "_"}};
        keys = {{{kLevelTextTable, 11}, "STR_PAGE_ONE"},
                {{kLevelTextTable, 12}, "STR_PAGE_TWO"},
                {{kLevelTextTable, 13}, "STR_PAGE_THREE"}};
    }
    int32_t GetFrameCounter() const override { return frameCounter; }
    int32_t frameCounter = 0;
};

// Counts the pushes and pops of the controls' state and notes whether the controls are shown.
class ControlsStackUi : public leveltest::RecordingLevelUi {
public:
    void PushControlsState() override { ++pushes; }
    void PopControlsState() override { ++pops; }
    void ShowControls(bool shown) override { controlsShown = shown; }
    int pushes = 0;
    int pops = 0;
    bool controlsShown = true;
};

class PopupTest : public ::testing::Test {
protected:
    PopupTest() {
        font = CacheNew<RecordingFont>(sprites, "font_sm");
        chatboard = CacheNew<RecordingSprite>(sprites, "Chatboard.bsprite",
                                              std::vector<std::pair<int32_t, int32_t>>{{100, 40}}, true);
        auto ownedUi = std::make_unique<ControlsStackUi>();
        ui = ownedUi.get();
        level.SetUi(std::move(ownedUi));
    }

    // Frames until the popup leaves its page or closes; how many of them it spent with the page typed.
    int TypedFramesOfPage(CPopup& popup) {
        const int32_t page = popup.GetCurrentPage();
        int typed = 0;
        for (int frame = 0; frame < 1000 && popup.IsOpen() && popup.GetCurrentPage() == page; ++frame) {
            const bool wasTyped = popup.GetRevealedCharacters() > static_cast<float>(CPopup::GetPageText().size());
            popup.AdvanceText(kPopupFrameMs);
            const bool nowTyped = popup.GetRevealedCharacters() > static_cast<float>(CPopup::GetPageText().size());
            typed += wasTyped || nowTyped || popup.GetCurrentPage() != page || !popup.IsOpen() ? 1 : 0;
        }
        return typed;
    }

    ScreenSizeScope screen{480, 320};
    PopupHost host;
    VoiceSounds sounds;
    CSpriteManager sprites;
    RecordingFont* font = nullptr;
    RecordingSprite* chatboard = nullptr;
    CLevel level;
    ControlsStackUi* ui = nullptr;
};

// Each page is typed at 25 characters a second and held until its hold is strictly past the delay: with a
// delay of 0 it moves on in the frame its typing completes, with a delay of one frame a frame later. Every page
// plays its voice-over. The ids are copied: the caller's array is gone before the pages are shown.
TEST_F(PopupTest, PagesAreTypedHeldAndVoiced) {
    struct SCase {
        int32_t delayMs;
        int typedFrames;
    };
    for (const SCase& c : {SCase{0, 1}, SCase{kPopupFrameMs, 2}, SCase{kPopupFrameMs + 1, 2}}) {
        sounds.streams.clear();
        CPopup popup(&level);
        auto ids = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{11, 13});
        EXPECT_EQ(popup.Open(ids->data(), 2, false, c.delayMs, false), 1);
        ids.reset();
        ASSERT_TRUE(popup.IsOpen());
        EXPECT_EQ(CPopup::GetPageText(), "Hi.");
        EXPECT_EQ(host.table, ILevelHost::kMainTextTable);

        popup.AdvanceText(kPopupFrameMs);
        EXPECT_FLOAT_EQ(popup.GetRevealedCharacters(), 1.0f) << "25 characters a second";
        EXPECT_EQ(TypedFramesOfPage(popup), c.typedFrames) << c.delayMs;
        ASSERT_EQ(popup.GetCurrentPage(), 1) << c.delayMs;
        EXPECT_EQ(CPopup::GetPageText(), "Go.");
        EXPECT_FLOAT_EQ(popup.GetRevealedCharacters(), 0.0f);
        EXPECT_EQ(TypedFramesOfPage(popup), c.typedFrames) << c.delayMs;
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_FALSE(popup.IsKept());
        EXPECT_EQ(sounds.streams, (std::vector<std::string>{"PAGE_ONE.wav", "PAGE_THREE.wav"})) << c.delayMs;
    }
    EXPECT_EQ(ui->pushes, 0) << "not modal";
}

// A modal popup pushes the controls' state and hides them once when it opens, brings the overlay in, and pops
// once at the moment its last page ends. With keep-last-page that page stays drawn, whole, with its cursor.
TEST_F(PopupTest, AModalPopupHidesTheControlsWhileItsTextRuns) {
    CPopup popup(&level);
    const int32_t ids[] = {12};
    popup.Open(ids, 1, true, 200, true);
    EXPECT_EQ(ui->pushes, 1);
    EXPECT_FALSE(ui->controlsShown);
    EXPECT_EQ(level.GetOverlayRamp().target, CPopup::kModalOverlayRampMs);
    level.Update(1000);
    level.Update(1000);
    EXPECT_EQ(level.GetOverlayRamp().current, CPopup::kModalOverlayRampMs) << "the level moves the ramp to its target";
    while (popup.IsOpen()) {
        EXPECT_EQ(ui->pops, 0);
        popup.AdvanceText(kPopupFrameMs);
    }
    EXPECT_EQ(ui->pops, 1);
    EXPECT_EQ(ui->pushes, 1);
    EXPECT_EQ(level.GetOverlayRamp().target, 0);
    EXPECT_TRUE(popup.IsKept());
    for (int frame = 0; frame < 10; ++frame) {
        popup.AdvanceText(kPopupFrameMs);
    }
    EXPECT_EQ(ui->pops, 1);

    const RecordingSprite::PaintScope painting;
    popup.DrawText();
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].text, CPopup::GetPageText());
    EXPECT_GE(font->draws[0].end, static_cast<int>(CPopup::GetPageText().size())) << "the whole page";
    EXPECT_EQ(font->draws[0].caret, "_");
    EXPECT_EQ(chatboard->Paints().size(), 1u);
}

// No pages: nothing opens, nothing plays and the controls stay.
TEST_F(PopupTest, OpeningNoPagesChangesNothing) {
    CPopup popup(&level);
    const int32_t ids[] = {11};
    EXPECT_EQ(popup.Open(ids, 0, true, 0, false), 1);
    EXPECT_EQ(popup.Open(nullptr, 3, true, 0, false), 1);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(popup.GetPageCount(), 0);
    EXPECT_TRUE(sounds.streams.empty());
    EXPECT_EQ(ui->pushes, 0);
    popup.DrawText();
    EXPECT_TRUE(font->draws.empty());
    popup.Stop();
    EXPECT_EQ(sounds.streamStops, 1) << "stopping a popup stops the voice-over";
}

// The chat-board art stands at (15, 55) on the 1024 x 768 screen and at (0, 0) elsewhere; the page, wrapped to
// 170 pixels, is drawn centred at the screen width / 1.85 and the board's middle, typed so far, with the cursor
// for three frames of five (counter modulo 10 at most 4), the line spacing one pixel wider meanwhile.
TEST_F(PopupTest, TheTextIsDrawnOnTheChatboard) {
    struct SCase {
        int32_t width;
        int32_t height;
        int32_t boardX;
        int32_t boardY;
        int32_t frameCounter;
        const char* caret;
    };
    const SCase cases[] = {{1024, 768, 15, 55, 4, "_"}, {480, 320, 0, 0, 6, ""}, {960, 640, 0, 0, 10, "_"}};
    for (const SCase& c : cases) {
        const ScreenSizeScope size{c.width, c.height};
        host.frameCounter = c.frameCounter;
        font->draws.clear();
        chatboard->ClearPaints();
        CPopup popup(&level);
        EXPECT_EQ(popup.GetChatboard().x, c.boardX) << c.width;
        EXPECT_EQ(popup.GetChatboard().y, c.boardY) << c.width;
        const int32_t ids[] = {12};
        popup.Open(ids, 1, false, 0, false);
        EXPECT_EQ(CPopup::GetPageText(), "Take the lift down to the\nyard");
        popup.AdvanceText(200);
        font->SetLineSpacing(3);
        const RecordingSprite::PaintScope painting;
        popup.DrawText();
        const std::vector<RecordingSprite::SPaint> paints = chatboard->Paints();
        ASSERT_EQ(paints.size(), 1u) << c.width;
        EXPECT_EQ(paints[0].x, c.boardX) << c.width;
        EXPECT_EQ(paints[0].y, c.boardY) << c.width;
        ASSERT_EQ(font->draws.size(), 1u) << c.width;
        const RecordingFont::SDraw& draw = font->draws[0];
        EXPECT_EQ(draw.x, static_cast<int>(static_cast<float>(c.width) / 1.85f)) << c.width;
        EXPECT_EQ(draw.y, c.boardY + 20) << c.width;
        EXPECT_EQ(draw.anchor, 0x22);
        EXPECT_EQ(draw.end, 5) << "200 ms at 25 characters a second";
        EXPECT_EQ(draw.caret, c.caret) << c.frameCounter;
        EXPECT_EQ(font->GetLineSpacing(), 3);
    }
}

} // namespace

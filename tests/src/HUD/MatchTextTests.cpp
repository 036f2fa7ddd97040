// The texts of a match: the score strip's ranking, boxes and colours, the notices' lines and lifetime and the
// server's text.
#include "Game/GameFonts.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/MatchTexts.h"
#include "HudTestSupport.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes the texts it is asked to draw and where.
class TextNotingFont : public CFont {
public:
    struct SText {
        std::string text;
        int x;
        int y;
    };
    // Keeps the text and its position and drops anchor, alpha, character range and caret, so the
    // tests below can check what was drawn and where, but not how.
    uint32_t DrawString(const char* text, int x, int y, int /*anchor*/, int /*alpha*/, int /*first*/, int /*end*/,
                        const char* /*caret*/, bool /*fade*/) override {
        texts.push_back({text, x, y});
        return 0;
    }
    // Copies the source without breaking it, so a drawn text equals the one that was set, whatever
    // the box width. The "%s" keeps conversions inside the source from being read as a format, and
    // snprintf cuts at capacity and ends with a zero.
    void WrapText(const char* source, char* destination, size_t capacity, int /*width*/, char /*separator*/) override {
        std::snprintf(destination, capacity, "%s", source);
    }
    std::vector<SText> texts;
};

class TextSession : public GameMpManager {
public:
    TextSession() { m_transport = std::make_unique<Comms>(true, true); }
};

class MatchTextTest : public ::testing::Test {
protected:
    // The clock has to be virtual before the game time is reset: game time 0 then falls on clock
    // second 100.0, the base that At() counts from.
    MatchTextTest() {
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
        for (int kind = 0; kind < 3; ++kind) {
            auto font = std::make_unique<TextNotingFont>();
            // The raw pointer is taken before the move hands the font to sprites; it stays usable
            // as long as sprites keeps the font.
            fonts[kind] = font.get();
            sprites.AdoptSprite(GetFontName(kind, false), std::move(font));
        }
    }
    // The clock is switched through static calls and outlives the fixture, so without this later
    // tests would run on a stopped clock.
    ~MatchTextTest() override { platform::app::RunLoopClock::useSystemTime(); }

    // Sets an absolute time since the fixture's start, not a step: At(3999) puts the clock at
    // 103.999 s. Dividing by 1000.0 keeps the milliseconds that an integer division would drop.
    void At(int32_t ms) { platform::app::RunLoopClock::advanceTo(100.0 + ms / 1000.0); }
    // A new interface for each draw, so what has to last from one frame to the next must live
    // outside it, as the session's HUD data does.
    CInGameInterface Overlay() { return CInGameInterface(overlay); }
    // Takes the texts noted since the last call and clears them, so an empty result means that the
    // latest draw wrote nothing in this font.
    std::vector<std::string> Drawn(int kind) {
        std::vector<std::string> drawn;
        for (const auto& text : fonts[kind]->texts) {
            drawn.push_back(text.text);
        }
        fonts[kind]->texts.clear();
        return drawn;
    }

    // At 480 x 320 NoticeAspectFactor is 1.0, which is why the notices' expected top below has no
    // aspect term.
    ScreenSizeScope screen{480, 320};
    CSpriteManager sprites;
    LevelTextHost texts;
    TextNotingFont* fonts[3] = {};
    SOverlayState overlay;
    TextSession session;
};

TEST(ScoreStripTest, RankingBoxesAndColours) {
    const struct {
        std::vector<int32_t> scores;
        // Indices into scores, highest score first: in {5, 9, 7} index 1 holds 9, index 2 holds 7
        // and index 0 holds 5, giving {1, 2, 0}.
        std::vector<size_t> order;
    } rankings[] = {
        {{5, 9, 7}, {1, 2, 0}},
        {{5, 5, 9}, {2, 1, 0}}, // equal scores can change their order
        {{4, 4, 4}, {0, 1, 2}},
        {{3}, {0}},
    };
    for (const auto& c : rankings) {
        // The order of ties is pinned as well: {5, 5, 9} expects index 1 before 0, as swapping the
        // 9 with the first entry leaves them. A stable sort would give {2, 0, 1} and fail.
        EXPECT_EQ(RankScoreStrip(c.scores), c.order);
    }

    const struct {
        bool leader;
        bool differ;
        int32_t textWidth;
        int32_t font;
        int32_t width;
        int32_t offset;
        int32_t lift;
    } boxes[] = {
        {true, true, 20, 0, 28, 2, 8},  {true, false, 20, 1, 28, 2, 4}, // all equal: medium font, lift 4
        {true, true, 23, 0, 27, 0, 8},  {false, true, 24, 1, 28, 0, 4},
        {false, true, 25, 1, 29, 0, 4}, {false, false, 10, 1, 28, 7, 4},
    };
    for (const auto& c : boxes) {
        // The large font 0 and the lift of 8 need both a leader and differing scores. Widths 10
        // and 20 get a box of 28 with offsets (24 - 10) / 2 = 7 and (24 - 20) / 2 = 2; from 23 on
        // the box is the text plus 4 with no offset, so 23 gives 27, less than the box for 20.
        const SScoreBox box = ScoreBoxLayout(c.leader, c.differ, c.textWidth);
        EXPECT_EQ(box.fontKind, c.font) << c.textWidth;
        EXPECT_EQ(box.width, c.width) << c.textWidth;
        EXPECT_EQ(box.textOffsetX, c.offset) << c.textWidth;
        EXPECT_EQ(box.lift, c.lift) << c.textWidth;
    }
    // Red sits in the lowest byte and blue in the third, so 0x7FFF0000 is blue; the top byte is
    // 0x7F in all colours checked here.
    EXPECT_EQ(ScoreStripColour(0), 0x7FFF0000u) << "blue";
    EXPECT_EQ(ScoreStripColour(1), 0x7F0000FFu) << "red";
    EXPECT_EQ(ScoreStripColour(3), 0x7F007F7Fu) << "olive";
    EXPECT_EQ(ScoreStripColour(4), 0x7F7F7F7Fu) << "grey beyond the four colours";
    EXPECT_EQ(ScoreStripColour(11), 0x7F7F7F7Fu);
}

TEST(ScoreStripTest, NoticesStartLowerOnFourToThreeScreens) {
    // The screen's shape decides, not its size: 1024 x 768 is 4:3, while 480 x 320 and 960 x 640
    // are both 3:2 and share the factor 1.0.
    EXPECT_FLOAT_EQ(NoticeAspectFactor(1024, 768), 1.2f);
    EXPECT_FLOAT_EQ(NoticeAspectFactor(480, 320), 1.0f);
    EXPECT_FLOAT_EQ(NoticeAspectFactor(960, 640), 1.0f);
}

// A notice lives 4,000 ms; as it goes, the lines below move up in the same frame. A name is printed as it
// stands, conversions and all.
TEST_F(MatchTextTest, NoticesExpireAndTheLinesBelowMoveUp) {
    texts.texts[{ILevelHost::kMainTextTable, 812}] = "%s joined";
    texts.texts[{ILevelHost::kMainTextTable, 813}] = "%s left";
    SMatchHudData& hud = session.GetMatchHud();
    // Name, kind and start time: kind 0 prints text 812 and kind 1 text 813. The used slots 0, 3
    // and 5 leave gaps, which must not take up lines on screen.
    hud.notices[0] = {"Ann", 0, 0, -1};
    hud.notices[3] = {"%n%s", 1, 1000, -1};
    hud.notices[5] = {"Cy", 0, 2000, -1};
    const float top = std::min(GetLayoutScaleX(), GetLayoutScaleY()) * 120.0f;
    const auto line = static_cast<float>(GetFontSize(2, 0, true));

    At(3999);
    Overlay().DrawPlayerNotices();
    ASSERT_EQ(fonts[2]->texts.size(), 3u);
    EXPECT_EQ(fonts[2]->texts[1].text, "%n%s left");
    EXPECT_EQ(fonts[2]->texts[2].y, static_cast<int>(2.0f * line + top));
    fonts[2]->texts.clear();

    // The first notice is now exactly 4,000 ms old: this draw frees its slot and already leaves it
    // out. The others, 3,000 and 2,000 ms old, take lines one and two.
    At(4000);
    Overlay().DrawPlayerNotices();
    EXPECT_EQ(hud.notices[0].kind, SMatchHudData::kFreeNotice);
    ASSERT_EQ(fonts[2]->texts.size(), 2u);
    EXPECT_EQ(fonts[2]->texts[0].y, static_cast<int>(top)) << "moved up into the first line";
    EXPECT_EQ(fonts[2]->texts[1].text, "Cy joined");
    EXPECT_EQ(fonts[2]->texts[1].y, static_cast<int>(line + top));
}

// The server's text shows for 5,000 ms from the frame that first saw it, however long it was queued.
TEST_F(MatchTextTest, TheServerTextShowsFiveSecondsFromTheFrameThatSawIt) {
    SMatchHudData& hud = session.GetMatchHud();
    hud.serverText = "Round two";
    hud.serverTextNew = true;
    // The text has waited 7,000 ms, longer than its display time. This first draw starts the five
    // seconds, so it still shows at 11,999 and is gone at 12,000.
    At(7000);
    Overlay().DrawServerMessage();
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"Round two"});
    At(11999);
    Overlay().DrawServerMessage();
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"Round two"});
    At(12000);
    Overlay().DrawServerMessage();
    EXPECT_TRUE(Drawn(0).empty());
}

// Message 66 puts its text on screen for five seconds; a second notice replaces the first and starts its own five.
TEST_F(MatchTextTest, ANoticeMessageReplacesTheTextOnScreenAndRestartsItsTime) {
    // Builds a message of full length: the type byte, then the text field filled with zeros. The
    // copy leaves out the terminator, since the zeros behind the text end it.
    const auto notice = [](const char* text) {
        std::vector<uint8_t> message(1 + GameMpManager::kNoticeTextSize, 0);
        message[0] = GameMpManager::kMessageNoticeText;
        std::copy(text, text + std::strlen(text), message.begin() + 1);
        return message;
    };
    const std::vector<uint8_t> first = notice("Round two");
    ASSERT_TRUE(session.HandleNoticeTextMessage(first.data(), first.size()));
    At(1000);
    Overlay().DrawServerMessage();
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"Round two"});
    At(4000);
    const std::vector<uint8_t> second = notice("Overtime");
    ASSERT_TRUE(session.HandleNoticeTextMessage(second.data(), second.size()));
    Overlay().DrawServerMessage();
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"Overtime"});
    // The first notice, seen at 1,000, would have run out at 6,000; the second counts from 4,000
    // and so lasts until 9,000.
    At(8999);
    Overlay().DrawServerMessage();
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"Overtime"}) << "five seconds from the second notice";
    At(9000);
    Overlay().DrawServerMessage();
    EXPECT_TRUE(Drawn(0).empty());
    // All 256 bytes are text when no zero ends it earlier; a message cut short is refused.
    std::vector<uint8_t> full(1 + GameMpManager::kNoticeTextSize, 'x');
    full[0] = GameMpManager::kMessageNoticeText;
    ASSERT_TRUE(session.HandleNoticeTextMessage(full.data(), full.size()));
    EXPECT_EQ(session.GetMatchHud().serverText.size(), GameMpManager::kNoticeTextSize);
    // One type byte and 256 of text make 257; with 256 in total the text field is a byte short.
    EXPECT_FALSE(session.HandleNoticeTextMessage(full.data(), full.size() - 1));
}

} // namespace

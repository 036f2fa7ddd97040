// The quick-chat board: its pages by game mode, the lines it sends and to whom, its slide in and out by the
// frame time, the fade after a line, and the side of the chat tab it leaves for and comes back from.
#include "Screens/CChatBoardState.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CPagerControl.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/RankingSession.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A client session over a scripted link to its host, the local player in slot 0 on team 2.
class ChatSession : public RankingSession {
public:
    ChatSession() {
        m_transport = std::make_unique<tests::ScriptedLinkComms>(this);
        Add(0, 0, 2, "me");
    }
    // The static cast relies on the constructor having put a ScriptedLinkComms in m_transport;
    // with another transport there its result would be undefined.
    tests::ScriptedLinkComms& Link() { return static_cast<tests::ScriptedLinkComms&>(*m_transport); }
};

// The board with a stepped frame time and the chat tab's side kept here.
class SteppedBoard : public CChatBoardState {
public:
    SteppedBoard(int32_t& side, int32_t t) : m_side(side), m_t(t) {}
    int32_t FrameTimeMs() const override { return m_t; }
    int32_t ChatSide() const override { return m_side; }
    void SetChatSide(int32_t side) override { m_side = side; }

private:
    // Held by reference: the side belongs to the fixture, so what one board sets is still there
    // for the next, and it must outlive the boards that use it.
    int32_t& m_side;
    int32_t m_t;
};

class ChatBoardTest : public testing::Test {
protected:
    void SetUp() override {
        saved = {ScreenWidth, ScreenHeight};
        ScreenWidth = 960;
        ScreenHeight = 640;
        // Texts 0 to 5: the general lines from key G0, the mode-1 lines from key M0, the mode-7 line from key S0.
        const tools::StringTableFiles table =
            tools::WriteStringTable({"hello", "thanks", "attack", "defend", "follow", "solo"},
                                    {"STR_G0", "STR_G1", "STR_M0", "STR_M1", "STR_M2", "STR_S0"});
        // The three files are in the device before LoadLanguageTable asks for them. Keys and texts
        // pair up by position, so STR_M1 is text 3 and STR_G1 text 1, the ids that the sent lines
        // carry.
        game.Device().files->files["MAIN_EN.bin"] = table.texts;
        game.Device().files->files["MAIN_EN.off"] = table.offsets;
        game.Device().files->files["MAIN_map.bin"] = table.keys;
        game.Game().CreateStringTables();
        game.Game().SetLanguage(0);
        game.Game().LoadLanguageTable("MAIN", false, false);
        chat.general = {{"STR_G0", ""}, {"STR_G1", ""}};
        chat.mode1And6 = {{"STR_M0", ""}, {"STR_M1", ""}, {"STR_M2", ""}};
        chat.mode7 = {{"STR_S0", ""}};
        session.SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &chat);
        match = new CountingState(nullptr, StateTypeId::kGameplay);
        game.Stack().PushState(match);
    }
    void TearDown() override {
        ScreenWidth = saved.first;
        ScreenHeight = saved.second;
    }
    SteppedBoard* Push(int32_t t = 20) {
        auto* board = new SteppedBoard(side, t);
        game.Stack().PushState(board);
        return board;
    }
    // Runs frames until the board stops sliding in; false when it never does.
    static bool SlideIn(SteppedBoard& board) {
        // The cap of 100 frames ends the loop for a board that never arrives. At 20 ms a frame the
        // board moves 140 pixels, so the 881 pixels from the left take seven frames.
        for (int frame = 0; frame < 100 && board.IsEntering(); ++frame) {
            board.Update();
        }
        return !board.IsEntering() && board.GetBoardX() == 0;
    }
    // The quick-chat messages the session queued for its peer: {team, player, line}.
    std::vector<std::array<int32_t, 3>> SentLines() {
        std::vector<std::array<int32_t, 3>> lines;
        // The header is 13 bytes and the message 7, so a size of at least 20 is required before
        // byte 13 is read: the type at 13, the team at 14, the player at 15 and the four-byte line
        // id at 16 to 19. Other datagrams are skipped.
        for (const auto& datagram : session.Link().sent) {
            // The header, then message 130: type, team, player, the line's string id big-endian.
            if (datagram.size() >= 13 + 7 && datagram[13] == 130) {
                lines.push_back(
                    {datagram[14], datagram[15], static_cast<int32_t>(message_words::GetWord(&datagram[16]))});
            }
        }
        return lines;
    }

    ScreensTestGame game{{960, 640}};
    ChatSession session;
    CComponentMPChatInfo chat;
    CountingState* match = nullptr;
    int32_t side = 0;
    std::pair<int32_t, int32_t> saved;
};

TEST_F(ChatBoardTest, TheGameModeChoosesThePages) {
    const struct {
        int32_t mode;
        bool modePage;
        bool generalPage;
    } cases[] = {{0, false, true}, {5, false, true}, {7, true, false}, {1, true, true}, {6, true, true}};
    for (const auto& entry : cases) {
        // The mode is set before the push because the new board must already have its pages for it
        // when it is read below. A page it lacks has a negative index, and the two flags add up to
        // the page count.
        session.SetGameMode(entry.mode);
        SteppedBoard* board = Push();
        EXPECT_EQ(board->GetModePage() >= 0, entry.modePage) << entry.mode;
        EXPECT_EQ(board->GetGeneralPage() >= 0, entry.generalPage) << entry.mode;
        EXPECT_EQ(board->GetPager()->GetPageCount(), entry.modePage + entry.generalPage) << entry.mode;
        game.Stack().PopState();
    }
}

TEST_F(ChatBoardTest, ItSlidesInBySevenPixelsAMillisecondAndMatchRunsBelow) {
    session.SetGameMode(0);
    SteppedBoard* board = Push(20);
    ASSERT_EQ(board->GetBoardX(), -881);
    board->Update();
    // 20 ms at 7 pixels each is 140, so the board goes from -881 to -741, and the arrow, 53 pixels
    // from the board's edge, to -688.
    EXPECT_EQ(board->GetBoardX(), -881 + 140);
    EXPECT_EQ(match->updates, 1) << "the match goes on";
    EXPECT_EQ(board->GetLeftArrow()->GetX(), -881 + 140 + 53) << "the arrows move with the board";
    ASSERT_TRUE(SlideIn(*board));
    EXPECT_EQ(board->GetLeftArrow()->GetX(), 53);
    EXPECT_EQ(board->GetBackgroundAlpha(), 255);
}

TEST_F(ChatBoardTest, AModeLineGoesToTheTeamAGeneralLineToEverybodyAndTheBoardFadesInFourFrames) {
    session.SetGameMode(1);
    for (const bool general : {false, true}) {
        SteppedBoard* board = Push(20);
        ASSERT_TRUE(SlideIn(*board));
        const int32_t page = general ? board->GetGeneralPage() : board->GetModePage();
        board->GetPager()->SelectPage(page);
        // Button 1 is the second line of the page: M1 with string id 3 on the mode page, G1 with
        // string id 1 on the general page.
        CButtonSpr* line = board->GetPager()->GetPageButton(page, 1);
        ASSERT_NE(line, nullptr);
        line->SetActivationForced(true);
        board->Update();
        EXPECT_TRUE(board->IsClosing());
        EXPECT_EQ(board->GetChannelIconFrame(), general ? 4 : 2);
        int frames = 0;
        // The board's own Update takes it off the stack, so the pointer is compared with the top
        // before each further call. The alpha goes 255, 185, 115, 45 and is used up in the fourth
        // frame.
        while (game.Stack().GetTop() == board && frames < 10) {
            board->Update();
            ++frames;
        }
        EXPECT_EQ(frames, 4) << "255 less 70 a frame";
        EXPECT_EQ(game.Stack().GetTop(), match);
    }
    // Each entry is team, player, string id: team 2 is the local player's, and team 0 addresses
    // everybody.
    const std::vector<std::array<int32_t, 3>> expected = {{2, 0, 3}, {0, 0, 1}};
    EXPECT_EQ(SentLines(), expected) << "the team's line M1, then everybody's G1";
}

TEST_F(ChatBoardTest, TheRightArrowSendsTheBoardAndTheTabRightAndTheNextBoardComesFromThere) {
    session.SetGameMode(0);
    SteppedBoard* board = Push(20);
    ASSERT_TRUE(SlideIn(*board));
    board->GetRightArrow()->SetActivationForced(true);
    board->Update();
    EXPECT_TRUE(board->IsLeaving());
    // The side changes in the frame of the press, while the board still has its whole way out
    // ahead.
    EXPECT_EQ(side, 1) << "the chat tab moved right";
    EXPECT_EQ(board->GetTargetX(), 960);
    int frames = 0;
    int32_t lastX = board->GetBoardX();
    while (game.Stack().GetTop() == board && frames < 20) {
        board->Update();
        // Update may have popped the board, so its position is read only if it is still on top.
        if (game.Stack().GetTop() == board) {
            EXPECT_GT(board->GetBoardX(), lastX) << "it leaves to the right";
            lastX = board->GetBoardX();
        }
        ++frames;
    }
    EXPECT_EQ(game.Stack().GetTop(), match);
    EXPECT_TRUE(SentLines().empty()) << "nothing sent";

    SteppedBoard* next = Push(20);
    // The new board finds side 1 left by the first one, so it starts at 960 - 75 = 885 and moves
    // left, 140 pixels in its first frame, to 745.
    EXPECT_EQ(next->GetBoardX(), 960 - 75) << "hidden at the right edge";
    next->Update();
    EXPECT_EQ(next->GetBoardX(), 960 - 75 - 140);
}

TEST_F(ChatBoardTest, UnderAPauseScreenTheBoardStandsStillAndPaintsNothingOfItsOwn) {
    CSpriteManager sprites;
    auto* sheet = CacheNew<RecordingSprite>(sprites, "Chatboard.bsprite",
                                            std::vector<std::pair<int32_t, int32_t>>(250, {10, 10}));
    session.SetGameMode(0);
    SteppedBoard* board = Push(20);
    RecordingSprite::PaintScope scope;
    board->Paint();
    EXPECT_FALSE(sheet->Paints().empty()) << "on top it paints its board";
    game.Stack().PushState(new CountingState(nullptr, StateTypeId::kPauseMenu));
    // Update is called on the board directly, as the pause screen is now on top of the stack. Each
    // call still gives the match one update, hence 2, while the board keeps its start position.
    board->Update();
    board->Update();
    EXPECT_EQ(board->GetBoardX(), -881);
    EXPECT_EQ(match->updates, 2) << "the match below still runs";
    sheet->ClearPaints();
    board->Paint();
    EXPECT_TRUE(sheet->Paints().empty()) << "no overlay under the pause screen";
}

TEST_F(ChatBoardTest, ASwipeBeyondFortyPixelsSendsTheBoardThatWay) {
    CSpriteManager sprites;
    std::vector<std::pair<int32_t, int32_t>> frames(250, {10, 10});
    // The finger goes down at (400, 300), within 880 by 600; a frame of 10 by 10 like the others
    // would not reach that far.
    frames[13] = {880, 600}; // the pager's background
    CacheNew<RecordingSprite>(sprites, "Chatboard.bsprite", frames);
    session.SetGameMode(0);
    const int finger = 0;
    // From x = 400, the ends 440 and 360 are 40 pixels away and do nothing; 441 and 359 are 41
    // away and send the board right (side 1) or left (side 0).
    const struct {
        int16_t to;
        bool leaves;
        int32_t side;
    } cases[] = {{440, false, 0}, {441, true, 1}, {360, false, 0}, {359, true, 0}};
    for (const auto& entry : cases) {
        // A swipe to the right leaves side at 1, and the next board would then come in from the
        // right.
        side = 0;
        SteppedBoard* board = Push(20);
        ASSERT_TRUE(SlideIn(*board));
        CPagerControl& pager = *board->GetPager();
        pager.OnTouchBegan({400, 300}, &finger);
        pager.OnTouchMoved({entry.to, 300}, &finger);
        board->Update();
        EXPECT_EQ(board->IsLeaving(), entry.leaves) << entry.to;
        EXPECT_EQ(side, entry.side) << entry.to;
        if (entry.leaves) {
            EXPECT_EQ(pager.GetHorizontalDrag(), 0) << "the drag stops";
            EXPECT_FALSE(board->GetLeftArrow()->IsActive());
        }
        game.Stack().PopState();
    }
}

} // namespace

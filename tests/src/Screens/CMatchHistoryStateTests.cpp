// The match history and one match's scoreboard against a scripted back end and account: the chain of record
// requests (newest first, at most 100, stopped by an error), the rows, the slide selection, the scoreboard's
// table, team widgets, comparison panel, player selection and the avatars that leave with the screen.
#include "Screens/CMatchHistoryState.h"

#include "Screens/CMatchScoreboardState.h"
#include "Screens/CSocialPanelState.h"
#include "tests/src/Screens/SocialScreensFixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace matchhistorytest {
namespace {

using socialscreenstest::HistoryMatch;
using socialscreenstest::ScriptedBackEnd;

// Runs the history and scoreboard screens on real menu widgets, with the back end and the account
// played by scripted fakes. SetUp writes one layout for both screens, so the scoreboard fixture
// further down can derive from this one. A test fills the back end first and pushes the screen
// after, because the first request already leaves during the push. From there AnswerAll alternates
// replies and frames, and the test reads the outcome from the request log, the table cells and the
// state on top of the stack.
class CMatchHistoryStateTest : public socialscreenstest::SocialScreensTest {
protected:
    void SetUp() override {
        SocialScreensTest::SetUp();
        CComponentMPLevels multiplayer;
        // The 300 is the level's name string; it comes back as "S300" in the first cell of a
        // history row.
        multiplayer.levels.push_back(MultiplayerLevel("mp0", 300, 0xFF));
        BuildCatalogue(CComponentGameLevels{}, multiplayer);
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        // Four columns: mode with level, team scores, best player and result.
        writer.AddWidget(CMenuTable::kKind, TableRecord(CMatchHistoryState::kListId, 4));
        writer.AddWidget(CMenuText::kKind, TextWidget(CMatchHistoryState::kEmptyWidgetId));
        // Seven columns: avatar, rank, level, name, the player's value4 and value5, and score.
        writer.AddWidget(CMenuTable::kKind, TableRecord(CMatchScoreboardState::kTableId, 7));
        for (const int32_t id : {6042, 6044, 6045, 6046, 6047, 6048, 6050, 6051, 6091}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        for (const int32_t id : CMatchScoreboardState::kBestPlayerTextIds) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        for (const int32_t id : CMatchScoreboardState::kLocalPlayerTextIds) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        // The destinations of the two selections. No widget is written after them, since the tests
        // only check through TopScreen that the menus have moved there.
        for (const int32_t screen :
             {CMatchHistoryState::kScoreboardScreen, CSocialPanelState::kPanelScreen}) {
            writer.AddScreen(screen);
        }
        LoadMenus(writer);
        // PostLoad works on the loaded widgets, so it can only follow LoadMenus.
        Get<CMenuTable>(CMatchHistoryState::kListId).PostLoad();
        Get<CMenuTable>(CMatchScoreboardState::kTableId).PostLoad();
    }

    // The back end of that many matches, record i being HistoryMatch(i).
    void History(int count) {
        // The highest index is the newest match: with a count of 3 the records are 0, 1 and 2, and
        // the screen asks for 2 first.
        for (int32_t number = 0; number < count; ++number) {
            backEnd.matches.push_back(HistoryMatch(number));
        }
    }
    // The state is created here and handed to the stack; no test deletes it. The first request is
    // already out when the reference comes back.
    CMatchHistoryState& PushHistory() {
        auto* state = new CMatchHistoryState;
        game->GetStateStack().PushState(state);
        return *state;
    }
    // Frames with the back end answering each request, until the chain stops.
    void AnswerAll() {
        // Each round answers the pending request, then runs a frame in which the screen can take
        // the reply and ask for the next record. If the reply flag is still set after that frame,
        // no further request went out and the loop ends. The longest chain takes about a hundred
        // rounds, so the limit of 300 only keeps a chain that never stops from hanging the test.
        for (int frame = 0; frame < 300 && !backEnd.replied; ++frame) {
            backEnd.Answer();
            Frame();
        }
    }
    CMenuTable& HistoryList() { return Get<CMenuTable>(CMatchHistoryState::kListId); }
    CMenuTable& Scoreboard() { return Get<CMenuTable>(CMatchScoreboardState::kTableId); }
    // The widget is used without a null check, so an id passed here must have been written into
    // the layout.
    bool Visible(int32_t id) { return menus->FindWidget(id)->IsVisible(); }

    // Matches and failAt have to be set before the screen is pushed, as the push itself sends the
    // first request.
    ScriptedBackEnd backEnd;
};

TEST_F(CMatchHistoryStateTest, NoMatchesShowTheEmptyWidgetAndSendNothing) {
    // Hidden beforehand, so that finding it visible later proves that the screen showed it.
    Get<CMenuText>(CMatchHistoryState::kEmptyWidgetId).SetVisible(false);
    CMatchHistoryState& state = PushHistory();
    Frame();
    EXPECT_TRUE(Visible(CMatchHistoryState::kEmptyWidgetId));
    EXPECT_TRUE(backEnd.requested.empty());
    EXPECT_FALSE(state.IsWaiting());
    EXPECT_EQ(HistoryList().GetRowCount(), 0);
}

TEST_F(CMatchHistoryStateTest, ManyMatchesRequestTheHundredNewestOneAfterTheOther) {
    History(120);
    CMatchHistoryState& state = PushHistory();
    EXPECT_FALSE(Visible(CMatchHistoryState::kEmptyWidgetId));
    // No frame has run yet: the request for the newest of the records 0 to 119 went out during the
    // push.
    ASSERT_EQ(backEnd.requested, std::vector<int32_t>{119});
    // A frame without an answer must not move the chain on.
    Frame();
    EXPECT_EQ(backEnd.requested.size(), 1u) << "the next request waits for the reply";
    AnswerAll();
    std::vector<int32_t> expected(100);
    // Filling through the reverse iterators puts 20 in the last element and counts up towards the
    // front, which gives 119, 118 and so on down to 20: the hundred newest of 120.
    std::iota(expected.rbegin(), expected.rend(), 20);
    EXPECT_EQ(backEnd.requested, expected);
    ASSERT_EQ(state.GetMatches().size(), 100u);
    // Matches are kept in the order of their replies, so the front one is the newest.
    EXPECT_EQ(state.GetMatches().front().bestPlayerName, "best119");
    EXPECT_EQ(HistoryList().GetRowCount(), 100);
    EXPECT_FALSE(state.IsWaiting());
}

TEST_F(CMatchHistoryStateTest, RowsShowModeLevelScoresBestPlayerAndResult) {
    History(2);
    PushHistory();
    AnswerAll();
    ASSERT_EQ(HistoryList().GetRowCount(), 2);
    // Row 0 is record 1, the newer of the two. The expected text is built from the same mode
    // lookup that the menus offer, so it follows a change of the string ids.
    const std::string mode = "S" + std::to_string(CMenuManager::GetGameModeStringId(1));
    EXPECT_EQ(std::string(HistoryList().GetCellText(0, 0)), mode + " / S300");
    EXPECT_EQ(std::string(HistoryList().GetCellText(0, 1)), "S1191: 2 / S1192: 1");
    EXPECT_EQ(std::string(HistoryList().GetCellText(0, 2)), "S1265: best1");
    EXPECT_EQ(std::string(HistoryList().GetCellText(0, 3)), "S1264") << "record 1 was won";
    EXPECT_EQ(std::string(HistoryList().GetCellText(1, 3)), "S1263");
    // Green for the won match in row 0, red for the lost one in row 1.
    EXPECT_EQ(HistoryList().GetCell(0, 3)->textColour, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(HistoryList().GetCell(1, 3)->textColour, (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(CMatchHistoryStateTest, AnErrorReplyAddsNoRowAndEndsTheChain) {
    History(5);
    // A record index, not a count of requests: record 4 is answered, record 3 fails, and 2, 1 and
    // 0 are never asked for. What arrived before the error stays in the list.
    backEnd.failAt = 3;
    CMatchHistoryState& state = PushHistory();
    AnswerAll();
    EXPECT_EQ(backEnd.requested, (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(state.GetMatches().size(), 1u);
    EXPECT_EQ(HistoryList().GetRowCount(), 1);
    EXPECT_FALSE(state.IsWaiting());
}

TEST_F(CMatchHistoryStateTest, SelectSlideOpensTheScoreboardOfItsRowOnly) {
    History(3);
    PushHistory();
    AnswerAll();
    // Slides count from 1, so three rows accept 1 to 3. The ignored ones cover both neighbours of
    // that range, a number beyond the hundred rows the list can hold, a word and a missing number.
    for (const char* ignored : {"SelectSlide 0", "SelectSlide 4", "SelectSlide 101", "SelectSlide x", "SelectSlide "}) {
        Command(ignored);
        EXPECT_NE(Top<CMatchHistoryState>(), nullptr) << ignored;
    }
    // Slide 1 is row 0, which holds record 2.
    Command("SelectSlide 1");
    ASSERT_NE(Top<CMatchScoreboardState>(), nullptr);
    EXPECT_EQ(TopScreen(), CMatchHistoryState::kScoreboardScreen);
    EXPECT_EQ(std::string(Get<CMenuText>(6047).GetCustomText()), "2") << "the newest match's first team";
}

// --- The scoreboard ----------------------------------------------------------------------------------------

MH_Player Player(const std::string& name, uint8_t team, int32_t xp, int32_t score) {
    MH_Player player;
    player.name = name;
    player.value1 = team;
    player.value2 = xp;
    player.value3 = score;
    // The same for every player but different from each other, so that swapping columns 4 and 5 of
    // the scoreboard would show.
    player.value4 = 5;
    player.value5 = 6;
    return player;
}

// Opens the scoreboard directly from a match built here, without going through the history list.
// Tests set the account up before the push, because the screen asks it for the players' avatars.
class CMatchScoreboardStateTest : public CMatchHistoryStateTest {
protected:
    CMatchScoreboardState& PushScoreboard(const MH_Match& match) {
        auto* state = new CMatchScoreboardState(match, &account);
        game->GetStateStack().PushState(state);
        return *state;
    }
    static MH_Match Match(int32_t mode) {
        MH_Match match;
        match.gameMode = mode;
        // The two scores and the two limits all differ, so a value written to the wrong text
        // widget fails its check.
        match.firstTeamScore = 11;
        match.secondTeamScore = 12;
        match.timeLimit = 10;
        match.scoreLimit = 50;
        match.bestPlayerName = "ann";
        // "Me" is the local player and sits in the middle, on the second team, so that its row
        // can't be confused with the first or the best one.
        match.players = {Player("ann", 1, 250, 30), Player("Me", 2, 150, 20), Player("bob", 1, 50, 10)};
        return match;
    }
};

TEST_F(CMatchScoreboardStateTest, TheTableShowsEveryPlayerWithRowStylesByTeamAndPlayer) {
    // With the replies held back no avatar arrives, and the avatar cells still show the
    // placeholder frame checked below.
    account.holdReplies = true;
    const CMatchScoreboardState& state = PushScoreboard(Match(1));
    EXPECT_EQ(state.GetLocalRow(), 1);
    EXPECT_EQ(state.GetBestRow(), 0);
    ASSERT_EQ(Scoreboard().GetRowCount(), 3);
    // Style 3 marks the first team and style 1 the local player, whatever the team. Everyone else
    // gets style 2, as the test without teams shows.
    EXPECT_EQ(Scoreboard().GetRowStyle(0), 3) << "another first-team player";
    EXPECT_EQ(Scoreboard().GetRowStyle(1), 1) << "the local player of the second team";
    EXPECT_EQ(Scoreboard().GetRowStyle(2), 3);
    EXPECT_EQ(std::string(Scoreboard().GetCellText(0, 2)), "2") << "level of 250 XP";
    EXPECT_EQ(std::string(Scoreboard().GetCellText(0, 3)), "ann");
    EXPECT_EQ(std::string(Scoreboard().GetCellText(0, 4)), "5");
    EXPECT_EQ(std::string(Scoreboard().GetCellText(0, 5)), "6");
    EXPECT_EQ(std::string(Scoreboard().GetCellText(0, 6)), "30");
    EXPECT_EQ(Scoreboard().GetCell(0, 0)->frame, CMatchScoreboardState::kAvatarPlaceholderFrame);
    EXPECT_EQ(Scoreboard().GetCell(0, 1)->frame, CMatchScoreboardState::kRankCellFrame);
    // The ids run against the order of the teams: 6047 shows the first team's score and 6046 the
    // second's.
    EXPECT_EQ(std::string(Get<CMenuText>(6047).GetCustomText()), "11");
    EXPECT_EQ(std::string(Get<CMenuText>(6046).GetCustomText()), "12");
    EXPECT_EQ(std::string(Get<CMenuText>(6050).GetCustomText()), "10");
    EXPECT_EQ(std::string(Get<CMenuText>(6051).GetCustomText()), "50");
    EXPECT_EQ(std::string(Get<CMenuText>(6052).GetCustomText()), "ann");
    EXPECT_EQ(std::string(Get<CMenuText>(6055).GetCustomText()), "S516: 30");
    // Progress counts from the start of the level: 250 - 200 = 50 gained, out of the 400 - 200 =
    // 200 that the level spans.
    EXPECT_EQ(std::string(Get<CMenuText>(6056).GetCustomText()), "S1112 50/200") << "250 within 200 to 400";
    EXPECT_EQ(std::string(Get<CMenuText>(6062).GetCustomText()), "Me");
    for (const int32_t id : CMatchScoreboardState::kTeamWidgetIds) {
        EXPECT_TRUE(Visible(id)) << id;
    }
}

TEST_F(CMatchScoreboardStateTest, FreeForAllHidesTheTeamWidgets) {
    account.holdReplies = true;
    PushScoreboard(Match(0));
    for (const int32_t id : CMatchScoreboardState::kTeamWidgetIds) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    // The players still carry team numbers 1, 2 and 1 here; in mode 0 the row style has to
    // disregard them.
    EXPECT_EQ(Scoreboard().GetRowStyle(0), 2) << "no first team without teams";
    EXPECT_EQ(Scoreboard().GetRowStyle(1), 1);
}

TEST_F(CMatchScoreboardStateTest, ReportAndScoreboardSwapTheTableAndThePanelAndSelection) {
    account.holdReplies = true;
    const CMatchScoreboardState& state = PushScoreboard(Match(1));
    EXPECT_TRUE(Visible(CMatchScoreboardState::kTableId));
    EXPECT_FALSE(Visible(CMatchScoreboardState::kComparisonPanelId));
    Command("Report");
    EXPECT_FALSE(Visible(CMatchScoreboardState::kTableId));
    EXPECT_FALSE(Visible(CMatchScoreboardState::kTableFrameId));
    EXPECT_TRUE(Visible(CMatchScoreboardState::kComparisonPanelId));
    EXPECT_FALSE(state.IsSelectionEnabled());
    // The name is a valid one of another player, so only the disabled selection can keep the
    // social panel from opening.
    Command("SelectPlayer ann");
    EXPECT_NE(Top<CMatchScoreboardState>(), nullptr) << "no selection under the panel";
    Command("Scoreboard");
    EXPECT_TRUE(Visible(CMatchScoreboardState::kTableId));
    EXPECT_TRUE(state.IsSelectionEnabled());
}

TEST_F(CMatchScoreboardStateTest, SelectingAnotherPlayerOpensTheSocialPanelButNotOneself) {
    account.holdReplies = true;
    PushScoreboard(Match(1));
    // The local player's own name is ignored and the scoreboard stays on top, ready for the next
    // command.
    Command("SelectPlayer Me");
    EXPECT_NE(Top<CMatchScoreboardState>(), nullptr);
    Command("SelectPlayer bob");
    ASSERT_NE(Top<CSocialPanelState>(), nullptr);
    EXPECT_EQ(Top<CSocialPanelState>()->GetName(), "bob");
    EXPECT_EQ(TopScreen(), CSocialPanelState::kPanelScreen);
}

TEST_F(CMatchScoreboardStateTest, AvatarsArriveOneAfterTheOtherAndLeaveWithTheScreen) {
    account.reply = AvatarReply(0, 0, 255);
    // Counted before the push, so the difference afterwards is what the screen itself added.
    const uint16_t before = Textures().getTextureCount();
    CMatchScoreboardState& state = PushScoreboard(Match(1));
    // Stops as soon as all three avatars are in; the limit of 20 frames turns a stalled fetch into
    // a failed check instead of an endless loop.
    for (int frame = 0; frame < 20 && state.GetFetchedCount() < 3; ++frame) {
        Frame();
    }
    ASSERT_EQ(state.GetFetchedCount(), 3);
    // Each player takes two requests, the user and then the avatar that the user's reply names.
    // The next player's user request comes only after the previous avatar request.
    EXPECT_EQ(account.asked,
              (std::vector<std::string>{"user ann", "avatar 41", "user Me", "avatar 43", "user bob", "avatar 45"}));
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_NE(Scoreboard().GetCell(row, 0)->texture, nullptr) << row;
        // With a texture in the cell the frame goes to -1, so the placeholder is no longer
        // selected.
        EXPECT_EQ(Scoreboard().GetCell(row, 0)->frame, -1) << row;
    }
    EXPECT_NE(Textures().findTexture("avatar2"), nullptr);
    EXPECT_EQ(Textures().getTextureCount(), before + 3);
    Command("PopState");
    EXPECT_EQ(Textures().getTextureCount(), before) << "every avatar texture went with the screen";
}

TEST_F(CMatchScoreboardStateTest, AMatchWithoutPlayersFillsAnEmptyTable) {
    // The match still names "ann" as its best player, but no row carries that name, so the best
    // row has to be -1 just like the local one.
    MH_Match match = Match(0);
    match.players.clear();
    const CMatchScoreboardState& state = PushScoreboard(match);
    Frame();
    EXPECT_EQ(Scoreboard().GetRowCount(), 0);
    EXPECT_EQ(state.GetLocalRow(), -1);
    EXPECT_EQ(state.GetBestRow(), -1);
    EXPECT_TRUE(account.asked.empty());
}

} // namespace
} // namespace matchhistorytest

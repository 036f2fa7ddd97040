// The ranking of a match's players: ordered by score with ties in id order, split by team in the team modes
// with each team's best player published, and an add-friend button for every other player who is not a
// friend, whose press sends one request and shows one notice. Painted: the rows' stripes keep their rhythm past a
// player who left, a second team's bar only when it has players, only the local row highlighted, no stripes,
// highlight or buttons in game mode 7.
#include "Screens/CPlayerRankingPanel.h"

#include "HUD/CButtonSpr.h"
#include "Screens/CMessageNoticeState.h"
#include "Screens/OnlineFriendClient.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/RankingSession.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using List = CPlayerRankingPanel::EList;

// Keeps the list's order, so comparing the result with a literal checks both who is listed and in
// which rank.
std::vector<int32_t> Ids(const std::vector<CPlayerRankingPanel::TPlayerStat>& list) {
    std::vector<int32_t> ids;
    for (const auto& stat : list) {
        ids.push_back(stat.playerId);
    }
    return ids;
}

// Installs itself as the friend client when built and leaves none installed when destroyed. The
// tests declare it before the panel, so the panel is destroyed first and does not outlive the
// client.
class FakeFriendClient : public IOnlineFriendClient {
public:
    FakeFriendClient() { SetOnlineFriendClient(this); }
    ~FakeFriendClient() override { SetOnlineFriendClient(nullptr); }
    int32_t GetFriendCount() const override { return static_cast<int32_t>(friends.size()); }
    // The index is not checked, and the pointer leads into the vector's own string, so it holds
    // only until friends is changed.
    const char* GetFriendName(int32_t index) const override { return friends[static_cast<size_t>(index)].c_str(); }
    // Records the name in place of sending anything, so a test can count the requests. A request
    // that is not made by name fails the test from in here.
    void sendAddUserFriend(const char* name, const char* /*message*/, bool byName) override {
        requests.emplace_back(name);
        EXPECT_TRUE(byName);
    }
    std::vector<std::string> friends;
    std::vector<std::string> requests;
};

class RankingPanelTest : public testing::Test {
protected:
    // Puts a known state under the panel, so a test can tell whether a notice was pushed on top of
    // it.
    void SetUp() override { game.Stack().PushState(new CountingState(nullptr, StateTypeId::kMpScore)); }
    ScreensTestGame game;
};

TEST_F(RankingPanelTest, HighestScoreFirstTiesInIdOrderAndOnlyActivePlayers) {
    RankingSession session;
    session.SetGameMode(0);
    session.Add(0, 5);
    session.Add(1, 9);
    session.Add(2, 5);
    // The best score, but inactive: if the panel failed to skip him, id 3 would head the list.
    session.Add(3, 20).active = false;
    session.Add(4, 9);
    // Differs from the score of 9, so the value 7 checked below can only come from the kills.
    session.GetPlayer(1).kills = 7;
    CPlayerRankingPanel panel({0, 0, 400, 200}, false);
    // Players 1 and 4 tie at 9, players 0 and 2 at 5. Each tie falls to the lower id first, which
    // gives 1, 4, 0, 2.
    EXPECT_EQ(Ids(panel.GetList(List::LIST_SINGLE)), (std::vector<int32_t>{1, 4, 0, 2}));
    EXPECT_EQ(panel.GetList(List::LIST_SINGLE)[0].value, 7) << "the kill counter";
    EXPECT_TRUE(panel.GetList(List::LIST_FIRST_TEAM).empty());
    EXPECT_EQ(panel.GetFriendButtonCount(), 0) << "no buttons offline";
}

TEST_F(RankingPanelTest, TeamModesSplitTheListsAndPublishEachTeamsBest) {
    RankingSession session;
    session.SetGameMode(1);
    session.Add(0, 3, 1);
    session.Add(2, 7, 1);
    CPlayerRankingPanel panel({0, 0, 400, 200}, false);
    EXPECT_EQ(Ids(panel.GetList(List::LIST_FIRST_TEAM)), (std::vector<int32_t>{2, 0}));
    EXPECT_TRUE(panel.GetList(List::LIST_SECOND_TEAM).empty());
    EXPECT_EQ(session.GetBestPlayerOfTeam(1), 2);
    EXPECT_EQ(session.GetBestPlayerOfTeam(2), -1) << "an empty team publishes none";

    // These two join after the panel was built, so the second team's list and its best player can
    // only appear through Update.
    session.Add(5, 1, 2);
    // The counters are filled but the kills are not, so the value shows which source is read: 0
    // from the kills in mode 1, 9 from the first counter in mode 2.
    session.Add(6, 4, 2).mode2Counters = {9, 8};
    panel.Update();
    EXPECT_EQ(Ids(panel.GetList(List::LIST_SECOND_TEAM)), (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(session.GetBestPlayerOfTeam(2), 6);
    EXPECT_EQ(panel.GetList(List::LIST_SECOND_TEAM)[0].value, 0) << "kills outside game mode 2";

    session.SetGameMode(2);
    // A new panel without an Update call: the constructor already fills the lists for the mode set
    // before it.
    CPlayerRankingPanel counters({0, 0, 400, 200}, false);
    EXPECT_EQ(counters.GetList(List::LIST_SECOND_TEAM)[0].value, 9) << "game mode 2 ranks its own counter";
}

TEST_F(RankingPanelTest, FriendButtonsOnlyForOtherActiveNonFriendsAndOnePressOneRequest) {
    RankingSession session(false);
    session.SetGameMode(0);
    FakeFriendClient client;
    // Written in capitals while the player is called Ann: the match of names must ignore case, or
    // slot 1 would get a button.
    client.friends = {"ANN"};
    session.Add(0, 1, 0, "me");
    session.Add(1, 2, 0, "Ann");
    session.Add(2, 3, 0, "bob");
    session.Add(3, 4, 0, "gone").active = false;
    session.Add(4, 5, 0, "");
    // Entry 1226 is the last of 1227. The rest hold a dash, so a notice built from a wrong entry
    // would not pass the text check.
    std::vector<std::string> texts(1227, "-");
    texts[1226] = "Asked %s to be a friend";
    const tools::StringTableFiles table = tools::WriteStringTable(texts, {});
    game.Device().files->files["MAIN_EN.bin"] = table.texts;
    game.Device().files->files["MAIN_EN.off"] = table.offsets;
    game.Device().files->files["MAIN_map.bin"] = table.keys;
    // The files must be in the fake device by now, as the table is loaded from them, and the
    // panel's notice takes its text from that table.
    game.Game().CreateStringTables();
    game.Game().SetLanguage(0);
    game.Game().LoadLanguageTable("MAIN", false, false);
    CPlayerRankingPanel panel({0, 0, 400, 200}, true);
    // There is one button per player added, the local and the inactive one included. Who may be
    // asked shows in whether the button is enabled.
    ASSERT_EQ(panel.GetFriendButtonCount(), 5);
    // By slot: the local player, a friend, a stranger, a player who left, and a stranger with an
    // empty name, who still gets an enabled button.
    const bool expected[] = {false, false, true, false, true};
    for (int32_t slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(panel.GetFriendButton(slot)->IsEnabled(), expected[slot]) << slot;
    }

    CButtonSpr& bob = *panel.GetFriendButton(2);
    // The forced activation stands for a press and lasts for one Update. The second Update runs
    // with it released and must not send the request again.
    bob.SetActivationForced(true);
    panel.Update();
    bob.SetActivationForced(false);
    panel.Update();
    EXPECT_EQ(client.requests, (std::vector<std::string>{"bob"}));
    auto* notice = dynamic_cast<CMessageNoticeState*>(game.Stack().GetTop());
    ASSERT_NE(notice, nullptr) << "the request is told in a notice";
    EXPECT_STREQ(notice->GetText(), "Asked bob to be a friend");
    // With the notice popped, the state from SetUp must be on top again. A second notice would
    // still cover it.
    game.Stack().PopState();
    EXPECT_EQ(game.Stack().GetTop()->IsType(StateTypeId::kMpScore), true) << "only one notice";

    // Again a different case from the player's name. The next Update must read the friend list
    // anew to disable the button.
    client.friends.push_back("Bob");
    panel.Update();
    EXPECT_FALSE(bob.IsEnabled()) << "a new friend loses the button";
}

// The panel painted at layout scale 1 with a recording sheet and font.
class RankingPaintTest : public testing::Test {
protected:
    void SetUp() override {
        game.Stack().PushState(new CountingState(nullptr, StateTypeId::kMpScore));
        // Cached under this name before any panel is built, so that the panel paints on the
        // recording sheet. All 250 frames measure 10 by 10.
        sheet = CacheNew<RecordingSprite>(sprites, "Chatboard.bsprite",
                                          std::vector<std::pair<int32_t, int32_t>>(250, {10, 10}));
        CacheNew<RecordingFont>(sprites, "font_sm");
    }
    // The chat board frames painted by one paint of the panel, in order.
    std::vector<RecordingSprite::SPaint> Paint(CPlayerRankingPanel& panel) {
        RecordingSprite::PaintScope scope;
        // Both records are emptied first, so a second call in the same test returns its own paints
        // only.
        sheet->ClearPaints();
        game.Stack().GetTop()->GetAdditiveFrames().clear();
        // 200 is the alpha that Highlights expects to find again on each frame.
        panel.Paint(200);
        return sheet->Paints();
    }
    static std::vector<int32_t> Frames(const std::vector<RecordingSprite::SPaint>& paints) {
        std::vector<int32_t> frames;
        for (const auto& paint : paints) {
            frames.push_back(paint.frame);
        }
        return frames;
    }
    // Reads what the last Paint left on the top state, so call it after Paint. The highlight goes
    // through the state's additive frames and does not show among the sheet's paints.
    std::vector<int32_t> Highlights() {
        std::vector<int32_t> frames;
        for (const auto& frame : game.Stack().GetTop()->GetAdditiveFrames()) {
            frames.push_back(frame.frame);
            EXPECT_EQ(frame.alpha, 200);
        }
        return frames;
    }

    // Declared before the game, so the screen size is in place when the game is built and lasts
    // until it is gone.
    ScreenSizeScope screen{960, 640};
    ScreensTestGame game{{960, 640}};
    CSpriteManager sprites;
    RecordingSprite* sheet = nullptr;
};

TEST_F(RankingPaintTest, StripesKeepTheirRhythmPastAPlayerWhoLeftAndOnlyTheOwnRowIsHighlighted) {
    RankingSession session;
    session.SetGameMode(0);
    session.Add(0, 9, 0, "me");
    session.Add(1, 5, 0, "left");
    session.Add(2, 1, 0, "third");
    CPlayerRankingPanel panel({82, 128, 870, 492}, false);
    // No Update follows, so the list still holds three players and Paint itself has to skip the
    // row. The stripe goes by the place in the list: the third player, at index 2, stays even
    // although he is painted second.
    session.GetPlayer(1).active = false; // left after the update: listed, but no row
    const std::vector<RecordingSprite::SPaint> paints = Paint(panel);
    // The list's bar, the first row's even stripe, then the third player's, even again: no odd stripe (34).
    EXPECT_EQ(Frames(paints), (std::vector<int32_t>{62, 32, 61, 32, 61}));
    ASSERT_EQ(paints.size(), 5u);
    EXPECT_EQ(paints[4].y - paints[2].y, 39) << "the row left out takes no room";
    EXPECT_EQ(Highlights(), (std::vector<int32_t>{37, 38})) << "only the local player's row";
}

TEST_F(RankingPaintTest, ASecondTeamGetsItsBarAndStripesOnlyWithPlayers) {
    RankingSession session;
    session.SetGameMode(1);
    session.Add(0, 3, 1, "me");
    session.Add(1, 2, 1, "mate");
    CPlayerRankingPanel panel({82, 128, 870, 492}, false);
    EXPECT_EQ(Frames(Paint(panel)), (std::vector<int32_t>{62, 32, 61, 34})) << "no second bar";

    session.Add(2, 4, 2, "rival");
    session.Add(3, 1, 2, "other");
    panel.Update();
    const std::vector<RecordingSprite::SPaint> paints = Paint(panel);
    // The second list starts again with an even row. Its stripes use frames 60 and 33 where the
    // first team has 61 and 34, while the bar 62 and frame 32 are the same for both.
    EXPECT_EQ(Frames(paints), (std::vector<int32_t>{62, 32, 61, 34, 62, 32, 60, 33}));
    ASSERT_EQ(paints.size(), 8u);
    EXPECT_EQ(paints[4].y - paints[3].y, 26 + 6) << "after the odd row, 6 apart";
}

TEST_F(RankingPaintTest, GameModeSevenPaintsNoStripesHighlightOrButtons) {
    RankingSession session(false);
    session.SetGameMode(7);
    session.Add(0, 3, 0, "me");
    session.Add(1, 2, 0, "other");
    CPlayerRankingPanel panel({82, 128, 870, 492}, true);
    // Two rows in mode 1 gave 62, 32, 61, 34; here only the bar is left.
    EXPECT_EQ(Frames(Paint(panel)), (std::vector<int32_t>{62}));
    EXPECT_TRUE(Highlights().empty());
}

TEST_F(RankingPaintTest, OnlineOnlyTheRowsOfPlayersNotYetFriendsShowTheButton) {
    RankingSession session(false);
    session.SetGameMode(0);
    FakeFriendClient client;
    client.friends = {"ann"};
    session.Add(0, 9, 0, "me");
    session.Add(1, 5, 0, "Ann");
    session.Add(2, 1, 0, "bob");
    CPlayerRankingPanel panel({82, 128, 870, 492}, true);
    const std::vector<RecordingSprite::SPaint> paints = Paint(panel);
    // Counts only frame 35, the button, so the stripes do not matter here. Of the three rows, one
    // is the player's own and one a friend's despite the capital, which leaves one.
    const auto buttons =
        std::count_if(paints.begin(), paints.end(), [](const auto& paint) { return paint.frame == 35; });
    EXPECT_EQ(buttons, 1) << "bob's row only";
}

} // namespace

// The online leaderboard against the match web services on loopback: the own-rank window and its selection,
// the top players, the columns, the friend buttons, the avatars fetched one entry after the other (and released
// with the screen), and a fetch that never answers.
#include "Screens/CLeaderboardState.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "Menu/CMenuTable.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/WebReplyRecords.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/vantor/PngFileWriter.h"

#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace leaderboardtest {
namespace {

using vesk::testing::WebServiceStandIn;

// SetUp puts this id in two places, values[5] of column 8 and the button widget itself, and the
// two have to agree for a friend cell to get its button.
constexpr int32_t kFriendButtonId = 77;

// The account's user exchanges: each request is recorded and, unless the test holds them, answered on the next
// frame with the PNG avatar.
class FakeAccount : public CKelvo {
public:
    bool RequestUserByName(const std::string& name) override {
        asked.push_back("user " + name);
        return true;
    }
    bool RequestUserAvatar(int32_t userId) override {
        asked.push_back("avatar " + std::to_string(userId));
        return true;
    }
    // The id depends on how many requests were made so far. "user p0" is the first, so its record
    // is 40 + 1 = 41; "avatar 41" is the second, so the next user record is 43.
    int32_t lastUserRecordId() const override { return 40 + static_cast<int32_t>(asked.size()); }
    std::string lastAvatarReply() const override { return reply; }
    // The replies of the requests sent in the last frame.
    void Answer() {
        // Leaving the state at its sent value makes the exchange look unanswered for as long as
        // the flag is set.
        if (holdReplies) {
            return;
        }
        if (state() == kStateUserRecordSent || state() == kStateAvatarSent) {
            // Relies on each answered state being numbered one above its sent state.
            SetState(state() + 1, nextState());
        }
    }

    std::vector<std::string> asked;
    std::string reply;
    bool holdReplies = false;
};

// Builds one entry as rank, name, 10, 20, c, d, 150, 0. The screen shows c / d in column 5 and
// turns the 150 experience into the level in column 2. The closing bar lets entries be joined
// without a separator.
std::string Entry(int32_t rank, const std::string& name, int32_t c = 1, int32_t d = 1) {
    return std::to_string(rank) + "|" + name + "|10|20|" + std::to_string(c) + "|" + std::to_string(d) + "|150|0|";
}

class CLeaderboardStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        ServerConfigStore::Instance().Clear();
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet), [this](const std::string& record) -> std::string {
                const std::string function = WebServiceStandIn::Field(record, 1);
                // The handler reads the replies while the test may be replacing them through
                // Reply, so both take this lock.
                std::lock_guard<std::mutex> hold(m_lock);
                const auto reply = m_replies.find(function);
                // A function without a prepared reply gets "e" where the prepared ones carry "s",
                // so a request the test did not foresee is still answered.
                return reply != m_replies.end() ? reply->second : "g|" + function + "|r|e|3|";
            });
        ServerConfigStore::Instance().SetValue("XplayerURL", m_service->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(18154);
        hub.CreateMatchServices(false).matchWeb().SetUser("me");
        hub.LoadLoginInfo("Me", "");

        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        CTemplateMenuTable table;
        table.fonts.fonts = {{0}, {1}};
        table.columns.columns.resize(9);
        table.columns.columns[8].values[5] = kFriendButtonId;
        table.id = CLeaderboardState::kTableId;
        table.parentId = kScreenId;
        writer.AddWidget(CMenuTable::kKind, table);
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(CLeaderboardState::kTabSwitchId, {591, 590}));
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(kFriendButtonId, {}));
        LoadMenus(writer);
        Table().PostLoad();
        // The entries' 150 experience reaches 100 but not 200, which the table turns into level 1.
        levels.levels = {{100}, {200}, {400}};
        session.LoadLevelXpTable(&levels);
    }
    void TearDown() override {
        // The screens go first because they hold a pointer to the fixture's account and may still
        // have a request open with the service that is stopped next.
        game->GetStateStack().Clear();
        m_service.reset();
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        MenuCommandsTest::TearDown();
    }

    void Reply(const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_replies[function] = text;
    }
    // The player's own rank, as the ranking service gave it.
    void KnowOwnRank(int32_t rank) {
        // Function 112 answers both the player's own rank ("y") and the top players ("n"). A test
        // that needs both calls this first and replaces the reply afterwards.
        Reply("112",
              "g|112|r|s|y|" + std::to_string(rank) + "|0|1|22|11|4000|7|8|9|10|30|60|1|2|skip|txt|17|txt2|19|20|");
        CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
        ASSERT_TRUE(web.RequestRanking(0, 0, 0));
        ASSERT_TRUE(vesk::testing::eventually([&] {
            hub.Update();
            return !web.IsInFlight();
        }));
        ASSERT_EQ(web.GetRank(), rank);
    }
    // The own-rank page of those entries, ranks 1, 2, ... and names "p0", "p1", ...
    void OwnRankPage(int count) {
        std::string text = "g|113|r|s|";
        for (int i = 0; i < count; ++i) {
            text += Entry(i + 1, "p" + std::to_string(i));
        }
        Reply("113", text);
    }

    CLeaderboardState& Push() {
        auto* state = new CLeaderboardState(&account);
        game->GetStateStack().PushState(state);
        return *state;
    }
    // The order matters: web answers come in before the screen's update, and the account answers
    // after it. A user or avatar request sent in this update is therefore seen as answered in the
    // next frame at the earliest.
    void Frame() {
        hub.Update();
        game->GetStateStack().UpdateTop();
        account.Answer();
    }
    // Frames until the web request is answered and the screen had a frame with it.
    bool Settle() {
        CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
        // The flight check follows a whole frame, so a request the screen sends in that frame's
        // update is waited for too. A timeout gives false.
        const bool answered = vesk::testing::eventually([&] {
            Frame();
            return !web.IsInFlight();
        });
        Frame();
        return answered;
    }
    CMenuTable& Table() { return Get<CMenuTable>(CLeaderboardState::kTableId); }
    std::vector<std::string> Column(int32_t column) {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < Table().GetRowCount(); ++row) {
            texts.emplace_back(Table().GetCellText(row, column));
        }
        return texts;
    }
    // Both ends are included: Names(2, 9) gives the eight names p2 to p9.
    static std::vector<std::string> Names(int from, int to) {
        std::vector<std::string> names;
        for (int i = from; i <= to; ++i) {
            names.push_back("p" + std::to_string(i));
        }
        return names;
    }
    vantor::video::CTextureManager& Textures() { return *device->getVideoDriver()->getTextureManager(); }

    FakeAccount account;
    CComponentMPLevelXPTable levels;

private:
    std::unique_ptr<WebServiceStandIn> m_service;
    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
};

TEST_F(CLeaderboardStateTest, TheOwnRankPageShowsTenRowsAroundThePlayer) {
    account.holdReplies = true;
    // The selected row is playerIndex - first. Index 7 of 10 starts five rows earlier, at 2, and
    // ends with the page: eight rows, row 5 selected. Index 3 of 12 cannot start before 0, so ten
    // rows show and the last two entries are dropped. Four entries all fit.
    const struct {
        int count;
        int32_t playerIndex;
        int first;
        int last;
        int32_t selected;
    } cases[] = {{10, 7, 2, 9, 5}, {12, 3, 0, 9, 3}, {4, 0, 0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Ranks count from 1 and indices from 0. No name on the page is the player's, so the
        // selection can come only from the rank.
        KnowOwnRank(c.playerIndex + 1);
        OwnRankPage(c.count);
        CLeaderboardState& state = Push();
        EXPECT_TRUE(state.IsOwnRankView());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Column(1), Names(c.first, c.last));
        EXPECT_EQ(Table().GetSelectedRow(), c.selected);
        game->GetStateStack().PopState();
    }
    EXPECT_EQ(Get<CMenuAnimatedButton>(CLeaderboardState::kTabSwitchId).GetSelectedOptionId(), 590);
}

TEST_F(CLeaderboardStateTest, TheTopPlayersShowEveryRowAndNoSelection) {
    account.holdReplies = true;
    KnowOwnRank(3);
    OwnRankPage(4);
    std::string top = "g|112|r|s|n|";
    for (int i = 0; i < 25; ++i) {
        // The first entry has d = 0 to cover the division by zero; the others give 9 / 4 = 2.25.
        top += Entry(i + 1, "p" + std::to_string(i), i == 0 ? 7 : 9, i == 0 ? 0 : 4);
    }
    CLeaderboardState& state = Push();
    ASSERT_TRUE(Settle());
    // Replaced only now, since KnowOwnRank needed the other reply to the same function.
    Reply("112", top);
    game->GetStateStack().GetTop()->OnCommand("TopPlayers");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(state.IsOwnRankView());
    EXPECT_EQ(Column(1), Names(0, 24));
    // The player's rank 3 is in this list too, yet no row is selected.
    EXPECT_EQ(Table().GetSelectedRow(), -1);
    EXPECT_EQ(Column(5)[0], "7.00") << "c alone when d is 0";
    EXPECT_EQ(Column(5)[1], "2.25");
    EXPECT_EQ(Column(0)[24], "25");
    EXPECT_EQ(Column(2)[0], "1") << "level of 150 experience";
}

TEST_F(CLeaderboardStateTest, FriendsAndThePlayerHaveNoFriendButton) {
    account.holdReplies = true;
    namespace replies = vesk::testing::web_replies;
    account.friends().ParseFriendList(replies::List(1, {replies::Friend("1", "p1", 1)}));
    account.OnRequestSuccess(CKelvo::kFunctionFriends, "", 0);
    ASSERT_EQ(account.friendList(), (std::vector<std::string>{"p1"}));
    KnowOwnRank(1);
    // The own rank 1 matches row 0 and the name matches row 2, though "ME" differs in case from
    // the login. Row 0 keeps its friend button, so the button goes by name and not by rank.
    Reply("113", "g|113|r|s|" + Entry(1, "p0") + Entry(2, "p1") + Entry(3, "ME"));
    Push();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Table().GetRowCount(), 3);
    const bool expected[] = {true, false, false};
    for (int32_t row = 0; row < 3; ++row) {
        const SMenuTableCell* cell = Table().GetCell(row, 8);
        ASSERT_NE(cell, nullptr);
        // A cell without a widget and one whose widget is hidden both count as having no button.
        EXPECT_EQ(cell->widget != nullptr && cell->widget->IsVisible(), expected[row]) << row;
    }
    EXPECT_EQ(Table().GetSelectedRow(), 2) << "the player by name, the last match";
}

TEST_F(CLeaderboardStateTest, AvatarsArriveOneAfterTheOtherAndLeaveWithTheScreen) {
    // Four pixels of three bytes each, hence twelve bytes.
    const tools::PngFileWriter png(2, 2, 2, 8, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
    account.reply = "|" + Base64Encode(png.write());
    KnowOwnRank(1);
    OwnRankPage(3);
    const uint16_t before = Textures().getTextureCount();
    CLeaderboardState& state = Push();
    ASSERT_TRUE(Settle());
    // Each entry needs two exchanges, user then avatar, so three entries take several frames; the
    // limit of 20 ends the loop if the fetch stalls.
    for (int frame = 0; frame < 20 && state.GetFetchedCount() < 3; ++frame) {
        Frame();
    }
    Frame();
    EXPECT_EQ(state.GetFetchedCount(), 3);
    EXPECT_EQ(account.asked,
              (std::vector<std::string>{"user p0", "avatar 41", "user p1", "avatar 43", "user p2", "avatar 45"}));
    for (int32_t row = 0; row < 3; ++row) {
        const SMenuTableCell* cell = Table().GetCell(row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_NE(cell->texture, nullptr) << row;
        // With the picture in place, neither the placeholder frame nor the loading icon may
        // remain.
        EXPECT_EQ(cell->frame, -1);
        EXPECT_EQ(cell->overlay, -1);
    }
    // The three pictures have identical bytes, yet each entry gets a texture of its own.
    EXPECT_EQ(Textures().getTextureCount(), before + 3);
    game->GetStateStack().GetTop()->OnCommand("PopState");
    Frame();
    EXPECT_EQ(Textures().getTextureCount(), before) << "every avatar texture went with the screen";
}

TEST_F(CLeaderboardStateTest, AFetchThatNeverAnswersLeavesTheLoadingIconOnTheRest) {
    account.reply = "|not base64";
    KnowOwnRank(1);
    OwnRankPage(3);
    CLeaderboardState& state = Push();
    ASSERT_TRUE(Settle());
    // Stops at the first counted entry, so that the replies can be held before the second one is
    // complete.
    for (int frame = 0; frame < 4 && state.GetFetchedCount() < 1; ++frame) {
        Frame();
    }
    ASSERT_EQ(state.GetFetchedCount(), 1) << "a reply that is no picture counts as fetched";
    account.holdReplies = true;
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    EXPECT_EQ(state.GetFetchedCount(), 1);
    EXPECT_EQ(Table().GetCell(0, 1)->frame, CRankingAvatarFetch::kNoAvatarFrame);
    EXPECT_EQ(Table().GetCell(0, 1)->texture, nullptr);
    // Row 1 is waiting for its reply and row 2 has not had its turn; both show the same icon.
    for (int32_t row = 1; row < 3; ++row) {
        EXPECT_EQ(Table().GetCell(row, 1)->overlay, CRankingAvatarFetch::kLoadingIcon) << row;
    }
}

} // namespace
} // namespace leaderboardtest

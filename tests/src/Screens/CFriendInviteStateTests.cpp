// Inviting a friend: the table lists the session's friends with their presence, names cut at their last "|" and
// to 49 characters; the invite button follows the selection, and inviting records the friend in the session and
// sends the invitation message, once per command.
#include "OnlineServicesFixture.h"

#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "Menu/CMenuTable.h"
#include "Screens/CFriendInviteState.h"
#include "tests/src/Screens/CountingState.h"

namespace menucommandstest {
namespace {

TEST(CFriendInviteStateNamesTest, NamesAreCutAtTheirLastBarAndTo49Characters) {
    const std::string sixty(60, 'n');
    // The last bar decides, so "anna|x|y" keeps its first one, and "|" leaves nothing. A name
    // without a bar is kept up to 49 characters, and null gives an empty text.
    const struct {
        const char* name;
        std::string shown;
    } cases[] = {
        {"anna|x|y", "anna|x"}, {"bob", "bob"}, {sixty.c_str(), std::string(49, 'n')}, {"|", ""}, {nullptr, ""}};
    for (const auto& entry : cases) {
        EXPECT_EQ(CFriendInviteState::ShownName(entry.name), entry.shown)
            << (entry.name != nullptr ? entry.name : "null");
    }
    // Presence 2 and 3 have texts of their own; the other values tried, a negative one included,
    // fall back to 680.
    EXPECT_EQ(CFriendInviteState::StatusText(2), 681);
    EXPECT_EQ(CFriendInviteState::StatusText(3), 684);
    EXPECT_EQ(CFriendInviteState::StatusText(0), 680);
    EXPECT_EQ(CFriendInviteState::StatusText(-1), 680);
}

class CFriendInviteStateTest : public OnlineServicesTest {
protected:
    void SetUp() override {
        OnlineServicesTest::SetUp();
        // The configuration is in the store: the social client comes with the hub's updates.
        ServerConfigStore::Instance().setLoaded(true);
        hub.Init("1.0.0");
        ASSERT_TRUE(vesk::testing::eventually([&] {
            hub.Update();
            return GetSessionFriendList() != nullptr;
        }));
        // The 70 characters are more than the 63 the session keeps, so that the invitation test
        // can see the cut. The last field of each friend is the presence: 2 for anna and 3 for
        // bob, which the table shows as S681 and S684.
        const std::string longField(70, 'f');
        GetSessionFriendList()->ParseFriendList("0|2|0|11^anna^" + longField + "^^^2|12^bob^f2^^^3|");
        hub.GetMatchServices()->messages().SetUser("bob");

        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        CTemplateMenuTable table;
        table.id = CFriendInviteState::kFriendTable;
        table.parentId = kScreenId;
        table.fonts.fonts = {{0}, {1}};
        // Column 0 takes the name and column 1 the presence text.
        table.columns.columns.resize(2);
        writer.AddWidget(CMenuTable::kKind, table);
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(CFriendInviteState::kInviteButton, {}));
        LoadMenus(writer);
    }
    CMenuTable& Table() { return Get<CMenuTable>(CFriendInviteState::kFriendTable); }
    IMenuObject& InviteButton() { return Get<CMenuAnimatedButton>(CFriendInviteState::kInviteButton); }
    // The invitation messages the service received.
    size_t Invitations() const {
        // Records pile up during a test, so this is a running total; the marker "|t|8|" tells
        // invitations from other requests.
        size_t count = 0;
        for (const std::string& record : m_web->records()) {
            count += record.find("|t|8|") != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(CFriendInviteStateTest, TheTableListsTheFriendsAndTheInviteButtonFollowsTheSelection) {
    auto* state = new CFriendInviteState;
    game->GetStateStack().PushState(state);
    // The rows are there right after the push, while the button is looked at only after an update,
    // which is what brings it in line with the selection.
    ASSERT_EQ(Table().GetRowCount(), 2);
    EXPECT_STREQ(Table().GetCellText(0, 0), "anna");
    EXPECT_STREQ(Table().GetCellText(0, 1), "S681");
    EXPECT_STREQ(Table().GetCellText(1, 0), "bob");
    EXPECT_STREQ(Table().GetCellText(1, 1), "S684");
    Table().SetSelectedRow(-1);
    game->GetStateStack().UpdateTop();
    EXPECT_FALSE(InviteButton().IsEnabled());
    Table().SetSelectedRow(1);
    game->GetStateStack().UpdateTop();
    EXPECT_TRUE(InviteButton().IsEnabled());
}

TEST_F(CFriendInviteStateTest, InvitingRecordsTheFriendAndSendsOneMessagePerCommand) {
    auto* state = new CFriendInviteState;
    game->GetStateStack().PushState(state);
    Table().SetSelectedRow(0);
    for (int invitation = 1; invitation <= 2; ++invitation) {
        state->OnCommand("InviteSelectedFriend");
        game->GetStateStack().UpdateTop();
        EXPECT_EQ(game->GetStateStack().GetTop(), state) << "the state stays";
        // Waiting for the end of the request as well keeps the second command from being given
        // while the first message is in flight. The total must be 1 after the first command and 2
        // after the second.
        ASSERT_TRUE(Pump([&] {
            return Invitations() == static_cast<size_t>(invitation) && !hub.GetMatchServices()->messages().IsInFlight();
        })) << invitation;
    }
    // Row 0 is anna, selected once before both commands; inviting her twice leaves the same
    // record.
    EXPECT_EQ(hub.GetInvitedFriendRow(), 0);
    EXPECT_EQ(hub.GetInvitedFriendName(), "anna");
    EXPECT_EQ(hub.GetInvitedFriendField(), std::string(63, 'f')) << "cut to the session's field";
    EXPECT_NE(m_web->records().back().find("|n|anna|"), std::string::npos) << m_web->records().back();
}

TEST_F(CFriendInviteStateTest, PopStateLeaves) {
    auto* below = new CountingState;
    game->GetStateStack().PushState(below);
    auto* state = new CFriendInviteState;
    game->GetStateStack().PushState(state);
    // The command is followed by an update before the stack is checked; the state below is then on
    // top again, so exactly one state went.
    state->OnCommand("PopState");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTop(), below);
}

} // namespace
} // namespace menucommandstest

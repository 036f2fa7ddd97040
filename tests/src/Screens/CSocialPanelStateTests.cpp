// Another player's social panel: the friend flag, the profile once it arrived, the avatar by name (at once
// when it is loaded already, else fetched through the account), the join through the lobby's search for the
// player's room (on the lobby stand-in over loopback) and the panel's commands.
#include "Screens/CSocialPanelState.h"

#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CCreateMatchState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/CPlayerStatisticsState.h"
#include "Screens/OnlineAvatarPicture.h"
#include "tests/src/Screens/SocialScreensFixture.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/WebReplyRecords.h"

#include <gtest/gtest.h>

namespace socialpaneltest {
namespace {

using vesk::testing::LobbyStandIn;

// Two bytes, high byte first: 258 becomes 1, 2. The string is built from a list of characters, so
// a zero byte is kept as data and does not end it.
std::string PanelShort(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
// Four bytes, highest first, each cast keeping the low eight bits: 16398 is 0x400E and becomes 00
// 00 40 0E.
std::string PanelInt(int32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
// The length goes in front as two bytes, so "me" becomes 00 02 and the two letters. A text longer
// than 65535 bytes would not fit its length field.
std::string PanelText(const std::string& text) {
    return PanelShort(static_cast<uint16_t>(text.size())) + text;
}

// The answer to a search for a player's room: these rooms' lines, or a refusal with that status.
std::string FoundRooms(const std::vector<std::string>& lines, int32_t status = 0) {
    // The status leads the payload. For a refusal it is the whole payload, four bytes; zero is
    // followed by the number of rooms and then the rooms, so an empty list is still a success.
    std::string payload = PanelInt(status);
    if (status == 0) {
        payload += PanelShort(static_cast<uint16_t>(lines.size()));
        int32_t id = 60;
        for (const std::string& line : lines) {
            // The single bytes are made with a count and a character because a literal "\0" would
            // add nothing: it reads as an empty C string. Only the id and the last text differ
            // between rooms.
            payload += PanelInt(id++) + PanelText("room") + PanelText("ann") + std::string(1, '\x0c') +
                       std::string(1, '\0') + std::string(1, '\1') + std::string(1, '\0') + PanelInt(2) + PanelInt(0) +
                       PanelText(line);
        }
    }
    return LobbyStandIn::Frame(98, payload);
}

// Builds the panel's screen with the widgets it looks up by id. The tests then drive the panel
// through commands and frames and read the results from those widgets, the scripted back end and
// the account.
class CSocialPanelStateTest : public socialscreenstest::SocialScreensTest {
protected:
    void SetUp() override {
        SocialScreensTest::SetUp();
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        for (const int32_t id : {CSocialPanelState::kAddFriendButton, CSocialPanelState::kJoinButton,
                                 CSocialPanelState::kInviteButton, CSocialPanelState::kStatisticsButton}) {
            writer.AddWidget(CMenuAnimatedButton::kKind, LabelButton(id, 1));
        }
        writer.AddWidget(CMenuTexturePreview::kKind, Picture(CSocialPanelState::kAvatarPicture));
        for (const int32_t id : {CSocialPanelState::kAvatarPlaceholder, CSocialPanelState::kNameText,
                                 CSocialPanelState::kLevelText, CSocialPanelState::kXpText, 245145, 245147, 245149,
                                 CSocialPanelState::kRankPanel, CSocialPanelState::kNoRoomText}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        // The screens the panel can move to are left empty, as the tests ask no more than which
        // one is on top.
        for (const int32_t screen : {CSocialPanelState::kNoRoomScreen, CSocialPanelState::kRoomScreen,
                                     CSocialPanelState::kFriendAddedScreen, CSocialPanelState::kCreateMatchScreen,
                                     CSocialPanelState::kStatisticsScreen, CSocialPanelState::kAchievementsScreen}) {
            writer.AddScreen(screen);
        }
        LoadMenus(writer);
    }

    // The stack takes the panel over; the reference must not be used after the panel is popped.
    CSocialPanelState& Push(const std::string& name) {
        auto* state = new CSocialPanelState(name, &account);
        game->GetStateStack().PushState(state);
        return *state;
    }
    // The lookup is not checked for null, so the id must belong to a widget added in SetUp.
    bool Enabled(int32_t id) { return menus->FindWidget(id)->IsEnabled(); }
    bool Visible(int32_t id) { return menus->FindWidget(id)->IsVisible(); }
    std::string Shown(int32_t id) { return Get<CMenuText>(id).GetCustomText(); }
    vantor::video::ITexture* Avatar() {
        return Get<CMenuTexturePreview>(CSocialPanelState::kAvatarPicture).GetTexture();
    }

    socialscreenstest::ScriptedBackEnd backEnd;
};

TEST_F(CSocialPanelStateTest, AFriendsPanelDisablesAddFriend) {
    namespace replies = vesk::testing::web_replies;
    // Only "Ann" is on the list; "ann" differs by case alone and must count as a stranger.
    account.friends().ParseFriendList(replies::List(1, {replies::Friend("1", "Ann", 1)}));
    account.OnRequestSuccess(CKelvo::kFunctionFriends, "", 0);
    account.holdReplies = true;
    for (const char* name : {"Ann", "ann", "Bob"}) {
        SCOPED_TRACE(name);
        const CSocialPanelState& state = Push(name);
        Frame();
        const bool isFriend = std::string(name) == "Ann";
        EXPECT_EQ(state.IsFriend(), isFriend) << "names compare exactly";
        EXPECT_EQ(Enabled(CSocialPanelState::kAddFriendButton), !isFriend);
        EXPECT_EQ(Shown(CSocialPanelState::kNameText), name);
        game->GetStateStack().PopState();
    }
    // The exact list shows that each panel asked for the history once, with the name spelled as it
    // was given.
    EXPECT_EQ(backEnd.others, (std::vector<std::string>{"history Ann", "history ann", "history Bob"}));
}

TEST_F(CSocialPanelStateTest, TheProfileShowsOnceItsNameArrived) {
    account.holdReplies = true;
    // The text is made visible by hand first, so finding it hidden later proves that the panel hid
    // it.
    Get<CMenuText>(CSocialPanelState::kLevelText).SetVisible(true);
    Push("Ann");
    Frame();
    EXPECT_FALSE(Visible(CSocialPanelState::kLevelText)) << "hidden until the profile came";
    ASSERT_TRUE(SettleWeb());
    EXPECT_TRUE(Visible(CSocialPanelState::kLevelText));
    // 150 XP is level 1, with 200 as the mark shown in the XP text. The level text joins text 1111
    // and the level number.
    EXPECT_EQ(Shown(CSocialPanelState::kLevelText), "S1111 1") << "150 XP";
    EXPECT_EQ(Shown(CSocialPanelState::kXpText), "150/200");
    EXPECT_EQ(Shown(245145), "7");
    EXPECT_EQ(Shown(245149), "9");
    EXPECT_TRUE(Visible(CSocialPanelState::kRankPanel));
}

TEST_F(CSocialPanelStateTest, ALoadedAvatarShowsAtOnceWithoutARequest) {
    // The texture is registered under "avatar_" and the player's name, the key the panel looks
    // for. The local pointer holds it for the length of the test.
    vantor::Ptr<vantor::video::ITexture> known =
        MakeOnlineAvatarTexture(AvatarReply(255, 0, 0), "avatar_Ann", Textures());
    ASSERT_NE(known, nullptr);
    const CSocialPanelState& state = Push("Ann");
    Frame();
    EXPECT_FALSE(Visible(CSocialPanelState::kAvatarPicture)) << "no picture before the profile";
    EXPECT_TRUE(Visible(CSocialPanelState::kAvatarPlaceholder));
    ASSERT_TRUE(SettleWeb());
    EXPECT_TRUE(state.IsAvatarDone());
    // Comparing addresses shows that the loaded texture itself is used and not a second one made
    // from the same picture.
    EXPECT_EQ(Avatar(), known.get());
    EXPECT_TRUE(Visible(CSocialPanelState::kAvatarPicture));
    EXPECT_FALSE(Visible(CSocialPanelState::kAvatarPlaceholder));
    EXPECT_TRUE(account.asked.empty());
}

TEST_F(CSocialPanelStateTest, AnAvatarNotLoadedIsFetchedByNameAndKeptUnderItsName) {
    account.reply = AvatarReply(0, 255, 0);
    const CSocialPanelState& state = Push("Bob");
    ASSERT_TRUE(SettleWeb());
    // The avatar may take several frames after the web requests have settled. The limit of ten
    // keeps a fetch that never ends from hanging the test; the ASSERT after the loop then reports
    // it.
    for (int frame = 0; frame < 10 && !state.IsAvatarDone(); ++frame) {
        Frame();
    }
    ASSERT_TRUE(state.IsAvatarDone());
    // The fetch takes two steps: the name is looked up first, and the avatar is then asked for by
    // the number 41 and not by the name.
    EXPECT_EQ(account.asked, (std::vector<std::string>{"user Bob", "avatar 41"}));
    ASSERT_NE(Avatar(), nullptr);
    // The picture is kept under the name that a later panel for Bob would look for, so it could be
    // shown as in the test above.
    EXPECT_EQ(Textures().findTexture("avatar_Bob").get(), Avatar());
    EXPECT_EQ(account.state(), CKelvo::kStateAvatarWanted) << "the account is free for the next fetch";
}

TEST_F(CSocialPanelStateTest, AMissingAvatarReplyFinishesWithoutAPicture) {
    // An empty reply still ends the fetch. IsAvatarDone therefore says that nothing more is
    // awaited, not that there is a picture.
    account.reply = "";
    const CSocialPanelState& state = Push("Bob");
    ASSERT_TRUE(SettleWeb());
    for (int frame = 0; frame < 10 && !state.IsAvatarDone(); ++frame) {
        Frame();
    }
    EXPECT_TRUE(state.IsAvatarDone());
    EXPECT_EQ(Avatar(), nullptr);
    EXPECT_TRUE(Visible(CSocialPanelState::kAvatarPlaceholder));
}

TEST_F(CSocialPanelStateTest, JoinIsEnabledOnlyForAPlayerInARoom) {
    account.holdReplies = true;
    Push("Ann");
    ASSERT_TRUE(SettleWeb());
    EXPECT_FALSE(Enabled(CSocialPanelState::kJoinButton)) << "no room";
    // The room text changes after the panel has settled, so the button has to follow a change
    // while the panel is open, by the next frame.
    backEnd.SetPlayerRoomText("room of Ann");
    Frame();
    EXPECT_TRUE(Enabled(CSocialPanelState::kJoinButton));
}

TEST_F(CSocialPanelStateTest, CommandsAddInviteAndOpenTheOtherScreens) {
    account.holdReplies = true;
    // Counted before the panel opens, so that earlier events do not matter and the invitation must
    // add exactly one.
    const size_t tracked = TrackedEvents(22372, 1).size();
    Push("Ann");
    ASSERT_TRUE(SettleWeb());
    Command("Add Friend");
    EXPECT_EQ(TopScreen(), CSocialPanelState::kFriendAddedScreen);

    Command("Statistics");
    ASSERT_NE(Top<CPlayerStatisticsState>(), nullptr);
    EXPECT_EQ(backEnd.others.back(), "statistics Ann");
    // The statistics are a state of their own over the panel and have to be popped before the
    // panel gets commands again. The achievements below just switch the menu screen, with the
    // panel still on top.
    game->GetStateStack().PopState();

    Command("Achievements");
    EXPECT_EQ(TopScreen(), CSocialPanelState::kAchievementsScreen);
    ASSERT_NE(Top<CSocialPanelState>(), nullptr);

    Command("Invite Match");
    ASSERT_NE(Top<CCreateMatchState>(), nullptr);
    EXPECT_EQ(menus->GetScreenHistory().back(), CSocialPanelState::kCreateMatchScreen);
    const std::vector<std::vector<int32_t>> events = TrackedEvents(22372, 1);
    ASSERT_EQ(events.size(), tracked + 1);
    EXPECT_EQ(events.back(), std::vector<int32_t>{22381});
    // The commands above may have left requests under way. The match services are updated until
    // neither channel has one in flight, so that none is left over when the fixture is taken down.
    EXPECT_TRUE(vesk::testing::eventually([&] {
        hub.GetMatchServices()->Update();
        return !hub.GetMatchServices()->messages().IsInFlight() && !hub.GetMatchServices()->matchWeb().IsInFlight();
    }));
}

TEST_F(CSocialPanelStateTest, AnotherPlayersAchievementsShowUntilThePanelGoes) {
    CPlayerStats statistics;
    CPlayerStats* stats = &statistics;
    // The panel is not handed this object, so the test first makes sure that the shared access
    // point leads to it.
    ASSERT_EQ(CPlayerStats::Get(), stats);
    account.holdReplies = true;
    // The whole statistics are kept as text, so the comparison at the end would show a single
    // counter that was not put back.
    const std::string own = stats->ToText();
    // Ann's statistics are 70 counters, a 7 and then 69 zeros, each closed by a bar, followed by
    // 96 flags set to 1. Counter 0 reading 7 and achievement 0 being reached therefore come from
    // her text.
    std::string other = "7|";
    for (int counter = 1; counter < 70; ++counter) {
        other += "0|";
    }
    backEnd.statisticsText = other + std::string(96, '1');
    Push("Ann");
    ASSERT_TRUE(SettleWeb());
    Command("Achievements");
    EXPECT_EQ(TopScreen(), CSocialPanelState::kAchievementsScreen);
    EXPECT_EQ(stats->GetStat(0), 7u) << "the achievement screens show Ann's";
    EXPECT_TRUE(stats->IsAchieved(0));
    Command("PopState");
    EXPECT_EQ(Top<CSocialPanelState>(), nullptr);
    EXPECT_EQ(stats->ToText(), own) << "the player's own statistics are back";
}

// --- Joining the player's room through the lobby stand-in ----------------------------------------------------

class CSocialPanelJoinTest : public CSocialPanelStateTest {
protected:
    // The configuration, the catalogue and the lobby client are ready before a panel exists.
    // Logging in here leaves each test with just the search and the join to run.
    void SetUp() override {
        CSocialPanelStateTest::SetUp();
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n");
        CComponentMPLevels multiplayer;
        // Six levels make the index 4 in the room's line a valid one.
        for (int32_t level = 0; level < 6; ++level) {
            multiplayer.levels.push_back(MultiplayerLevel("mp" + std::to_string(level), 300 + level, 0xFF));
        }
        BuildCatalogue(CComponentGameLevels{}, multiplayer);
        auto owned =
            std::make_unique<CLobbySkin>("socket://127.0.0.1:" + std::to_string(server.port()), "me", 7, 0, "1.1.7");
        // The plain pointer is taken before the hub receives ownership, after which owned is
        // empty. It stays good as long as the hub keeps this lobby.
        skin = owned.get();
        hub.SetLobby(std::move(owned));
        skin->SetUserName("me");
        skin->SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        skin->Connect();
        ASSERT_TRUE(Pump([&] { return skin->GetRequestState() == CLobbySkin::kRequestSucceeded; }));
        // Without a room text the panel keeps its join button disabled.
        backEnd.SetPlayerRoomText("in a room");
        account.holdReplies = true;
    }

    // Each try updates the lobby client first, so that a reply that came in can be seen by the
    // frame and the condition of the same try. The frame is left out while the stack is empty,
    // which lets SetUp use this before a panel is pushed.
    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            skin->Update();
            if (game->GetStateStack().GetTop() != nullptr) {
                Frame();
            }
            return condition();
        });
    }

    // The handler below reads this when a search arrives, so a test sets it before giving the join
    // command. It is declared before the server and so outlives it, as members are destroyed in
    // reverse order.
    std::string answer;
    LobbyStandIn server{[this](int type, const std::string&) -> std::string {
        switch (type) {
        case 1:
            return LobbyStandIn::Frame(2);
        case 134:
            return LobbyStandIn::Frame(6, PanelInt(0) + PanelText("me") + PanelText("m2"));
        case 97:
            return answer;
        // Other requests get an empty string instead of a framed reply.
        default:
            return {};
        }
    }};
    CLobbySkin* skin = nullptr;
};

TEST_F(CSocialPanelJoinTest, JoinMatchJoinsTheFoundRoomWithItsLevel) {
    // The line's first five fields are the level, the mode, the time limit, the score limit and
    // the number of players: 4, 2, 10, 20 and 8, as checked below.
    answer = FoundRooms({"4|2|10|20|8|0|0|0|0|0|0|lvl"});
    CSocialPanelState& state = Push("Ann");
    ASSERT_TRUE(SettleWeb());
    Command("Join Match");
    // The command itself just notes the wish to join. The next frame starts the search and moves
    // on to waiting, with the buttons disabled until it ends.
    EXPECT_EQ(state.GetJoinStep(), CSocialPanelState::kJoinRequested);
    Frame();
    EXPECT_EQ(state.GetJoinStep(), CSocialPanelState::kJoinWaiting);
    EXPECT_FALSE(Enabled(CSocialPanelState::kJoinButton));
    EXPECT_FALSE(Enabled(CSocialPanelState::kAddFriendButton));
    ASSERT_TRUE(Pump([&] { return Top<COnlineRoomState>() != nullptr; }));
    EXPECT_EQ(catalogue->GetCurrentLevel(), 4);
    EXPECT_EQ(session.GetGameMode(), 2) << "the room's settings are the match's";
    EXPECT_EQ(session.GetTimeLimitMinutes(), 10);
    EXPECT_EQ(session.GetScoreLimit(), 20);
    EXPECT_EQ(session.GetMaxPlayers(), 8);
    EXPECT_EQ(TopScreen(), CSocialPanelState::kRoomScreen);
    // The room was pushed over the panel, which is still on the stack, so the reference can be
    // used here.
    EXPECT_EQ(state.GetJoinStep(), CSocialPanelState::kJoinIdle);
}

TEST_F(CSocialPanelJoinTest, APlayerInNoRoomGetsTheMessageScreen) {
    // A success with no rooms, unlike the refusal in the next test: here the player is told, there
    // the panel just goes idle.
    answer = FoundRooms({});
    CSocialPanelState& state = Push("Ann");
    ASSERT_TRUE(SettleWeb());
    Command("Join Match");
    ASSERT_TRUE(Pump([&] { return state.GetJoinStep() == CSocialPanelState::kJoinIdle; }));
    EXPECT_EQ(TopScreen(), CSocialPanelState::kNoRoomScreen);
    EXPECT_EQ(Shown(CSocialPanelState::kNoRoomText), "S13") << "text 13 has no field for the name";
    // The message is a menu screen and not a state, so the panel itself stays on top.
    EXPECT_EQ(Top<CSocialPanelState>(), &state);
}

TEST_F(CSocialPanelJoinTest, ALobbyErrorOrAnUnreadableRoomLineReturnsToIdle) {
    // The first reply is a refusal with nothing but its status. The second is a success whose room
    // line has "x" where the time limit belongs, so it fails later, when the line is read.
    for (const std::string& reply : {FoundRooms({}, 16398), FoundRooms({"4|2|x|%n%s"})}) {
        answer = reply;
        CSocialPanelState& state = Push("Ann");
        ASSERT_TRUE(SettleWeb());
        Command("Join Match");
        ASSERT_TRUE(Pump([&] { return state.GetJoinStep() == CSocialPanelState::kJoinIdle; }));
        EXPECT_EQ(Top<CSocialPanelState>(), &state) << "nothing joined";
        // The panel enables its buttons again in a frame update, so one more frame runs after the
        // step has gone back to idle.
        Frame();
        EXPECT_TRUE(Enabled(CSocialPanelState::kJoinButton)) << "idle again";
        game->GetStateStack().PopState();
        // The lobby client is put back in the lobby so that the next round's search can start from
        // there.
        skin->SetState(CLobbySkin::kStateInLobby, CLobbySkin::kStateIdle);
    }
}

} // namespace
} // namespace socialpaneltest

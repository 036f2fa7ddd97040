// The online hub, the quick match and the room list against the lobby stand-in on loopback: the lobby lists
// the rooms the test gives and records every request.
#include "Screens/CConnectionLostState.h"
#include "Screens/CLeaderboardState.h"
#include "Screens/CSignatureState.h"
#include "Screens/COnlineHubState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/CQuickMatchState.h"
#include "Screens/CMatchHistoryState.h"
#include "Screens/CRoomListState.h"
#include "Screens/MatchInvite.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Progress/CPlayerStats.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Screens/OnlineAvatarPicture.h"
#include "Screens/RoomSettingsText.h"
#include "BKXPlayer/src/Online/Base64.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuWidgetText.h"
#include "tools/vantor/PngFileWriter.h"
#include "vantor/video/ITexture.h"
#include "tests/src/Screens/WaitingRoomFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using vesk::testing::LobbyStandIn;

// Writes the high byte first, so 0x0102 becomes the bytes 1 and 2. The braces build the string
// from a list of characters, which keeps zero bytes that a C string would end at.
std::string HubShort(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
// The four-byte form of HubShort, again highest byte first: 40 becomes 0, 0, 0, 40.
std::string HubInt(int32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
// Puts a two-byte length before the text: "me" becomes 0, 2, 'm', 'e'. The text must stay under
// 65536 bytes, since the cast would wrap a greater length and the reader would lose its place.
std::string HubText(const std::string& text) {
    return HubShort(static_cast<uint16_t>(text.size())) + text;
}
// Four zero bytes, made with the count constructor because a literal would end at its first zero.
// The answers to requests 134 and 128 begin with them.
const std::string kHubSuccess(4, '\0');

// One room as a test describes it. The line is the room's settings, fields parted by bars, and
// goes out as it stands, so a test can also send one that does not parse.
struct SListedRoom {
    std::string name;
    int32_t players;
    std::string line;
};

// A room-list answer of these rooms.
std::string RoomList(const std::vector<SListedRoom>& rooms) {
    // The count must agree with the rooms appended below, because the rooms carry no end mark of
    // their own.
    std::string payload = kHubSuccess + HubShort(static_cast<uint16_t>(rooms.size()));
    // Ids rise from 40 in list order, so they differ within one answer, but each answer starts
    // again at 40.
    int32_t id = 40;
    for (const SListedRoom& room : rooms) {
        // The field order and widths are the wire format. The single zero bytes use the count
        // constructor because std::string("\0") would be empty and shift every field after it.
        payload += HubInt(id++) + HubText(room.name) + HubText("master") + std::string(1, '\x0c') +
                   std::string(1, '\0') + std::string(1, '\1') + std::string(1, '\0') + HubInt(room.players) +
                   HubInt(0) + HubText(room.line) + HubInt(0);
    }
    return LobbyStandIn::Frame(129, payload);
}

// Runs the screens against a real lobby client connected to a server on loopback. A test fills
// lists before the screen asks for rooms, drives everything with Pump, then looks at the state
// stack and at the requests the server recorded.
class OnlineHubTest : public waitingroomtest::WaitingRoomTest {
protected:
    void SetUp() override {
        WaitingRoomTest::SetUp();
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n");
        // The server is a member and so exists before SetUp runs, which is why its port can be put
        // into the address here.
        auto owned = std::make_unique<CLobbySkin>("socket://127.0.0.1:" + std::to_string(server.port()), "me", 7, 0,
                                                  "1.1.7");
        // The plain pointer has to be taken before the move, which leaves owned empty. From then
        // on the hub owns the client.
        skin = owned.get();
        hub.SetLobby(std::move(owned));
        skin->SetUserName("me");
        skin->SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        skin->Connect();
        // Waits for the connection to succeed, so that no test body starts with the connect
        // request still under way.
        ASSERT_TRUE(Pump([&] { return skin->GetRequestState() == CLobbySkin::kRequestSucceeded; }));
        // The pending invitation lives outside the fixture, so it is cleared here and again in
        // TearDown to keep one test's invitation from reaching the next.
        ResetPendingMatchInvite();
    }
    void TearDown() override {
        ResetPendingMatchInvite();
        WaitingRoomTest::TearDown();
    }

    // Turns the lobby client and the menus over until the condition holds, and returns false if
    // the timeout passes first. Network answers arrive in real time, so tests wait here instead of
    // counting frames.
    bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return vesk::testing::eventually(
            [&] {
                // The client is fetched from the hub on each turn, not through skin, because
                // leaving the hub screen puts another client in its place.
                COnlineHub::Get()->GetLobby().Update();
                // SetUp pumps before any state has been pushed, so frames run just when there is
                // one.
                if (game->GetStateStack().GetTop() != nullptr) {
                    Frames();
                }
                return condition();
            },
            timeout);
    }
    // Counts from the start of the connection, so a test that expects a number has to include
    // everything sent since SetUp.
    int Requests(int type) const {
        const std::vector<int> types = server.types();
        return static_cast<int>(std::count(types.begin(), types.end(), type));
    }
    // The body of the last request of that type.
    std::string LastBody(int type) const {
        const std::vector<int> types = server.types();
        const std::vector<std::string> frames = server.frames();
        // Types and frames are matched by index. The test comes before the decrement, so an empty
        // record ends the loop at once instead of wrapping the unsigned index; with no match the
        // result is an empty string.
        for (size_t index = types.size(); index-- > 0;) {
            if (types[index] == type) {
                return frames[index];
            }
        }
        return {};
    }

    // The rooms each room-list request answers with, in turn (the last again once they run out).
    std::vector<std::vector<SListedRoom>> lists{{}};
    // Goes on counting past the end of lists. A test that gives new lists midway must set it back
    // to 0, or the first of them may be skipped.
    size_t listsAnswered = 0;
    // Declared after lists and listsAnswered because the answering function reads both: they are
    // built before the server and destroyed after it.
    LobbyStandIn server{[this](int type, const std::string&) -> std::string {
        switch (type) {
        case 1:
            return LobbyStandIn::Frame(2);
        case 134:
            return LobbyStandIn::Frame(6, kHubSuccess + HubText("me") + HubText("m2"));
        case 128: {
            // With two lists the indices run 0, 1, 1, 1. There must be at least one list, even an
            // empty one, since size() - 1 would wrap on none.
            const size_t index = std::min(listsAnswered++, lists.size() - 1);
            return RoomList(lists[index]);
        }
        // Other requests, such as 135 for creating a room and 15 for joining one, get an empty
        // string; the tests check them through Requests and LastBody.
        default:
            return {};
        }
    }};
    // Borrowed from the hub. It must not be followed once the hub has replaced its client.
    CLobbySkin* skin = nullptr;
};

// --- The room list -----------------------------------------------------------------------------------------

TEST_F(OnlineHubTest, TheRoomListShowsNamesLevelsPlayersAndModes) {
    // The first line gives level 2, mode 3 and, in its fifth field, room for 12, which with 3
    // players reads "3/12". The second has no bars, so the reader refuses it.
    lists = {{{"Word|rest", 3, "2|3|10|30|12|1|0|0|1|1|0|5"}, {"plain", 1, "no line"}}};
    game->GetStateStack().PushState(new CRoomListState);
    game->GetStateStack().GetTop()->Resume();
    CMenuTable& rooms = TableOf(CRoomListState::kRoomTable);
    ASSERT_TRUE(Pump([&] { return rooms.GetRowCount() == 2; }));
    EXPECT_STREQ(rooms.GetCellText(0, 0), "Word");
    EXPECT_EQ(rooms.GetCellText(0, 1), LevelText(2));
    EXPECT_STREQ(rooms.GetCellText(0, 2), "3/12");
    EXPECT_EQ(rooms.GetCell(0, 3)->frame, 610) << "mode 3";
    EXPECT_STREQ(rooms.GetCellText(1, 0), "plain") << "a room whose line does not read shows its name alone";
    EXPECT_STREQ(rooms.GetCellText(1, 2), "");

    EXPECT_FALSE(Widget(CRoomListState::kContinueButton).IsEnabled());
    // The button follows the selection when a frame runs, hence Frames after each change; row -1
    // clears the selection.
    rooms.SetSelectedRow(1);
    Frames();
    EXPECT_TRUE(Widget(CRoomListState::kContinueButton).IsEnabled());
    rooms.SetSelectedRow(-1);
    Frames();
    EXPECT_FALSE(Widget(CRoomListState::kContinueButton).IsEnabled());
}

TEST_F(OnlineHubTest, RefreshIsOfferedOnlyMoreThanSixSecondsAfterTheRequest) {
    game->GetStateStack().PushState(new CRoomListState);
    Frames();
    // Moves the app's clock by hand, so the limit is tested to the millisecond without waiting: at
    // exactly 6000 the button is still off.
    platform::app::RunLoopClock::advance(6.0);
    Frames();
    EXPECT_FALSE(Widget(CRoomListState::kRefreshButton).IsEnabled()) << "6000 ms";
    platform::app::RunLoopClock::advance(0.001);
    Frames();
    EXPECT_TRUE(Widget(CRoomListState::kRefreshButton).IsEnabled()) << "6001 ms";
    Command("Refresh");
    EXPECT_FALSE(Widget(CRoomListState::kRefreshButton).IsEnabled());
    EXPECT_TRUE(Pump([&] { return Requests(128) == 1; }));
}

TEST_F(OnlineHubTest, AnAcceptedInvitationJoinsTheFirstRoomAndEndsInEveryCase) {
    const struct {
        std::vector<SListedRoom> rooms;
        bool joined;
    } cases[] = {{{{"first", 1, "2|0|10|15|12|1|0|0|1|1|0|4"}, {"second", 1, "1|0|10|15|12|1|0|0|1|1|0|4"}}, true},
                 {{}, false}};
    // Both cases share one fixture, so the stack, the lists, their counter and the client's error
    // are put back before each. The two rooms have levels 2 and 1, which lets the level tell which
    // was joined.
    for (const auto& invitation : cases) {
        game->GetStateStack().Clear();
        lists = {invitation.rooms};
        listsAnswered = 0;
        skin->SetErrorId(0);
        game->GetStateStack().PushState(new CRoomListState);
        game->GetStateStack().GetTop()->Resume();
        // The list has to be in before the invitation is set, so that the next frame finds both
        // and can decide.
        ASSERT_TRUE(Pump([&] { return skin->GetLobbyState() == CLobbySkin::kStateRoomListReceived; }));
        SetPendingMatchInvite(INVITE_FROM_LOBBY, "ann");
        // Sets the accepted state directly, without going through the invitation's dialog. With no
        // room to join the invitation must still be used up, or it would act on a later list.
        SetPendingInviteState(INVITE_HANDLED);
        Frames();
        EXPECT_EQ(GetPendingInviteState(), INVITE_NONE);
        Frames();
        EXPECT_EQ(Top<COnlineRoomState>() != nullptr, invitation.joined) << invitation.rooms.size();
        if (invitation.joined) {
            EXPECT_EQ(CLevelCatalogue::Get()->GetCurrentLevel(), 2) << "the first room's level";
            EXPECT_EQ(TopScreen(), CRoomListState::kRoomScreen);
        }
    }
}

// --- The quick match ---------------------------------------------------------------------------------------

TEST(CQuickMatchChoice, TheNearestRoomWithMostNearMembersThenFewerPlayersThenTheEarlierWins) {
    using Room = CQuickMatchState::SRoomChoice;
    // Each room is its members' levels and its player count, judged for a player of level 5. The
    // allowed distance grows up to levelCount - 1, and -1 means no room was near enough.
    const struct {
        std::vector<Room> rooms;
        int32_t levelCount;
        int32_t chosen;
    } cases[] = {
        {{}, 10, -1},
        {{{{8}, 1}}, 4, 0},                              // 3 away, reached at tolerance 3
        {{{{8}, 1}}, 3, -1},                             // a table of three levels stops at tolerance 2
        {{{{9, 1}, 2}, {{6}, 1}}, 10, 1},                // the nearer room first
        {{{{5, 5}, 6}, {{5, 5}, 4}}, 10, 1},             // equal counts: fewer players
        {{{{5}, 4}, {{5}, 4}}, 10, 0},                   // equal everything: the earlier
        {{{{5}, 9}, {{5, 5}, 9}}, 10, 1},                // more near members
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(CQuickMatchState::ChooseRoom(cases[index].rooms, 5, cases[index].levelCount), cases[index].chosen)
            << index;
    }
}

TEST(CQuickMatchFragLimit, ModesOneAndFiveGoToThirtyTwoToFourToThreeAndLaterModesKeepTheirs) {
    // Indexed by mode. 77 stands for the limit already set: modes 6 and 7 hand it back, while the
    // lower modes replace it.
    const int32_t limits[] = {15, 30, 3, 3, 3, 30, 77, 77};
    for (int32_t mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(CQuickMatchState::FragLimitForMode(mode, 77), limits[mode]) << mode;
    }
}

TEST_F(OnlineHubTest, TwoEmptyListsMakeThePlayerHostAQuickMatch) {
    // Mode 0 fixes the second field of the expected line and, through FragLimitForMode, the 15 in
    // its fourth.
    Selection().gameMode = 0;
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: Quick");
    ASSERT_NE(Top<CQuickMatchState>(), nullptr);
    ASSERT_TRUE(Pump([&] { return Top<COnlineRoomState>() != nullptr; }));
    EXPECT_EQ(Requests(128), 2) << "the mode's rooms, then any room";
    EXPECT_TRUE(Top<COnlineRoomState>()->IsAutoStart());
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "the waiting room took the quick match's place";
    // The quick match picks the map itself, so the expected line is built from the level it left
    // in the catalogue.
    const int32_t map = CLevelCatalogue::Get()->GetCurrentLevel();
    const std::string line = std::to_string(map) + "|0|10|15|12|1|0|0|1|1|0|" +
                             std::to_string(session.GetLevelForXp(session.GetExperience()));
    // The waiting room can be on top before its create request has reached the server, so this is
    // a wait of its own.
    ASSERT_TRUE(Pump([&] { return Requests(135) == 1; }));
    EXPECT_NE(LastBody(135).find(line), std::string::npos) << "the created room carries " << line;
    EXPECT_TRUE(session.IsAimAssist());
    EXPECT_EQ(session.GetScoreLimit(), 15);
}

TEST_F(OnlineHubTest, TheQuickMatchJoinsARoomWhoseMemberIsThreeLevelsAway) {
    // Ten levels 100 XP apart: 400 XP is level 5.
    CComponentMPLevelXPTable levels;
    // The thresholds are 0, 100, 200 and so on. 400 XP reaches five of them, which makes level 5.
    for (int32_t level = 0; level < 10; ++level) {
        levels.levels.push_back({level * 100});
    }
    session.LoadLevelXpTable(&levels);
    session.SetExperience(400);
    session.SetEvolveCount(2);
    ASSERT_EQ(session.GetLevelForXp(session.GetExperience()), 5);
    // Level 12 is 7 away from the player and level 8 is 3 away. The far room comes first, so
    // taking the first in the list would fail, and the differing maps 1 and 4 show which was
    // joined.
    lists = {{{"far", 1, "1|0|10|15|12|1|0|0|1|1|0|12"}, {"near", 1, "4|0|10|15|12|1|0|0|1|1|0|8"}}};
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: Quick");
    ASSERT_TRUE(Pump([&] { return Top<COnlineRoomState>() != nullptr; }));
    EXPECT_EQ(Requests(128), 1) << "the first list had a room";
    EXPECT_EQ(CLevelCatalogue::Get()->GetCurrentLevel(), 4) << "the near room's level";
    EXPECT_EQ(skin->GetCurrentRoom().name, "near");
    EXPECT_TRUE(Top<COnlineRoomState>()->IsAutoStart());
    ASSERT_TRUE(Pump([&] { return Requests(15) == 1; }));
    EXPECT_NE(LastBody(15).find("400|2"), std::string::npos) << "the join carries the player's XP and evolve count";
    // The table is a local of this test, so the session lets go of it before it is destroyed.
    session.LoadLevelXpTable(nullptr);
}

// --- The hub ----------------------------------------------------------------------------------------------------

TEST_F(OnlineHubTest, TournamentsWithoutAnyShowTheirScreenAndTheHubStays) {
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: Tournaments");
    EXPECT_NE(Top<COnlineHubState>(), nullptr);
    EXPECT_TRUE(Top<COnlineHubState>()->IsType(50));
    EXPECT_EQ(menus->GetScreenHistory().back(), COnlineHubState::kNoTournamentsScreen);
}

TEST_F(OnlineHubTest, TheHubShowsTheOwnAvatarAndGreysTheTournamentsOutWithoutAny) {
    game->GetStateStack().PushState(new COnlineHubState);
    Frames();
    auto& picture = Get<CMenuTexturePreview>(COnlineHubState::kAvatarPicture);
    EXPECT_FALSE(picture.IsVisible());
    EXPECT_TRUE(Widget(COnlineHubState::kAvatarPlaceholder).IsVisible());
    EXPECT_EQ(Get<CMenuAnimatedButton>(COnlineHubState::kTournamentsButton).GetVisual()->GetColour(),
              menutext::ColourWord(menutext::kGrey));

    // Two by two pixels of three bytes each, hence twelve values. The bar put before the Base64
    // text below is the mark an avatar reply starts with.
    const tools::PngFileWriter png(2, 2, 2, 8, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
    const vantor::Ptr<vantor::video::ITexture> avatar = MakeOnlineAvatarTexture("|" + Base64Encode(png.write()), "own");
    ASSERT_NE(avatar, nullptr);
    session.SetOwnAvatarTexture(avatar);
    Frames();
    EXPECT_EQ(picture.GetTexture(), avatar.get());
    EXPECT_TRUE(picture.IsVisible());
    EXPECT_FALSE(Widget(COnlineHubState::kAvatarPlaceholder).IsVisible());
    // Clearing the session's avatar must reach the widget on the next frame, so that it does not
    // go on pointing at a texture the session has released.
    session.SetOwnAvatarTexture(nullptr);
    Frames();
    EXPECT_EQ(picture.GetTexture(), nullptr);
}

TEST_F(OnlineHubTest, TheArmoryDropsThePendingMatchCoinsAndPushesNothing) {
    CPlayerStats stats;
    // The statistics object is not handed to the hub; the hub has to find it by itself for the
    // reward to drop to 0.
    stats.SetPendingCoinReward(40);
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: Armory");
    EXPECT_EQ(stats.GetPendingCoinReward(), 0);
    EXPECT_NE(Top<COnlineHubState>(), nullptr);
    EXPECT_EQ(TopScreen(), COnlineHubState::kArmoryScreen);
}

TEST_F(OnlineHubTest, TheLeaderboardAndTheKillSignatureOpenTheirScreens) {
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: Leaderboard");
    EXPECT_NE(Top<CLeaderboardState>(), nullptr);
    // Back to the hub, so that the next command goes to it and not to the leaderboard.
    game->GetStateStack().PopState();
    Command("ChangeState: Signature");
    EXPECT_NE(Top<CSignatureState>(), nullptr);
    EXPECT_EQ(TopScreen(), COnlineHubState::kSignatureScreen);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "over the hub";
}

TEST_F(OnlineHubTest, OnlyTheFirstKnownCommandOfAFrameActs) {
    game->GetStateStack().PushState(new COnlineHubState);
    // OnCommand is called directly so that all three wait for the same frame. The unknown one does
    // not use up the turn, Join acts, and Create is dropped.
    game->GetStateStack().GetTop()->OnCommand("Unknown");
    game->GetStateStack().GetTop()->OnCommand("ChangeState: Join");
    game->GetStateStack().GetTop()->OnCommand("ChangeState: Create");
    Frames();
    EXPECT_NE(Top<CRoomListState>(), nullptr);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "the second command was dropped";
}

TEST_F(OnlineHubTest, LeavingTheHubTearsTheOnlineLayerDown) {
    hub.CreateMatchServices(false);
    game->GetStateStack().PushState(new COnlineHubState);
    Command("PopState");
    EXPECT_EQ(game->GetStateStack().GetTop(), nullptr);
    EXPECT_EQ(hub.GetMatchServices(), nullptr);
    // Compares addresses and no more: skin still holds the old client's address and must not be
    // followed here.
    EXPECT_NE(&hub.GetLobby(), skin) << "a fresh lobby client took the old one's place";
    EXPECT_EQ(hub.GetLobby().GetMPLobby(), nullptr);
}

TEST_F(OnlineHubTest, LeavingTheHubEndsTheBackEndSignInAndKeepsTheStatisticsText) {
    ConclaveManager backEnd("me", "secret");
    // Configuration and authentication are made first so that leaving has something to end. The
    // storage object must survive with its text, while the room text is emptied.
    backEnd.CreateConfiguration();
    backEnd.CreateAuthentication();
    backEnd.GetStorage()->SetStatisticsText("kills=3");
    backEnd.SetPlayerRoomText("room 7");
    game->GetStateStack().PushState(new COnlineHubState);
    Command("PopState");
    EXPECT_EQ(game->GetStateStack().GetTop(), nullptr);
    EXPECT_EQ(backEnd.GetConfiguration(), nullptr);
    EXPECT_EQ(backEnd.GetAuthentication(), nullptr) << "the next sign-in authorises again";
    ASSERT_NE(backEnd.GetStorage(), nullptr);
    EXPECT_EQ(backEnd.GetStorage()->GetStatisticsText(), "kills=3");
    EXPECT_EQ(backEnd.GetPlayerRoomText(), "");
}

TEST_F(OnlineHubTest, ALostConnectionReplacesTheHub) {
    game->GetStateStack().PushState(new COnlineHubState);
    skin->SetErrorId(CLobbySkin::kErrorTimeout);
    Frames();
    EXPECT_NE(Top<CConnectionLostState>(), nullptr);
    // Index 0 shows that the hub itself is gone; a screen pushed over it would be at 1.
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

// --- The room line's reader ---------------------------------------------------------------------------------------

TEST(RoomLine, HostileLinesAreRefusedOrReadBounded) {
    SRoomSettings settings;
    EXPECT_FALSE(ParseRoomSettings("no bars at all", settings));
    EXPECT_FALSE(ParseRoomSettings("1|2|3|4|5|6|7|8|9|10|11", settings)) << "eleven fields";
    // This line and the next do have twelve fields, so it is the 10000-digit field that gets them
    // refused, once at the end and once at the front.
    EXPECT_FALSE(ParseRoomSettings("1|2|3|4|5|6|7|8|9|10|11|" + std::string(10000, '9'), settings));
    EXPECT_FALSE(ParseRoomSettings(std::string(10000, '1') + "|2|3|4|5|6|7|8|9|10|11|x", settings));
    // Twelve fields are needed, and the last takes the rest of the line, bars included.
    ASSERT_TRUE(ParseRoomSettings("1|2|3|4|5|6|7|8|9|10|11|12|13", settings)) << "a thirteenth field is text";
    EXPECT_EQ(settings.text, "12|13");
    // The second argument is an upper bound on the levels read: empty entries give none, a bound
    // above the number present is harmless, and a bound of 2 cuts four levels to the first two.
    EXPECT_EQ(ReadMemberLevels("^^^", 12), std::vector<int32_t>{});
    EXPECT_EQ(ReadMemberLevels("4^7", 40), (std::vector<int32_t>{4, 7})) << "a count of 40 walks the two present";
    EXPECT_EQ(ReadMemberLevels("1^2^3^4", 2), (std::vector<int32_t>{1, 2}));
    // The name is cut at its last bar, so "Word|rest" in the room list shows as "Word" and a name
    // without bars stays whole.
    EXPECT_EQ(VisibleRoomName("Word|rest|more"), "Word|rest");
    // Both start at -1, a value the line does not contain, so the checks below prove that they
    // were written.
    int32_t xp = -1;
    int32_t count = -1;
    EXPECT_FALSE(ParsePlayerLine("12", xp, count));
    ASSERT_TRUE(ParsePlayerLine("1200|3", xp, count));
    EXPECT_EQ(xp, 1200);
    EXPECT_EQ(count, 3);
}

TEST_F(OnlineHubTest, TheHistoryOpensItsScreenOverTheHub) {
    game->GetStateStack().PushState(new COnlineHubState);
    Command("ChangeState: History");
    EXPECT_NE(Top<CMatchHistoryState>(), nullptr);
    EXPECT_EQ(TopScreen(), 8006);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "over the hub";
}

} // namespace

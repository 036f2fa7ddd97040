// The tournaments screen against the match web services on loopback: the arrows that wrap, every queued command
// in turn, the time left with its strings, the prize slides, the ranking rows and the rules screen.
#include "Screens/CTournamentState.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuTable.h"
#include "Screens/COnlineRoomState.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tournamenttest {
namespace {

using vesk::testing::WebServiceStandIn;

constexpr int32_t kPrizePrototype = 63;
// Icons placed in the prize prototype. The slide test finds 9064 visible on its first slide, 9073
// on the one with 5000 xp and 9074 on the last.
constexpr int32_t kPrizeIcons[] = {9064, 9065, 9066, 9067, 9070, 9071, 9072, 9073, 9074};

class CTournamentStateTest : public menucommandstest::MenuCommandsTest {
protected:
    // The service settings and the game id are stored before the match services are created, so
    // they are there whenever those read them. The menu comes after, with a widget for each id the
    // tests look up.
    void SetUp() override {
        MenuCommandsTest::SetUp();
        WriteFormats({});
        ServerConfigStore::Instance().Clear();
        // The callback reads m_replies at each request, so a test can change an answer at any time
        // with Reply.
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet), [this](const std::string& record) -> std::string {
                // Fields are counted from zero: in "g|112|i|..." field 0 is "g" and field 1 is
                // "112".
                const std::string function = WebServiceStandIn::Field(record, 1);
                std::lock_guard<std::mutex> hold(m_lock);
                const auto reply = m_replies.find(function);
                // A function without a scripted answer still succeeds, with no rows: 112 gets
                // "g|112|r|s|n|".
                return reply != m_replies.end() ? reply->second : "g|" + function + "|r|s|n|";
            });
        ServerConfigStore::Instance().SetValue("XplayerURL", m_service->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(18154);
        // This name comes back after "u" in the ranking requests and is the one the player's row
        // is found by.
        hub.CreateMatchServices(false).matchWeb().SetUser("me");
        hub.LoadLoginInfo("Me", "");

        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        CTemplateMenuTable table;
        table.fonts.fonts = {{0}, {1}};
        // The ranking test reads names from column 1 and values from column 2, so the table needs
        // three columns.
        table.columns.columns.resize(3);
        table.id = CTournamentState::kRankingTableId;
        table.parentId = kScreenId;
        writer.AddWidget(CMenuTable::kKind, table);
        CTemplateMenuSlideShow show;
        // The show gets one child slide as its prototype; the prize test sees seven slides come
        // out of it for seven prizes.
        show.slidesFromChildren = true;
        show.id = CTournamentState::kPrizeSlideShowId;
        show.parentId = kScreenId;
        writer.AddWidget(CMenuSlideShow::kKind, show);
        CTemplateMenuSlide slide;
        slide.slide.values = {1, 2, 3, 4};
        slide.id = kPrizePrototype;
        slide.parentId = CTournamentState::kPrizeSlideShowId;
        writer.AddWidget(CMenuSlide::kKind, slide);
        for (const int32_t icon : kPrizeIcons) {
            CTemplateMenuText text = TextWidget(icon);
            // The icons hang under the prototype and not under the screen, so each slide has its
            // own, reached through GetSlideWidget.
            text.parentId = kPrizePrototype;
            writer.AddWidget(CMenuText::kKind, text);
        }
        for (const int32_t text : {CTournamentState::kPrizeRankTextId, CTournamentState::kPrizeTextId}) {
            CTemplateMenuText record = TextWidget(text);
            record.parentId = kPrizePrototype;
            writer.AddWidget(CMenuText::kKind, record);
        }
        // Arrows, frame and join button are plain text widgets here as well, because the tests
        // look only at text, string id, visibility and enabled state.
        for (const int32_t id :
             {CTournamentState::kJoinWidgetId, CTournamentState::kLeftArrowId, CTournamentState::kRightArrowId,
              CTournamentState::kNameTextId, CTournamentState::kTimeLeftFrameId, CTournamentState::kTimeLeftTextId,
              CTournamentState::kClosingWidgetId, CTournamentState::kRulesNameId, CTournamentState::kRulesTimeLimitId,
              CTournamentState::kRulesWeaponsStayId, CTournamentState::kRulesAutoBalanceId,
              CTournamentState::kRulesModeId}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        // Loading has to come before the PostLoad calls, which look up the table and the slide
        // show among the loaded widgets.
        LoadMenus(writer);
        Table().PostLoad();
        Get<CMenuSlideShow>(CTournamentState::kPrizeSlideShowId).PostLoad();
        // The prize icons start hidden in the slide's prototype; a slide shows its kind's.
        for (const int32_t icon : kPrizeIcons) {
            menus->FindWidget(icon)->SetVisible(false);
        }
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        m_service.reset();
        // A lookup can outlast the service; the store is cleared and the base fixture torn down
        // only after it has ended.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        MenuCommandsTest::TearDown();
    }

    // The string table with the formats the screen fills; every other id reads "S<id>".
    void WriteFormats(std::map<int32_t, std::string> formats) {
        const std::map<int32_t, std::string> defaults = {
            {507, "%dd %dh"}, {508, "%dh %dm"}, {509, "%dm %ds"}, {505, "%d-%d"}, {1809, "%dst"},
            {1810, "%dnd"},   {1811, "%drd"},   {1812, "%dth"},   {503, "%d xp"}, {504, "%d coins"}};
        // insert keeps keys that are already there, so a format passed in by the test wins over
        // its default.
        formats.insert(defaults.begin(), defaults.end());
        std::vector<std::string> texts;
        std::vector<std::string> keys;
        // The table has to reach past 1812, the highest id with a format.
        for (int32_t id = 0; id < 1900; ++id) {
            const auto format = formats.find(id);
            texts.push_back(format != formats.end() ? format->second : "S" + std::to_string(id));
            keys.push_back("STR_K" + std::to_string(id));
        }
        const tools::StringTableFiles files = tools::WriteStringTable(texts, keys);
        sandbox.Write("Vesk3.app/MAIN_EN.bin", files.texts);
        sandbox.Write("Vesk3.app/MAIN_EN.off", files.offsets);
        sandbox.Write("Vesk3.app/MAIN_map.bin", files.keys);
        game->LoadLanguageTable("MAIN", false, false);
    }
    // Sets the answer for every later request of that function, replacing an earlier one.
    void Reply(const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_replies[function] = text;
    }
    // The tournament list of those records ("id^name^^end^data^0^0^prizes^key^value..."), as the hub asks it.
    void ListTournaments(const std::vector<std::string>& records) {
        // One record made by Tournament(5, 90000) gives "g|170|r|s|5^t5^^90000^data5^0^0^|"; an
        // empty list leaves just "g|170|r|s|".
        std::string text = "g|170|r|s|";
        for (const std::string& record : records) {
            text += record + "|";
        }
        Reply("170", text);
        CMatchWebComponent& web = Web();
        // The list is fetched before the state is pushed, so the state finds it ready in the match
        // web component.
        ASSERT_TRUE(web.RequestTournaments(0));
        ASSERT_TRUE(Settle());
        ASSERT_EQ(web.GetRequestState(), CMatchWebComponent::kStateTournamentsReceived);
    }
    // Settings are appended straight after the prizes and must therefore begin with "^": no prizes
    // and "^game_mode^2" end the record in "^0^0^^game_mode^2".
    static std::string Tournament(int32_t id, int32_t secondsLeft, const std::string& prizes = {},
                                  const std::string& settings = {}) {
        return std::to_string(id) + "^t" + std::to_string(id) + "^^" + std::to_string(secondsLeft) + "^data" +
               std::to_string(id) + "^0^0^" + prizes + settings;
    }
    CMatchWebComponent& Web() { return hub.GetMatchServices()->matchWeb(); }
    // Runs frames until no web request is in flight and returns false if that never happens in
    // time. The frame comes before the check, so a request started in that frame is waited for
    // too.
    bool Settle() {
        const bool answered = vesk::testing::eventually([&] {
            Frame();
            return !Web().IsInFlight();
        });
        // One more frame lets the screen act on the last answer before the test reads the widgets.
        Frame();
        return answered;
    }
    // The hub runs before the top state, so the state sees answers the hub took in during the same
    // frame. The null check covers an empty stack.
    void Frame() {
        hub.Update();
        if (game->GetStateStack().GetTop() != nullptr) {
            game->GetStateStack().UpdateTop();
        }
    }
    // The stack takes the new state; the reference must not be used once the state has left it.
    CTournamentState& Push() {
        auto* state = new CTournamentState(&account);
        game->GetStateStack().PushState(state);
        return *state;
    }
    // Hands the commands over without an update in between, so several of them wait together for
    // the next Frame.
    void Send(std::initializer_list<const char*> commands) {
        for (const char* command : commands) {
            game->GetStateStack().GetTop()->OnCommand(command);
        }
    }
    CMenuTable& Table() { return Get<CMenuTable>(CTournamentState::kRankingTableId); }
    // A widget that does not exist counts as hidden, so a true result also proves that it was
    // loaded.
    bool Visible(int32_t id) { return menus->FindWidget(id) != nullptr && menus->FindWidget(id)->IsVisible(); }
    // Gives only text set directly; a widget filled from the string table is checked through
    // GetStringId instead.
    std::string Shown(int32_t id) { return Get<CMenuText>(id).GetCustomText(); }
    std::vector<std::string> Records(const std::string& function) const {
        std::vector<std::string> found;
        for (const std::string& record : m_service->records()) {
            if (WebServiceStandIn::Field(record, 1) == function) {
                found.push_back(record);
            }
        }
        return found;
    }

    CKelvo account;

private:
    std::unique_ptr<WebServiceStandIn> m_service;
    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
};

// With three tournaments the index runs from 0 to 2. Left from 0 gives 2 and right from 2 gives 0,
// even though the arrow pointing past the end is hidden.
TEST_F(CTournamentStateTest, ArrowsWrapAndHideAtTheEnds) {
    ListTournaments({Tournament(5, 90000), Tournament(6, 90000), Tournament(7, 90000)});
    CTournamentState& state = Push();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(CTournamentState::kNameTextId), "t5");
    EXPECT_FALSE(Visible(CTournamentState::kLeftArrowId));
    EXPECT_TRUE(Visible(CTournamentState::kRightArrowId));
    Send({"LeftArrow"});
    Frame();
    EXPECT_EQ(state.GetIndex(), 2);
    EXPECT_EQ(Shown(CTournamentState::kNameTextId), "t7");
    EXPECT_TRUE(Visible(CTournamentState::kLeftArrowId));
    EXPECT_FALSE(Visible(CTournamentState::kRightArrowId));
    ASSERT_TRUE(Settle());
    Send({"RightArrow"});
    Frame();
    EXPECT_EQ(state.GetIndex(), 0);
    ASSERT_TRUE(Settle());
    // Two commands in one frame go from 0 over 1 to 2; a state that kept only one of them would
    // stop at 1.
    Send({"RightArrow", "RightArrow"});
    Frame();
    EXPECT_EQ(state.GetIndex(), 2) << "every queued command acts";
}

TEST_F(CTournamentStateTest, TopClickedThenPopStateRequestsThenPops) {
    ListTournaments({Tournament(5, 90000), Tournament(6, 90000)});
    Push();
    ASSERT_TRUE(Settle());
    // Earlier requests for 112 are counted here, so that the wait below looks for exactly one
    // more.
    const size_t sent = Records("112").size();
    Send({"MyRankClicked"});
    Frame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Records("113").back(), "g|113|i|18154|u|me|tid|5|p|10|");
    Send({"TopClicked", "PopState"});
    Frame();
    EXPECT_EQ(dynamic_cast<CTournamentState*>(game->GetStateStack().GetTop()), nullptr);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        // Only the hub is updated, because the screen has already left the stack and its last
        // request must still go out.
        hub.Update();
        return Records("112").size() == sent + 1;
    }));
    EXPECT_EQ(Records("112").back(), "g|112|i|18154|u|me|tid|5|p|10|x|0|");
    EXPECT_EQ(hub.GetTournamentId(), 0) << "leaving ends the current tournament";
}

TEST_F(CTournamentStateTest, TheTimeLeftTakesItsStringByTheLargestUnit) {
    // 90000 seconds are 86400 + 3600, one day and one hour. 3661 drops its odd second and reads
    // "1h 1m". 601 still shows a time, while 600 counts as closing.
    ListTournaments({Tournament(1, 90000), Tournament(2, 3661), Tournament(3, 601), Tournament(4, 600)});
    Push();
    // A null text stands for the closing case, where the time and its frame give way to the
    // closing widget and joining is disabled.
    const struct { const char* shown; } cases[] = {{"1d 1h"}, {"1h 1m"}, {"10m 1s"}, {nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown != nullptr ? c.shown : "closing");
        ASSERT_TRUE(Settle());
        if (c.shown != nullptr) {
            EXPECT_EQ(Shown(CTournamentState::kTimeLeftTextId), c.shown);
            EXPECT_TRUE(Visible(CTournamentState::kTimeLeftTextId));
            EXPECT_TRUE(Visible(CTournamentState::kTimeLeftFrameId));
            EXPECT_FALSE(Visible(CTournamentState::kClosingWidgetId));
            EXPECT_TRUE(menus->FindWidget(CTournamentState::kJoinWidgetId)->IsEnabled());
        } else {
            EXPECT_FALSE(Visible(CTournamentState::kTimeLeftTextId));
            EXPECT_FALSE(Visible(CTournamentState::kTimeLeftFrameId));
            EXPECT_TRUE(Visible(CTournamentState::kClosingWidgetId));
            EXPECT_FALSE(menus->FindWidget(CTournamentState::kJoinWidgetId)->IsEnabled());
        }
        // Moves on to the tournament of the next case; after the last one it wraps to the first.
        Send({"RightArrow"});
        Frame();
    }
}

// Formatting two integers through "%s%n" would make printf-style code use them as pointers, so a
// text whose fields do not fit has to come out unchanged.
TEST_F(CTournamentStateTest, ADataTextWithForeignFieldsPrintsLiterally) {
    // 507 is the format for days and hours, the one that 90000 seconds selects.
    WriteFormats({{507, "%s%n"}});
    ListTournaments({Tournament(1, 90000)});
    Push();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(CTournamentState::kTimeLeftTextId), "%s%n");
}

TEST_F(CTournamentStateTest, PrizeSlidesShowTheirRanksTextsAndIcons) {
    // Prizes are split by "#" and their fields by ";". In "5;4;10;0" the middle fields are the
    // ranks, shown as "4-10"; in "7;1;1;5000" the last field is the amount, shown as "5000 xp".
    ListTournaments({Tournament(1, 90000, "1;1;1;0#2;2;2;0#3;3;3;0#4;11;11;0#5;4;10;0#7;1;1;5000#9;12;12;0")});
    Push();
    ASSERT_TRUE(Settle());
    CMenuSlideShow& slides = Get<CMenuSlideShow>(CTournamentState::kPrizeSlideShowId);
    ASSERT_EQ(slides.GetSlideCount(), 7);
    // The same widget id exists once in each slide, so a lookup needs the slide's index as well.
    const auto text = [&](int32_t slide, int32_t id) -> CMenuText& {
        auto* widget = dynamic_cast<CMenuText*>(slides.GetSlideWidget(slide, id));
        EXPECT_NE(widget, nullptr);
        return *widget;
    };
    const std::vector<std::string> ranks = {"1st", "2nd", "3rd", "11st", "4-10", "1st", "12nd"};
    for (int32_t slide = 0; slide < 7; ++slide) {
        EXPECT_EQ(text(slide, CTournamentState::kPrizeRankTextId).GetCustomText(), ranks[slide]) << slide;
    }
    // This prize is named by a string id, while slide 5 below has an amount and so carries
    // formatted text.
    EXPECT_EQ(text(0, CTournamentState::kPrizeTextId).GetStringId(), 497);
    EXPECT_TRUE(slides.GetSlideWidget(0, 9064)->IsVisible());
    EXPECT_EQ(text(5, CTournamentState::kPrizeTextId).GetCustomText(), "5000 xp");
    EXPECT_TRUE(slides.GetSlideWidget(5, 9073)->IsVisible());
    EXPECT_EQ(text(6, CTournamentState::kPrizeTextId).GetStringId(), 496);
    EXPECT_TRUE(slides.GetSlideWidget(6, 9074)->IsVisible());
    // Showing 9074 must not bring up the first slide's icon: visibility belongs to each slide's
    // own widgets.
    EXPECT_FALSE(slides.GetSlideWidget(6, 9064)->IsVisible());
}

TEST_F(CTournamentStateTest, TheRankingShowsEveryEntryWithNamesCutAt64) {
    const std::string longName(70, 'n');
    // Each row has eight fields: rank, name, value and five zeros. The answer to 112 has an extra
    // "n" before its rows, the one to 113 does not. Both are set before Push, since the state asks
    // for a ranking as soon as it runs.
    Reply("112", "g|112|r|s|n|1|" + longName + "|40|0|0|0|0|0|2|me|30|0|0|0|0|0|");
    Reply("113", "g|113|r|s|1|" + longName + "|40|0|0|0|0|0|2|me|30|0|0|0|0|0|");
    ListTournaments({Tournament(1, 90000)});
    CTournamentState& state = Push();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Table().GetRowCount(), 2);
    EXPECT_EQ(std::string(Table().GetCellText(0, 1)), longName.substr(0, 64));
    EXPECT_EQ(std::string(Table().GetCellText(1, 2)), "30");
    EXPECT_EQ(Table().GetSelectedRow(), -1) << "the top view selects nothing";
    Send({"MyRankClicked"});
    Frame();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(state.IsTopView());
    // "me" is the name given to SetUser and stands in the second row, index 1.
    EXPECT_EQ(Table().GetSelectedRow(), 1) << "the player's row, by name";
}

TEST_F(CTournamentStateTest, TheRulesScreenShowsTheTournamentsSettings) {
    // The settings are key and value pairs in one "^" list, so time_limit is followed by its 15
    // and game_mode by its 2.
    ListTournaments({Tournament(1, 90000, "", "^time_limit^15^weapons_stay^1^team_auto_balance^0^game_mode^2")});
    Push();
    ASSERT_TRUE(Settle());
    Run("Menu_InitTournamentRulesScreen()");
    EXPECT_EQ(Shown(CTournamentState::kRulesNameId), "t1");
    EXPECT_EQ(Get<CMenuText>(CTournamentState::kRulesTimeLimitId).GetStringId(), 493);
    EXPECT_EQ(Get<CMenuText>(CTournamentState::kRulesWeaponsStayId).GetStringId(), 1108);
    EXPECT_EQ(Get<CMenuText>(CTournamentState::kRulesAutoBalanceId).GetStringId(), 452);
    EXPECT_EQ(Get<CMenuText>(CTournamentState::kRulesModeId).GetStringId(), CMenuManager::GetGameModeStringId(2));
}

TEST_F(CTournamentStateTest, WithoutTournamentsOnlyPopStateActs) {
    ListTournaments({});
    CTournamentState& state = Push();
    Settle();
    Send({"RightArrow", "TopClicked"});
    Frame();
    // With an empty list the arrow has nowhere to go, and the index stays at 0 instead of
    // wrapping.
    EXPECT_EQ(state.GetIndex(), 0);
    EXPECT_TRUE(Visible(CTournamentState::kClosingWidgetId));
    EXPECT_FALSE(menus->FindWidget(CTournamentState::kJoinWidgetId)->IsEnabled());
    Send({"PopState"});
    Frame();
    EXPECT_EQ(dynamic_cast<CTournamentState*>(game->GetStateStack().GetTop()), nullptr);
}

// --- Joining a tournament through the lobby stand-in ---------------------------------------------------------

std::string JoinShort(uint16_t value) {
    // High byte first: 300 becomes 01 2C in hex.
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
std::string JoinInt(int32_t value) {
    // Four bytes, high byte first: 40 becomes 00 00 00 28 in hex.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
// A two-byte length and then the characters without a terminator: "me" gives 00 02 6D 65. The text
// must stay below 65536 bytes for its length to fit.
std::string JoinText(const std::string& text) {
    return JoinShort(static_cast<uint16_t>(text.size())) + text;
}

// Adds a connected lobby to the tournament fixture. The tests choose how many rooms are listed and
// then check whether the join sent a create request (135) or a join request (15).
class CTournamentJoinStateTest : public CTournamentStateTest {
protected:
    void SetUp() override {
        CTournamentStateTest::SetUp();
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n");
        auto owned =
            std::make_unique<CLobbySkin>("socket://127.0.0.1:" + std::to_string(server.port()), "me", 7, 0, "1.1.7");
        // The raw pointer is taken before the move, because the hub owns the object afterwards.
        skin = owned.get();
        hub.SetLobby(std::move(owned));
        skin->SetUserName("me");
        skin->SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        skin->Connect();
        ASSERT_TRUE(Pump([&] { return skin->GetRequestState() == CLobbySkin::kRequestSucceeded; }));
    }
    // Like Settle, but it also updates the lobby connection and waits for a condition of the
    // caller's, which is checked after the frame.
    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            skin->Update();
            Frame();
            return condition();
        });
    }
    // The bodies of the requests of that type the lobby received.
    std::vector<std::string> Sent(int type) const {
        std::vector<std::string> bodies;
        // Types and frames run in parallel. The loop is bounded by types, which is copied first,
        // so a request arriving between the two copies is left for the next call.
        const std::vector<int> types = server.types();
        const std::vector<std::string> frames = server.frames();
        for (size_t index = 0; index < types.size(); ++index) {
            if (types[index] == type) {
                bodies.push_back(frames[index]);
            }
        }
        return bodies;
    }

    // The room list answer: that many rooms, ids from 40.
    int32_t rooms = 0;
    vesk::testing::LobbyStandIn server{[this](int type, const std::string&) -> std::string {
        switch (type) {
        case 1:
            return vesk::testing::LobbyStandIn::Frame(2);
        case 134:
            return vesk::testing::LobbyStandIn::Frame(6, JoinInt(0) + JoinText("me") + JoinText("m2"));
        case 128: {
            // The count precedes the entries; with no rooms the payload is six zero bytes.
            std::string payload = JoinInt(0) + JoinShort(static_cast<uint16_t>(rooms));
            for (int32_t room = 0; room < rooms; ++room) {
                // Ids run from 40, so two rooms are 40 and 41. The "|" text has twelve values, as
                // many as the line the create test expects.
                payload += JoinInt(40 + room) + JoinText("room") + JoinText("master") + std::string(1, '\x0c') +
                           std::string(3, '\0') + JoinInt(1) + JoinInt(0) + JoinText("3|2|10|0|8|0|0|0|0|1|1|x") +
                           JoinInt(0);
            }
            return vesk::testing::LobbyStandIn::Frame(129, payload);
        }
        default:
            return {};
        }
    }};
    CLobbySkin* skin = nullptr;
};

TEST_F(CTournamentJoinStateTest, AnEmptyRoomListCreatesTheTournamentsRoom) {
    ListTournaments({Tournament(1, 90000, "", "^map^3^game_mode^2^time_limit^15^score_limit^40^weapons_stay^1")});
    Push();
    ASSERT_TRUE(Settle());
    // The arrow is still queued behind the join when the room state takes over, and the join must
    // go through all the same.
    Send({"JoinTournament", "RightArrow"});
    Frame();
    EXPECT_EQ(hub.GetTournamentId(), 1);
    ASSERT_TRUE(Pump([&] { return !Sent(135).empty(); }));
    EXPECT_NE(dynamic_cast<COnlineRoomState*>(game->GetStateStack().GetTop()), nullptr);
    ASSERT_EQ(Sent(135).size(), 1u);
    // The settings are put in a fixed order whatever their order in the record: map 3, mode 2,
    // time 15 and score 40 come first, and the record's data text comes last.
    const std::string line = "3|2|15|40|" + std::to_string(session.GetMaxPlayers()) + "|0|1|0|0|1|1|data1|";
    EXPECT_NE(Sent(135)[0].find(line), std::string::npos) << Sent(135)[0];
    EXPECT_TRUE(Sent(15).empty());
    EXPECT_TRUE(session.IsKillchainsOn());
}

TEST_F(CTournamentJoinStateTest, AListedRoomIsJoinedWithoutCreatingOne) {
    // Set before the join, so that the list answer already holds both rooms.
    rooms = 2;
    ListTournaments({Tournament(1, 90000)});
    Push();
    ASSERT_TRUE(Settle());
    Send({"JoinTournament"});
    Frame();
    ASSERT_TRUE(Pump([&] { return !Sent(15).empty(); }));
    EXPECT_NE(dynamic_cast<COnlineRoomState*>(game->GetStateStack().GetTop()), nullptr);
    ASSERT_EQ(Sent(15).size(), 1u);
    // The room id is the four bytes that follow the first six of the body.
    EXPECT_EQ(Sent(15)[0].substr(6, 4), JoinInt(40)) << "the first room's id";
    EXPECT_TRUE(Sent(135).empty());
}

} // namespace
} // namespace tournamenttest

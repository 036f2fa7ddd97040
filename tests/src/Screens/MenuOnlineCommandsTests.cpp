// The online session's, tracking and developer commands: the login fields and the friend count of a signed-in
// account, a friend request that reaches the web service (or, for an empty or overlong name, nothing), the
// button tracking with its purchase origins, the multiplayer choices kept for later events, the developer
// unlocks, and the whole menu-command registration after every host start-up.
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"
#include "Screens/CheatsFlag.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebReplyRecords.h"
#include "tests/support/WebServiceStandIn.h"

#include "platform/net/TrustAnchors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace menucommandstest {
namespace {

using vesk::testing::WebServiceStandIn;

// Runs the online, tracking and developer menu commands from Lua and checks their effect on the
// session, the tracker and a local web service. SetUp installs a test certificate and a screen
// with one text widget; tests that need an account call StartAccount, which starts the service,
// stores its configuration and brings up the hub. Requests go out in the background, so those
// tests keep updating the hub until the record arrives. The configuration store, trust anchor and
// cheats flag are shared between tests and are reset on both sides or on the way out.
constexpr int32_t kGameId = 18154;
constexpr int32_t kHiddenWidget = 7;

class MenuOnlineCommandsTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", m_certificates));
        // The local service uses a certificate made for the test, so its issuer must be trusted
        // before a connection is opened.
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        ServerConfigStore::Instance().Clear();
        CMenusWriter writer;
        writer.AddScreen(kScreenId).AddWidget(CMenuText::kKind, TextWidget(kHiddenWidget));
        LoadMenus(writer);
        SetCheatsActivated(false);
    }
    void TearDown() override {
        SetCheatsActivated(false);
        // The hub stops first, and then a running name lookup is waited for, so that neither is
        // still at work when the shared configuration is cleared.
        hub.Shutdown();
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        MenuCommandsTest::TearDown();
    }

    // The web service over TLS, answering every record with success, and the hub's account on it, known
    // from a stored configuration.
    CKelvo& StartAccount() {
        const vesk::testing::LocalHttpServer::TlsFiles tls{m_certificates.server.certificatePath,
                                                           m_certificates.server.keyPath};
        // Each answer repeats the second field of its request, so a record starting g|101| is
        // answered with f|101|r|s|.
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [](const std::string& record) { return "f|" + WebServiceStandIn::Field(record, 1) + "|r|s|"; }, &tls);
        // The values must be stored and marked as loaded before Init and Update, because the
        // account is created from them.
        ServerConfigStore& store = ServerConfigStore::Instance();
        store.SetValue("XplayerURL", m_service->serviceUrl());
        store.SetValue("XPPHPVerNo", "3");
        store.SetValue("type", "1");
        store.setLoaded(true);
        hub.Init("1.2.3", kGameId);
        hub.Update();
        EXPECT_NE(hub.GetKelvo(), nullptr);
        return *hub.GetKelvo();
    }
    // The friends component's count, as a friend-list reply of that many friends gives it.
    static void SetFriendCount(CKelvo& account, int count) {
        namespace replies = vesk::testing::web_replies;
        std::vector<std::string> records;
        for (int i = 0; i < count; ++i) {
            records.push_back(replies::Friend(std::to_string(i), "f" + std::to_string(i), 1));
        }
        // The count goes through the real reply parser, with one record for each friend, so the
        // header and the records agree.
        account.friends().ParseFriendList(replies::List(count, records));
        ASSERT_EQ(account.friends().GetFriendCount(), count);
    }
    // The events of a type the tracker queued, by their first value.
    std::vector<int32_t> ClickValues() {
        std::vector<int32_t> values;
        for (const std::vector<int32_t>& event : TrackedEvents(22379, 1)) {
            values.push_back(event[0]);
        }
        return values;
    }

    vesk::testing::TestCertificates m_certificates;
    // Empty until StartAccount is called. It is destroyed after TearDown, so the hub has shut down
    // before its service goes away.
    std::unique_ptr<WebServiceStandIn> m_service;
};

TEST_F(MenuOnlineCommandsTest, LoginFieldsAndTheRememberMeFlagAreTheSessions) {
    Run("a = Menu_IsUsernameNull() b = Menu_IsPasswordNull() c = Menu_GetMPUserName()");
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(Text("c"), "") << "no account yet";
    hub.LoadLoginInfo("ann", "pw");
    // The sequence covers switching on and switching off again. Both queries follow the one flag,
    // and changing it leaves the stored name and password alone.
    for (const bool flag : {false, true, false}) {
        Run(std::string("Menu_SetMPLoginRememberMe(") + (flag ? "true" : "false") +
            ") a = Menu_IsMPLoginRememberMe() b = Menu_IsAutoLogin() c = Menu_IsUsernameNull()");
        EXPECT_EQ(Number("a"), flag);
        EXPECT_EQ(Number("b"), flag);
        EXPECT_EQ(Number("c"), 0);
    }
    EXPECT_EQ(hub.GetPassword(), "pw");
    CKelvo& account = StartAccount();
    // The name has 21 characters, of which the first 16 remain.
    account.SetUserName("bobbobbobbobbobbobbob");
    Run("c = Menu_GetMPUserName()");
    EXPECT_EQ(Text("c"), "bobbobbobbobbobb") << "the account keeps 16 characters";
}

TEST_F(MenuOnlineCommandsTest, TheFriendCountShowsAtMost999) {
    CKelvo& account = StartAccount();
    // 999 is the last count shown exactly; from 1000 on the text stays at 999+.
    const struct {
        int count;
        const char* shown;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "999+"}};
    for (const auto& c : cases) {
        SetFriendCount(account, c.count);
        Run("a = Menu_GetFriendsCountString()");
        EXPECT_EQ(Text("a"), c.shown);
    }
}

TEST_F(MenuOnlineCommandsTest, AFriendRequestIsSentOnlyForANameThatFits) {
    StartAccount();
    // A name of 256 characters is already too long, just like one of 300. The update that follows
    // would give a wrongly queued request the chance to go out.
    Run("Menu_AddFriendByName('') Menu_AddFriendByName(string.rep('x', 300)) Menu_AddFriendByName(string.rep('y', "
        "256))");
    hub.Update();
    EXPECT_EQ(m_service->requestCount(), 0);
    Run("Menu_AddFriendByName('cy')");
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        return m_service->records().size() == 1;
    }));
    EXPECT_EQ(WebServiceStandIn::Field(m_service->records()[0], 1), "59");
    EXPECT_NE(m_service->records()[0].find("|n|cy|"), std::string::npos) << m_service->records()[0];
}

TEST_F(MenuOnlineCommandsTest, DisableIfNotOnlineHidesTheWidgetOnlyOffline) {
    Selection().onlineGame = true;
    // Widget 99 does not exist, and the command must pass over it both online and offline.
    Run("Menu_DisableIfNotOnline(7) Menu_DisableIfNotOnline(99)");
    EXPECT_TRUE(Get<CMenuText>(kHiddenWidget).IsVisible());
    Selection().onlineGame = false;
    Run("Menu_DisableIfNotOnline(7) Menu_DisableIfNotOnline(99)");
    EXPECT_FALSE(Get<CMenuText>(kHiddenWidget).IsVisible());
}

TEST_F(MenuOnlineCommandsTest, ClicksQueueTheirValueAndStoreButtonsSetThePurchaseOrigin) {
    // Kinds and names match in any letter case. Armory queues a different value online and
    // offline, while StoreArmory queues the same value as Store but leaves the purchase origin
    // alone. An origin of -1 in this table means unchanged.
    const struct {
        const char* kind;
        const char* name;
        bool online;
        std::vector<int32_t> values;
        int32_t origin;
    } cases[] = {
        {"click", "store", false, {28318}, 28569},
        {"Click", "Store", false, {28318}, 28569},
        {"Click", "Armory", true, {28317}, 28569},
        {"Click", "Armory", false, {22394}, 28569},
        {"Click", "BuyAddFunds", false, {28329}, 28571},
        {"Click", "StoreArmory", false, {28318}, -1},
        {"CLICK", "newversionno", false, {31430}, -1},
        {"IAPClick", "Store", false, {}, -1},
        {"Other", "Store", false, {}, -1},
        {"Click", "Nothing", false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        // A code the table never gives, so that an unchanged origin shows.
        game->SetTrackingCodes(false, 0);
        game->SetTrackingCodes(true, 1);
        const int32_t before = game->GetTrackingCode(0);
        // The queue keeps growing over the cases, so only the values behind this mark belong to
        // the current one.
        const size_t queued = ClickValues().size();
        Selection().onlineGame = c.online;
        Run(std::string("Menu_SendTrackingEvent('") + c.kind + "', '" + c.name + "')");
        const std::vector<int32_t> values = ClickValues();
        EXPECT_EQ(std::vector<int32_t>(values.begin() + static_cast<long>(queued), values.end()), c.values);
        EXPECT_EQ(game->GetTrackingCode(0), c.origin < 0 ? before : c.origin);
    }
    // A click carries its value in the first place only; the other 19 stay zero.
    for (const bkot::TrackingManager::Event& event : tracker.GetQueuedEvents()) {
        for (int i = 1; i < 20; ++i) {
            EXPECT_EQ(event.values[i], 0);
        }
    }
}

TEST_F(MenuOnlineCommandsTest, MultiplayerChoicesAreKeptUntilAKnownNameReplacesThem) {
    EXPECT_EQ(session.GetTrackedMatchMode(), -1);
    EXPECT_EQ(session.GetTrackedConnectionRole(), -1);
    const size_t queued = tracker.GetQueuedEvents().size();
    // Lan is not a known name, so the value stored for LocalWiFi stays.
    Run("Menu_SendTrackingEvent('MPMode', 'LocalWiFi') Menu_SendTrackingEvent('MPMode', 'Lan')");
    EXPECT_EQ(session.GetTrackedMatchMode(), 28352);
    Run("Menu_SendTrackingEvent('mpmode', 'onlinetournament') Menu_SendTrackingEvent('MPConnection', 'Join')");
    EXPECT_EQ(session.GetTrackedMatchMode(), 28350);
    EXPECT_EQ(session.GetTrackedConnectionRole(), 28353);
    Run("Menu_SendTrackingEvent('MPConnection', 'Host') Menu_SendTrackingEvent('MPConnection', 'Other')");
    EXPECT_EQ(session.GetTrackedConnectionRole(), 28354);
    EXPECT_EQ(tracker.GetQueuedEvents().size(), queued) << "choices queue nothing";
}

TEST_F(MenuOnlineCommandsTest, DeveloperUnlocksChangeWhatTheyNameAndSaveNothing) {
    CPlayerStats stats;
    CComponentMPLevelXPTable levels;
    // The numbers are the experience at which each level is reached. At 150 the next one is 200.
    levels.levels = {{100}, {200}, {400}};
    session.LoadLevelXpTable(&levels);
    session.SetExperience(150);
    const int32_t coins = game->GetCoinsCount();
    // The two currency steps add up to 20. The experience ends at 199 even though 9 is passed, so
    // the argument does not work as a number of levels.
    Run("Menu_UnlockPowers() Menu_AddCurrency(-30) Menu_AddCurrency(50) Menu_AddLevel(9)");
    EXPECT_TRUE(game->GetSettings().powersUnlocked);
    EXPECT_FALSE(DocumentExists("a4.dat")) << "the settings are not saved";
    EXPECT_EQ(game->GetCoinsCount(), coins + 20);
    EXPECT_EQ(session.GetExperience(), 199) << "one short of the next level";
    // 450 is past the last threshold of 400, so there is no next level to move towards.
    session.SetExperience(450);
    Run("Menu_AddLevel(1)");
    EXPECT_EQ(session.GetExperience(), 450) << "the top level has no next one";
    EXPECT_FALSE(AreCheatsActivated());
}

TEST_F(MenuOnlineCommandsTest, UploadCheatsSendsTheExperienceAndZeroes) {
    StartAccount();
    session.SetExperience(777);
    // The user and the game id are set by hand because both appear in the uploaded record, as
    // u|ann and i|18154.
    hub.CreateMatchServices().matchWeb().SetUser("ann");
    ServerConfigStore::Instance().setGameId(kGameId);
    Run("Menu_UploadCheats()");
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        return m_service->records().size() == 1;
    }));
    // Only the experience comes from the session; the other statistics are sent as 0.
    EXPECT_EQ(m_service->records()[0], "g|101|i|18154|u|ann|point|0|tid|0|mp|0|kill|0|death|0|xp|777|wins|0|hs|0|"
                                       "flag|0|tu|0|sbul|0|hbul|0|reset|0|extra|0|");
}

// Every menu command of every family is a global after a host's start-up, each registered once.
TEST_F(MenuOnlineCommandsTest, EveryMenuCommandIsRegisteredOnEveryHostStartUp) {
    for (int startUp = 0; startUp < 2; ++startUp) {
        SCOPED_TRACE(startUp);
        if (startUp > 0) {
            // A new script manager starts with a new Lua state, so the second turn finds the
            // commands only if they are registered again.
            CScriptManager::DestroyInstance();
            ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        }
        std::set<std::string> names;
        lua_State* lua = Lua();
        lua_pushnil(lua);
        while (lua_next(lua, LUA_GLOBALSINDEX) != 0) {
            // The key's type is tested before lua_tostring, which would turn a number key into a
            // string in place and upset the lua_next walk.
            if (lua_type(lua, -2) == LUA_TSTRING && lua_iscfunction(lua, -1)) {
                const std::string name = lua_tostring(lua, -2);
                if (name.rfind("Menu_", 0) == 0) {
                    names.insert(name);
                }
            }
            // Only the value is removed; the key stays on the stack, as lua_next needs it to find
            // the next entry.
            lua_pop(lua, 1);
        }
        // The count is exact, so adding or removing a Menu_ command means changing this number.
        EXPECT_EQ(names.size(), 288u);
        for (const char* name : {"Menu_GetMPUserName", "Menu_SendTrackingEvent", "Menu_UploadCheats",
                                 "Menu_ActivateCheats", "Menu_PopState", "Menu_EnableMenuObject"}) {
            EXPECT_EQ(names.count(name), 1u) << name;
        }
    }
}

} // namespace
} // namespace menucommandstest

// The menu-script screen and state commands, called from Lua as menu hooks call them: the argument readers,
// queued navigation, deferred pops, states pushed by name, the overlay choice and the extra update of the top
// state.
#include "Screens/MenuScreenCommands.h"

#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Multiplayer/COnlineHub.h"
#include "Screens/CAchievementStates.h"
#include "Screens/CMainMenuState.h"
#include "Screens/CMenuGameState.h"
#include "Screens/MenuScriptApi.h"
#include "Screens/MenuScriptArgs.h"
#include "Script/CScriptManager.h"
#include "Script/LevelScriptApi.h"

#include "platform/app/NSBundle.h"
#include "platform/net/NetworkReachability.h"
#include "tests/support/MemoryFileDevice.h"
#include "tests/support/TempSandbox.h"
#include "tools/menus/CMenusWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A menu-driven state that records its updates; its first update runs the script it is given.
class CScriptedMenuState : public CMenuGameState {
public:
    // The log is held by reference and belongs to the test body, so it is already gone when
    // TearDown clears the stack. Only Update may write to it; a destructor or exit hook added here
    // must not.
    CScriptedMenuState(std::vector<std::string>& log, std::string script) : m_log(log), m_script(std::move(script)) {}
    void Update() override {
        // The number is copied to a local because the script below may lead to another update of
        // this same state. If that update ran nested, m_updates would already be 2 when the outer
        // call logged its end, and the two calls could not be told apart.
        const int update = ++m_updates;
        m_log.push_back("begin " + std::to_string(update));
        // Only the first update runs the script. A script that asks for an extra update would
        // otherwise ask again from that update, and so on without end.
        if (update == 1 && !m_script.empty()) {
            CScriptManager::GetInstance()->LoadChunk(m_script.c_str(), m_script.size(), "test", true);
        }
        m_log.push_back("end " + std::to_string(update));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_script;
    int m_updates = 0;
};

class MenuScreenCommandsTest : public ::testing::Test {
protected:
    // The order matters: the device and the game come first, then the command registration, then
    // the script host, and last the menus, which are loaded with all of these in place.
    void SetUp() override {
        // Wi-Fi is on: the online screens pushed by name check it at each update.
        Reachability::resetSharedReachability();
        platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                                  platform::net::kReachabilityFlagIsDirect);
        SetEngineDevice(device);
        game = GetGame();
        // Set before CreateInstance, since a host gets the menu commands as it is created. A host
        // created without the registration would not know any of the names the tests call.
        SetMenuScriptApiRegistration(&RegisterMenuScriptApi);
        ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        CMenusWriter writer;
        // The ids differ from the positions on purpose: 2d screen 7 is second in its list, so the
        // overlay test can tell index 1 from id 7. Id 0 is a real 2d screen too, which lets that
        // test show it is refused by its id and not for being absent.
        writer.AddScreen(1).AddScreen(12).AddScreen2d(0).AddScreen2d(7);
        const std::string bytes = writer.Build();
        CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
        // LoadStep gives 0 while there is more to load, so the loop ends on the first other
        // result. The check after it counts the two ordinary screens; the 2d screens are not among
        // them.
        while (menus.LoadStep(stream) == 0) {
        }
        ASSERT_EQ(menus.GetScreens().size(), 2u);
    }
    // Takes things down roughly in reverse: states and menus go while the script host and the game
    // still exist. The registration is then cleared so that a host made by a later test does not
    // inherit it, and the reachability script is dropped before the shared object is reset.
    void TearDown() override {
        game->GetStateStack().Clear();
        menus.Unload();
        CScriptManager::DestroyInstance();
        SetMenuScriptApiRegistration(nullptr);
        DestroyGame();
        SetEngineDevice(nullptr);
        platform::net::ClearReachabilityScript();
        Reachability::resetSharedReachability();
    }

    void Run(const std::string& script) {
        // A failed ASSERT leaves only this helper, not the test that called it. The script text is
        // printed, but the checks after the call still run and may fail as a consequence.
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
    // Fetched from the manager at each call and not kept, so the helpers go on working after a
    // test destroys the host and creates another.
    lua_State* Lua() const { return CScriptManager::GetInstance()->GetState(); }
    // The global's value after a script set it.
    bool GlobalFlag(const char* name) {
        // An unset global reads as nil and so as false; a false result alone does not prove that
        // the script assigned it. The pop keeps the Lua stack level.
        lua_getglobal(Lua(), name);
        const bool value = lua_toboolean(Lua(), -1) != 0;
        lua_pop(Lua(), 1);
        return value;
    }
    lua_Number GlobalNumber(const char* name) {
        lua_getglobal(Lua(), name);
        // An unset or non-numeric global reads as 0, so the checks are strongest where the
        // expected value is not 0, such as -1.
        const lua_Number value = lua_tonumber(Lua(), -1);
        lua_pop(Lua(), 1);
        return value;
    }
    int32_t TopScreenId() const { return menus.GetTopScreen() != nullptr ? menus.GetTopScreen()->GetId() : -1; }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager events;
    CMenuManager menus;
    CGame* game = nullptr;
};

TEST_F(MenuScreenCommandsTest, ArgumentsAreReadAsTheCommandsExpectThem) {
    lua_State* lua = Lua();
    // Each case pushes one value and gives both readings of it. Integers are cut towards zero
    // (-1.9 gives -1, not -2), numeric strings convert, NaN gives 0 and values beyond 32 bits stop
    // at the limits. Flags follow Lua's own truth rule: only nil and false are false, so 0 and
    // even NaN count as true.
    const struct {
        const char* what;
        void (*push)(lua_State*);
        int32_t integer;
        bool flag;
    } cases[] = {
        {"1.9", [](lua_State* l) { lua_pushnumber(l, 1.9); }, 1, true},
        {"-1.9", [](lua_State* l) { lua_pushnumber(l, -1.9); }, -1, true},
        {"0", [](lua_State* l) { lua_pushnumber(l, 0); }, 0, true},
        {"\"12\"", [](lua_State* l) { lua_pushstring(l, "12"); }, 12, true},
        {"a table", [](lua_State* l) { lua_newtable(l); }, 0, true},
        {"nil", [](lua_State* l) { lua_pushnil(l); }, 0, false},
        {"false", [](lua_State* l) { lua_pushboolean(l, 0); }, 0, false},
        {"NaN", [](lua_State* l) { lua_pushnumber(l, std::nan("")); }, 0, true},
        {"1e12", [](lua_State* l) { lua_pushnumber(l, 1e12); }, INT32_MAX, true},
        {"-1e12", [](lua_State* l) { lua_pushnumber(l, -1e12); }, INT32_MIN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the stack puts the pushed value at index 1 and leaves index 2 as an argument
        // the caller did not pass.
        lua_settop(lua, 0);
        c.push(lua);
        EXPECT_EQ(MenuIntegerArg(lua, 1), c.integer);
        EXPECT_EQ(MenuFlagArg(lua, 1), c.flag);
        EXPECT_EQ(MenuIntegerArg(lua, 2), 0) << "a missing argument";
        EXPECT_FALSE(MenuFlagArg(lua, 2));
        EXPECT_EQ(MenuTextArg(lua, 2), nullptr);
    }
    lua_settop(lua, 0);
    // Arguments come alpha first, while red lands in the lowest byte: alpha 255, red 1, green 2,
    // blue 3 give FF 03 02 01 from the top byte down.
    EXPECT_EQ(PackMenuColor(255, 1, 2, 3), 0xFF030201u);
    // Each component keeps only its low byte. 272 becomes 0x10 in the alpha byte, -1 becomes 0xFF
    // for red and 258 becomes 0x02 for green; the two 0x1000 terms cancel, leaving 0x100002FF.
    EXPECT_EQ(PackMenuColor(256 + 16, -1, 258, 0), 0x1000 + 0x10000000u + 0xFFu - 0x1000 + 0x200u);
}

// A command on a missing widget, or on one of another kind, finds nothing and does nothing.
TEST_F(MenuScreenCommandsTest, WidgetsAreFoundOnlyOfTheExpectedKind) {
    EXPECT_EQ(FindMenuWidget<CMenuScreen>(12), menus.FindScreen(12));
    // Screen 12 exists, so a null here comes from the kind check and not from a failed search; 99
    // below is the id that is really absent.
    EXPECT_EQ(FindMenuWidget<CMenuScreen2d>(12), nullptr);
    EXPECT_NE(FindMenuWidget<CMenuScreen2d>(7), nullptr);
    EXPECT_EQ(FindMenuWidget<CMenuScreen>(99), nullptr);
}

TEST_F(MenuScreenCommandsTest, NavigationIsQueuedForTheManagersNextUpdate) {
    Run("Menu_GoToMenu(12)");
    EXPECT_TRUE(menus.IsCommandPending());
    EXPECT_EQ(TopScreenId(), -1) << "nothing moves before the manager's update";
    menus.Update(16);
    EXPECT_EQ(TopScreenId(), 12);
    // 1.9 is read as screen 1. The count is taken in the same chunk, before the queued move
    // happens, so it covers only the earlier move to 12.
    Run("Menu_GoToMenu(1.9) visited = Menu_GetVisitedScreensCount()");
    EXPECT_EQ(GlobalNumber("visited"), 1);
    menus.Update(16);
    EXPECT_EQ(TopScreenId(), 1);
    Run("Menu_SetGoToMenuEventPending(0)");
    EXPECT_TRUE(menus.IsCommandPending()) << "0 is a true flag";
    Run("Menu_SetGoToMenuEventPending(false)");
    EXPECT_FALSE(menus.IsCommandPending());
    Run("Menu_PushMenu(12)"); // at once
    EXPECT_EQ(TopScreenId(), 12);
}

TEST_F(MenuScreenCommandsTest, TheOverlayIsTheFirst2dScreenOfAnIdAboveZero) {
    const struct {
        const char* script;
        int32_t overlay;
    } cases[] = {
        {"Menu_GoToMenu2d(7)", 1}, {"Menu_GoToMenu2d(0)", -1}, {"Menu_GoToMenu2d(9)", -1}, {"Menu_GoToMenu2d()", -1}};
    for (const auto& c : cases) {
        // Every case starts with the overlay at index 1. An expected -1 therefore shows that the
        // command cleared the choice, not merely that it left an unset one alone.
        Run("Menu_GoToMenu2d(7)");
        Run(c.script);
        EXPECT_EQ(menus.GetOverlayIndex(), c.overlay) << c.script;
    }
}

TEST_F(MenuScreenCommandsTest, PopsWaitForTheEndOfTheFrameAndPushesFollowTheStateNames) {
    CStateStack& stack = game->GetStateStack();
    stack.PushState(new CMainMenuState);
    Run("Menu_PopState() Menu_PopState()");
    EXPECT_EQ(stack.GetTopIndex(), 0) << "nothing popped at once";
    EXPECT_EQ(game->GetPendingPops(), 2);
    // Takes back the two counted pops, so the pushes below start with nothing waiting to be
    // popped.
    game->AddPendingPops(-2);

    // This name pushes nothing: the index stays 0. The two names after it do push, at indices 1
    // and 2, and their odd capitals show that case is ignored.
    Run("Menu_PushState('Achievements')");
    EXPECT_EQ(stack.GetTopIndex(), 0);
    Run("Menu_PushState('achievementsdetails', 17)");
    // The cast checks the kind of state pushed as well as the number passed to it. The pointer is
    // kept to compare with the top once the state above it has popped.
    const auto* details = dynamic_cast<CAchievementDetailsState*>(stack.GetTop());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->GetAchievementId(), 17);
    Run("Menu_PushState('ACHIEVEMENTSKILLCHAIN')");
    const auto* list = dynamic_cast<CAchievementCategoryState*>(stack.GetTop());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCategory(), 4);
    Run("id = Menu_GetAchievementIdFromSelection(1)");
    EXPECT_EQ(GlobalNumber("id"), -1) << "an empty list";

    // A state sent "PopState" pops itself at its next update.
    Run("Menu_SendStateEvent('PopState')");
    EXPECT_EQ(stack.GetTopIndex(), 2);
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), details);
}

TEST_F(MenuScreenCommandsTest, TopStateCommandsOnAnEmptyStackOrAnotherKindDoNothing) {
    // No state has been pushed, so there is no top to act on. The script must still run to its
    // end, and the id query answers -1 just as it does for an empty list.
    Run("Menu_UpdateCurrentState() Menu_InitTournamentRulesScreen() Menu_SendStateEvent('PopState') "
        "id = Menu_GetAchievementIdFromSelection(1)");
    EXPECT_EQ(GlobalNumber("id"), -1);
    EXPECT_EQ(game->GetStateStack().GetTop(), nullptr);
}

TEST_F(MenuScreenCommandsTest, AnExtraUpdateAskedDuringTheTopStatesUpdateRunsAfterIt) {
    std::vector<std::string> log;
    game->GetStateStack().PushState(new CScriptedMenuState(log, "Menu_UpdateCurrentState()"));
    game->GetStateStack().UpdateTop();
    // Had the extra update run nested inside the first, the log would read begin 1, begin 2, end
    // 2, end 1.
    EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));
    log.clear();
    Run("Menu_UpdateCurrentState()"); // outside an update: at once
    EXPECT_EQ(log, (std::vector<std::string>{"begin 3", "end 3"}));
}

TEST_F(MenuScreenCommandsTest, PlatformQuestions) {
    Run("any = Menu_IsOS('ANY') ios = Menu_IsOS('ios') android = Menu_IsOS('android') none = Menu_IsOS()");
    EXPECT_TRUE(GlobalFlag("any"));
    EXPECT_FALSE(GlobalFlag("ios"));
    EXPECT_FALSE(GlobalFlag("android"));
    EXPECT_FALSE(GlobalFlag("none"));
}

// The social feature's stored login reaches the online sign-in fields; remember-me follows the password.
TEST_F(MenuScreenCommandsTest, TheStoredLoginFillsTheSessionsSignInFields) {
    tests::TempSandbox sandbox;
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    COnlineHub hub;
    // The name is kept in all cases, but the password only with stay-logged-in. In the last row
    // the 20-character name and the 19-character password are both cut to 16.
    const struct {
        bool stayLoggedIn;
        std::string name;
        std::string password;
        std::string expectedName;
        std::string expectedPassword;
    } cases[] = {
        {true, "soldier", "secret", "soldier", "secret"},
        {false, "soldier", "secret", "soldier", ""},
        // Sixteen characters of each, as the sign-in takes them.
        {true, "a-name-of-twenty-chr", "0123456789abcdefXYZ", "a-name-of-twenty", "0123456789abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.password);
        // Each round saves over the login of the round before. The second case would show "secret"
        // again if the earlier password survived in the store or in the hub.
        ASSERT_TRUE(KelvoSaveUserInfo(c.stayLoggedIn, c.name.c_str(), c.password.c_str()));
        Run("Menu_LoadProfile()");
        EXPECT_EQ(hub.GetUserName(), c.expectedName);
        EXPECT_EQ(hub.GetPassword(), c.expectedPassword);
        EXPECT_EQ(hub.IsRememberMe(), !c.expectedPassword.empty());
    }
    platform::app::NSBundle::setSandboxDirectory("");
}

TEST_F(MenuScreenCommandsTest, EveryNewScriptHostGetsTheCommands) {
    // The first round checks the host made by SetUp, the second a host created after that one is
    // destroyed. The registration is not set again in between, so it has to outlast a single host.
    for (int host = 0; host < 2; ++host) {
        if (host == 1) {
            CScriptManager::DestroyInstance();
            ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        }
        for (const char* name : {"Menu_AndroidLoginTextField", "Menu_GoToMenu", "Menu_PushState", "Menu_IsOS",
                                 "Menu_Go_To_Online_Armory", "Menu_UpdateVoiceChatStatusText"}) {
            lua_getglobal(Lua(), name);
            EXPECT_TRUE(lua_iscfunction(Lua(), -1)) << name;
            lua_pop(Lua(), 1);
        }
    }
}

} // namespace

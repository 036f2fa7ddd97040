#include "Data/CLevelCatalogue.h"
#include "Events/GlobalEventManager.h"
#include "Game/GameLanguages.h"
#include "Game/GamePacks.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CEffectsManager.h"
#include "SandboxGameFixture.h"
#include "Screens/CFirstScreenState.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/CRoomState.h"
#include "bkot/TrackingManager.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/CustomPakWriter.h"

#include <gmock/gmock.h>

namespace gametest {
namespace {

using ::testing::ElementsAre;

class CGameStartupTest : public SandboxGameTest {
protected:
    CGameFileSystem& GameFileSystem() { return *static_cast<CGameFileSystem*>(device->getFileSystem()); }
    void StartUp() {
        game->Startup(*device);
        game->CreateLevelServices();
    }
};

TEST_F(CGameStartupTest, StartUpAgainstTheSampleBundleReachesTheFirstScreen) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();

    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(sandbox.Bundle()));
    EXPECT_EQ(ScreenWidth, 960);
    EXPECT_EQ(ScreenHeight, 640);
    ASSERT_NE(CRootTouchZone::Get(), nullptr);
    EXPECT_EQ(CRootTouchZone::Get()->GetRect()[2], 960);
    EXPECT_EQ(CSaveCipher::GetInstance() != nullptr, true);
    EXPECT_NE(GlobalEventManager::Get(), nullptr);
    ASSERT_NE(CEffectsManager::Get(), nullptr);
    EXPECT_EQ(CEffectsManager::Get()->GetDevice(), device.get());
    EXPECT_NE(GameMpManager::Get(), nullptr);
    EXPECT_NE(CPhysicsWorld::Get(), nullptr);
    EXPECT_NE(CLevelCatalogue::Get(), nullptr);
    EXPECT_NE(CMenuManager::Get(), nullptr);
    EXPECT_EQ(game->GetFrameRate(), 30);
    EXPECT_EQ(game->GetCurrentStringTable(), game->GetStringTable(0));

    EXPECT_GE(GameFileSystem().GetArchiveIndex("sprites.bka", false), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("strings.bka", false), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("effects.bka", false), 0);
    EXPECT_GE(GetColorLookupArchiveIndex(), 0); // the colour tables mount from their texture-format variant

    ASSERT_NE(bkot::TrackingManager::GetInstance(), nullptr);
    EXPECT_NE(bkot::TrackingManager::GetInstance()->GetEventParameters().find("<events>"), std::string::npos);
    EXPECT_EQ(bkot::TrackingManager::GetInstance()->GetVersion(), "1.0.0");

    ASSERT_NE(dynamic_cast<CFirstScreenState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

TEST_F(CGameStartupTest, StartUpGoesOnWithoutOptionalFilesOrTracking) {
    // No packs at all and no "eventParameters.xml": the game runs, without tracking.
    StartUp();
    EXPECT_EQ(bkot::TrackingManager::GetInstance(), nullptr);
    EXPECT_NE(dynamic_cast<CFirstScreenState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(GameFileSystem().GetArchiveIndex("sprites.bka", false), -1);
}

TEST_F(CGameStartupTest, SecondStageChoosesTheLanguageAndLoadsTheMainTable) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    game->LoadGameData();
    EXPECT_EQ(game->GetLanguage(), 0); // the device prefers "en"
    EXPECT_THAT(game->GetCurrentStringTable()->GetSources(),
                ElementsAre("main_en.bin")); // pack names are kept lower-case
    EXPECT_TRUE(CEffectsManager::Get()->HasParticlePool());
    EXPECT_EQ(CEffectsManager::Get()->GetLibraryFile(), "effects.bin");
    EXPECT_GE(GameFileSystem().GetArchiveIndex("menus.bka", false), 0);
}

TEST_F(CGameStartupTest, LocationsMountTheirPacksAndKeepThePackNames) {
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    const std::string tooLong(1100, 'x');
    ASSERT_TRUE(tools::WriteLevelsPack(bundle, {"city", tooLong}, {"city_pack", "desert_pack"}));
    const std::string city = tools::CustomPakWriter().add("city.txt", "city").write();
    sandbox.Write("Vesk3.app/city.bka", city);
    sandbox.Write("Vesk3.app/city0.bka", city);
    sandbox.Write("Vesk3.app/city6.bka", city);
    StartUp();
    game->LoadGameData();
    EXPECT_GE(GameFileSystem().GetArchiveIndex("city.bka", false), 0);
    EXPECT_THAT(game->GetPackNames(), ElementsAre("city_pack", "desert_pack"));
}

TEST_F(CGameStartupTest, NoTableLoadsWithoutALanguageUnlessTheNamesAreAsked) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    sandbox.Write("Vesk3.app/MAIN_NAMES.bin", "a");
    sandbox.Write("Vesk3.app/MAIN_NAMES.off", "b");
    StartUp();
    ASSERT_EQ(game->GetLanguage(), CGame::kLanguageNotChosen);
    game->LoadLanguageTable("MAIN", false, true);
    EXPECT_TRUE(game->GetCurrentStringTable()->GetSources().empty());
    game->LoadLanguageTable("MAIN", true, true);
    EXPECT_THAT(game->GetCurrentStringTable()->GetSources(), ElementsAre("MAIN_NAMES.bin"));
    game->SetLanguage(3);
    game->LoadLanguageTable("MAIN", false, true); // "MAIN_SP.bin" is missing: skipped
    EXPECT_EQ(game->GetCurrentStringTable()->GetSources().size(), 1u);
}

TEST_F(CGameStartupTest, TheFrontEndOpensTheLobbyForAPendingMultiplayerLaunch) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    GameMpManager::Get()->SetLaunchPending(true);
    GameMpManager::Get()->SetCurrentMap(905);
    game->StartFrontEnd();
    EXPECT_THAT(CMenuManager::Get()->GetScreenHistory(), ElementsAre(150056, 150165, 150072, 150380, 150408));
    ASSERT_NE(dynamic_cast<CRoomState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_FALSE(dynamic_cast<CRoomState*>(game->GetStateStack().GetTop())->IsTournament());
    EXPECT_FALSE(GameMpManager::Get()->IsLaunchPending());
    EXPECT_EQ(CLevelCatalogue::Get()->GetLevelNameId(), 905);

    game->StartMenus();
    EXPECT_THAT(CMenuManager::Get()->GetScreenHistory(), ElementsAre(150056, 150165));
    EXPECT_NE(dynamic_cast<CKelvoLoginState*>(game->GetStateStack().GetTop()), nullptr);
}

TEST(GameLanguages, TheDevicesLanguageCodeSelectsTheGamesLanguage) {
    const struct {
        const char* code;
        int32_t language;
        const char* textCode;
    } cases[] = {
        {"en", 0, "EN"},
        {"fr", 1, "FR"},
        {"de", 2, "DE"},
        {"es", 3, "SP"},
        {"it", 4, "IT"},
        {"ja", 5, "JP"},
        {"ko", 6, "KR"},
        {"zh-Hans", 7, "CH"},
        {"pt-BR", 8, "BR"},
        {"ru", 9, "RU"},
        // The first five are compared whole: a regional form falls back to English.
        {"de-DE", 0, "EN"},
        {"en-GB", 0, "EN"},
        {"nl", 0, "EN"},
        {"", 0, "EN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromDeviceCode(c.code), c.language) << c.code;
        EXPECT_STREQ(GetLanguageTextCode(LanguageFromDeviceCode(c.code)), c.textCode) << c.code;
    }
    EXPECT_STREQ(GetLanguageTextCode(CGame::kLanguageNotChosen), "unknown");
}

} // namespace
} // namespace gametest

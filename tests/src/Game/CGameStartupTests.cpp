/*
 * Runs the game's start-up against a bundle made in the sandbox and checks what exists after each
 * stage. The first stage, StartUp, sets up the screen, the services and the first packs and shows
 * the logo state. The second, LoadGameData, picks the language, mounts the other packs and reads
 * the statistics, and the logo state triggers it once its movie ended. BindTemplateData then fills
 * the catalogue, the player statistics, the consumables and the multiplayer session. The order
 * matters: a test writes or removes bundle files before the stage that mounts them. A pack that is
 * mounted has an archive index of 0 or more, and one that is not has -1.
 */
#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Game/GameLanguages.h"
#include "Game/GamePacks.h"
#include "Game/MoviePlayback.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPhysicsWorld.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Render/CCustomIrradianceManager.h"
#include "Render/CEffectsManager.h"
#include "SandboxGameFixture.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/CLogoVideoState.h"
#include "Screens/COnlineRoomState.h"
#include "bkot/TrackingManager.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleProgression.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/strtab/StringTableWriter.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gametest {
namespace {

using ::testing::ElementsAre;

// Adds the first start-up stage to the sandbox fixture. StartUp is left to the tests and not run
// in a SetUp, so that they can prepare the bundle first.
class CGameStartupTest : public SandboxGameTest {
protected:
    // The cast is not checked at run time, so it holds only while the device's file system really
    // is a CGameFileSystem.
    CGameFileSystem& GameFileSystem() { return *static_cast<CGameFileSystem*>(device->getFileSystem()); }
    void StartUp() {
        game->Startup(*device);
        game->CreateLevelServices();
    }
};

// Walks through what the first stage leaves behind: the working directory, the screen size, the
// services, the mounted packs, the tracker and the first state.
TEST_F(CGameStartupTest, StartUpAgainstTheSampleBundleReachesTheFirstScreen) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    // A texture, so that the texture format shows in what a name opens.
    sandbox.Write("Vesk3.app/sprites3.bka",
                  tools::CustomPakWriter().add("loading.bsprite", "sprite").add("hud.pvr", "texture").write());
    StartUp();

    // The working directory moves into the bundle. The expected path is made canonical, because
    // the sandbox may be reached through a symbolic link.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(sandbox.Bundle()));
    EXPECT_EQ(ScreenWidth, 960);
    EXPECT_EQ(ScreenHeight, 640);
    ASSERT_NE(CRootTouchZone::Get(), nullptr);
    // The root touch zone spans the screen width set above, so the screen size has to be known
    // before the zone is made.
    EXPECT_EQ(CRootTouchZone::Get()->GetTouchRect().x1, 960);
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

    // The device's texture format is 3: the packs mount their "3" variants and textures open as ".pvr".
    EXPECT_EQ(GameFileSystem().GetTextureFormat(), CGameFileSystem::kTextureFormatPvr);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("sprites.bka", false), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("sprites3.bka", false), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("strings.bka", false), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("effects.bka", false), 0);
    // The index kept for the colour lookup pack must be the one the file system gave to
    // "lut3.bka", the variant for texture format 3.
    EXPECT_EQ(GetColorLookupArchiveIndex(), GameFileSystem().GetArchiveIndex("lut3.bka", false));
    EXPECT_GE(GetColorLookupArchiveIndex(), 0);
    // The pack holds only "hud.pvr", so opening "hud.tga" works only if the extension is swapped
    // for that of the texture format.
    EXPECT_NE(GameFileSystem().createAndOpenFile("hud.tga"), nullptr);

    ASSERT_NE(bkot::TrackingManager::GetInstance(), nullptr);
    EXPECT_NE(bkot::TrackingManager::GetInstance()->GetEventParameters().find("<events>"), std::string::npos);
    EXPECT_EQ(bkot::TrackingManager::GetInstance()->GetVersion(), "1.0.0c");
    EXPECT_GT(bkot::TrackingManager::GetInstance()->GetDefinitionCount(), 0u);

    ASSERT_NE(dynamic_cast<CLogoVideoState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

// An empty bundle must not stop the first stage. The tracker still exists, with no definitions,
// and the logo state is still reached.
TEST_F(CGameStartupTest, StartUpGoesOnWithoutOptionalFilesOrTracking) {
    // No packs at all and no "eventParameters.xml": the game runs; the tracker, without definitions, keeps
    // no event.
    StartUp();
    ASSERT_NE(bkot::TrackingManager::GetInstance(), nullptr);
    EXPECT_EQ(bkot::TrackingManager::GetInstance()->GetDefinitionCount(), 0u);
    EXPECT_NE(dynamic_cast<CLogoVideoState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(GameFileSystem().GetArchiveIndex("sprites.bka", false), -1);
}

// Start-up installs the game's irradiance manager on the driver in place of the one it had.
TEST_F(CGameStartupTest, StartUpInstallsTheGamesIrradianceManagerOnTheDriver) {
    vantor::video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    // Puts a plain manager on the driver first, so that the cast below can succeed only if
    // start-up replaced it.
    driver->setIrradianceManager(std::make_unique<vantor::irradiance::CIrradianceManager>(device.get()));
    StartUp();
    const auto* manager = dynamic_cast<const CCustomIrradianceManager*>(driver->getIrradianceManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDefaultValue(), 5.0f);
}

// Checks the second stage on a whole bundle: the language, the main string table, the effects
// library, the remaining packs and a log without complaints.
TEST_F(CGameStartupTest, SecondStageChoosesTheLanguageAndLoadsTheMainTable) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    const std::string log = LogOf([&] { game->LoadGameData(); });
    EXPECT_EQ(game->GetLanguage(), 0); // the device prefers "en"
    EXPECT_STREQ(game->GetString(299), "Loading");
    EXPECT_EQ(game->GetStringByKey("LOADING"), 299);
    // "STR_GAME_TITLE" takes 14 characters and the terminator, so 16 bytes are enough to hold it
    // uncut.
    char key[16];
    game->GetStringCopy(0, key, sizeof(key));
    EXPECT_STREQ(key, "STR_GAME_TITLE");
    EXPECT_TRUE(CEffectsManager::Get()->HasParticlePool());
    EXPECT_EQ(CEffectsManager::Get()->GetLibraryFile(), "effects.bin");
    for (const char* pack : {"actors.bka", "actors3.bka", "actors_stream3.bka", "weapons3.bka", "weapons5.bka",
                             "weapons_stream5.bka", "particlesystems3.bka", "levels.bka", "menus.bka", "menus3.bka"}) {
        EXPECT_GE(GameFileSystem().GetArchiveIndex(pack, false), 0) << pack;
    }
    // Both the missing-pack message and other failed reads use this wording, so a complete bundle
    // must not produce it.
    EXPECT_EQ(log.find("could not"), std::string::npos) << log;
    EXPECT_TRUE(game->AreStatisticsRead()); // none on a first run: the balance is the player's from now on
}

TEST_F(CGameStartupTest, AMissingOrDamagedPackIsLoggedWithItsFileAndWhy) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    // One pack is missing and four are bad in different ways. The log has to name each file with
    // its own cause, and loading must still go on to the end.
    std::filesystem::remove(sandbox.Bundle() / "weapons5.bka");
    // A pack whose directory lies beyond its 16 bytes, a scrambled ZIP archive that ends after its
    // signature, a pack whose header is cut, and an empty file.
    sandbox.Write("Vesk3.app/actors3.bka", std::string("\0\0\0\x10\0\0\0\x20\0\0\0\x08\0\0\0\x09", 16));
    sandbox.Write("Vesk3.app/levels.bka", "SB");
    sandbox.Write("Vesk3.app/particlesystems3.bka", std::string("\0\0\0\x10\0\0", 6));
    sandbox.Write("Vesk3.app/menus3.bka", "");
    // The packs are broken before start-up, but the log is taken around the second stage only,
    // since that is where these packs are mounted.
    StartUp();
    const std::string log = LogOf([&] { game->LoadGameData(); });
    for (const char* line : {
             "could not find pack weapons5.bka: the file is missing",
             "pack actors3.bka is damaged (its directory is damaged): none of its files can be read",
             "pack levels.bka is damaged (its header is damaged): none of its files can be read",
             "pack particlesystems3.bka is damaged (its header is damaged): none of its files can be read",
             "pack menus3.bka cannot be read (the file is empty): none of its files can be read",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // The rest of the game data still loads.
    EXPECT_GE(GameFileSystem().GetArchiveIndex("menus.bka", false), 0);
    EXPECT_EQ(game->GetLanguage(), 0);
}

// Even with a movie that is already over, the first two updates load nothing. The third loads the
// game data and replaces the logo state.
TEST_F(CGameStartupTest, TheLogoStateLoadsTheGameDataOnceTheLogoMovieEndedFromItsThirdUpdate) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    auto* first = dynamic_cast<CLogoVideoState*>(game->GetStateStack().GetTop());
    ASSERT_NE(first, nullptr);
    SetMovieActive(true); // a movie that ends at once
    first->Update();
    first->Update();
    EXPECT_EQ(game->GetLanguage(), CGame::kLanguageNotChosen);
    EXPECT_EQ(GameFileSystem().GetArchiveIndex("levels.bka", false), -1);
    EXPECT_EQ(game->GetStateStack().GetTop(), first);
    first->Update(); // the third update hands over; the logo state is gone
    EXPECT_EQ(game->GetLanguage(), 0);
    EXPECT_GE(GameFileSystem().GetArchiveIndex("levels.bka", false), 0);
    EXPECT_TRUE(game->AreStatisticsRead());
    // The pointer to the logo state is not used after the third update, as that state no longer
    // exists; the stack is asked for its top again.
    ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(StateTypeId::kStartupData));
    // The index stays 0, so the new state takes the logo state's place and is not pushed on top of
    // it.
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

// The number of updates alone is not enough. After four updates without a movie the logo state is
// still there, and the first update with one hands over at once, since the count has already been
// reached.
TEST_F(CGameStartupTest, TheLogoStateWaitsForTheMovieToStartAndEnd) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    auto* first = dynamic_cast<CLogoVideoState*>(game->GetStateStack().GetTop());
    ASSERT_NE(first, nullptr);
    for (int update = 0; update < 4; ++update) {
        first->Update();
    }
    EXPECT_EQ(game->GetStateStack().GetTop(), first) << "the logo movie was not started yet";
    EXPECT_EQ(GameFileSystem().GetArchiveIndex("levels.bka", false), -1);
    SetMovieActive(true);
    first->Update();
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(StateTypeId::kStartupData));
}

// The catalogue, the tier thresholds and the consumables are filled only after both LoadGameData
// and BindTemplateData ran, in that order.
TEST_F(CGameStartupTest, TheGameDataBuildsTheCatalogueStatisticsAndConsumables) {
    RegisterComponentRecords(); // as the application's Init does
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    game->LoadGameData();
    game->BindTemplateData();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    ASSERT_EQ(catalogue->GetCampaignLevelCount(), 1);
    EXPECT_EQ(catalogue->GetLevel(0).file, "sample.lvc");
    EXPECT_EQ(catalogue->GetLevelB(0).file, "sample_map.lvc");
    EXPECT_EQ(CPlayerStats::Get()->GetTierThreshold(3, 2), 100);
    ASSERT_NE(CConsumableInventory::Get()->GetDefinitions(), nullptr);
    // The count comes from the game's data, as no "a8.dat" existed before this run. That first
    // inventory is then saved.
    EXPECT_EQ(CConsumableInventory::Get()->GetCount(8), 1);
    EXPECT_TRUE(DocumentExists("a8.dat")) << "a first run writes the consumables";
}

// The record's bytes as its own writer gives them, so that a copy can be compared field by field.
std::string RecordBytes(const IComponentData& record) {
    // The stream is local, so its bytes are copied into the returned string before it goes away.
    CDataStream stream(4096);
    record.Write(stream);
    return {stream.GetData(), static_cast<size_t>(stream.GetSize())};
}

// Start-up hands every progression table of "gol.bin" to the session, which keeps its own copy: each one
// reads back as the library's writer wrote it after the library is gone, and no profile leaves the level of
// 0 XP and the data's purchased flags.
TEST_F(CGameStartupTest, EveryProgressionTableReadsBackAfterTheLibraryIsGone) {
    RegisterComponentRecords();
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    game->LoadGameData();
    game->BindTemplateData();
    const GameMpManager* session = GameMpManager::Get();
    // Tables that the session keeps by index: template 2579, for example, is read with
    // GetTableData(4). Template 2538 has its own getter, and the rest are looked up by template
    // and type.
    const std::map<int32_t, int> slots = {{2578, 0}, {2581, 1}, {2579, 4}, {159009, 6}, {2580, 10}};
    const std::vector<SampleProgressionTemplate> expected = SampleProgressionTemplates();
    // Fixes the number of tables, so that a sample that lost one cannot pass by simply checking
    // fewer.
    ASSERT_EQ(expected.size(), 17u) << "every table start-up asks for";
    for (const SampleProgressionTemplate& table : expected) {
        SCOPED_TRACE(table.templateId);
        const auto slot = slots.find(table.templateId);
        const IComponentData* held = table.templateId == 2538 ? session->GetExperienceGainData()
                                     : slot != slots.end()
                                         ? session->GetTableData(slot->second)
                                         : session->GetManagerData(table.templateId, table.record->GetTypeId());
        // Stops before the pointer is used. The type is compared next, because equal bytes mean
        // little between records of different types.
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->GetTypeId(), table.record->GetTypeId());
        EXPECT_EQ(RecordBytes(*held), RecordBytes(*table.record));
    }
    EXPECT_EQ(session->GetExperience(), 0);
    EXPECT_EQ(session->GetPlayerLevel(), 1) << "the first threshold is 0";
    EXPECT_TRUE(session->IsSelectionPurchased(0, 0));
    EXPECT_FALSE(session->IsSelectionPurchased(0, 1));
    EXPECT_EQ(session->GetSelectionPrice(12, 3), 400);
}

// Locations listed in the levels pack get their own packs mounted. A location name of 1100
// characters must not keep "city" from mounting or disturb the pack names.
TEST_F(CGameStartupTest, LocationsMountTheirPacksAndKeepThePackNames) {
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    const std::string tooLong(1100, 'x');
    // Written after the sample bundle, so that this list of locations is the one that is read.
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

// Follows the string count through a chain of loads: 0, then 2, then 4 after appending, still 4
// when the file is missing, and 2 after replacing. The second argument asks for the names, the
// third appends instead of replacing.
TEST_F(CGameStartupTest, NoTableLoadsWithoutALanguageUnlessTheNamesAreAsked) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const tools::StringTableFiles names = tools::WriteStringTable({"Alpha", "Beta"}, {});
    sandbox.Write("Vesk3.app/MAIN_NAMES.bin", names.texts);
    sandbox.Write("Vesk3.app/MAIN_NAMES.off", names.offsets);
    StartUp();
    ASSERT_EQ(game->GetLanguage(), CGame::kLanguageNotChosen);
    // With no language chosen there is no file to pick, so nothing is loaded and the table stays
    // empty.
    game->LoadLanguageTable("MAIN", false, true);
    EXPECT_EQ(game->GetCurrentStringTable()->GetStringCount(), 0);
    game->LoadLanguageTable("MAIN", true, true);
    EXPECT_STREQ(game->GetString(1), "Beta");
    game->LoadLanguageTable("MAIN", true, true); // appended: the second copy follows
    // The first copy has the indices 0 and 1 and the appended one 2 and 3, so "Beta" is found at 1
    // and at 3.
    EXPECT_STREQ(game->GetString(3), "Beta");
    // Language 3 uses the text code "SP" in its file names.
    game->SetLanguage(3);
    game->LoadLanguageTable("MAIN", false, true); // "MAIN_SP.bin" is missing: skipped
    EXPECT_EQ(game->GetCurrentStringTable()->GetStringCount(), 4);
    game->LoadLanguageTable("MAIN", true, false); // replaced
    EXPECT_EQ(game->GetCurrentStringTable()->GetStringCount(), 2);
}

// A pending launch leads straight to the online room, with the screens on the way entered in the
// history so that the player can go back through them.
TEST_F(CGameStartupTest, TheFrontEndOpensTheLobbyForAPendingMultiplayerLaunch) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    StartUp();
    // Both values are set before StartFrontEnd, which reads the map and clears the pending mark,
    // so the launch happens once.
    GameMpManager::Get()->SetLaunchPending(true);
    GameMpManager::Get()->SetCurrentMap(905);
    game->StartFrontEnd();
    EXPECT_THAT(CMenuManager::Get()->GetScreenHistory(), ElementsAre(150056, 150165, 150072, 150380, 150408));
    ASSERT_NE(dynamic_cast<COnlineRoomState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_FALSE(dynamic_cast<COnlineRoomState*>(game->GetStateStack().GetTop())->IsAutoStart());
    EXPECT_FALSE(GameMpManager::Get()->IsLaunchPending());
    EXPECT_EQ(CLevelCatalogue::Get()->GetCurrentLevel(), 905);

    game->StartMenus();
    // The history is built anew and not added to: the five screens from before are now just the
    // first two.
    EXPECT_THAT(CMenuManager::Get()->GetScreenHistory(), ElementsAre(150056, 150165));
    EXPECT_NE(dynamic_cast<CKelvoLoginState*>(game->GetStateStack().GetTop()), nullptr);
}

// Needs no game object, as both functions work on their arguments alone. Unknown and empty codes
// give English, and the result is then turned into the text code.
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
    // A language not chosen yet has no text code of its own and must still give a readable string.
    EXPECT_STREQ(GetLanguageTextCode(CGame::kLanguageNotChosen), "unknown");
}

} // namespace
} // namespace gametest

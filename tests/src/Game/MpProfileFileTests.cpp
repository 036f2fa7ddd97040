// The multiplayer profile "a7.dat" on a sandbox's Documents: a purchase, the coins and the experience survive a
// restart of the game, and a damaged file is kept aside while the previous good copy is read.

#include "Data/CDataStream.h"
#include "Multiplayer/GameMpManager.h"
#include "SandboxGameFixture.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CGameSettings.h"
#include "tests/src/Multiplayer/ArmoryFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace gametest {
namespace {

class MpProfileFileTest : public SandboxGameTest {
protected:
    std::unique_ptr<GameMpManager> StartSession() {
        auto session = std::make_unique<GameMpManager>();
        armorytest::LoadTables(*session, {3, 2, 0, 0, 2, 0, 0, 0});
        armorytest::LoadLevels(*session, {0, 500, 1500});
        return session;
    }
    void Restart() {
        DestroyGame();
        MakeGame();
    }
    // A payload cut inside its header, sealed in a container of the profile's format.
    void WriteCutProfile() {
        CDataStream stream(64);
        stream.WriteInt(3);
        stream.WriteInt(2);
        ASSERT_TRUE(WriteSaveFile(GameMpManager::kProfileFile, GameMpManager::kProfileFormat, stream));
    }
};

TEST_F(MpProfileFileTest, PurchasesCoinsAndExperienceSurviveARestart) {
    {
        std::unique_ptr<GameMpManager> session = StartSession();
        EXPECT_FALSE(session->LoadMpProfile()) << "a first run has no profile";
        EXPECT_EQ(session->GetPlayerLevel(), 1);
        game->SetCoinsCount(25);
        session->SetExperience(700);
        EXPECT_FALSE(session->BuySelection(0, 2)) << "costs 30";
        EXPECT_FALSE(DocumentExists("a7.dat"));
        EXPECT_TRUE(session->BuySelection(0, 1));
        EXPECT_EQ(game->GetCoinsCount(), 5);
    }
    Restart();
    game->SetCoinsCount(0);
    std::unique_ptr<GameMpManager> session = StartSession();
    ASSERT_TRUE(session->LoadMpProfile());
    EXPECT_TRUE(session->IsSelectionPurchased(0, 1));
    EXPECT_FALSE(session->IsSelectionPurchased(0, 2));
    EXPECT_EQ(game->GetCoinsCount(), 5);
    EXPECT_EQ(session->GetExperience(), 700);
    EXPECT_EQ(session->GetPlayerLevel(), 2);
}

TEST_F(MpProfileFileTest, ADamagedProfileIsKeptAsideAndThePreviousCopyRead) {
    {
        std::unique_ptr<GameMpManager> session = StartSession();
        game->SetCoinsCount(40);
        session->SetSelectionPurchased(10, 1);
        ASSERT_TRUE(session->SaveMpProfile());
    }
    WriteCutProfile();
    const std::string cut = ReadDocument("a7.dat");
    game->SetCoinsCount(0);
    std::unique_ptr<GameMpManager> session = StartSession();
    const std::string log = LogOf([&] { EXPECT_TRUE(session->LoadMpProfile()); });
    EXPECT_NE(
        log.find("a7.dat is damaged (it is shorter than its header): kept aside as ../Documents/a7.dat.damaged-1"),
        std::string::npos)
        << log;
    EXPECT_EQ(ReadDocument("a7.dat.damaged-1"), cut);
    EXPECT_TRUE(session->IsSelectionPurchased(10, 1));
    EXPECT_EQ(game->GetCoinsCount(), 40);
}

// A new player's profile leaves the settings one default weapon preset and no coins; the file is not touched.
TEST_F(MpProfileFileTest, ANewPlayersProfileKeepsOneDefaultWeaponPreset) {
    CGameSettings& settings = game->GetSettings();
    WeaponSettings custom;
    custom.primaryWeapon = 3;
    settings.weaponPresets = {custom, custom, custom};
    settings.currentPreset = 2;
    game->SetCoinsCount(90);
    std::unique_ptr<GameMpManager> session = StartSession();
    session->ResetMpProfileToDefaults();
    ASSERT_EQ(settings.weaponPresets.size(), 1u);
    EXPECT_EQ(settings.weaponPresets[0].Values(), WeaponSettings{}.Values());
    EXPECT_EQ(settings.currentPreset, 0);
    EXPECT_EQ(game->GetCoinsCount(), 0);
    EXPECT_FALSE(DocumentExists("a7.dat"));
}

// Without a good copy the data's flags stay and the coins are untouched; another format is refused too.
TEST_F(MpProfileFileTest, WithoutAGoodCopyTheDefaultsStay) {
    for (const bool otherFormat : {false, true}) {
        SCOPED_TRACE(otherFormat);
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        if (otherFormat) {
            CDataStream stream(64);
            for (int word = 0; word < 12; ++word) {
                stream.WriteInt(0);
            }
            ASSERT_TRUE(WriteSaveFile(GameMpManager::kProfileFile, GameMpManager::kProfileFormat + 1, stream));
        } else {
            WriteCutProfile();
        }
        game->SetCoinsCount(12);
        std::unique_ptr<GameMpManager> session = StartSession();
        EXPECT_FALSE(session->LoadMpProfile());
        EXPECT_EQ(game->GetCoinsCount(), 12);
        EXPECT_FALSE(session->IsSelectionPurchased(0, 1));
        EXPECT_EQ(session->GetExperience(), 0);
        EXPECT_TRUE(DocumentExists("a7.dat.damaged-1"));
    }
}

} // namespace
} // namespace gametest

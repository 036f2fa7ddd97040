#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleSprites.h"

#include "Data/CGameFileSystem.h"
#include "Data/GameTexture.h"
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "HUD/HudDigits.h"
#include "Render/CHudQuadBatchSceneNode.h"
#include "Store/StoreFonts.h"
#include "vantor/CBkfDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include "tests/bkf/FileStreamFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using vantor::Ptr;

class SampleBundleTest : public tests::FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    }
};

// The archives start-up registers, with the application's flags, all mount from the bundle.
TEST_F(SampleBundleTest, HoldsThePacksStartUpRegisters) {
    Ptr<CGameFileSystem> fileSystem(new CGameFileSystem(fs));
    fileSystem->UsePvrTextures();
    EXPECT_TRUE(fileSystem->RegisterArchive("sprites.bka", true, false, false, false, false));
    EXPECT_TRUE(fileSystem->RegisterArchive("strings.bka", false, false, false, false, false));
    EXPECT_TRUE(fileSystem->RegisterArchive("effects.bka", false, false, false, false, false));
    EXPECT_TRUE(fileSystem->RegisterArchive("lut.bka", true, false, false, true, false));
    EXPECT_EQ(fileSystem->GetArchiveIndex("lut.bka", true), 4);
    for (const char* entry : {"sprites.txt", "sprites3.txt", "strings.txt", "effects.txt", "lut3.txt"}) {
        EXPECT_NE(fileSystem->createAndOpenFile(entry), nullptr) << entry;
    }
    fileSystem = nullptr;
}

TEST_F(SampleBundleTest, ChoosesADeviceProfileForThisMachine) {
    CGame* game = GetGame();
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    game->GetFs().SetDataPath(fs.GetDataPath());
    SetEngineDevice(vantor::createDevice(*game));
    {
        DeviceOptions options;
        options.LoadDeviceTables();
        EXPECT_EQ(options.gpuSets.size(), 1u);
        EXPECT_EQ(options.mandatoryNormalMaps, (std::vector<std::string>{"weapon_", "player_hands"}));
        ScreenWidth = 960;
        ScreenHeight = 640;
        options.shadersLevel = 9;
        options.ApplyDeviceProfile();
        // An unknown renderer takes the fallback GPU profile, then this machine's processor and memory.
        EXPECT_EQ(options.shadersLevel, 0);
        EXPECT_EQ(options.maxDecals, 50);
        EXPECT_TRUE(options.usePhysicsThread);
        EXPECT_FLOAT_EQ(options.animationStreamingCacheSize, 5.0f);
    }
    SetEngineDevice(nullptr);
    DestroyGame();
    ScreenWidth = -1;
    ScreenHeight = -1;
}

// The post effects' file holds every technique the manager builds, and their lookup textures and the decals',
// trails' and particles' textures open as the game's file system serves textures: the named TGA, or the PVR on a device
// whose textures are PVR.
TEST_F(SampleBundleTest, HoldsThePostEffectsAndTheTexturesOfEffectsDecalsAndTrails) {
    CGame* game = GetGame();
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    game->GetFs().SetDataPath(fs.GetDataPath());
    SetEngineDevice(vantor::createDevice(*game));
    {
        const vantor::collada::CColladaDatabase database("PostEffect.bdae");
        for (const char* technique :
             {"Null",         "Photo",       "ClassicBloom", "Bloom",           "BloomHD",   "Filter", "Lens",
              "DepthOfField", "DOF",         "HeightFog",    "RadialBlur",      "ShockWave", "Gray",   "Hurt",
              "Sepia",        "ColorLevels", "HeatHaze",     "ColorCorrection", "Flash",     "Blend2", "Blur"}) {
            EXPECT_TRUE(database.findEffect(technique)) << technique;
        }
        auto* files = dynamic_cast<CGameFileSystem*>(GetEngineDevice()->getFileSystem());
        ASSERT_NE(files, nullptr);
        for (const bool pvr : {false, true}) {
            if (pvr) {
                files->UsePvrTextures();
            }
            // The trails' texture is 16 x 64: the null driver here takes square textures only, so it is opened.
            EXPECT_NE(files->createAndOpenFile("bullet_trail.tga"), nullptr) << (pvr ? "as PVR" : "");
            const struct {
                const char* name;
                uint32_t width;
            } textures[] = {{"PE_RadialGray.tga", 64},
                            {"PE_HeatDistort.tga", 64},
                            {"FX_decals_bullets.tga", 64},
                            {"sample_particle.tga", 16}};
            for (const auto& [name, width] : textures) {
                const Ptr<vantor::video::ITexture> texture = LoadGameTexture(name, false);
                ASSERT_TRUE(texture) << name << (pvr ? " as PVR" : "");
                EXPECT_EQ(texture->getWidth(), width) << name;
                GetEngineDevice()->getVideoDriver()->getTextureManager()->removeTexture(texture->getId(), true);
            }
        }
    }
    SetEngineDevice(nullptr);
    DestroyGame();
}

// The three font kinds load from the bundle's TrueType files in English, Russian, Japanese, Korean and Chinese.
TEST_F(SampleBundleTest, HoldsTheFontsOfTheTextKinds) {
    CGame* game = GetGame();
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    game->GetFs().SetDataPath(fs.GetDataPath());
    SetEngineDevice(vantor::createDevice(*game));
    {
        CSpriteManager sprites;
        for (const int32_t language : {0, 9, 5, 6, 7}) {
            game->SetLanguage(language);
            SetFontsForLanguage(-1, false);
            for (int kind = 0; kind < kFontKindCount; ++kind) {
                const auto* font = dynamic_cast<const CTTFFont*>(sprites.GetFont(kind));
                ASSERT_NE(font, nullptr) << language << " " << kind;
                EXPECT_NE(font->GetRenderer(), nullptr) << language << " " << kind;
            }
            UnloadAllFonts();
        }
    }
    SetEngineDevice(nullptr);
    DestroyGame();
}

// Each store language whose font is not the game's loads its store font file from the bundle (a Russian game
// for the default row, an English one for the others).
TEST_F(SampleBundleTest, HoldsTheStoreFontsOfEveryRow) {
    CGame* game = GetGame();
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    game->GetFs().SetDataPath(fs.GetDataPath());
    SetEngineDevice(vantor::createDevice(*game));
    {
        CSpriteManager sprites;
        const struct {
            int32_t gameLanguage;
            const char* code;
        } rows[] = {{9, "de"}, {0, "ru"}, {0, "ja"}, {0, "zh"}, {0, "ko"}};
        for (const auto& row : rows) {
            game->SetLanguage(row.gameLanguage);
            StoreFontSet fonts;
            ClearStoreFonts(fonts);
            const auto* font = dynamic_cast<const CTTFFont*>(GetStoreFont(fonts, row.code));
            ASSERT_NE(font, nullptr) << row.code;
            EXPECT_NE(font->GetRenderer(), nullptr) << row.code;
            ReleaseStoreFonts(fonts);
        }
    }
    SetEngineDevice(nullptr);
    DestroyGame();
}

// Every character of the HUD's digit sheet is one rectangle, so the widest ammunition text fits the HUD's batch
// of 12 (a sheet of several modules a digit showed "7/" and lost the rest).
TEST(SampleDigitSheetTest, TheWidestAmmunitionTextFitsTheHudBatch) {
    std::string bytes;
    for (const auto& [name, data] : tools::WriteSampleSprites()) {
        if (name == "hud3d.bsprite") {
            bytes = data;
        }
    }
    ASSERT_FALSE(bytes.empty());
    CSprite sheet;
    ASSERT_TRUE(sheet.Load(
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "hud3d.bsprite", false)
            .get()));
    Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {480, 320}));
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 128;
    description.height = 128;
    sheet.SetTextures({driver->createTexture("hud3d.png", description)});
    CHudQuadBatchSceneNode batch(nullptr, 12, false);
    for (const char* text : {"0123456789", "120/120", "999/999"}) {
        ASSERT_NE(FillHudDigits(batch, sheet, text, 0, 0, 0x24), -1);
        EXPECT_EQ(batch.GetVertexCount(), static_cast<int32_t>(std::strlen(text)) * 4) << text;
    }
    sheet.SetTextures({});
}

// The hacking minigame's board is frame 0, its packet frame 1 half a cell wide, and every frame up to 33 exists.
TEST(SampleMinigameSheetTest, TheBoardPacketAndPiecesHaveTheirSizes) {
    std::string bytes;
    for (const auto& [name, data] : tools::WriteSampleSprites()) {
        if (name == "minigame.bsprite") {
            bytes = data;
        }
    }
    ASSERT_FALSE(bytes.empty());
    CSprite sheet;
    ASSERT_TRUE(sheet.Load(
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "minigame.bsprite", false)
            .get()));
    EXPECT_EQ(sheet.GetFrameWidth(0), 256);
    EXPECT_EQ(sheet.GetFrameHeight(0), 192);
    EXPECT_EQ(sheet.GetFrameWidth(1), 16);
    for (int frame = 2; frame <= 33; ++frame) {
        EXPECT_EQ(sheet.GetFrameWidth(frame), 32) << frame;
    }
}

} // namespace

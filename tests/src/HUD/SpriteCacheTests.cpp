/*
 * Runs the sprite cache over generated sheets: each test packs sheets and images into an archive,
 * mounts it, and then loads, finds, scales or unloads them by name. The cache is handed no device,
 * so the fixture installs one as the engine's device before the test and removes it afterwards.
 * The screen size has to be set before a sheet is loaded, because the variant and the scale are
 * chosen at that moment. Loading answers 1 for a sheet that is loaded or already cached and a
 * negative number for a failure.
 */
#include "HUD/CSpriteManager.h"
#include "HUD/CSpriteFont.h"

#include "Data/CGameFileSystem.h"
#include "HudTestSupport.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/vantor/PvrFileWriter.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The game's file system over the sandbox, and a driver that loads images through it.
class CacheDevice : public tests::QuietDevice {
public:
    explicit CacheDevice(bkf::Fs& fs) {
        m_fileSystem = new CGameFileSystem(fs);
        m_videoDriver = new vantor::video::CNullDriver(this, {64, 64});
    }
    // The cast holds because the constructor puts a CGameFileSystem there.
    CGameFileSystem& Files() { return static_cast<CGameFileSystem&>(*m_fileSystem); }
};

// A sheet of the images, one 4 x 4 module on each, plus extra modules so that a test tells sheets apart.
std::string Sheet(const std::vector<std::string>& images, int extraModules = 0) {
    // For example, one image and two extra modules make a sheet of three modules, which is how the
    // resolution test recognises the variant.
    tools::SpriteSheet sheet;
    sheet.images = images;
    for (size_t image = 0; image < images.size(); ++image) {
        // The last field is the index of the image that the module is cut from. It is a byte, so
        // the list of images has to stay short.
        sheet.modules.push_back({0, 0, 4, 4, static_cast<uint8_t>(image)});
    }
    for (int extra = 0; extra < extraModules; ++extra) {
        // The extra modules all lie on image 0, so the list of images must not be empty when
        // extras are asked for.
        sheet.modules.push_back({4, 4, 2, 2, 0});
    }
    return tools::WriteSpriteSheet(sheet);
}

// The image is 8 x 8, large enough for both the 4 x 4 modules at its corner and the extra ones at
// (4, 4).
std::string Image() {
    tools::SpriteSheetImage image;
    image.width = 8;
    image.height = 8;
    image.fills.push_back({0, 0, 4, 4, 0xFF0000FF});
    return image.WritePng();
}

class SpriteCacheTest : public tests::FileStreamTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the device is built over its file system.
        FileStreamTest::SetUp();
        device = new CacheDevice(fs);
        SetEngineDevice(device);
    }
    void TearDown() override {
        // The order is the reverse of SetUp: the engine lets go of the device, then the fixture
        // does, and only then is the file system beneath it taken down.
        SetEngineDevice(nullptr);
        device = nullptr;
        FileStreamTest::TearDown();
    }

    // Mounts a pack of the files (each sheet's images "a.png" and "b.png" come with it).
    void Mount(std::map<std::string, std::string> files) {
        // emplace leaves an entry that is already there, so a test may bring its own "a.png". The
        // map is taken by value, so the additions stay in here.
        files.emplace("a.png", Image());
        files.emplace("b.png", Image());
        tools::CustomPakWriter pack;
        for (const auto& [name, bytes] : files) {
            pack.add(name, bytes);
        }
        // The running number gives each pack of a test its own file. The pack is written below
        // Vesk3.app but mounted by its bare name, which the file system resolves.
        sandbox.Write("Vesk3.app/sheets" + std::to_string(++m_packs) + ".bka", pack.write());
        ASSERT_TRUE(
            device->Files().AddPackArchive(("sheets" + std::to_string(m_packs) + ".bka").c_str(), true, true, false));
    }

    vantor::Ptr<CacheDevice> device;
    CSpriteManager sprites;

private:
    int m_packs = 0;
};

TEST_F(SpriteCacheTest, ASheetIsCachedOnceUnderItsNameInAnyCase) {
    Mount({{"hud.bsprite", Sheet({"a.png"})}});
    EXPECT_EQ(sprites.GetSlotCount(), CSpriteManager::kInitialSlots);
    // The pack lists the name in lower case and the load asks in another, so both the file lookup
    // and the cache have to ignore case.
    ASSERT_EQ(sprites.LoadSprite("HUD.bsprite", false, true, 0, -1), 1);
    CSprite* sheet = sprites.GetSprite("hud.bsprite");
    ASSERT_NE(sheet, nullptr);
    // A second load answers 1 like the first. The unchanged pointer below shows that the sheet was
    // kept.
    EXPECT_EQ(sprites.LoadSprite("hud.bsprite", false, true, 0, -1), 1);
    EXPECT_EQ(sprites.GetSprite("Hud.BSPRITE"), sheet) << "not loaded again";
    EXPECT_EQ(sprites.IndexOf("hud.bsprite"), 0);
    EXPECT_EQ(sheet->GetImageCount(), 1);
    // A null name finds nothing and is not an error.
    EXPECT_EQ(sprites.GetSprite(nullptr), nullptr);
    EXPECT_EQ(sprites.GetSlotCount(), CSpriteManager::kInitialSlots);
}

// The variant nearest the screen wins; a scale a little above 1 is taken as 1 in fit mode 0.
TEST_F(SpriteCacheTest, TheVariantNearestTheScreenIsLoadedAndScaled) {
    Mount({{"x.bsprite", Sheet({"a.png"})},
           {"y.bsprite", Sheet({"a.png"})},
           {"y.1024x768.bsprite", Sheet({"a.png"}, 2)},
           {"z.bsprite", Sheet({"a.png"})}});
    // Plain sheets count as drawn for 480 x 320, a variant for the size in its name. The scale is
    // the smaller of the two axis ratios: on 1024 x 768 these are 2.133 and 2.4, so 2.133 is used.
    const struct {
        const char* sheet;
        int32_t width, height;
        int fitMode;
        float scale;
        int authoredWidth, authoredHeight;
        int modules; // 1 for a plain sheet, 3 for the variant
    } cases[] = {
        {"x.bsprite", 1024, 768, 0, 1024.0f / 480.0f, 480, 320, 1},
        {"y.bsprite", 1024, 768, 0, 1.0f, 1024, 768, 3},
        // Plain 2.0 (off by 1.0) against the variant's min(0.9375, 0.8333) (off by 0.1667).
        {"y.bsprite", 960, 640, 0, 640.0f / 768.0f, 1024, 768, 3},
        // 528 x 352: 1.1 on both axes.
        {"z.bsprite", 528, 352, 0, 1.0f, 480, 320, 1},
        {"z.bsprite", 528, 352, 1, 1.1f, 480, 320, 1},
        // 600 x 400: 1.25 is kept.
        {"z.bsprite", 600, 400, 0, 1.25f, 480, 320, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheet << " on " << c.width << "x" << c.height << " fit " << c.fitMode);
        const ScreenSizeScope screen(c.width, c.height);
        // Each case needs a fresh cache. A cached sheet is not loaded again, so "z.bsprite" would
        // otherwise keep the scale of its first case.
        CSpriteManager cache;
        ASSERT_EQ(cache.LoadSprite(c.sheet, false, true, c.fitMode, -1), 1);
        // The sheet is found under the name that was asked for, even when the file loaded was the
        // variant.
        const CSprite* sheet = cache.GetSprite(c.sheet);
        EXPECT_FLOAT_EQ(sheet->GetScaleX(), c.scale);
        EXPECT_FLOAT_EQ(sheet->GetScaleY(), c.scale);
        EXPECT_EQ(sheet->GetAuthoredWidth(), c.authoredWidth);
        EXPECT_EQ(sheet->GetAuthoredHeight(), c.authoredHeight);
        EXPECT_EQ(sheet->GetModuleCount(), c.modules);
        // Scaled art is filtered linear, unscaled art kept sharp.
        const auto filter = c.scale != 1.0f ? vantor::video::ETFT_LINEAR : vantor::video::ETFT_NEAREST;
        EXPECT_EQ(sheet->GetModuleTexture(0)->getMagFilter(), filter);
    }
    const ScreenSizeScope screen(960, 640);
    // Choosing does not load anything. The answer carries the file's name in lower case although
    // "Y" was asked for.
    EXPECT_EQ(sprites.ChooseResolution("Y.bsprite", 0).file, "y.1024x768.bsprite");
    // 960 / 480 and 640 / 320 are both 2, and "z" has no variant that comes closer.
    EXPECT_FLOAT_EQ(sprites.ChooseResolution("z.bsprite", 0).scale, 2.0f);
    // A sheet the archives do not list is taken as it is.
    const CSpriteManager::SResolution unlisted = sprites.ChooseResolution("gone.bsprite", 0);
    EXPECT_EQ(unlisted.file, "gone.bsprite");
    // The screen is twice 480 x 320, yet the scale stays 1 for a sheet that is not listed.
    EXPECT_EQ(unlisted.scale, 1.0f);
}

// An image asked for as ".tga" comes in the device's texture format, in the variant nearest the screen.
TEST_F(SpriteCacheTest, ImagesComeInTheTextureFormatsVariantForTheScreen) {
    const ScreenSizeScope screen(960, 640);
    // This makes the file system look for ".pvr" where a sheet names ".tga". The pack holds no
    // ".tga" at all, so the load depends on it.
    device->Files().UsePvrTextures();
    // Builds a square texture with four bytes for each pixel.
    const auto pvr = [](uint32_t side) {
        return tools::PvrFileWriter(side, side, 18, std::string(side * side * 4, 'x')).write();
    };
    // The two textures differ in size, so the width tells which one was loaded: 4 for the plain
    // one, 8 for the variant.
    Mount({{"v.bsprite", Sheet({"pic.tga"})}, {"pic.pvr", pvr(4)}, {"pic.960x640.pvr", pvr(8)}});
    ASSERT_EQ(sprites.LoadSprite("v.bsprite", false, true, 0, -1), 1);
    const vantor::Ptr<vantor::video::ITexture> texture = sprites.GetSprite("v.bsprite")->GetModuleTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 8u);
}

TEST_F(SpriteCacheTest, FailuresAreResultsAndTakeNoSlot) {
    Mount({{"two.bsprite", Sheet({"a.png", "b.png"})},
           {"holes.bsprite", Sheet({"a.png", "missing.png"})},
           {"damaged.bsprite", "BSP"}});
    // This sheet lists two images. It also takes slot 0, so the failures below run against a cache
    // that is in use.
    ASSERT_EQ(sprites.LoadSprite("two.bsprite", false, false, 0, 1), 1);
    EXPECT_EQ(sprites.GetSprite("two.bsprite")->GetImageCount(), 1) << "the first image only";
    // -2 means that the sheet was read but one of its images is missing. -1 means that there is no
    // usable sheet or font at all: absent, damaged or without a name.
    const struct {
        const char* sheet;
        bool isFont;
        int result;
    } cases[] = {
        {"holes.bsprite", false, -2}, {"absent.bsprite", false, -1}, {"damaged.bsprite", false, -1},
        {"Face.TTF", true, -1},       {nullptr, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sprites.LoadSprite(c.sheet, c.isFont, true, 0, -1), c.result) << (c.sheet ? c.sheet : "null");
        // A failed load must leave no entry behind, or a later load would take the name as cached.
        // A null name has no index either.
        EXPECT_LT(sprites.IndexOf(c.sheet), 0);
    }
    EXPECT_EQ(sprites.IndexOf("two.bsprite"), 0);
    EXPECT_EQ(sprites.GetSlotCount(), CSpriteManager::kInitialSlots);
}

TEST_F(SpriteCacheTest, FreedSlotsAreReusedAndTheListGrowsPastThirtyTwo) {
    Mount({{"a.bsprite", Sheet({"a.png"})}, {"b.bsprite", Sheet({"a.png"})}, {"c.bsprite", Sheet({"a.png"})}});
    ASSERT_EQ(sprites.LoadSprite("a.bsprite", false, true, 0, -1), 1);
    ASSERT_EQ(sprites.LoadSprite("b.bsprite", false, true, 0, -1), 1);
    // The name is matched in any case. This empties slot 0 while "b" stays in slot 1.
    sprites.UnloadSprite("A.bsprite");
    // Unloading a name that was never loaded changes nothing.
    sprites.UnloadSprite("never.bsprite");
    EXPECT_EQ(sprites.GetSprite("a.bsprite"), nullptr);
    ASSERT_EQ(sprites.LoadSprite("c.bsprite", false, true, 0, -1), 1);
    EXPECT_EQ(sprites.IndexOf("c.bsprite"), 0) << "the freed slot";
    // A sheet can also be dropped by its pointer, which empties slot 1 for the adopted sprites
    // below.
    sprites.UnloadSpriteObject(sprites.GetSprite("b.bsprite"));
    EXPECT_LT(sprites.IndexOf("b.bsprite"), 0);

    // "c" holds slot 0, so the first adopted sprite takes slot 1 and the next thirty take slots 2
    // to 31. The last three find no free slot and lengthen the list to 35.
    for (int i = 0; i < CSpriteManager::kInitialSlots + 2; ++i) {
        sprites.AdoptSprite(("adopted" + std::to_string(i)).c_str(), std::make_unique<CSprite>());
    }
    // "c" and the 34 adopted: the 32 slots and 3 more.
    EXPECT_EQ(sprites.GetSlotCount(), CSpriteManager::kInitialSlots + 3);
    EXPECT_EQ(sprites.IndexOf("adopted0"), 1);
}

TEST_F(SpriteCacheTest, FontsAreFoundByKindAndScalesAreMultipliedAndRestored) {
    // The screen is twice 480 x 320, so the plain sheets here get a scale of 2.
    const ScreenSizeScope screen(960, 640);
    Mount({{"digits.bsprite", Sheet({"a.png"})}, {"hud.bsprite", Sheet({"a.png"})}});
    // A font path that is not ".ttf" is a sprite-sheet font under the path.
    EXPECT_EQ(sprites.LoadFont("font_big", "font_big", "digits.bsprite", 20, 0, 0xFF000000u, 0), 1);
    // The cast tells a font made from a sheet from a plain sprite, which GetSprite would return
    // just as well.
    EXPECT_NE(dynamic_cast<CSpriteFont*>(sprites.GetSprite("digits.bsprite")), nullptr);
    EXPECT_EQ(sprites.GetSprite("digits.bsprite")->GetModuleTexture(0)->getMinFilter(), vantor::video::ETFT_LINEAR)
        << "a scaled font is filtered";
    // The font above is cached under its path, so looking up kind 0 does not find it.
    EXPECT_EQ(sprites.GetFont(0), nullptr);
    // Kind 2 is found by the name "font_sm", whichever way the font came into the cache.
    sprites.AdoptSprite("font_sm", std::make_unique<CFont>());
    EXPECT_NE(sprites.GetFont(2), nullptr);
    EXPECT_TRUE(sprites.IsFontLoaded(2));
    EXPECT_EQ(sprites.GetFont(3), nullptr);
    // A kind outside the list gives null, like a kind that is not loaded.
    EXPECT_EQ(sprites.GetFont(-1), nullptr);
    // The name is looked up before the path, so the missing file does not matter here. The next
    // call has the same path but a name that is not cached, and fails.
    EXPECT_EQ(sprites.LoadFont("font_sm", "font_sm", "missing.ttf", 20, 0, 0, 0), 1) << "already cached";
    EXPECT_EQ(sprites.LoadFont("font_medium", "font_medium", "missing.ttf", 20, 0, 0, 0), -1);
    sprites.UnloadFontKind(2);
    EXPECT_FALSE(sprites.IsFontLoaded(2));

    ASSERT_EQ(sprites.LoadSprite("hud.bsprite", false, true, 0, -1), 1);
    CSprite* hud = sprites.GetSprite("hud.bsprite");
    ASSERT_FLOAT_EQ(hud->GetScaleX(), 2.0f);
    // The factor multiplies the scale chosen at loading: 2 * 0.5 = 1. RestoreScales brings back
    // the 2 on the same object, without loading the sheet again.
    sprites.ApplyScaleFactor(0.5f);
    EXPECT_FLOAT_EQ(hud->GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(hud->GetScaleY(), 1.0f);
    sprites.RestoreScales();
    EXPECT_FLOAT_EQ(hud->GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(hud->GetScaleY(), 2.0f);
}

} // namespace

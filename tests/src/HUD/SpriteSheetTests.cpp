// Sprite sheets: the file format against hand-made bytes, the refusal of damaged sheets, and the geometry.
#include "HUD/CSprite.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tools::SpriteSheet;

// A sheet of every table: one module, a frame placing it and a frame nesting the first, one frame
// rectangle, an animation of one frame.
SpriteSheet TwoFrameSheet() {
    SpriteSheet sheet;
    sheet.images = {"a.png"};
    // The fields run x, y, width, height, image, type, value, while the file puts type, image and
    // value first. The differing numbers make a swapped column show up in the byte comparison.
    sheet.modules = {{2, 3, 4, 5, 0, 0xFC, 0x11223344}};
    // Each entry is index, x, y, flags. Both indices are 0 but mean different things: the first
    // names module 0, while kNestedFrame makes the second name frame 0.
    sheet.frameModules = {{0, 1, -1, 0}, {0, 10, 0, SpriteSheet::kNestedFrame}};
    // Module count, first frame module, rectangle count. The first rectangle is not stored, so a
    // reader has to sum the counts of the frames before.
    sheet.frames = {{1, 0, 1}, {1, 1, 0}};
    sheet.frameRectangles = {{{1, 2, 3, 4}}};
    sheet.animationFrames = {{1, 2, 1, -2, 7}};
    sheet.animations = {{1, 0}};
    return sheet;
}

// The same sheet worked out byte by byte from the format: nine header words, the name lengths and names, then
// each table column by column.
std::string TwoFrameSheetBytes() {
    // Values wider than a byte are stored low byte first, so 0x11223344 becomes 44 33 22 11 and -1
    // becomes FF FF. Column widths differ: a frame module's index takes two bytes but its flags
    // one, which is why the two flags sit side by side as 00 10.
    const unsigned char bytes[] = {
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
        0x05, 'a', '.', 'p', 'n', 'g',
        // modules: type, image, value, x, y, width, height
        0xFC, 0x00, 0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00,
        // frame modules: index, flags, x, y (two each)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x0A, 0x00, 0xFF, 0xFF, 0x00, 0x00,
        // frames: module counts, first modules, rectangle counts
        0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
        // frame rectangle: four columns
        0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,
        // animation frame: frame, time, flags, x, y
        0x01, 0x00, 0x02, 0x01, 0xFE, 0xFF, 0x07, 0x00,
        // animation: frame count, first frame
        0x01, 0x00, 0x00};
    // The size is passed because the data starts with zero bytes, and a string built from the
    // pointer alone would end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Loads the bytes into the sprite, catching what the loader logs.
bool LoadLogged(CSprite& sprite, const std::string& bytes, std::string& log) {
    // The loader's messages reach stdout only while debug output is on, so it is switched on
    // before the capture starts, and the earlier setting is put back at the end.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    // The temporary that ReadBytes returns lasts until the end of this statement, so the reader is
    // there for the load and no longer.
    const bool loaded = sprite.Load(ReadBytes(bytes).get());
    // The capture has to end here on success and failure alike, as googletest allows one stdout
    // capture at a time and callers run this in loops.
    log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    return loaded;
}

TEST(SpriteSheetFormat, HandMadeBytesEqualTheWritersAndEveryTableRoundTrips) {
    // Comparing the writer with the hand-made bytes first lets the other tests build their sheets
    // with the writer. The load below uses the hand-made bytes, so reader and writer cannot agree
    // on a shared mistake.
    ASSERT_EQ(tools::WriteSpriteSheet(TwoFrameSheet()), TwoFrameSheetBytes());

    CSprite sprite;
    std::string log;
    ASSERT_TRUE(LoadLogged(sprite, TwoFrameSheetBytes(), log)) << log;
    EXPECT_EQ(sprite.GetImageNames(), std::vector<std::string>{"a.png"});
    ASSERT_EQ(sprite.GetModuleCount(), 1);
    EXPECT_EQ(sprite.GetModuleType(0), 0xFC);
    EXPECT_EQ(sprite.GetModuleImage(0), 0);
    EXPECT_EQ(sprite.GetModuleValue(0), 0x11223344u);
    EXPECT_EQ(sprite.GetModuleX(0), 2);
    EXPECT_EQ(sprite.GetModuleY(0), 3);
    EXPECT_EQ(sprite.GetModuleWidth(0), 4.0f);
    EXPECT_EQ(sprite.GetModuleHeight(0), 5.0f);
    ASSERT_EQ(sprite.GetFrameModuleCount(), 2);
    EXPECT_EQ(sprite.GetFModuleIndex(1), 0);
    EXPECT_EQ(sprite.GetFModuleFlags(1), SpriteSheet::kNestedFrame);
    EXPECT_EQ(sprite.GetFModuleX(0), 1.0f);
    EXPECT_EQ(sprite.GetFModuleY(0), -1.0f);
    EXPECT_EQ(sprite.GetFModuleX(1), 10.0f);
    ASSERT_EQ(sprite.GetFrameCount(), 2);
    EXPECT_EQ(sprite.GetFrameFModuleCount(1), 1);
    EXPECT_EQ(sprite.GetFrameFirstFModule(1), 1);
    EXPECT_EQ(sprite.GetFrameRectCountOf(0), 1);
    EXPECT_EQ(sprite.GetFrameFirstRect(1), 1) << "the running sum of the rectangle counts before it";
    ASSERT_EQ(sprite.GetFrameRectCount(), 1);
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(sprite.GetFrameRectValue(0, column), column + 1);
    }
    ASSERT_EQ(sprite.GetAnimCount(), 1);
    EXPECT_EQ(sprite.GetAnimFrameCount(0), 1);
    EXPECT_EQ(sprite.GetAFrameFrame(0, 0), 1);
    EXPECT_EQ(sprite.GetAFrameTime(0, 0), 2);
    EXPECT_EQ(sprite.GetAFrameFlags(0, 0), 1);
    EXPECT_EQ(sprite.GetAFrameX(0, 0), -2.0f);
    EXPECT_EQ(sprite.GetAFrameY(0, 0), 7.0f);
    EXPECT_EQ(sprite.GetAnimDuration(0), 2);

    // Frame 0 holds the module at (1, -1); frame 1 nests frame 0 at (10, 0).
    SSpriteRect rect;
    // The module is 4 by 5, so placing it at (1, -1) gives right 1 + 4 = 5 and bottom -1 + 5 = 4.
    // Its own x and y, 2 and 3, play no part in the rectangle.
    sprite.GetFrameRect(rect, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{1, -1, 5, 4}));
    sprite.GetFrameRect(rect, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{11, -1, 15, 4}));
    // Mirroring turns the span 11 to 15 into -15 to -11, so the old right edge supplies the new
    // left one.
    sprite.GetFrameRect(rect, 1, 0, 0, CSprite::kFlipX, 0, 0);
    EXPECT_EQ(rect.left, -15) << "flipped about the position";
    // The animation frame's offset (-2, 7) moves its frame by (2, -7); its flag flips it.
    sprite.GetAFrameRect(rect, 0, 0, 100, 100, 0, 0, 0);
    // Left is the position 100, the flipped edge -15 and the offset -2, giving 83. Top is 100 - 1
    // + 7 = 106.
    EXPECT_EQ((std::vector<int>{rect.left, rect.top}), (std::vector<int>{100 - 15 - 2, 100 - 1 + 7}));
    // Frame 1 holds just a nested frame, so the module reported is the one reached through frame
    // 0.
    EXPECT_EQ(sprite.GetFrameFirstModule(1), 0);
}

TEST(SpriteSheetFormat, AFrameWithoutModulesMeasuresNothing) {
    SpriteSheet sheet;
    sheet.AddFrame({});
    CSprite sprite;
    std::string log;
    ASSERT_TRUE(LoadLogged(sprite, tools::WriteSpriteSheet(sheet), log)) << log;
    EXPECT_EQ(sprite.GetFrameWidth(0), 0);
    EXPECT_EQ(sprite.GetFrameHeight(0), 0);
    // Module 0 is a valid answer, so having no module is reported as -1, whereas the sizes fall
    // back to 0.
    EXPECT_EQ(sprite.GetFrameFirstModule(0), -1);
    EXPECT_EQ(sprite.GetFrameWidth(7), 0) << "a frame the sheet lacks";
}

// Every damaged form is refused with a log line naming the sheet, and the sprite is left empty.
TEST(SpriteSheetLoad, DamagedSheetsAreRefusedWithALog) {
    // The bytes come from a function, so each sheet is built when its case runs. The logged text
    // is the fragment that tells which check refused the sheet.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* logged;
    };
    // Changes the counts in the header but leaves the tables alone, so the header promises more
    // data than follows.
    const auto counts = [](auto change) {
        tools::SpriteSheetCounts c;
        change(c);
        return tools::WriteSpriteSheet(TwoFrameSheet(), c);
    };
    // Changes the sheet before it is written, so counts and table sizes still agree and the loader
    // has to notice the bad reference or range itself.
    const auto edited = [](auto change) {
        SpriteSheet sheet = TwoFrameSheet();
        change(sheet);
        return tools::WriteSpriteSheet(sheet);
    };
    // One image too many makes the loader take the module bytes after the name for another name,
    // so that case expects just the general word. The range cases overrun by one: frame 1 starts
    // at frame module 1, and a count of 2 would end it at 3 where there are 2.
    const Case cases[] = {
        {"images + 1", [&] { return counts([](auto& c) { c.images = 2; }); }, "damaged"},
        {"modules + 1", [&] { return counts([](auto& c) { c.modules = 2; }); }, "bytes of tables"},
        {"frame modules + 1", [&] { return counts([](auto& c) { c.frameModules = 3; }); }, "bytes of tables"},
        {"frames + 1", [&] { return counts([](auto& c) { c.frames = 3; }); }, "bytes of tables"},
        {"frame rectangles + 1", [&] { return counts([](auto& c) { c.frameRectangles = 2; }); }, "bytes of tables"},
        {"animation frames + 1", [&] { return counts([](auto& c) { c.animationFrames = 2; }); }, "bytes of tables"},
        {"animations + 1", [&] { return counts([](auto& c) { c.animations = 2; }); }, "bytes of tables"},
        {"module image past the images", [&] { return edited([](auto& s) { s.modules[0].image = 1; }); },
         "names image 1 of 1"},
        {"frame module past the modules", [&] { return edited([](auto& s) { s.frameModules[0].index = 1; }); },
         "names module 1 of 1"},
        {"nested frame past the frames", [&] { return edited([](auto& s) { s.frameModules[1].index = 2; }); },
         "names frame 2 of 2"},
        {"frame range past the frame modules", [&] { return edited([](auto& s) { s.frames[1].moduleCount = 2; }); },
         "passes the frame modules"},
        {"animation frame past the frames", [&] { return edited([](auto& s) { s.animationFrames[0].frame = 2; }); },
         "names frame 2 of 2"},
        {"animation range past its frames", [&] { return edited([](auto& s) { s.animations[0].firstFrame = 1; }); },
         "passes the animation frames"},
        {"a frame nesting itself through two levels",
         [&] {
             // Both indices stay within the two frames, so a range check passes and the loop
             // itself has to be detected.
             return edited([](auto& s) {
                 s.frameModules[0] = {1, 0, 0, SpriteSheet::kNestedFrame}; // frame 0 nests 1, which nests 0
             });
         },
         "contains itself"},
        {"name length -1", [&] { return tools::WriteSpriteSheet(TwoFrameSheet(), {}, {-1}); },
         "negative image name length -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite sprite;
        std::string log;
        EXPECT_FALSE(LoadLogged(sprite, c.bytes(), log));
        EXPECT_NE(log.find("sprite sheet memory is damaged"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // A refusal must not leave partly read tables behind, or later lookups would work on a
        // sheet that failed its checks.
        EXPECT_EQ(sprite.GetFrameCount(), 0);
        EXPECT_EQ(sprite.GetModuleCount(), 0);
        EXPECT_TRUE(sprite.GetImageNames().empty());
    }
}

TEST(SpriteSheetLoad, ASheetCutAtAnyByteIsRefused) {
    const std::string whole = TwoFrameSheetBytes();
    // The whole sheet is 79 bytes, so the cuts run from 0 to 78. The longest lacks just a final
    // zero byte, which a reader filling gaps with zeros would not miss.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        CSprite sprite;
        std::string log;
        EXPECT_FALSE(LoadLogged(sprite, whole.substr(0, length), log));
        EXPECT_NE(log.find("is damaged"), std::string::npos);
        EXPECT_EQ(sprite.GetFrameCount(), 0);
    }
}

TEST(SpriteSheetLoad, NestingDeeperThanTheLimitIsRefused) {
    SpriteSheet sheet;
    sheet.images = {"a.png"};
    sheet.modules = {{0, 0, 1, 1}};
    sheet.AddFrame({{0, 0, 0, 0}});
    // Frame 0 holds the module and each later frame nests the one before it, so a frame's number
    // is its nesting depth. The last frame added is one level past the limit.
    for (int level = 1; level <= CSprite::kMaxNesting + 1; ++level) {
        sheet.AddFrame({{static_cast<uint16_t>(level - 1), 0, 0, SpriteSheet::kNestedFrame}});
    }
    CSprite sprite;
    std::string log;
    EXPECT_FALSE(LoadLogged(sprite, tools::WriteSpriteSheet(sheet), log));
    EXPECT_NE(log.find("nest deeper"), std::string::npos) << log;

    // AddFrame added one frame and one frame module per level, so both tables lose their last
    // entry to stay matched. What remains is exactly as deep as allowed.
    sheet.frames.pop_back();
    sheet.frameModules.pop_back();
    // The sprite that refused the deeper sheet is used again, which shows that a failed load does
    // not stop a later one.
    EXPECT_TRUE(LoadLogged(sprite, tools::WriteSpriteSheet(sheet), log)) << log;
    EXPECT_EQ(sprite.GetFrameWidth(CSprite::kMaxNesting), 1);
}

// A frame that nests a later frame measures it after that frame's bounds are known.
TEST(SpriteSheetGeometry, NestedFramesAreMeasuredBeforeTheFramesHoldingThem) {
    SpriteSheet sheet;
    sheet.images = {"a.png"};
    sheet.modules = {{0, 0, 6, 3}};
    // Frame 0 nests frame 1, which comes after it, so measuring in table order would use bounds
    // not yet worked out. The offsets add up: left 5 + 2 = 7, top 0 + 1 = 1, and the 6 by 3 module
    // ends at 13 and 4.
    sheet.AddFrame({{1, 5, 0, SpriteSheet::kNestedFrame}});
    sheet.AddFrame({{0, 2, 1, 0}});
    CSprite sprite;
    std::string log;
    ASSERT_TRUE(LoadLogged(sprite, tools::WriteSpriteSheet(sheet), log)) << log;
    SSpriteRect rect;
    sprite.GetFrameRect(rect, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{7, 1, 13, 4}));
}

TEST(SpriteSheetGeometry, ScaleFollowsTheSwitchesAndRecomputedBounds) {
    SpriteSheet sheet;
    sheet.images = {"a.png"};
    sheet.modules = {{0, 0, 8, 4}};
    sheet.AddFrame({{0, 3, 2, 0}});
    CSprite sprite;
    std::string log;
    ASSERT_TRUE(LoadLogged(sprite, tools::WriteSpriteSheet(sheet), log)) << log;
    EXPECT_EQ(sprite.GetFrameWidth(0), 8);

    // The new scale reaches the frame's bounds without another load: 8 * 2 = 16 wide and 4 * 3 =
    // 12 high.
    sprite.SetScale(2.0f, 3.0f);
    EXPECT_EQ(sprite.GetFrameWidth(0), 16);
    EXPECT_EQ(sprite.GetFrameHeight(0), 12);
    EXPECT_EQ(sprite.GetFModuleX(0), 6.0f);
    EXPECT_EQ(sprite.GetUniformScale(), 1.0f) << "the axes differ";

    SSpriteRect rect;
    // The offset and size are scaled but the position is not: left 10 + 3 * 2 = 16, top 10 + 2 * 3
    // = 16, right 16 + 16 = 32, bottom 16 + 12 = 28. Unscaled, the same module starts at 13 and
    // 12.
    sprite.GetFModuleRect(rect, 0, 0, 10, 10, 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{16, 16, 32, 28}));
    sprite.GetFModuleRectUnscaled(rect, 0, 0, 10, 10, 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{13, 12, 21, 16}));
    EXPECT_EQ(SpriteScaleEnabled, 1) << "left as it was";

    // Scaling needs both the sprite's own switch and the global SpriteScaleEnabled. Each is turned
    // off in turn with the other on, and either one brings the width back to 8.
    sprite.SetScaleSwitch(false);
    EXPECT_EQ(sprite.GetModuleWidth(0), 8.0f);
    sprite.SetScaleSwitch(true);
    SpriteScaleEnabled = 0;
    EXPECT_EQ(sprite.GetModuleWidth(0), 8.0f);
    // The global is shared with the other tests in the process, so it must go back to 1. The
    // checks before it are EXPECTs, which let this line run even when they fail.
    SpriteScaleEnabled = 1;
    EXPECT_EQ(sprite.GetModuleWidth(0), 16.0f);
}

TEST(SpriteSheetState, ANewSpriteKeepsPaletteZeroUntilUnlocked) {
    CSprite sprite;
    EXPECT_EQ(sprite.color, 0xFFFFFFFFu);
    // A new sprite starts locked, and a locked sprite ignores the call without reporting it, so
    // code that changes palettes has to unlock first.
    sprite.SetPalette(3);
    EXPECT_EQ(sprite.GetPalette(), 0);
    sprite.SetPaletteLock(false);
    sprite.SetPalette(3);
    EXPECT_EQ(sprite.GetPalette(), 3);
}

TEST(SpriteVariantNames, TheSizeGoesBeforeTheExtension) {
    EXPECT_EQ(tools::SpriteVariantName("controls.bsprite", 1024, 768), "controls.1024x768.bsprite");
    EXPECT_EQ(tools::SpriteVariantName("hud.png", 960, 640), "hud.960x640.png");
    // With no extension to go before, the size is added at the end.
    EXPECT_EQ(tools::SpriteVariantName("plain", 2, 3), "plain.2x3");
}

} // namespace

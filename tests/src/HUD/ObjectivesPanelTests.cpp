// The objectives panel: its fade, the removal of flagged objectives and its layout.
#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFrameMs = 33;

TEST(ObjectivesPanel, FadesInHoldsFadesOutAndThenDropsFlaggedObjectives) {
    CLevel::SObjectives panel;
    panel.secondary = {11, 12, 13};
    panel.done = {true, true, false};
    panel.succeeded = {true, false, false};
    panel.remove = {true, false, true};
    panel.displayTimeMs = 5000;
    int frames = 0;
    while (panel.panelAlpha < 255) {
        ASSERT_TRUE(CInGameInterface::AgeObjectives(panel, kFrameMs));
        ++frames;
    }
    EXPECT_EQ(frames, 16) << "the truncation slows the 500 ms fade-in slightly";
    while (panel.displayTimeMs >= 1) {
        EXPECT_TRUE(CInGameInterface::AgeObjectives(panel, kFrameMs));
        EXPECT_EQ(panel.panelAlpha, 255);
        EXPECT_EQ(panel.secondary.size(), 3u);
    }
    int fadeFrames = 0;
    while (CInGameInterface::AgeObjectives(panel, kFrameMs)) {
        ++fadeFrames;
        EXPECT_EQ(panel.secondary.size(), 3u) << "shown until faded out";
    }
    EXPECT_EQ(fadeFrames, 14) << "each step takes 17; the 15th reaches 0 and is not drawn";
    EXPECT_EQ(panel.panelAlpha, 0);
    EXPECT_EQ(panel.secondary, std::vector<int32_t>{12});
    EXPECT_EQ(panel.done, std::vector<bool>{true});
    EXPECT_EQ(panel.succeeded, std::vector<bool>{false});
    EXPECT_EQ(panel.remove, std::vector<bool>{false});
    // Idle: nothing happens.
    EXPECT_FALSE(CInGameInterface::AgeObjectives(panel, kFrameMs));
    EXPECT_EQ(panel.panelAlpha, 0);

    // A new command during the fade-out: the fade-in continues from the current alpha.
    panel.panelAlpha = 100;
    panel.displayTimeMs = 5000;
    ASSERT_TRUE(CInGameInterface::AgeObjectives(panel, kFrameMs));
    EXPECT_EQ(panel.panelAlpha, 116);
}

class ObjectivesLayoutTest : public ::testing::Test {
protected:
    ObjectivesLayoutTest() {
        // Frame 16 the empty box, 17 the ticked box (20 wide), 18 the title icon (16 wide).
        std::vector<std::pair<int32_t, int32_t>> frames(19, {8, 8});
        frames[16] = {20, 12};
        frames[17] = {20, 12};
        frames[18] = {16, 16};
        auto owned = std::make_unique<RecordingSprite>(frames);
        sheet = owned.get();
        sprites.AdoptSprite("controls.bsprite", std::move(owned));
        auto ownedFont = std::make_unique<RecordingFont>();
        font = ownedFont.get();
        sprites.AdoptSprite(GetFontName(1, false), std::move(ownedFont));
        texts.texts[{ILevelHost::kLevelTextTable, 100}] = "Title";
        texts.texts[{ILevelHost::kLevelTextTable, 101}] = std::string(100, 'a') + " " + std::string(80, 'b') + " end";
        texts.texts[{ILevelHost::kLevelTextTable, 102}] = "Short";
        texts.texts[{ILevelHost::kMainTextTable, 458}] = "Hint";
    }

    ScreenSizeScope screen{480, 320};
    CSpriteManager sprites;
    LevelTextHost texts;
    RecordingSprite* sheet = nullptr;
    RecordingFont* font = nullptr;
};

TEST_F(ObjectivesLayoutTest, RowsFollowTheWrappedHeightsAndTheHintSitsLeftOfTheBoxes) {
    CLevel::SObjectives panel;
    panel.primaryTextId = 100;
    panel.secondary = {101, 102};
    panel.done = {true, false};
    panel.remove = {false, false};
    panel.showHint = true;
    panel.panelAlpha = 200;
    RecordingSprite::PaintScope scope;
    CInGameInterface::PaintObjectives(panel);

    // The recording driver's viewport is 256 x 256: L = 21, T = 96, the layout's y scale 0.8, so the minimum row
    // is 9 pixels and the texts sit 2 pixels higher and half an "A" (4) above their rows.
    const std::vector<RecordingSprite::SPaint> paints = sheet->Paints();
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].frame, 18);
    EXPECT_EQ(paints[0].x, 5);
    EXPECT_EQ(paints[0].y, 96);
    EXPECT_EQ(paints[0].alpha, 200);
    // The one-line title (8) takes the minimum row; the long objective wraps onto 3 lines (24); the short one
    // takes the minimum row again.
    EXPECT_EQ(paints[1].frame, 17);
    EXPECT_EQ(paints[1].x, 1);
    EXPECT_EQ(paints[1].y, 105);
    EXPECT_EQ(paints[2].frame, 16);
    EXPECT_EQ(paints[2].y, 129);

    ASSERT_EQ(font->draws.size(), 4u);
    const struct {
        int x;
        int y;
        int anchor;
    } expected[] = {{21, 90, 0x10}, {21, 99, 0x10}, {21, 123, 0x10}, {-9, 136, 0x20}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(font->draws[i].x, expected[i].x) << i;
        EXPECT_EQ(font->draws[i].y, expected[i].y) << i;
        EXPECT_EQ(font->draws[i].anchor, expected[i].anchor) << i;
        EXPECT_EQ(font->draws[i].alpha, 200) << i;
        EXPECT_EQ(font->draws[i].outline, 1) << i;
    }
    EXPECT_EQ(std::count(font->draws[1].text.begin(), font->draws[1].text.end(), '\n'), 2);
    EXPECT_EQ(font->draws[3].text, "Hint") << "the hint comes from the main table";
    EXPECT_EQ(font->GetOutline(), 7) << "the outline setting is restored";
    EXPECT_EQ(texts.table, ILevelHost::kMainTextTable);
}

} // namespace

// The sprite animation player's timing, offsets and painting.
#include "HUD/CSpriteAnimPlayer.h"

#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tools::SpriteSheet;

// Each test gets its own small sheet, written and loaded anew, and its players point to the
// fixture's sprite, which outlives them.
class SpriteAnimPlayerTest : public ::testing::Test {
protected:
    // Animation 0: three frames of 2, 2 and 4 units (100, 100, 200 ms); animation 1: a held frame (time 0)
    // then one of 2 units; animation 2: offsets (3, -4) then (10, 6).
    void SetUp() override {
        SpriteSheet sheet;
        sheet.images = {"a.png"};
        sheet.modules = {{0, 0, 4, 4}};
        // All the animations show this one picture, so the tests tell steps apart by the index
        // within the animation.
        const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
        sheet.AddAnimation({{frame, 2}, {frame, 2}, {frame, 4}});
        sheet.AddAnimation({{frame, 0}, {frame, 2}});
        // The last two numbers of each entry are its x and y offsets.
        sheet.AddAnimation({{frame, 2, 0, 3, -4}, {frame, 2, 0, 10, 6}});
        bytes = tools::WriteSpriteSheet(sheet);
        // A fatal failure in SetUp keeps the test body from running on a sheet that did not load.
        ASSERT_TRUE(sprite.Load(ReadBytes(bytes).get()));
    }

    // The frame shown after each of the updates.
    std::vector<int> Frames(CSpriteAnimPlayer& player, int updates, int32_t frameMs) {
        std::vector<int> frames;
        for (int update = 0; update < updates; ++update) {
            // The update comes before the reading, so the first entry is the frame after one
            // update, not the starting one.
            player.UpdateBy(frameMs);
            frames.push_back(player.GetFrame());
        }
        return frames;
    }

    std::string bytes;
    CSprite sprite;
};

TEST_F(SpriteAnimPlayerTest, FramesAdvanceByTheirTimesAndStopOrLoopAtTheEnd) {
    CSpriteAnimPlayer once(0, 0, &sprite);
    // The third update reaches 120 ms, which moves to frame 1 with 20 left over. The fifth reaches
    // 100 there and moves to frame 2 with 0.
    EXPECT_EQ(Frames(once, 12, 40), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
    // The last frame stops once 150 ms of its 200 have passed: 160 after the ninth update.
    EXPECT_TRUE(once.IsAnimEnded());
    EXPECT_EQ(once.GetElapsedMs(), 160);

    CSpriteAnimPlayer looping(0, 0, &sprite);
    looping.flags = CSpriteAnimPlayer::kLoop;
    // The loop waits for the last frame's full 200 ms, reached at the tenth update, where the
    // animation without a loop stopped at 160.
    EXPECT_EQ(Frames(looping, 12, 40), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0}));
    // The previous frame is the one before the latest update, not the last different one: two
    // updates have passed since the wrap from 2 to 0.
    EXPECT_EQ(looping.GetPreviousFrame(), 0);
}

TEST_F(SpriteAnimPlayerTest, ATimeOfZeroHoldsAndALongFrameAdvancesOneStep) {
    // A time of 0 holds the frame whether or not the animation loops, here through 500 ms.
    for (const uint32_t flags : {0u, CSpriteAnimPlayer::kLoop}) {
        SCOPED_TRACE(flags);
        CSpriteAnimPlayer held(0, 0, &sprite);
        held.flags = flags;
        held.SetAnim(1);
        EXPECT_EQ(Frames(held, 5, 100), (std::vector<int>(5, 0)));
    }
    CSpriteAnimPlayer player(0, 0, &sprite);
    // 450 ms use up the 100 of frame 0 only. The remaining 350 would cover frame 1 as well, but
    // one update moves at most one frame.
    player.UpdateBy(450);
    EXPECT_EQ(player.GetFrame(), 1);
    EXPECT_EQ(player.GetElapsedMs(), 350) << "the remainder carries over";
    // No time passes, yet the 350 carried over already exceed the 100 of frame 1, so the next step
    // is taken now.
    player.UpdateBy(0);
    EXPECT_EQ(player.GetFrame(), 2);
}

TEST_F(SpriteAnimPlayerTest, SettingThePlayingAnimationDoesNotRestartIt) {
    CSpriteAnimPlayer player(0, 0, &sprite);
    // Three updates of 40 ms leave the player in frame 1 with 20 ms elapsed. Only a change of
    // animation may clear that.
    Frames(player, 3, 40);
    player.SetAnim(0);
    EXPECT_EQ(player.GetFrame(), 1);
    EXPECT_EQ(player.GetElapsedMs(), 20);
    player.SetAnim(1);
    EXPECT_EQ(player.GetFrame(), 0);
    // -1 says that no frame of the new animation has been shown before this one.
    EXPECT_EQ(player.GetPreviousFrame(), -1);
    EXPECT_EQ(player.GetElapsedMs(), 0);
}

TEST_F(SpriteAnimPlayerTest, StepFreezesAndRecordsThePreviousPosition) {
    CSpriteAnimPlayer player(5, 6, &sprite);
    player.flags = CSpriteAnimPlayer::kMoveByFrameOffsets;
    player.SetAnim(2);
    EXPECT_EQ((std::vector<int>{player.x, player.y}), (std::vector<int>{8, 2})) << "the first frame's offset at once";
    // Either flag alone stops StepBy: 100 ms would otherwise finish frame 0, and the previous
    // position stays at 0 instead of becoming 8.
    for (const uint32_t freeze : {CSpriteAnimPlayer::kFreeze, CSpriteAnimPlayer::kFreezeOther}) {
        player.flags |= freeze;
        player.StepBy(100);
        EXPECT_EQ(player.GetFrame(), 0);
        EXPECT_EQ(player.previousX, 0);
        // The flag is cleared again so that the next round tests the other one alone.
        player.flags &= ~freeze;
    }
    player.StepBy(100);
    EXPECT_EQ(player.GetFrame(), 1);
    // StepBy notes the position before it moves the player.
    EXPECT_EQ((std::vector<int>{player.previousX, player.previousY}), (std::vector<int>{8, 2}));
    // Offsets are measured from the animation's origin, so only the difference (7, 10) is added to
    // (8, 2).
    EXPECT_EQ((std::vector<int>{player.x, player.y}), (std::vector<int>{15, 12})) << "moved by (10, 6) - (3, -4)";
}

// Only x is negated. The second frame adds -(10 - 3) to x and 6 - (-4) to y, so (-3, -4) becomes
// (-10, 6).
TEST_F(SpriteAnimPlayerTest, AHorizontalFlipMovesByTheNegatedOffsets) {
    CSpriteAnimPlayer player(0, 0, &sprite);
    player.flags = CSpriteAnimPlayer::kMoveByFrameOffsets | CSpriteAnimPlayer::kFlipX;
    player.SetAnim(2);
    EXPECT_EQ((std::vector<int>{player.x, player.y}), (std::vector<int>{-3, -4}));
    player.UpdateBy(100);
    EXPECT_EQ((std::vector<int>{player.x, player.y}), (std::vector<int>{-10, 6}));
}

TEST_F(SpriteAnimPlayerTest, AnAnimationTheSheetLacksNeverAdvancesNorPaints) {
    vantor::Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
    // The engine device is shared by the whole process. The checks below do not end the test when
    // they fail, so the cleanup at its end is still reached.
    SetEngineDevice(device);
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 4;
    description.height = 4;
    sprite.SetTextures({device->recorder->createTexture("a", description)});

    CSpriteAnimPlayer player(0, 0, &sprite);
    player.flags = CSpriteAnimPlayer::kLoop;
    // This first draw shows that the sheet can be painted, so the unchanged count later is down to
    // the animation and not to a missing texture.
    player.Paint(255);
    EXPECT_EQ(device->recorder->draws.size(), 1u);
    // The sheet has animations 0 to 2. Even with the loop flag, a missing one neither gathers time
    // nor counts as ended.
    player.SetAnim(9);
    player.UpdateBy(1000);
    EXPECT_EQ(player.GetFrame(), 0);
    EXPECT_EQ(player.GetElapsedMs(), 0);
    EXPECT_FALSE(player.IsAnimEnded());
    player.Paint(255);
    EXPECT_EQ(device->recorder->draws.size(), 1u);

    // A player without a sprite accepts updates and paints and does nothing.
    CSpriteAnimPlayer empty(0, 0, nullptr);
    empty.UpdateBy(100);
    empty.Paint(255);
    EXPECT_EQ(device->recorder->draws.size(), 1u);
    sprite.SetTextures({}); // before the driver goes
    SetEngineDevice(nullptr);
}

} // namespace

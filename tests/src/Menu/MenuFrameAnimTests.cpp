// The frame animation: layers spin about the layout's centre, keep a speed for one to three seconds of
// drawn frames, stand still while hidden and repeat from the same seed.
#include "Menu/CMenuFrameAnim.h"

#include "Game/CGame.h"
#include "Math/GameRandom.h"

#include "MenuWidgetTestSupport.h"

#include <array>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0: a 40 x 20 module at (100, 50), so the centre is (120, 60); the spinning frames up to
// the last one are 8 x 8.
SpriteSheet SpinSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 40, 20}, {0, 0, 8, 8}};
    sheet.AddFrame({{0, 100, 50, 0}});
    // The loop fills up to the last layer's frame, so the sheet also holds the frames between the
    // layout and the first layer.
    while (sheet.frames.size() < CMenuFrameAnim::kFirstFrame + CMenuFrameAnim::kLayerCount) {
        sheet.AddFrame({{1, 0, 0, 0}});
    }
    return sheet;
}

class MenuFrameAnimTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(SpinSheet());
        RecordDraws();
        GetGame()->SetFrameRate(30); // 33 ms a frame
    }
    // Taken down in the reverse order of the set-up: the game goes while the base fixture still
    // stands.
    void TearDown() override {
        DestroyGame();
        MenuWidgetTest::TearDown();
    }

    // The seed is set right before loading, so that nothing else draws random numbers between the
    // two. The result may be null, and the tests check it before use.
    CMenuFrameAnim* LoadSpinner(uint32_t seed) {
        CTemplateMenuFrameAnim record;
        record.layoutSpriteId = kMenuSpriteId;
        record.animSpriteId = kMenuSpriteId;
        record.id = 7;
        record.parentId = 1;
        SetRandomSeed(seed);
        return LoadWidget<CMenuFrameAnim>(record);
    }

    // A copy of the angles, which later draws don't change, so that states from different moments
    // can be compared.
    static std::array<float, CMenuFrameAnim::kLayerCount> Angles(const CMenuFrameAnim& spinner) {
        std::array<float, CMenuFrameAnim::kLayerCount> angles{};
        for (int index = 0; index < CMenuFrameAnim::kLayerCount; ++index) {
            angles[static_cast<size_t>(index)] = spinner.GetLayer(index).angle;
        }
        return angles;
    }
};

TEST_F(MenuFrameAnimTest, ALayerKeepsItsSpeedForOneToThreeSecondsOfDrawnFrames) {
    CMenuFrameAnim* spinner = LoadSpinner(5);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetCentreX(), 120);
    EXPECT_EQ(spinner->GetCentreY(), 60);
    // Each round begins with layer 0's time used up, so its first draw picks a new speed and time.
    for (int period = 0; period < 4; ++period) {
        const float startAngle = spinner->GetLayer(0).angle;
        spinner->Draw(); // picks a speed; the angle stands still
        const CMenuFrameAnim::Layer picked = spinner->GetLayer(0);
        EXPECT_FLOAT_EQ(picked.angle, startAngle);
        EXPECT_GE(std::abs(picked.speed), 40.0f);
        EXPECT_LE(std::abs(picked.speed), 139.0f);
        int frames = 0;
        while (spinner->GetLayer(0).timer > 0.0f) {
            spinner->Draw();
            ++frames;
            EXPECT_FLOAT_EQ(spinner->GetLayer(0).speed, picked.speed);
        }
        // At 33 ms a frame, 1000 ms take 31 frames (30 make 990) and 3000 ms take 91 (90 make
        // 2970).
        EXPECT_GE(frames, 31);
        EXPECT_LE(frames, 91);
        // The speed is in degrees a drawn frame, not a second, and the angle is not wrapped at a
        // full turn.
        EXPECT_FLOAT_EQ(spinner->GetLayer(0).angle, startAngle + picked.speed * static_cast<float>(frames));
    }
    auto& draws = device->recorder->draws;
    draws.clear();
    spinner->Draw();
    EXPECT_EQ(draws.size(), 6u) << "one paint a layer";
}

TEST_F(MenuFrameAnimTest, AHiddenOrDisabledSpinnerStandsStillAndGoesOnAfterwards) {
    CMenuFrameAnim* spinner = LoadSpinner(9);
    ASSERT_NE(spinner, nullptr);
    // The first draw picks the speeds and the second turns the layers, so the angles compared
    // below belong to a spinner in motion.
    spinner->Draw();
    spinner->Draw();
    const auto angles = Angles(*spinner);
    const float timer = spinner->GetLayer(0).timer;
    spinner->SetVisible(false);
    spinner->Draw();
    spinner->SetVisible(true);
    spinner->SetEnabled(false);
    spinner->Draw();
    // Half a second passing in an update must not use up the layer's time either.
    spinner->Update(500);
    EXPECT_EQ(Angles(*spinner), angles);
    EXPECT_FLOAT_EQ(spinner->GetLayer(0).timer, timer);
    spinner->SetEnabled(true);
    spinner->Draw();
    EXPECT_FLOAT_EQ(spinner->GetLayer(0).timer, timer - 33.0f);
    // One step at the old speed: at least a second was picked and just two frames of it are gone,
    // so no new speed is due.
    EXPECT_FLOAT_EQ(spinner->GetLayer(0).angle, angles[0] + spinner->GetLayer(0).speed);
}

TEST_F(MenuFrameAnimTest, OneSeedGivesTheSameAngles) {
    std::vector<std::array<float, CMenuFrameAnim::kLayerCount>> runs;
    for (uint32_t seed : {77u, 77u, 78u}) {
        CMenuFrameAnim* spinner = LoadSpinner(seed);
        ASSERT_NE(spinner, nullptr);
        // 40 frames are about 1.3 seconds, long enough for a layer with a short time to pick
        // again, so later picks can count too.
        for (int frame = 0; frame < 40; ++frame) {
            spinner->Draw();
        }
        runs.push_back(Angles(*spinner));
    }
    // Exact equality is right here, since the same seed leads through the same float operations in
    // the same order.
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(runs[0], runs[2]);
}

} // namespace
} // namespace menutest

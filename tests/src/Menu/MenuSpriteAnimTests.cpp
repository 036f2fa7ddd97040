// The sprite visual of menu objects: 24 ticks a second, layouts from nested frames, drawing.
#include "Menu/CMenuSpriteAnim.h"

#include "GameThread/GameThreadState.h"

#include "RecordingMenuObjects.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Frames of the sheet.
constexpr int kNested = 0;  // the five layout modules
constexpr int kLayout = 1;  // frame-module 0 is the nested frame at (100, 50)
constexpr int kPicture = 2; // frames 2 and 3 are the animations' pictures (source x 32 and 48)
// Animations: 3 ticks of 1 each, 10 ticks (4 + 6), and 0 ticks.
constexpr int kThreeTicks = 0;
constexpr int kTenTicks = 1;
constexpr int kNoTicks = 2;

SpriteSheet MenuSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 4, 4}, {0, 0, 5, 5},  {0, 0, 20, 6}, {0, 0, 2, 2},
                     {0, 0, 3, 3}, {32, 0, 8, 8}, {48, 0, 8, 8}};
    // Touch top-left, touch bottom-right, text box, left and right scrolling limits.
    sheet.AddFrame({{0, 2, 3, 0}, {1, 40, 20, 0}, {2, 10, 8, 0}, {3, 6, 0, 0}, {4, 50, 0, 0}});
    sheet.AddFrame({{kNested, 100, 50, SpriteSheet::kNestedFrame}});
    sheet.AddFrame({{5, 0, 0, 0}});
    sheet.AddFrame({{6, 0, 0, 0}});
    sheet.AddAnimation({{kPicture, 1}, {kPicture + 1, 1}, {kPicture, 1}});
    sheet.AddAnimation({{kPicture, 4}, {kPicture + 1, 6}});
    sheet.AddAnimation({{kPicture, 0}});
    return sheet;
}

class MenuSpriteAnimTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        device = new tests::Recording2DDevice;
        SetEngineDevice(device);
        const std::string bytes = tools::WriteSpriteSheet(MenuSheet());
        ASSERT_TRUE(sprite.Load(ReadBytes(bytes).get()));
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 64;
        description.height = 64;
        sprite.SetTextures({device->recorder->createTexture("menu", description)});
    }
    void TearDown() override {
        sprite.SetTextures({});
        SetEngineDevice(nullptr);
        device = nullptr;
        MenuObjectTest::TearDown();
    }
    std::vector<tests::Recording2DDriver::SDraw>& Draws() { return device->recorder->draws; }

    vantor::Ptr<tests::Recording2DDevice> device;
    CSprite sprite;
    RecordingWidget owner;
};

TEST_F(MenuSpriteAnimTest, TicksOf24ASecondCarryTheirFractions) {
    CMenuSpriteAnim visual(&owner);
    visual.SetAnimSprite(&sprite);
    visual.SetAnimation(kThreeTicks, true);
    const double step = static_cast<double>(20.0f / CMenuSpriteAnim::kTickMs);
    visual.Update(20);
    EXPECT_EQ(visual.GetElapsed(), 0);
    EXPECT_DOUBLE_EQ(visual.GetTickFraction(), step);
    EXPECT_NEAR(visual.GetTickFraction(), 0.48, 1e-6);
    visual.Update(20);
    EXPECT_EQ(visual.GetElapsed(), 0);
    EXPECT_EQ(visual.GetFrame(), 0);
    visual.Update(20);
    EXPECT_EQ(visual.GetElapsed(), 1);
    EXPECT_EQ(visual.GetFrame(), 1);
    EXPECT_NEAR(visual.GetTickFraction(), 3 * step - 1.0, 1e-12);
    EXPECT_EQ(visual.GetClock(), 60);
}

TEST_F(MenuSpriteAnimTest, LoopingWrapsAndAPlainAnimationStopsOnItsLastFrame) {
    struct Case {
        const char* name;
        int anim;
        bool loop;
        std::vector<int> steps;
        int elapsed;
        int frame;
        bool finished;
    };
    const Case cases[] = {
        // 1,000 ms are 24 ticks: 24 - 2 x 10.
        {"loop of 10 ticks", kTenTicks, true, {1000}, 4, 1, false},
        {"loop back to its first frame", kTenTicks, true, {1000, 250}, 0, 0, false},
        {"plain animation", kTenTicks, false, {1000}, 9, 1, true},
        {"plain animation stays", kTenTicks, false, {1000, 500, 41}, 9, 1, true},
        {"plain, not yet at its end", kTenTicks, false, {300}, 7, 1, false},
        // Without length a loop would never end its wrapping: it is not advanced.
        {"loop without length", kNoTicks, true, {1000, 1000}, 0, 0, false},
        {"plain without length", kNoTicks, false, {10}, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuSpriteAnim visual(&owner);
        visual.SetAnimSprite(&sprite);
        visual.SetAnimation(c.anim, c.loop);
        for (const int step : c.steps) {
            visual.Update(step);
        }
        EXPECT_EQ(visual.GetElapsed(), c.elapsed);
        EXPECT_EQ(visual.GetFrame(), c.frame);
        EXPECT_EQ(visual.IsFinished(), c.finished);
        if (c.finished && c.steps.size() == 1) {
            // The update that finishes keeps no fraction of a tick.
            EXPECT_EQ(visual.GetTickFraction(), 0.0);
        }
    }
}

TEST_F(MenuSpriteAnimTest, ANegativeAnimationOrNoSpriteKeepsTheFrameAndTheTimePlayed) {
    CMenuSpriteAnim visual(&owner);
    visual.SetAnimSprite(&sprite);
    visual.SetAnimation(kTenTicks, true);
    visual.Update(300);
    ASSERT_EQ(visual.GetElapsed(), 7);
    visual.SetAnimation(-1, false);
    EXPECT_EQ(visual.GetAnimation(), -1);
    EXPECT_EQ(visual.GetElapsed(), 7);
    EXPECT_EQ(visual.GetFrame(), 1);
    visual.Update(1000);
    EXPECT_EQ(visual.GetElapsed(), 7);

    CMenuSpriteAnim bare(&owner);
    bare.SetAnimation(kTenTicks, true);
    bare.Update(1000);
    EXPECT_EQ(bare.GetElapsed(), 0);
    EXPECT_EQ(bare.GetFrame(), 0);
    EXPECT_EQ(bare.GetLength(), 0);
}

TEST_F(MenuSpriteAnimTest, ANestedLayoutGivesItsFourRectanglesAndAPlainModuleOneRectangle) {
    CMenuSpriteAnim visual(&owner);
    visual.Setup(&sprite, &sprite, kLayout, 0);
    EXPECT_EQ(visual.GetNestedFrame(kLayout, 0), kNested);
    EXPECT_EQ(visual.GetNestedFrame(kNested, 0), -1);
    EXPECT_EQ(visual.GetNestedFrame(kLayout, 1), -1);
    EXPECT_EQ(visual.GetOffsetX(), 100);
    EXPECT_EQ(visual.GetOffsetY(), 50);
    // The nested frame reaches from (2, 0) to (53, 25).
    ASSERT_EQ(sprite.GetFrameWidth(kNested), 51);
    ASSERT_EQ(sprite.GetFrameHeight(kNested), 25);
    const SSpriteRect& bounds = visual.GetBounds();
    EXPECT_EQ(std::vector<int>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int>({100, 50, 151, 75}));
    EXPECT_EQ(
        std::vector<int>({visual.GetTextLeft(), visual.GetTextTop(), visual.GetTextWidth(), visual.GetTextHeight()}),
        std::vector<int>({10, 8, 20, 6}));
    EXPECT_EQ(visual.GetClipLeft(), 6);
    EXPECT_EQ(visual.GetClipRight(), 53);
    // The touch area runs from module 0's top-left to module 1's bottom-right, placed by (x, y) and scaled.
    visual.SetPosition(10, 20);
    visual.SetScale(2.0f);
    SSpriteRect touch = visual.GetTouchRect();
    EXPECT_EQ(std::vector<int>({touch.left, touch.top, touch.right, touch.bottom}),
              std::vector<int>({2 * 112, 2 * 73, 2 * 155, 2 * 95}));
    // Moving the layout moves the touch area; the text box is relative to the offset.
    visual.SetScale(1.0f);
    visual.SetOffset(110, 40);
    touch = visual.GetTouchRect();
    EXPECT_EQ(std::vector<int>({touch.left, touch.top, touch.right, touch.bottom}),
              std::vector<int>({122, 63, 165, 85}));
    EXPECT_EQ(visual.GetTextLeft(), 10);
    EXPECT_EQ(visual.GetOffsetX(), 110);

    // A negative frame or module swaps only the animation sprite.
    CSprite other;
    visual.SetAnimation(kTenTicks, true);
    visual.Update(300);
    visual.Setup(&other, &other, -1, 0);
    visual.Setup(&other, &other, kLayout, -1);
    EXPECT_EQ(visual.GetAnimSprite(), &other);
    EXPECT_EQ(visual.GetLayoutSprite(), &sprite);
    EXPECT_EQ(visual.GetOffsetX(), 110);
    EXPECT_EQ(visual.GetElapsed(), 7);

    // A plain module is bounds, touch area and text box at once, and the setup stops the animation.
    visual.Setup(&sprite, &sprite, kNested, 2);
    const SSpriteRect& plain = visual.GetBounds();
    EXPECT_EQ(std::vector<int>({plain.left, plain.top, plain.right, plain.bottom}), std::vector<int>({10, 8, 30, 14}));
    EXPECT_EQ(std::vector<int>({visual.GetOffsetX(), visual.GetOffsetY(), visual.GetTextLeft(), visual.GetTextWidth()}),
              std::vector<int>({10, 8, 10, 20}));
    visual.SetPosition(0, 0);
    touch = visual.GetTouchRect();
    EXPECT_EQ(std::vector<int>({touch.left, touch.top, touch.right, touch.bottom}), std::vector<int>({10, 8, 30, 14}));
    EXPECT_EQ(visual.GetElapsed(), 0);
    EXPECT_EQ(visual.GetAnimation(), 0);
    EXPECT_EQ(visual.GetLayoutModule(), 2);
}

TEST_F(MenuSpriteAnimTest, DrawingPaintsTheAnimationFrameElseTheLayoutElseNothing) {
    CMenuSpriteAnim empty(&owner);
    empty.Draw();
    EXPECT_TRUE(Draws().empty());

    CMenuSpriteAnim visual(&owner);
    visual.Setup(&sprite, &sprite, kLayout, 0);
    visual.SetPosition(10, 20);
    visual.SetAnimation(kTenTicks, true);
    visual.Update(300);
    // Colour bytes red 0x30, green 0x20, blue 0x10, alpha 0xC0.
    visual.SetColour(0xC0102030);
    sprite.color = 0xFF00FF00;
    visual.Draw();
    ASSERT_EQ(Draws().size(), 1u);
    // The second picture frame, at (x + offsetX, y + offsetY).
    EXPECT_EQ(Draws()[0].source.UpperLeftCorner.X, 48);
    EXPECT_EQ(Draws()[0].destination.UpperLeftCorner.X, 110.0f);
    EXPECT_EQ(Draws()[0].destination.UpperLeftCorner.Y, 70.0f);
    EXPECT_EQ(Draws()[0].colors[0].getAlpha(), 0xC0u);
    EXPECT_EQ(Draws()[0].colors[0].color & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(sprite.color, 0xFF00FF00u);

    // Without an animation frame the layout module is painted at (x, y): the nested frame's five modules.
    Draws().clear();
    CMenuSpriteAnim layoutOnly(&owner);
    layoutOnly.Setup(&sprite, nullptr, kLayout, 0);
    layoutOnly.SetPosition(10, 20);
    layoutOnly.Draw();
    ASSERT_EQ(Draws().size(), 5u);
    EXPECT_EQ(Draws()[0].destination.UpperLeftCorner.X, 112.0f);
    EXPECT_EQ(Draws()[0].destination.UpperLeftCorner.Y, 73.0f);
    EXPECT_EQ(Draws()[0].colors[0].getAlpha(), 0xFFu);
}

TEST_F(MenuSpriteAnimTest, AVisualFollowsItsOwnersSlideOrListParent) {
    struct Case {
        int32_t parentKind;
        int x;
        int y;
        int slideAlpha;
        int drawnAlpha;
    };
    // A slide places and fades; a list places only; any other container neither.
    const Case cases[] = {{CMenuSpriteAnim::kKindSlide, 12, -3, 128, 96},
                          {CMenuSpriteAnim::kKindList, 12, -3, 255, 192},
                          {kWidgetKind, 5, 6, 255, 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentKind);
        RecordingGroup parent(c.parentKind);
        parent.originX = 12.7f;
        parent.originY = -3.5f;
        parent.alpha = 128;
        RecordingWidget* widget = AddWidget(parent, 1);
        widget->MakeVisual();
        CMenuSpriteAnim& visual = *widget->GetVisual();
        visual.SetAnimSprite(&sprite);
        visual.SetAnimation(kThreeTicks, true);
        visual.SetPosition(5, 6);
        visual.SetColour(0xC0FFFFFF);
        visual.Update(10);
        EXPECT_EQ(visual.GetX(), c.x);
        EXPECT_EQ(visual.GetY(), c.y);
        EXPECT_EQ(visual.GetSlideAlpha(), c.slideAlpha);
        Draws().clear();
        visual.Draw();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].colors[0].getAlpha(), static_cast<uint32_t>(c.drawnAlpha));
    }
}

} // namespace
} // namespace menutest

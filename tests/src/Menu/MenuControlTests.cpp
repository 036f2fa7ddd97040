// The scrolling control list, the drag handle and the manager's textured rectangle.
#include "Menu/CButtonList.h"
#include "Menu/CDragHandle.h"
#include "Menu/CMenuManager.h"
#include "Menu/CRotatedQuad.h"

#include "HUD/CSlider.h"

#include "tests/src/HUD/ControlEventLog.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MenuControlTest : public ControlTest {
public:
    // Frames: 0 a 10 x 120 track and 1 its 10 x 20 thumb (travel 100); 2 and 3 a 200 x 20 pad.
    RecordingSprite menuSheet{{{10, 120}, {10, 20}, {200, 20}, {200, 20}}};
};

// Top and bottom edge of a rectangle in one value, so that a single expectation covers both and a
// failure prints them together.
std::vector<int16_t> Ys(const CTouchZone::Rect& rect) {
    return {rect.y0, rect.y1};
}

TEST_F(MenuControlTest, TheListScrollsItsChildrenByTheBar) {
    CButtonList list(CTouchZone::Rect{0, 0, 180, 100});
    CSlider bar(&menuSheet, 1.0f, 0, 1, CTouchZone::Rect{180, 0, 200, 100});
    list.SetScrollBar(&bar);
    EXPECT_FALSE(bar.IsEnabled()) << "nothing to scroll yet";
    // A button without a picture reaches 10 pixels above and below its y, so the three cover 20 to
    // 40, 80 to 100 and 140 to 160.
    for (int16_t y : {30, 90, 150}) {
        list.AddButton(new CButton(50, y));
    }
    // The content runs from the list's own top at 0, not from the first button's, down to the
    // lowest button's bottom at 160.
    EXPECT_EQ(Ys(list.GetContentRect()), (std::vector<int16_t>{0, 160}));
    EXPECT_EQ(Ys(list.GetChild(2)->GetClipRect()), (std::vector<int16_t>{0, 100})) << "clipped by the list";
    EXPECT_TRUE(bar.IsEnabled());
    // The range is what doesn't fit: 160 of content less the view's 100.
    EXPECT_EQ(bar.GetMaximum(), 60);

    // The finger stops at y 50, halfway down the bar's rectangle, and half of the range of 60 is
    // the offset of 30 expected after the update.
    Began(190, 80);
    Moved(190, 50);
    list.Update();
    EXPECT_EQ(list.GetScrollOffset(), 30);
    // The third button's 140 to 160 less the scroll of 30. The touch rectangle moves with the
    // picture, whose draw offset is the same 30 upwards.
    EXPECT_EQ(Ys(list.GetChild(2)->GetTouchRect()), (std::vector<int16_t>{110, 130}));
    EXPECT_EQ(list.GetChild(2)->GetDrawOffsetY(), -30);
    // The bar still stands at 30. An update that applied the whole offset again, not the change
    // since the last one, would put the button at 80 to 100.
    list.Update();
    EXPECT_EQ(Ys(list.GetChild(2)->GetTouchRect()), (std::vector<int16_t>{110, 130})) << "moved once";
    EXPECT_FALSE(list.GetChild(0)->CanSlideIn()) << "no sliding onto children while the bar scrolls";
    Ended(190, 50);

    list.SetEnabled(false);
    EXPECT_FALSE(list.GetChild(1)->IsEnabled());
    list.SetEnabled(true);
    EXPECT_TRUE(list.GetChild(1)->IsEnabled());
    EXPECT_TRUE(bar.IsEnabled());
    // Hiding and showing the list must not lose the place it was scrolled to.
    EXPECT_EQ(bar.GetSliderValue(), 30);
}

TEST_F(MenuControlTest, ListsSharingABarEachSetItUpWhenShownAndNeverShrink) {
    CSlider bar(&menuSheet, 1.0f, 0, 1, CTouchZone::Rect{180, 0, 200, 100});
    CButtonList tall(CTouchZone::Rect{0, 0, 180, 100});
    tall.SetScrollBar(&bar);
    // This button ends at 200, so the tall list needs a range of 100; the other list's button ends
    // at 40 and needs none.
    tall.AddButton(new CButton(50, 190));
    CButtonList fits(CTouchZone::Rect{0, 0, 180, 100});
    fits.SetScrollBar(&bar);
    fits.AddButton(new CButton(50, 30));
    EXPECT_FALSE(bar.IsEnabled()) << "the list shown last sets the bar up";
    EXPECT_EQ(bar.GetMaximum(), 0);
    fits.Update();
    EXPECT_TRUE(fits.GetChild(0)->CanSlideIn()) << "without a bar a finger may slide onto a child";

    fits.SetEnabled(false);
    EXPECT_EQ(bar.GetMaximum(), 0) << "hiding leaves the bar alone";
    // The bar is still set up for the list that fits. Adding to the hidden tall list must not
    // overwrite that, though its content is higher than its view.
    tall.SetEnabled(false);
    tall.AddButton(new CButton(50, 20));
    EXPECT_EQ(bar.GetMaximum(), 0) << "a hidden list leaves the bar alone";
    tall.SetEnabled(true);
    EXPECT_TRUE(bar.IsEnabled());
    EXPECT_EQ(bar.GetMaximum(), 100);

    // Without children the content height of 200 still counts: the new button ends at 40, yet the
    // range stays 100.
    tall.RemoveAllButtons();
    EXPECT_EQ(tall.GetChildCount(), 0u);
    tall.AddButton(new CButton(50, 30));
    EXPECT_EQ(bar.GetMaximum(), 100) << "rebuilding never shrinks the range";
    EXPECT_TRUE(tall.GetChild(0)->IsInContainer());

    tall.SetOffsetX(7);
    tall.SetOffsetY(-4);
    // Offsets are absolute, so going from -4 to 3 moves the child by 7, from 20 to 40 down to 23
    // to 43. Adding both offsets up would give 19 to 39.
    tall.SetOffsetY(3);
    EXPECT_EQ(tall.GetChild(0)->GetTouchRect().x0, 47);
    EXPECT_EQ(Ys(tall.GetChild(0)->GetTouchRect()), (std::vector<int16_t>{23, 43})) << "moved by the change";
    EXPECT_EQ(Ys(tall.GetTouchRect()), (std::vector<int16_t>{0, 100})) << "the list itself stays";
}

TEST_F(MenuControlTest, TheHandleReturnsTheDragSinceItWasLastConsumed) {
    // With a picture the handle's y is its top edge, and the frame's height of 20 gives the
    // bottom.
    CDragHandle handle(10, 100, &menuSheet, 2, 3, 0);
    EXPECT_TRUE(handle.IsExclusive());
    EXPECT_EQ(Ys(handle.GetTouchRect()), (std::vector<int16_t>{100, 120}));
    EXPECT_EQ(handle.ConsumeDragDeltaY(), 0);
    Began(50, 105);
    Moved(50, 115);
    EXPECT_EQ(handle.ConsumeDragDeltaY(), 10);
    EXPECT_EQ(handle.ConsumeDragDeltaY(), 0);
    // Counted from 115, where the drag was last consumed, not from the press at 105, which would
    // give 5.
    Moved(50, 110);
    EXPECT_EQ(handle.ConsumeDragDeltaY(), -5);
    menuSheet.ClearPaints();
    {
        RecordingSprite::PaintScope scope;
        handle.Paint(255);
    }
    ASSERT_EQ(menuSheet.Paints().size(), 1u);
    EXPECT_EQ(menuSheet.Paints()[0].frame, 3) << "pressed";
    Ended(50, 110);

    // No frame means no picture to take a size from: the rectangle then lies around y 200, 10
    // pixels to either side, not below it.
    CDragHandle hidden(10, 200, &menuSheet, CDragHandle::kNoFrame, CDragHandle::kNoFrame, 0);
    menuSheet.ClearPaints();
    {
        RecordingSprite::PaintScope scope;
        hidden.Paint(255);
    }
    EXPECT_TRUE(menuSheet.Paints().empty());
    EXPECT_EQ(Ys(hidden.GetTouchRect()), (std::vector<int16_t>{190, 210})) << "the base's rectangle";
}

// Dragged up 30 pixels over three frames, consumed each frame: -30 in all, the finger reporting past the
// handle's rectangle (y 100 to 120). A second finger neither takes the handle nor moves it.
TEST_F(MenuControlTest, AHeldHandleFollowsItsFingerPastItsRectangleAndIgnoresOthers) {
    CDragHandle handle(10, 100, &menuSheet, 2, 3, 0);
    Began(50, 110);
    // This press lies inside the handle's rectangle, so it is ignored because the first finger
    // holds the handle, not because it misses.
    Began(60, 112, &otherFinger);
    Moved(60, 300, &otherFinger);
    EXPECT_EQ(handle.ConsumeDragDeltaY(), 0) << "the second finger's way";
    int32_t total = 0;
    // The steps to 90 and 80 lie above the rectangle's top at 100; a handle that tested each move
    // against its rectangle would lose them.
    for (const int16_t y : {100, 90, 80}) {
        Moved(50, y);
        const int16_t step = handle.ConsumeDragDeltaY();
        EXPECT_EQ(step, -10) << y;
        total += step;
    }
    EXPECT_EQ(total, -30);
    EXPECT_TRUE(handle.IsPressed());
    EXPECT_EQ(handle.GetDrag().x, 0);
    // Consuming the vertical drag has not moved the start of the horizontal one: 65 less the 50 of
    // the press is 15.
    Moved(65, 80);
    EXPECT_EQ(handle.GetDrag().x, 15) << "across, counted from the press";
    // Lifting the ignored finger must not release a handle that another finger still holds.
    Ended(60, 300, &otherFinger);
    EXPECT_TRUE(handle.IsPressed());
    Ended(65, 80);
    EXPECT_FALSE(handle.IsPressed());
    EXPECT_EQ(handle.ConsumeDragDeltaY(), 0);
}

TEST(MenuManagerDrawingTest, ATexturedRectIsShrunkByHalfTheInsetOnEachSide) {
    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    SetEngineDevice(device);
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 64;
    description.height = 64;
    const auto texture = device->recorder->createTexture("picture", description);
    CMenuManager::DrawTexturedRect(texture.get(), 10.0f, 20.0f, 100.0f, 50.0f, 8.0f, 128);
    ASSERT_EQ(device->recorder->draws.size(), 1u);
    const tests::Recording2DDriver::SDraw& draw = device->recorder->draws[0];
    // An inset of 8 takes 4 off each side: left 10 + 4, top 20 + 4, right 10 + 100 - 4, bottom 20
    // + 50 - 4.
    EXPECT_EQ(draw.destination, (vantor::core::rect<float>(14.0f, 24.0f, 106.0f, 66.0f)));
    EXPECT_EQ(draw.source, (vantor::core::rect<int>(0, 0, 64, 64)));
    EXPECT_EQ(draw.colors[2], vantor::video::SColor(255, 255, 255, 128));
    // A null texture is accepted and draws nothing, so the count stays at the one draw from
    // before.
    CMenuManager::DrawTexturedRect(nullptr, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 255);
    EXPECT_EQ(device->recorder->draws.size(), 1u);
    // The engine's device is shared state; it is reset here so that it doesn't outlast this test's
    // device.
    SetEngineDevice(nullptr);
}

// Each value within a thousandth of the expected one.
void ExpectNear(const float (&values)[8], std::vector<float> expected) {
    // The length of the expected list sets how many values are compared, so it must not exceed
    // eight, and a shorter list leaves the rest unchecked.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(values[i], expected[i], 1e-3f) << "at " << i;
    }
}

TEST(RotatedQuadTest, TurnsAboutItsPivotMovesAndComesBack) {
    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    SetEngineDevice(device);
    tools::SpriteSheet sheet;
    sheet.images = {"quad.png"};
    // The second module, 20 x 10 at (16, 32), is the one used; its offset in the picture shows
    // that the texture corners don't simply start at zero.
    sheet.AddPictureFrames(0, {{0, 0, 8, 8}, {16, 32, 20, 10}});
    CSprite sprite;
    ASSERT_TRUE(sprite.Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get()));
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 64;
    description.height = 64;
    sprite.SetTextures({device->recorder->createTexture("quad", description)});
    {
        // The quad lives in a block of its own, so it is gone before the sprite's textures and the
        // device it was given are let go.
        CRotatedQuad quad(&sprite, device->recorder);
        quad.SetUVFromModule(1, 0);
        quad.SetRectFromModule(1, 0, 100.0f, 50.0f);
        quad.SavePositions();
        quad.SaveUVs();
        float values[8];
        quad.GetUVPixels(values);
        // Eight values are x and y of the corners clockwise from the top left: 16 + 20 = 36 across
        // and 32 + 10 = 42 down.
        ExpectNear(values, {16, 32, 36, 32, 36, 42, 16, 42});
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        quad.GetPivot(pivotX, pivotY);
        EXPECT_FLOAT_EQ(pivotX, 110.0f);
        EXPECT_FLOAT_EQ(pivotY, 55.0f);

        // A quarter turn about (110, 55): the top-left corner goes to the top right.
        quad.Rotate(90.0f);
        quad.GetPositions(values);
        // The top-left corner lies (-10, -5) from the pivot. A quarter turn makes (x, y) into (-y,
        // x), here (5, -10), which lands on (115, 45).
        ExpectNear(values, {115, 45, 115, 65, 105, 65, 105, 45});
        quad.Translate(5.0f, -5.0f);
        quad.GetPositions(values);
        ExpectNear(values, {120, 40, 120, 60, 110, 60, 110, 40});
        device->recorder->draws.clear();
        quad.Draw();
        ASSERT_EQ(device->recorder->draws.size(), 1u);
        // The picture's texels (16, 32) to (36, 42) of the 64 x 64 texture, corner by corner.
        const float uvs[8] = {0.25f, 0.5f, 0.5625f, 0.5f, 0.5625f, 0.65625f, 0.25f, 0.65625f};
        // Pixels become texture coordinates by dividing by 64, for example 36 / 64 = 0.5625 and 42
        // / 64 = 0.65625. Moving and turning the quad leaves them as they were.
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_FLOAT_EQ(device->recorder->draws[0].uvs[corner].X, uvs[2 * corner]) << corner;
            EXPECT_FLOAT_EQ(device->recorder->draws[0].uvs[corner].Y, uvs[2 * corner + 1]) << corner;
        }
        EXPECT_NEAR(device->recorder->draws[0].corners[0].X, 120.0f, 1e-3f);

        // The texture corners are overwritten first; they haven't changed since they were saved,
        // so without this the restore would prove nothing.
        quad.SetUVPixels({0, 0, 8, 0, 8, 8, 0, 8});
        quad.RestorePositions();
        quad.RestoreUVs();
        quad.GetPositions(values);
        ExpectNear(values, {100, 50, 120, 50, 120, 60, 100, 60});
        quad.GetUVPixels(values);
        ExpectNear(values, {16, 32, 36, 32, 36, 42, 16, 42});
        // The pivot must be the middle of the restored corners again, or the next turn would swing
        // the quad off its place.
        quad.GetPivot(pivotX, pivotY);
        EXPECT_FLOAT_EQ(pivotX, 110.0f);
    }
    sprite.SetTextures({});
    SetEngineDevice(nullptr);
}

// A 32 x 16 module placed at (10, 20), a quarter turn, a turn and back, a full turn, and the saved placement.
TEST(RotatedQuadTest, PlacesTurnsAndRestoresAModule) {
    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    SetEngineDevice(device);
    tools::SpriteSheet sheet;
    sheet.images = {"quad.png"};
    sheet.AddPictureFrames(0, {{0, 0, 32, 16}});
    CSprite sprite;
    ASSERT_TRUE(sprite.Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get()));
    {
        // No textures are set on the sprite here: placing and turning need just the module's size,
        // and nothing is drawn.
        CRotatedQuad quad(&sprite, device->recorder);
        const std::vector<float> placed = {10, 20, 42, 20, 42, 36, 10, 36};
        quad.SetRectFromModule(0, 0, 10.0f, 20.0f);
        float values[8];
        quad.GetPositions(values);
        ExpectNear(values, placed);
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        quad.GetPivot(pivotX, pivotY);
        EXPECT_FLOAT_EQ(pivotX, 26.0f);
        EXPECT_FLOAT_EQ(pivotY, 28.0f);
        // Saved before the first turn, so the restore at the end has to undo all the turns,
        // placements and moves in between.
        quad.SavePositions();

        quad.Rotate(90.0f);
        quad.GetPositions(values);
        ExpectNear(values, {34, 12, 34, 44, 18, 44, 18, 12});
        const struct {
            const char* what;
            std::vector<float> turns;
        } cases[] = {{"90 then -90", {90.0f, -90.0f}}, {"360", {360.0f}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Placing the module again drops the turn left by the step before, so rounding errors
            // don't carry over from case to case.
            quad.SetRectFromModule(0, 0, 10.0f, 20.0f);
            for (const float degrees : c.turns) {
                quad.Rotate(degrees);
            }
            quad.GetPositions(values);
            for (size_t i = 0; i < placed.size(); ++i) {
                // Tighter than the thousandth used elsewhere: the turns cancel out, which leaves
                // just the rounding of the floats.
                EXPECT_NEAR(values[i], placed[i], 1e-4f) << i;
            }
        }
        // Moved and turned, then back to the saved placement with its pivot.
        quad.Translate(100.0f, 0.0f);
        quad.Rotate(30.0f);
        quad.RestorePositions();
        quad.GetPositions(values);
        ExpectNear(values, placed);
        quad.GetPivot(pivotX, pivotY);
        EXPECT_FLOAT_EQ(pivotX, 26.0f);
        EXPECT_FLOAT_EQ(pivotY, 28.0f);
    }
    SetEngineDevice(nullptr);
}

// Never placed, the quad draws the 100 x 100 square from (100, 100) with the whole texture; every draw sends the
// vertices as they are then.
TEST(RotatedQuadTest, DrawsTheInitialSquareAndEveryRewriteOnTheNextDraw) {
    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    SetEngineDevice(device);
    tools::SpriteSheet sheet;
    sheet.images = {"quad.png"};
    sheet.AddPictureFrames(0, {{0, 0, 8, 8}});
    CSprite sprite;
    ASSERT_TRUE(sprite.Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get()));
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 64;
    description.height = 64;
    sprite.SetTextures({device->recorder->createTexture("quad", description)});
    {
        CRotatedQuad quad(&sprite, device->recorder);
        quad.Draw();
        ASSERT_EQ(device->recorder->draws.size(), 1u);
        // This refers into the recorded draws, so it must not be used after the next draw, which
        // may move the list's storage.
        const tests::Recording2DDriver::SDraw& first = device->recorder->draws[0];
        const float corners[8] = {100, 100, 200, 100, 200, 200, 100, 200};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_FLOAT_EQ(first.corners[corner].X, corners[2 * corner]) << corner;
            EXPECT_FLOAT_EQ(first.corners[corner].Y, corners[2 * corner + 1]) << corner;
            EXPECT_FLOAT_EQ(first.uvs[corner].X, uvs[2 * corner]) << corner;
            EXPECT_FLOAT_EQ(first.uvs[corner].Y, uvs[2 * corner + 1]) << corner;
            EXPECT_EQ(first.colors[corner], vantor::video::SColor(0xFFFFFFFFu)) << corner;
        }
        float pixels[8];
        quad.GetUVPixels(pixels);
        // The whole texture is 0 to 1 in coordinates, which is 0 to 64 in this texture's pixels.
        ExpectNear(pixels, {0, 0, 64, 0, 64, 64, 0, 64});

        quad.SetRectFromModule(0, 0, 0.0f, 0.0f);
        quad.Rotate(90.0f);
        quad.Draw();
        ASSERT_EQ(device->recorder->draws.size(), 2u);
        // The 8 x 8 module turns about (4, 4): its first corner goes from (0, 0) to (8, 0), and
        // the new draw must carry that without any further call.
        EXPECT_NEAR(device->recorder->draws[1].corners[0].X, 8.0f, 1e-4f) << "the turned quad";
        EXPECT_NEAR(device->recorder->draws[1].corners[0].Y, 0.0f, 1e-4f);
    }
    sprite.SetTextures({});
    SetEngineDevice(nullptr);
}

} // namespace

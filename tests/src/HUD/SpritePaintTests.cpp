// Sprite painting through a driver that records its 2-D drawing.
#include "HUD/CSprite.h"

#include "GameThread/GameThreadState.h"
#include "Screens/gxGameState.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using tests::Recording2DDriver;
using tools::SpriteSheet;
using Draw = Recording2DDriver::SDraw;

// Left, top, right and bottom in a vector, which gtest can compare and print as one value. The
// edges are not sorted, so a mirrored source keeps its left greater than its right, and that is
// how the tests see a flip.
std::vector<float> Corners(const vantor::core::rect<float>& r) {
    return {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
}

std::vector<int> Corners(const vantor::core::rect<int>& r) {
    return {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
}

class SpritePaintTest : public ::testing::Test {
protected:
    // The clip is global state that outlives the fixture, so it is put back here in case an
    // earlier test narrowed it.
    void SetUp() override {
        device = new tests::Recording2DDevice;
        SetEngineDevice(device);
        ResetClipRect();
    }
    void TearDown() override {
        // The blend globals are cleared here and not in the tests, because a failed ASSERT leaves
        // a test early and would carry its override into the next one.
        SpriteBlendOverride = 0;
        SpriteBlendMode = 0;
        sprite.SetTextures({}); // before the driver goes
        SetEngineDevice(nullptr);
        device = nullptr;
    }

    // The sheet loaded, each image a 64 x 64 texture.
    void Load(const SpriteSheet& sheet) {
        const std::string bytes = tools::WriteSpriteSheet(sheet);
        // A failed ASSERT returns from this helper alone; the calling test goes on, with the
        // sprite left without textures.
        ASSERT_TRUE(sprite.Load(ReadBytes(bytes).get()));
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 64;
        description.height = 64;
        std::vector<vantor::Ptr<vantor::video::ITexture>> textures;
        // Textures go in by image index, so entry n of the vector serves the modules that name
        // image n.
        for (size_t image = 0; image < sheet.images.size(); ++image) {
            textures.push_back(driver().createTexture(("sheet" + std::to_string(image)).c_str(), description));
            ASSERT_NE(textures.back(), nullptr);
        }
        sprite.SetTextures(textures);
    }
    Recording2DDriver& driver() { return *device->recorder; }
    // The recorder's own list, which grows with each draw until a test clears it; an element's
    // reference may dangle after the next paint.
    std::vector<Draw>& draws() { return driver().draws; }

    // One module of 8 x 4 texels at (16, 8) of image 0.
    static SpriteSheet OneModuleSheet() {
        // Callers add their own frames, which reach this module as index 0. On a 64 x 64 texture
        // it spans u 0.25 to 0.375 and v 0.125 to 0.1875.
        SpriteSheet sheet;
        sheet.images = {"sheet.png"};
        sheet.modules = {{16, 8, 8, 4}};
        return sheet;
    }

    vantor::Ptr<tests::Recording2DDevice> device;
    CSprite sprite;
};

TEST_F(SpritePaintTest, ATypedSheetDrawsOnlyImageModules) {
    SpriteSheet sheet = OneModuleSheet();
    sheet.flags = SpriteSheet::kTypedModules;
    // The same rectangle as module 0, so the type in the last field is what keeps it from being
    // drawn.
    sheet.modules.push_back({16, 8, 8, 4, 0, 0x00});
    sheet.modules.push_back({16, 8, 8, 4, 7, 0x01}); // not an image: its image index is not checked
    const uint16_t picture = sheet.AddFrame({{0, 0, 0, 0}});
    const uint16_t other = sheet.AddFrame({{1, 0, 0, 0}, {2, 0, 0, 0}});
    Load(sheet);

    // The frame that must draw nothing goes first, on an empty list; the picture frame after it
    // shows that the sheet and its texture do draw.
    sprite.PaintFrame(other, 10, 10, 0, 255);
    EXPECT_TRUE(draws().empty());
    sprite.PaintFrame(picture, 10, 10, 0, 255);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].kind, Recording2DDriver::kRectangle);

    // -1 lies outside the range of these coordinates, so a write by the refused call would show.
    float uv[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(sprite.GetModuleUV(1, uv, 0, CSprite::kOwnImage));
    EXPECT_EQ(uv[0], -1.0f) << "left alone";
    // The order is u, v, u, v. The vertical flip swaps 8 / 64 = 0.125 with 12 / 64 = 0.1875; these
    // fractions are exact in a float, so plain equality works.
    ASSERT_TRUE(sprite.GetModuleUV(0, uv, CSprite::kFlipY, CSprite::kOwnImage));
    EXPECT_EQ((std::vector<float>(uv, uv + 4)), (std::vector<float>{0.25f, 0.1875f, 0.375f, 0.125f}));
}

// The caller's flip moves the module to px - width and reverses its source; an entry's own flip reverses the
// picture back, while the position still follows the caller's flip.
TEST_F(SpritePaintTest, FlipsPlaceAndMirrorModules) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t plain = sheet.AddFrame({{0, 2, 3, 0}});
    const uint16_t flipped = sheet.AddFrame({{0, 2, 3, SpriteSheet::kFlipX}});
    Load(sheet);
    struct Case {
        uint16_t frame;
        uint32_t flip;
        std::vector<float> destination;
        std::vector<int> source;
    };
    // The entry sits at (2, 3) and the module is 8 x 4. Unflipped, x is 100 + 2 = 102; flipped, it
    // is 100 - 2 - 8 = 90. Vertically, 50 + 3 = 53 becomes 50 - 3 - 4 = 43. In the third row the
    // two flips cancel in the source, yet x stays at 90.
    const Case cases[] = {
        {plain, 0, {102, 53, 110, 57}, {16, 8, 24, 12}},
        {plain, CSprite::kFlipX, {90, 53, 98, 57}, {24, 8, 16, 12}},
        {flipped, CSprite::kFlipX, {90, 53, 98, 57}, {16, 8, 24, 12}},
        {flipped, 0, {102, 53, 110, 57}, {24, 8, 16, 12}},
        {plain, CSprite::kFlipY, {102, 43, 110, 47}, {16, 12, 24, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " flip " << c.flip);
        // The recorder accumulates, so without this draws()[0] would still be the first case's
        // draw.
        draws().clear();
        sprite.PaintFrame(c.frame, 100, 50, c.flip, 255);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(Corners(draws()[0].destination), c.destination);
        EXPECT_EQ(Corners(draws()[0].source), c.source);
    }
}

TEST_F(SpritePaintTest, NestedFramesPaintThroughEveryLevelWithFlipsCombined) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t inner = sheet.AddFrame({{0, 1, 0, SpriteSheet::kFlipX}});
    // With kNestedFrame the first field is a frame index and not a module index, so the inner
    // frame has to be added first to have its index.
    const uint16_t middle = sheet.AddFrame({{inner, 10, 0, SpriteSheet::kNestedFrame | SpriteSheet::kFlipX}});
    const uint16_t outer = sheet.AddFrame({{middle, 100, 0, SpriteSheet::kNestedFrame | SpriteSheet::kFlipX}});
    Load(sheet);

    // Outer at 0: the middle frame at 100 flipped; its entry at 100 - 10 with the flips cancelled; the module
    // at 90 + 1, drawn with its own flip.
    sprite.PaintFrame(outer, 0, 0, 0, 255);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(Corners(draws()[0].destination), (std::vector<float>{91, 0, 99, 4}));
    // Three flips on the way down leave an odd number, so the source runs from 24 back to 16.
    EXPECT_EQ(Corners(draws()[0].source), (std::vector<int>{24, 8, 16, 12}));
    // The width is the extent of what is painted, 91 to 99, and leaves out the offsets that lead
    // there.
    EXPECT_EQ(sprite.GetFrameWidth(outer), 8);
}

TEST_F(SpritePaintTest, AlphaAndColourGoToAllFourCornersInsideTheClip) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
    Load(sheet);
    sprite.color = 0xFF336699;
    // The arguments are a corner and a size, while the driver records edges: 5 + 20 = 25 and 6 +
    // 30 = 36.
    SetClipRect(5, 6, 20, 30);
    sprite.PaintFrame(frame, 0, 0, 0, 128);
    ASSERT_EQ(draws().size(), 1u);
    for (const vantor::video::SColor& corner : draws()[0].colors) {
        EXPECT_EQ(corner.color, 0x80336699u);
    }
    ASSERT_TRUE(draws()[0].clip.has_value());
    EXPECT_EQ(Corners(*draws()[0].clip), (std::vector<int>{5, 6, 25, 36}));
}

// The last argument of both calls picks an image. With two images, 1 is the second and 2 and 9 are
// past the end. 0x1FF has the low byte 0xFF, which stands for the module's own image. The count
// must stay at 2 after the first pair, also once the textures are gone.
TEST_F(SpritePaintTest, ImagesAndPalettesOutsideTheImagesDrawNothing) {
    SpriteSheet sheet = OneModuleSheet();
    sheet.images.push_back("second.png");
    const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
    Load(sheet);
    sprite.PaintFModule(frame, 0, 0, 0, 0, 255, 1);
    sprite.PaintModule(0, 0, 0, 0, 255, 0x1FF); // compared on its low byte: the module's own image
    EXPECT_EQ(draws().size(), 2u);
    sprite.PaintFModule(frame, 0, 0, 0, 0, 255, 2);
    sprite.PaintModule(0, 0, 0, 0, 255, 9);
    sprite.SetTextures({});
    sprite.PaintFrame(frame, 0, 0, 0, 255);
    EXPECT_EQ(draws().size(), 2u);
}

TEST_F(SpritePaintTest, TheBlendOverrideSetsTheDriversBlendBytes) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
    Load(sheet);
    // The material's own blend, drawn without the override.
    SpriteBlendOverride = 0;
    draws().clear();
    sprite.PaintFrame(frame, 0, 0, 0, 255);
    ASSERT_EQ(draws().size(), 1u);
    // The material's blend is read from a real draw, so the table below does not depend on which
    // bytes the material uses.
    const uint8_t ownColor = draws()[0].colorBlend;
    const uint8_t ownAlpha = draws()[0].alphaBlend;
    // If the material already used 0x54, the rows could not tell an override of mode 0 from no
    // override.
    ASSERT_NE(ownColor, 0x54);
    struct Case {
        uint8_t override;
        int mode;
        uint8_t color;
        uint8_t alpha;
    };
    // The order of the rows matters, since each starts from the blend the one before left. Mode 7
    // keeps the bytes of the mode 0 row, and the first row without the override must undo them.
    // The repeated last row checks that the restored blend holds for a second draw.
    const Case cases[] = {
        {1, 1, 0x14, 0x11},
        {1, 0, 0x54, 0x51},
        {1, 7, 0x54, 0x51}, // other modes leave the bytes
        {0, 1, ownColor, ownAlpha}, // no override: the material's own blend is back
        {0, 1, ownColor, ownAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "override " << int{c.override} << " mode " << c.mode);
        SpriteBlendOverride = c.override;
        SpriteBlendMode = c.mode;
        driver().setPassStateChanged(false);
        draws().clear();
        sprite.PaintFrame(frame, 0, 0, 0, 255);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0].colorBlend, c.color);
        EXPECT_EQ(draws()[0].alphaBlend, c.alpha);
    }
    // A change marks the pass state changed; the same bytes again do not.
    SpriteBlendOverride = 1;
    SpriteBlendMode = 1;
    driver().setPassStateChanged(false);
    // The loop ended on the material's own blend, so this paint has bytes to change. Had it ended
    // on mode 1, the flag would stay clear here.
    sprite.PaintFrame(frame, 0, 0, 0, 255);
    EXPECT_TRUE(driver().isPassStateChanged());
    driver().setPassStateChanged(false);
    sprite.PaintFrame(frame, 0, 0, 0, 255);
    EXPECT_FALSE(driver().isPassStateChanged());
}

TEST_F(SpritePaintTest, AdditiveFramesPaintInQueueOrderAcrossTheTargetsWidthThenEmpty) {
    // Both overrides are empty, so whatever the recorder sees comes from PaintAdditiveFrames.
    class PlainState : public gxGameState {
    public:
        void Update() override {}
        void Paint() override {}
    } state;
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
    Load(sheet);

    state.PaintAdditiveFrames(&driver(), true); // an empty queue draws nothing and opens no 2-D scene
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(driver().scenes2DBegun, 0);
    EXPECT_EQ(driver().scenes2DEnded, 0);

    // The recorded left and right edges are not used: a frame may glow across the whole width.
    state.GetAdditiveFrames().push_back({&sprite, frame, 10, 12, 0x180, 0, 10, 50, 20});
    // The last four fields are left, top, right and bottom edges, not a size: the clip ends at 90,
    // not at 40 + 90. The left edge of 30 would show in the clip if it were used.
    state.GetAdditiveFrames().push_back({&sprite, frame, 30, 40, 64, 30, 40, 60, 90});
    state.PaintAdditiveFrames(&driver(), true);
    // One 2-D scene holds both queued frames.
    EXPECT_EQ(driver().scenes2DBegun, 1);
    EXPECT_EQ(driver().scenes2DEnded, 1);
    ASSERT_EQ(draws().size(), 2u);
    const int width = static_cast<int>(driver().getCurrentRenderTarget()->getWidth());
    ASSERT_TRUE(draws()[0].clip.has_value() && draws()[1].clip.has_value());
    EXPECT_EQ(Corners(*draws()[0].clip), (std::vector<int>{0, 10, width, 20}));
    EXPECT_EQ(Corners(*draws()[1].clip), (std::vector<int>{0, 40, width, 90}));
    EXPECT_EQ(draws()[0].destination.UpperLeftCorner.X, 10.f);
    EXPECT_EQ(draws()[1].destination.UpperLeftCorner.X, 30.f);
    // 0x180 & 0xFF = 0x80.
    EXPECT_EQ(draws()[0].colors[0].getAlpha(), 0x80u); // the opacity's low byte
    for (const Draw& draw : draws()) {
        EXPECT_EQ(draw.colorBlend, 0x14); // additive
        EXPECT_EQ(draw.alphaBlend, 0x11);
    }
    EXPECT_TRUE(state.GetAdditiveFrames().empty());
    // The override is global, so leaving it set would make sprites painted later additive too.
    EXPECT_EQ(SpriteBlendOverride, 0);
    EXPECT_EQ(SpriteBlendMode, 0);
    // The second frame's clip began at 40, so a clip left behind would show here.
    EXPECT_EQ(SpriteClipRect.top, 0); // the clip is the whole screen again
}

TEST_F(SpritePaintTest, RotationTurnsCornersAboutTheFramePosition) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t frame = sheet.AddFrame({{0, 10, 0, 0}});
    Load(sheet);
    // With y pointing down, a quarter turn takes an offset (dx, dy) to (-dy, dx). The corner (118,
    // 54) is (18, 4) from the pivot, becomes (-4, 18) and lands on (96, 68).
    sprite.PaintFrameRotated(frame, 90.0f, 100.0f, 50.0f, 0, 255);
    ASSERT_EQ(draws().size(), 1u);
    ASSERT_EQ(draws()[0].kind, Recording2DDriver::kPoints);
    // Corners (110, 50), (118, 50), (118, 54), (110, 54) turned a quarter about (100, 50).
    const float expected[4][2] = {{100, 60}, {100, 68}, {96, 68}, {96, 60}};
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        // The sine and cosine of 90 degrees are not exact in floating point, hence the tolerance.
        EXPECT_NEAR(draws()[0].corners[corner].X, expected[corner][0], 1e-4);
        EXPECT_NEAR(draws()[0].corners[corner].Y, expected[corner][1], 1e-4);
    }
    // The source stays upright; the turn is in the four corner points alone.
    EXPECT_EQ(Corners(draws()[0].source), (std::vector<int>{16, 8, 24, 12}));
}

TEST_F(SpritePaintTest, FillRect2DIgnoresTheClip) {
    SetClipRect(0, 0, 10, 10);
    // The rectangle is given by its edges and lies wholly outside the 10 x 10 clip, so a fill that
    // obeyed the clip would show nothing.
    FillRect2D(0x80FF0000, SClipRect{20, 20, 30, 40});
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].kind, Recording2DDriver::kFill);
    EXPECT_FALSE(draws()[0].clip.has_value());
    EXPECT_EQ(Corners(draws()[0].destination), (std::vector<float>{20, 20, 30, 40}));
    for (const vantor::video::SColor& corner : draws()[0].colors) {
        EXPECT_EQ(corner.color, 0x80FF0000u);
    }
}

TEST_F(SpritePaintTest, AnimationFramesPaintAtTheirOffsets) {
    SpriteSheet sheet = OneModuleSheet();
    const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
    sheet.AddAnimation({{frame, 1, 0, 5, -3}, {frame, 1, SpriteSheet::kFlipX, 5, -3}});
    Load(sheet);
    struct Case {
        int aframe;
        uint32_t flip;
        std::vector<float> destination;
    };
    // The offset is (5, -3), so x is 100 + 5 = 105 and y is 50 - 3 = 47. Flipped, x is 100 - 5 - 8
    // = 87. In the last row the caller's flip still mirrors the offset to 100 - 5 = 95, but the
    // picture, flipped twice, extends right from there to 103.
    const Case cases[] = {
        {0, 0, {105, 47, 113, 51}},
        {0, CSprite::kFlipX, {87, 47, 95, 51}}, // the offset and the picture flipped
        {0, CSprite::kNoAFrameOffset, {100, 50, 108, 54}},
        {1, CSprite::kFlipX, {95, 47, 103, 51}}, // the frame's flag cancels the picture's flip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "aframe " << c.aframe << " flip " << c.flip);
        draws().clear();
        sprite.PaintAFrame(0, c.aframe, 100, 50, c.flip, 0, 0, 255);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(Corners(draws()[0].destination), c.destination);
    }
}

} // namespace

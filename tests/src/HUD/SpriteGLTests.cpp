// A sprite module painted through the real 2-D drawing of each OpenGL ES driver on Mesa, read back: as a
// sprite frame and as the overlay's radial sweep.
#include "GameThread/GameThreadState.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CSprite.h"
#include "Menu/CRotatedQuad.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;

class SpriteGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        SetEngineDevice(device);
        SetClipRect(0, 0, 64, 64); // the test framebuffer
    }
    void TearDown() override {
        sprite.SetTextures({});
        SetEngineDevice(nullptr);
        GLDrawTest::TearDown();
    }

    // A 4 x 4 texture of four 2 x 2 quadrants: red, green (top), blue, white (bottom); sampled nearest.
    Ptr<ITexture> Quadrants() {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 4;
        description.height = 4;
        Ptr<ITexture> texture = driver->createTexture("quadrants", description);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        const uint32_t quadrant[4] = {kRed, kGreen, kBlue, kWhite};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                texels[y * 4 + x] = quadrant[(y / 2) * 2 + x / 2];
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        return texture;
    }

    // The sprite as one module over the whole quadrants texture; its frame, or -1 when the sheet fails.
    int32_t LoadQuadrantsSheet() {
        tools::SpriteSheet sheet;
        sheet.images = {"quadrants.png"};
        sheet.modules = {{0, 0, 4, 4}};
        const uint16_t frame = sheet.AddFrame({{0, 0, 0, 0}});
        if (!sprite.Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get())) {
            return -1;
        }
        sprite.SetTextures({Quadrants()});
        return frame;
    }

    // Each channel of the pixel within 2 of the expected red, green and blue.
    void ExpectPixel(int x, int y, int red, int green, int blue) {
        driver->flushBatch();
        const uint32_t pixel = pixelAt(x, y);
        EXPECT_LE(std::abs(channel(pixel, 0) - red), 2) << "red at " << x << ", " << y;
        EXPECT_LE(std::abs(channel(pixel, 1) - green), 2) << "green at " << x << ", " << y;
        EXPECT_LE(std::abs(channel(pixel, 2) - blue), 2) << "blue at " << x << ", " << y;
    }

    tests::TempSandbox sandbox;
    CSprite sprite;
};

// The whole texture as one module, scaled 4 times, flipped left to right and tinted (255, 128, 255): the
// quadrants swap sides and each is multiplied by the colour.
TEST_P(SpriteGLTest, AFlippedTintedModuleShowsItsTexelsMirroredAndMultiplied) {
    const int32_t frame = LoadQuadrantsSheet();
    ASSERT_GE(frame, 0);
    sprite.SetScale(4.0f, 4.0f);
    sprite.color = 0xFFFF80FF;

    driver->beginScene2D();
    // Flipped about x = 40: the 16 x 16 picture covers 24 to 40 across and 8 to 24 down.
    sprite.PaintFrame(frame, 40.0f, 8.0f, CSprite::kFlipX, 255);
    ExpectPixel(26, 10, 0, 128, 0);    // green (top right of the texture), now top left
    ExpectPixel(37, 10, 255, 0, 0);    // red, now top right
    ExpectPixel(26, 21, 255, 128, 255); // white tinted, bottom left
    ExpectPixel(37, 21, 0, 0, 255);    // blue, bottom right
    ExpectPixel(22, 10, 0, 0, 0);      // nothing outside
    ExpectPixel(41, 10, 0, 0, 0);

    // The clip cuts the picture: only its left half shows.
    SetClipRect(0, 0, 32, 64);
    sprite.PaintFrame(frame, 24.0f, 40.0f, 0, 255);
    ExpectPixel(26, 42, 255, 0, 0);
    ExpectPixel(37, 42, 0, 0, 0);
    driver->endScene2D();
}

// Three copies of one frame over grey: the middle one through the additive pass. The open batch goes out before
// the blend changes, so the first stays blended as it was queued and the last is not added.
TEST_P(SpriteGLTest, DrawsAroundAnAdditivePassKeepTheirOwnBlend) {
    const int32_t frame = LoadQuadrantsSheet();
    ASSERT_GE(frame, 0);
    sprite.SetScale(4.0f, 4.0f);
    driver->setClearColor(SColor(0xFF404040));
    clear();

    driver->beginScene2D();
    sprite.PaintFrame(frame, 0.0f, 0.0f, 0, 255);
    SpriteBlendOverride = 1;
    SpriteBlendMode = 1;
    sprite.PaintFrame(frame, 20.0f, 0.0f, 0, 255);
    SpriteBlendMode = 0;
    SpriteBlendOverride = 0;
    sprite.PaintFrame(frame, 40.0f, 0.0f, 0, 255);
    driver->endScene2D();
    ExpectPixel(2, 2, 255, 0, 0);
    ExpectPixel(22, 2, 255, 64, 64); // red added to the grey
    ExpectPixel(42, 2, 255, 0, 0);
    ExpectPixel(2, 10, 0, 0, 255);
    ExpectPixel(42, 10, 0, 0, 255);
    ExpectPixel(30, 30, 64, 64, 64); // the grey where nothing is drawn
}

// The quadrants texture as one 16 x 16 quad at (24, 24), turned a quarter clockwise about its middle: red, at the
// top left of the picture, shows at the top right, blue (bottom left) at the top left.
TEST_P(SpriteGLTest, AQuadTurnedAQuarterShowsItsCornersTurned) {
    const int32_t frame = LoadQuadrantsSheet();
    ASSERT_GE(frame, 0);
    sprite.SetScale(4.0f, 4.0f);
    CRotatedQuad quad(&sprite, driver);
    quad.SetUVFromModule(frame, 0);
    quad.SetRectFromModule(frame, 0, 24.0f, 24.0f);
    quad.Rotate(90.0f);

    driver->beginScene2D();
    quad.Draw();
    ExpectPixel(38, 26, 255, 0, 0);     // red, top right
    ExpectPixel(26, 26, 0, 0, 255);     // blue, top left
    ExpectPixel(26, 38, 255, 255, 255); // white, bottom left
    ExpectPixel(38, 38, 0, 255, 0);     // green, bottom right
    ExpectPixel(22, 30, 0, 0, 0);
    driver->endScene2D();
}

// A 60 degree sweep of the quadrants stretched to 16 x 16 with the dial's centre at (32, 32): the first
// quarter, turned a quarter clockwise into the top right, cut along the sweep line. Where the cut shortens
// the picture's top edge (the right column once turned) the red texels stay red, not squeezed into green.
TEST_P(SpriteGLTest, ARadialSweepShowsItsPictureCutAlongTheSweepLine) {
    const int32_t frame = LoadQuadrantsSheet();
    ASSERT_GE(frame, 0);
    CRotatedQuad quad(&sprite, driver);
    quad.SetUVFromModule(frame, 0);
    quad.SetPositions({32, 32, 48, 32, 48, 48, 32, 48});
    quad.SavePositions();
    quad.SaveUVs();

    driver->beginScene2D();
    CInGameInterface::DrawRadialSweep(60.0f, quad);
    ExpectPixel(46, 21, 255, 0, 0); // red near the cut, where a squeezed picture shows green
    ExpectPixel(33, 17, 0, 0, 255); // blue, the picture's bottom left turned to the top left
    ExpectPixel(46, 30, 0, 0, 0);   // past the sweep line
    ExpectPixel(40, 40, 0, 0, 0);   // the quarters not reached
    ExpectPixel(24, 24, 0, 0, 0);
    driver->endScene2D();
}

INSTANTIATE_TEST_SUITE_P(APIs, SpriteGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

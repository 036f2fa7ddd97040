// A menu render target on Mesa: its clear fills the texture it draws into, read back while bound; its quad
// shows the menu's part of the texture over the menu's area of the screen.
#include "Menu/CRTTMenuObject.h"

#include "tests/src/Render/PostEffectsBundle.h"
#include "tests/src/Render/SceneGLTest.h"
#include "tests/vantor/video/GLDrawTest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vantor::testing::GLDrawTest;

using MenuRenderTargetGLTest = GLDrawTest;

TEST_P(MenuRenderTargetGLTest, BeginWithClearFillsTheTargetAndEndReturnsToTheScreen) {
    CRTTMenuObject::ResetSharedState();
    {
        CRTTMenuObject target(driver, 48, 32);
        ASSERT_NE(target.GetRenderTarget(), nullptr);
        EXPECT_EQ(target.GetTextureSize(), 512);
        driver->setClearColor(vantor::video::SColor(255, 0, 0, 255));
        target.Begin(true);
        EXPECT_EQ(driver->getCurrentRenderTarget(), target.GetRenderTarget().get());
        uint32_t pixel = 0;
        functions().readPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        EXPECT_EQ(pixel, kRed);
        target.End();
        EXPECT_NE(driver->getCurrentRenderTarget(), target.GetRenderTarget().get());
        // The screen kept its own content.
        EXPECT_EQ(pixelAt(10, 10), kBlack);
    }
    CRTTMenuObject::ResetSharedState();
}

// Over the bundle whose "PostEffect.bdae" has the pass-through effect.
class MenuRenderTargetQuadGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override { setUpScene(vesk::test::writePostEffectsBundle); }
};

// A menu smaller than its texture: the quad covers the menu's pixels of the screen with the target's content
// and leaves the rest of the screen alone; its texture coordinates centre on the menu's part of the texture.
TEST_P(MenuRenderTargetQuadGLTest, TheQuadShowsTheTargetOverTheMenusArea) {
    if (fixedFunction()) {
        GTEST_SKIP() << "the pass-through effect is a GLSL program";
    }
    CRTTMenuObject::ResetSharedState();
    {
        CRTTMenuObject target(driver, 40, 24);
        ASSERT_NE(target.GetMaterial(), nullptr);
        driver->setClearColor(vantor::video::SColor(255, 0, 0, 255));
        target.Begin(true);
        target.End();
        driver->setClearColor(vantor::video::SColor(0, 0, 0, 255));
        clear();
        target.DrawQuad();
        ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
        struct Case {
            int x;
            int y;
            uint32_t colour;
        };
        // Screen pixels from the top left.
        for (const Case& c : {Case{2, 2, kRed}, Case{37, 21, kRed}, Case{20, 12, kRed}, Case{44, 12, kBlack},
                              Case{20, 30, kBlack}, Case{60, 60, kBlack}}) {
            EXPECT_EQ(pixelAt(c.x, c.y), c.colour) << c.x << "," << c.y;
        }
        const std::array<float, 2> centre = target.GetQuadCentreUV();
        EXPECT_FLOAT_EQ(centre[0], 20.0f / 512.0f);
        EXPECT_FLOAT_EQ(centre[1], 12.0f / 512.0f);
    }
    CRTTMenuObject::ResetSharedState();
}

INSTANTIATE_TEST_SUITE_P(ES2, MenuRenderTargetQuadGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

INSTANTIATE_TEST_SUITE_P(ES2, MenuRenderTargetGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace

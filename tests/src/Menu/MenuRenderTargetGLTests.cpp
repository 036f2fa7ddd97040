// A menu render target on Mesa: its clear fills the texture it draws into, read back while bound.
#include "Menu/CRTTMenuObject.h"

#include "tests/vantor/video/GLDrawTest.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(ES2, MenuRenderTargetGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace

#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

namespace {

using vantor::video::CNullDriver;
using vantor::video::IRenderTarget;

TEST(IVideoDriver, TheExternalScreenIsAttachedOnceAndOnlyAsScreenOne) {
    vantor::Ptr<CNullDriver> driver = new CNullDriver(960, 640);
    EXPECT_FALSE(driver->beginScene(1));
    EXPECT_FALSE(driver->beginScene(-1));
    EXPECT_FALSE(driver->attachScreen(0, 1280, 720));
    EXPECT_FALSE(driver->attachScreen(1, 0, 720));
    EXPECT_TRUE(driver->attachScreen(1, 1280, 720));
    EXPECT_FALSE(driver->attachScreen(1, 1024, 768));
    EXPECT_TRUE(driver->beginScene(1));
    EXPECT_EQ(driver->getCurrentScreen(), 1);
    EXPECT_TRUE(driver->endScene());
    EXPECT_EQ(driver->detachScreen(1), 0);
    EXPECT_FALSE(driver->hasScreen(1));
    EXPECT_EQ(driver->getCurrentScreen(), 0);
    EXPECT_EQ(driver->getFPS(1), 60u);
}

TEST(IVideoDriver, PoppingNeverRemovesTheScreenTarget) {
    vantor::Ptr<CNullDriver> driver = new CNullDriver(960, 640);
    IRenderTarget* screen = driver->getCurrentRenderTarget();
    ASSERT_NE(screen, nullptr);
    vantor::Ptr<IRenderTarget> offscreen = new CNullDriver::CScreenTarget(256, 256);
    driver->pushRenderTarget(offscreen);
    EXPECT_EQ(driver->getCurrentRenderTarget(), offscreen.get());
    EXPECT_EQ(driver->popRenderTarget(), offscreen);
    EXPECT_EQ(driver->popRenderTarget().get(), screen);
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
}

TEST(IVideoDriver, OnlyAChangedClearColourMarksTheClearStateDirty) {
    vantor::Ptr<CNullDriver> driver = new CNullDriver(960, 640);
    driver->setClearColor(0xFF000000u);
    EXPECT_TRUE(driver->isClearStateDirty());
    driver->markClearStateApplied();
    driver->setClearColor(0xFF000000u);
    EXPECT_FALSE(driver->isClearStateDirty());
}

} // namespace

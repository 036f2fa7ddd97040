#include "Game/GameThreadFrame.h"
#include "Game/MoviePlayback.h"
#include "SandboxGameFixture.h"
#include "Screens/CLogoVideoState.h"
#include "tools/bundle/SampleBundle.h"

#include "vantor/CBkfDevice.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

using NullDriverFrameLoopTest = SandboxGameTest;

// Asked for neither OpenGL ES driver, the engine device runs on the null driver, and the game's whole frame
// (engine step, update, drawing and presentation through the driver) runs on it without any device.
TEST_F(NullDriverFrameLoopTest, TheGameRunsItsFramesOnTheEnginesNullDriver) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    device = vantor::createDevice(*game);
    ASSERT_NE(device, nullptr);
    SetEngineDevice(device);
    auto* driver = dynamic_cast<vantor::video::CNullDriver*>(device->getVideoDriver());
    ASSERT_NE(driver, nullptr);
    game->Startup(*device);
    game->CreateLevelServices();
    SetGameRunning(true);

    auto* first = dynamic_cast<CLogoVideoState*>(game->GetStateStack().GetTop());
    ASSERT_NE(first, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        GameThreadFrame();
    }
    SetMovieActive(true); // the main thread started the logo movie, and it has ended
    for (int frame = 0; frame < 2; ++frame) {
        GameThreadFrame();
    }
    // The logo state loaded the game data and handed over to the start-up data state, which handed over to the
    // menu loading; every frame was ended.
    ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(StateTypeId::kMenuLoading));
    EXPECT_GE(static_cast<CGameFileSystem*>(device->getFileSystem())->GetArchiveIndex("levels.bka", false), 0);
    EXPECT_FALSE(driver->isInScene());
    EXPECT_NE(driver->getFrameStatistics(0).lastSampleTime, 0u);
    EXPECT_EQ(driver->getClearColor(), vantor::video::SColor(0xFF000000u));
}

} // namespace
} // namespace gametest

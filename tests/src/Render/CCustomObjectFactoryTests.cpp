/*
 * Checks that while the game's application object exists the engine answers with the game's object
 * factory, and that a device built in that time has the game's scene manager, culler and file
 * system. Both tests go through the one shared application object, so each ends with DestroyGame.
 */
#include "Render/CCustomObjectFactory.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "Data/CGameFileSystem.h"
#include "Game/CGame.h"
#include "vantor/CBkfDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(CCustomObjectFactory, TheGamesApplicationObjectInstallsTheGamesFactory) {
    CGame* game = GetGame();
    EXPECT_NE(dynamic_cast<CCustomObjectFactory*>(vantor::getObjectFactory()), nullptr);
    DestroyGame();
    // Gone with the application object: the engine no longer answers it.
    EXPECT_EQ(dynamic_cast<CCustomObjectFactory*>(vantor::getObjectFactory()), nullptr);
    (void)game;
}

TEST(CCustomObjectFactory, AnEngineDeviceBuiltAfterwardsGetsTheGamesSceneManager) {
    CGame* game = GetGame();
    game->SetSurface(960, 640, 2.0f);
    game->GetCreationSettings().driverMask = 0;
    {
        // The inner scope releases this reference to the device before DestroyGame, because the
        // device was created from the application object.
        vantor::Ptr<vantor::CDevice> device = vantor::createDevice(*game);
        ASSERT_NE(device, nullptr);
        auto* sceneManager = dynamic_cast<CVeskSceneManager*>(device->getSceneManager());
        ASSERT_NE(sceneManager, nullptr);
        EXPECT_NE(dynamic_cast<CVeskSceneGraphCuller*>(sceneManager->getCuller()), nullptr);
        EXPECT_NE(dynamic_cast<CGameFileSystem*>(device->getFileSystem()), nullptr);
        EXPECT_EQ(sceneManager->getFileSystem(), device->getFileSystem());
    }
    DestroyGame();
}

} // namespace

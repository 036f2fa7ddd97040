#include "Game/GameStartup.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegate.h"
#include "GameThread/GameThreadState.h"
#include "Game/GameView.h"
#include "HUD/CRootTouchZone.h"

#include "bkf/DebugOutput.h"
#include "platform/motion/CMMotionManager.h"
#include "vantor/CBkfDevice.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/video/IVideoDriver.h"

namespace {

constexpr uint32_t kFeatureBit1 = 1;

} // namespace

void GameStartup() {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        if (const std::shared_ptr<GameView> view = delegate->getView()) {
            view->bind();
        }
    }

    CGame* game = GetGame();
    vantor::Ptr<vantor::CDevice> device = vantor::createDevice(*game);
    SetEngineDevice(device);
    if (!device) {
        // Without a video driver nothing can be drawn: the frames step nothing and draw nothing.
        bkf::Printf("The engine device could not be created");
        SetStartupDone(true);
        return;
    }
    SetSceneManager(device->getSceneManager());

    if (vantor::collada::CResFileManager* files = device->getResFileManager()) {
        files->setStopZipLookupAfterPlainFile(false);
    }
    if (vantor::video::IVideoDriver* driver = device->getVideoDriver()) {
        driver->enableFeatures(kFeatureBit1, false);
    }

    if (HasMotionManager()) {
        SetGyroAvailable(platform::motion::CMMotionManager::gyroAvailableOnDevice());
    } else {
        const platform::motion::CMMotionManager probe;
        SetGyroAvailable(probe.isGyroAvailable());
    }

    // The application object's start-up: packs, texts, fonts, the first screen, then the level services.
    game->Startup(*device);
    game->CreateLevelServices();

    SetSceneManager(device->getSceneManager());
    SetViewTouchZone(CRootTouchZone::Get());
    game->SetOrientationFlipped(GameDelegate::GetInterfaceOrientation() == 3);
    SetStartupDone(true);
}

#include "Game/GameStartup.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegate.h"
#include "Game/GameThreadState.h"
#include "Game/GameView.h"
#include "HUD/CRootTouchZone.h"
#include "Screens/gxGameState.h"

#include "bkf/DebugOutput.h"
#include "platform/motion/CMMotionManager.h"
#include "vantor/CBkfDevice.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/video/IVideoDriver.h"

#include <memory>

namespace {

constexpr uint32_t kFeatureBit1 = 1;

std::unique_ptr<CRootTouchZone> s_startupTouchZone;

// The screen shown while the game has no screen of its own: the frame clears and presents it.
class CWaitingState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};

// The application object's first start-up stage: the packs, texts, fonts and first screen, and the
// level services, once they exist, are called from here. Until then the stage provides the root
// touch zone that touch input needs and a screen for the frame to draw.
void RunFirstStartupStage(CGame& game, vantor::CDevice& /*device*/) {
    if (CRootTouchZone::Get() == nullptr) {
        s_startupTouchZone = std::make_unique<CRootTouchZone>();
    }
    if (game.GetStateStack().GetTop() == nullptr) {
        game.GetStateStack().PushState(new CWaitingState());
    }
}

} // namespace

void ReleaseStartupTouchZone() {
    if (s_startupTouchZone && GetViewTouchZone() == s_startupTouchZone.get()) {
        SetViewTouchZone(nullptr);
    }
    s_startupTouchZone.reset();
}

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

    RunFirstStartupStage(*game, *device);

    SetSceneManager(device->getSceneManager());
    SetViewTouchZone(CRootTouchZone::Get());
    game->SetOrientationFlipped(GameDelegate::GetInterfaceOrientation() == 3);
    SetStartupDone(true);
}

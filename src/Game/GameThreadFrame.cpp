/*
 * Runs one frame in a fixed order: motion input, engine step, pause or resume request, then update
 * and presentation. The frame can end early after the engine step or after the requests, and both
 * exits lie before the render mutex is taken. Keep it so: a return between lock and unlock would
 * leave the mutex held.
 */
#include "Game/GameThreadFrame.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegate.h"
#include "Game/GameView.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"

#include "platform/app/UIApplication.h"
#include "vantor/CDevice.h"

namespace {

// Step 3: at most one request per frame; a pause request wins over a resume request.
void ApplyRequest(CGame& game) {
    // The flag is cleared before the request is carried out. This branch leaves a resume request
    // alone, so one made at the same time can be taken in a later frame.
    if (IsPauseRequested()) {
        SetPauseRequest(false);
        game.Pause();
        StopDeviceMotionForPause();
    } else if (IsResumeRequested()) {
        SetResumeRequest(false);
        RestartDeviceMotionAfterPause();
        game.Resume();
    }
}

void RefreshIdleTimer() {
    const int32_t now = GetTimeMs();
    const int32_t last = GetLastIdleTimerReset();
    // A last reset at 1000 ms refreshes at 31001 ms, not at 31000. The first test skips a clock
    // that has not moved past the last reset.
    if (now > last && now - last > kIdleTimerRefreshMs) {
        if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
            application->setIdleTimerDisabled(false);
            application->setIdleTimerDisabled(true);
        }
        SetLastIdleTimerReset(GetTimeMs());
    }
}

} // namespace

void GameThreadFrame() {
    if (!IsGamePaused() && HasMotionManager()) {
        ReadDeviceMotion();
    }
    vantor::CDevice* device = GetEngineDevice();
    if (device == nullptr || !device->step()) {
        return;
    }
    CGame* game = GetGame();
    ApplyRequest(*game);
    SetEnteredBackground(false);
    // Checked after the requests, since a paused game must still reach the code that resumes it.
    if (IsGamePaused()) {
        return;
    }

    LockRenderMutex();
    GameDelegate* delegate = GameDelegate::sharedInstance();
    const std::shared_ptr<GameView> view = delegate != nullptr ? delegate->getView() : nullptr;
    if (view) {
        view->setRenderbuffer();
    }
    game->Update();
    RefreshIdleTimer();
    // A held presentation skips only the output; the update above has already run.
    if (!game->IsPresentationHeld() && view) {
        view->presentRenderbuffer();
    }
    UnlockRenderMutex();
}

#include "Game/GameThreadMain.h"

#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/GameShutdown.h"
#include "Game/GameStartup.h"
#include "Game/GameThreadFrame.h"
#include "Game/GameView.h"
#include "GameThread/GameThreadState.h"
#include "Sound/CSoundManager.h"

#include "bkf/Thread.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/gl/EAGLContext.h"
#include "vantor/CDevice.h"

#include <sched.h>

namespace {

// The frames under the frame mutex, each followed by a slice of the thread's run loop, while the game runs.
// Between two frames, the view's purchase step gets the mutex when its tick waits for it.
void RunGameThreadFrames(const GameView* view) {
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    while (IsGameRunning()) {
        LockFrameMutex();
        GameThreadFrame();
        UnlockFrameMutex();
        if (view != nullptr) {
            view->letPurchaseStepIn();
        }
        // The sound this frame covers, under virtual time.
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->RunAudioUntil(platform::app::RunLoopClock::now());
        }
        platform::app::UIApplication::countFrame();
        loop.runUntilDate(platform::app::RunLoopClock::now() + kGameThreadSliceSeconds);
    }
}

// Start-up, then the frames until the game stops.
void RunGameThread(const GameView* view) {
    // Under virtual time only the frames move the clock, from this thread's first step on (the main
    // thread handed driving over when it started it): the main thread sleeps until the frames reach
    // its timers, so the start-up takes no time and the first frame comes at the same time in every run.
    const platform::app::RunLoopClock::Driver drivesTheClock{platform::app::RunLoopClock::Driver::HandedOver{}};

    GetGame()->MakeContextCurrent();
    SetGameRunning(true);

    LockFrameMutex();
    ReadSystemInfo();
    GetDeviceModelCode();
    ClassifyDevice();
    SetDeviceReady();
    UnlockFrameMutex();

    sched_yield();
    LockFrameMutex();
    GameStartup();
    UnlockFrameMutex();
    sched_yield();

    RunGameThreadFrames(view);
}

} // namespace

void* GameThreadMain(void* view) {
    // The first call adopts this thread into the framework's registry; key 0 then holds no application.
    bkf::Thread::GetLocal(0);
    bkf::Thread::SetLocal(0, nullptr);

    RunGameThread(static_cast<GameView*>(view));

    // The application object writes its last saves and then releases the engine device itself.
    DestroyGame();
    GameShutdown();
    // The context is free again for whichever thread renders next.
    platform::gl::EAGLContext::setCurrentContext(nullptr);
    if (auto* gameView = static_cast<GameView*>(view)) {
        gameView->onGameThreadFinished();
    }
    return nullptr;
}

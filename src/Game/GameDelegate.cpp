#include "Game/GameDelegate.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "GameThread/GameThreadState.h"
#include "Game/GameView.h"

#include "platform/app/UIApplication.h"
#include "platform/app/UIApplicationDelegate.h"
#include "platform/app/UIDevice.h"

#include <atomic>

namespace {

std::atomic<int> s_interfaceOrientation{GameView::kLandscapeRight};

} // namespace

void GameDelegate::Register() {
    platform::app::RegisterDelegateClass(kClassName, [] {
        return std::unique_ptr<platform::app::UIApplicationDelegate>(std::make_unique<GameDelegate>());
    });
    bkf::AppDelegate::SetApplicationFactory(&CreateGameApplication);
}

GameDelegate* GameDelegate::sharedInstance() {
    return dynamic_cast<GameDelegate*>(bkf::AppDelegate::GetInstance());
}

int GameDelegate::GetInterfaceOrientation() {
    return s_interfaceOrientation.load(std::memory_order_acquire);
}

void GameDelegate::SetInterfaceOrientation(int orientation) {
    s_interfaceOrientation.store(orientation, std::memory_order_release);
}

bool GameDelegate::applicationDidFinishLaunchingWithOptions(platform::app::UIApplication& application,
                                                            const platform::app::LaunchOptions& options) {
    bkf::AppDelegate::applicationDidFinishLaunchingWithOptions(application, options);
    application.setStatusBarHidden(true);
    // The game's frames are the game thread's, not the frame driver's ticks.
    application.useProgramFrames();
    return true;
}

void GameDelegate::applicationWillResignActive(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationWillResignActive(application);
    // Raised before the mutex is taken: a frame under way finishes and the next one sees it.
    SetPauseRequest(true);
    SetResumeRequest(false);
    LockFrameMutex();
    m_motionRunningAtResign = HasMotionManager();
    if (m_motionRunningAtResign) {
        StopDeviceMotion();
    }
    UnlockFrameMutex();
}

void GameDelegate::applicationDidBecomeActive(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationDidBecomeActive(application);
    LockFrameMutex();
    SetResumeRequest(true);
    application.setStatusBarOrientation(GetInterfaceOrientation());
    if (m_motionRunningAtResign) {
        StartDeviceMotion();
    }
    UnlockFrameMutex();
}

void GameDelegate::applicationWillEnterForeground(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationWillEnterForeground(application);
    LockFrameMutex();
    UnlockFrameMutex();
}

void GameDelegate::applicationDidEnterBackground(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationDidEnterBackground(application);
    LockFrameMutex();
    SetEnteredBackground(true);
    UnlockFrameMutex();
}

void GameDelegate::applicationWillTerminate(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationWillTerminate(application);
    StopGameLoop();
    // The process ends after this handler: the game thread finishes its frame, destroys the
    // application object and writes its last line first.
    if (const std::shared_ptr<GameView> view = getView()) {
        view->endGameThread();
    }
}

void GameDelegate::didRotate() {
    const platform::app::UIDeviceOrientation orientation = platform::app::UIDevice::currentDevice().orientation();
    int interface = 0;
    if (orientation == platform::app::UIDeviceOrientation::LandscapeLeft) {
        interface = GameView::kLandscapeRight;
    } else if (orientation == platform::app::UIDeviceOrientation::LandscapeRight) {
        interface = GameView::kLandscapeLeft;
    } else {
        return;
    }
    CGame* game = GetGameIfCreated();
    if (IsStartupDone() && game != nullptr) {
        game->SetOrientationFlipped(interface == GameView::kLandscapeRight);
    } else if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarOrientation(interface);
    }
    SetInterfaceOrientation(interface);
}

std::shared_ptr<bkf::GenericGLView> GameDelegate::NewGLView(bool isMainScreen) {
    if (!isMainScreen) {
        return bkf::AppDelegate::NewGLView(false);
    }
    m_glView = std::make_shared<GameView>();
    return m_glView;
}

void GameDelegate::drawView() {
    if (m_glView) {
        m_glView->drawView();
    }
}

std::shared_ptr<GameView> GameDelegate::getView() const {
    return m_glView;
}

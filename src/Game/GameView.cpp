/*
 * Connects the platform's view to the game thread. The first drawView fixes the screen size and
 * starts the thread; later draws tick the store's purchase step, which needs the frame mutex and
 * so relies on the game thread calling letPurchaseStepIn between frames. Touches are turned into
 * game coordinates and queued as events. For the end, the loop must be stopped first, then
 * endGameThread waits for the finished flag and joins.
 */
#include "Game/GameView.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameThreadMain.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/TouchEventRing.h"
#include "Store/CInAppStoreController.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWorkingDirectorySize = 512;
constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchMoved = 1;
constexpr int32_t kTouchEnded = 2;

// The directory of the application's executable, up to and including its last "/", as ASCII.
void ChangeToExecutableDirectory() {
    const std::string executable = platform::app::NSBundle::mainBundle().executablePath();
    const std::size_t slash = executable.rfind('/');
    // The buffer must hold the path and a closing zero. A slash at index 510 copies 511 characters
    // and just fits; one at 511 is refused.
    if (slash == std::string::npos || slash + 1 >= static_cast<std::size_t>(kWorkingDirectorySize)) {
        return;
    }
    char directory[kWorkingDirectorySize] = {};
    for (std::size_t i = 0; i <= slash; ++i) {
        const auto c = static_cast<unsigned char>(executable[i]);
        if (c >= 0x80) {
            return; // not ASCII: the working directory stays
        }
        directory[i] = static_cast<char>(c);
    }
    if (chdir(directory) != 0) {
        bkf::Printf("Cannot change into %s", directory);
    }
}

} // namespace

// The thread uses this view, so it must be gone before the members are. Stopping the loop comes
// first because endGameThread returns only once the thread has ended.
GameView::~GameView() {
    if (m_hasThread) {
        StopGameLoop();
        endGameThread();
    }
}

// The frame mutexes are created here because the game thread locks one almost at once. State 0
// makes the next drawView start that thread.
void GameView::initWithFrame(const platform::app::CGRect& frame) {
    MainGLView::initWithFrame(frame);
    m_state = 0;
    m_currentTime = GetTimeMs();
    CreateFrameMutexes();
}

void GameView::drawView() {
    const int32_t now = GetTimeMs();
    const int32_t elapsed = now - m_currentTime;
    m_currentTime = now;
    switch (m_state) {
    case 0: {
        ChangeToExecutableDirectory();
        if (const std::shared_ptr<platform::gl::CAEAGLLayer> layer = eaglLayer()) {
            m_size = platform::app::CGSize{layer->boundsWidth(), layer->boundsHeight()};
        }
        // The layer is in portrait, the game in landscape.
        ScreenWidth = static_cast<int32_t>(m_size.height);
        // Width and height swap: a layer 320 wide and 480 high gives a screen of 480 by 320. Both
        // are set before the thread starts, so its start-up can read them.
        ScreenHeight = static_cast<int32_t>(m_size.width);
        m_state = 1;
        startGameThread();
        break;
    }
    case 1:
        // The store's purchase step. The game thread creates the glue during its start-up and uses it in
        // its frames, both under the frame mutex: the relay runs the step under it, between two frames.
        m_purchaseStep.Tick(elapsed);
        break;
    default:
        break;
    }
}

void GameView::letPurchaseStepIn() const {
    m_purchaseStep.LetWaitingTickIn();
}

// Does nothing until the application object and its store glue exist, so a tick during early
// start-up has no effect.
void GameView::RunPurchaseStep(int32_t elapsedMs) {
    if (CGame* game = GetGameIfCreated()) {
        if (CInAppStoreController* glue = game->GetStoreGlue()) {
            glue->Update(elapsedMs);
        }
    }
}

void GameView::startGameThread() {
    bkf::DebugPrintf("startGameThread\n");
    // A second thread would overwrite the handle that endGameThread has to join.
    if (m_hasThread) {
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    // Cleared before the thread exists. Clearing it afterwards could wipe out the flag of a thread
    // that had already finished, and endGameThread would wait forever.
    m_threadFinished.store(false, std::memory_order_release);
    // The game thread drives the virtual clock from its first step: no timer of this thread moves it
    // while the new thread starts.
    platform::app::RunLoopClock::handOverDriving();
    const int result = pthread_create(&m_thread, &attributes, &GameThreadMain, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // No thread came into being to take over the clock, so the handover is undone before the
        // process exits.
        platform::app::RunLoopClock::withdrawHandover();
        bkf::Printf("Failed to create the Game Thread");
        std::exit(1);
    }
    m_hasThread = true;
}

void GameView::endGameThread() {
    if (!m_hasThread) {
        return;
    }
    // A frame held by the application at termination goes on, and its loop sees that the game stopped.
    platform::app::UIApplication::releaseProgramFrames();
    platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop();
    // The main thread keeps running queued functions while it waits. A plain join would block
    // them, and with them a game thread waiting for one. Other threads go straight to the join.
    if (main != nullptr && platform::app::NSRunLoop::isMainThread()) {
        main->runQueuedFunctionsUntil([this] { return m_threadFinished.load(std::memory_order_acquire); });
    }
    if (pthread_join(m_thread, nullptr) != 0) {
        bkf::Printf("Failed to stop the Game Thread");
    }
    m_hasThread = false;
}

// Called on the game thread as its last act. The flag is set before the wake-up; the other way
// round, the main thread could wake, find it unset and sleep again.
void GameView::onGameThreadFinished() {
    m_threadFinished.store(true, std::memory_order_release);
    if (platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop()) {
        main->wakeUp();
    }
}

void GameView::touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    pushTouches(touches, kTouchBegan);
}

void GameView::touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    pushTouches(touches, kTouchMoved);
}

void GameView::touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    pushTouches(touches, kTouchEnded);
}

// A cancelled touch is queued as an ended one, so that it does not stay down in the game.
void GameView::touchesCancelled(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    pushTouches(touches, kTouchEnded);
}

void GameView::pushTouches(const platform::app::UITouchSet& touches, int32_t kind) {
    // Before the start-up has set up touch input, touches are dropped, not queued.
    if (GetViewTouchZone() == nullptr) {
        return;
    }
    for (const platform::app::UITouch* touch : touches) {
        const platform::app::CGPoint converted = ConvertCoordP(touch->locationInView(this));
        PushTouchEvent(kind, static_cast<int32_t>(converted.x), static_cast<int32_t>(converted.y), touch);
    }
}

// Without an application object the point is treated as portrait: scaled, but not turned.
platform::app::CGPoint GameView::ConvertCoordP(platform::app::CGPoint point) const {
    const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    const int orientation = application != nullptr ? application->statusBarOrientation() : kPortrait;
    return ConvertCoord(point, orientation, contentScaleFactor(), ScreenWidth, ScreenHeight);
}

// Scales the point to pixels, then turns it from the portrait layer into the landscape screen.
// With scale 2 and a 960 by 640 screen, point (100, 50) becomes x 200 and y 100; landscape left
// gives (860, 200), landscape right (100, 440). The layer's x loses its fraction here, its y only
// in pushTouches.
platform::app::CGPoint GameView::ConvertCoord(platform::app::CGPoint point, int orientation, float scale, int32_t width,
                                              int32_t height) {
    const float x = point.x * scale;
    const float y = point.y * scale;
    switch (orientation) {
    case kLandscapeLeft:
        return platform::app::CGPoint{static_cast<float>(width) - y, static_cast<float>(static_cast<int32_t>(x))};
    case kLandscapeRight:
        return platform::app::CGPoint{y, static_cast<float>(height - static_cast<int32_t>(x))};
    default:
        // Portrait (and the orientations the view never takes) stay as they are.
        return platform::app::CGPoint{x, y};
    }
}

void GameView::setRenderbuffer() {
    // The current context belongs to the calling thread, so this must run on the thread that
    // draws. It is switched only when another one is current.
    if (platform::gl::EAGLContext::currentContext() != context()) {
        platform::gl::EAGLContext::setCurrentContext(context());
    }
}

void GameView::setAutoresizesEAGLSurface(bool on) {
    m_autoresize = on;
    if (on) {
        layoutSubviews();
    }
}

void GameView::layoutSubviews() {
    bkf::DebugPrintf("layoutSubviews\n");
}

bool GameView::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

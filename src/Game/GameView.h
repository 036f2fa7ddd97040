#pragma once

#include "Game/PurchaseStepRelay.h"

#include "bkf/MainGLView.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

// The game's OpenGL ES view on the device's own screen. On its first draw it records the screen size
// and starts the game thread; its touches become records of the game's touch ring in the game's
// landscape screen coordinates (never framework touch-pad events); the game thread makes its context
// current through it. Everything but setRenderbuffer and presentRenderbuffer runs on the main thread.
class GameView : public bkf::MainGLView {
public:
    // Interface orientations of the status bar.
    enum InterfaceOrientation : int { kPortrait = 1, kLandscapeRight = 3, kLandscapeLeft = 4 };

    ~GameView() override;

    void initWithFrame(const platform::app::CGRect& frame) override;

    // Each tick of the framework's frame driver: starts the game thread on the first call; later
    // calls run the store glue's purchase step.
    void drawView();
    void startGameThread();
    // Joins the game thread, if any, and forgets it. On the main thread the work queued for the main
    // thread keeps running while it waits, so a game thread waiting for the main thread can finish.
    void endGameThread();
    // Called by the game thread between two frames, not holding the frame mutex: returns once a tick that
    // waits for the mutex has taken it, so its purchase step runs before the next frame.
    void letPurchaseStepIn() const;
    // Called by the game thread as it ends.
    void onGameThreadFinished();
    bool hasGameThread() const { return m_hasThread; }

    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesCancelled(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;

    // A point in view coordinates to game screen coordinates, by the status bar's orientation.
    platform::app::CGPoint ConvertCoordP(platform::app::CGPoint point) const;
    // The conversion itself: scale is the content scale, width and height the screen size globals.
    static platform::app::CGPoint ConvertCoord(platform::app::CGPoint point, int orientation, float scale,
                                               int32_t width, int32_t height);

    // Makes the view's context current on the calling thread (the game thread, every frame).
    void setRenderbuffer();
    // Does nothing: the framework presents the frame.
    void presentRenderbuffer() {}

    platform::app::CGSize surfaceSize() const { return m_size; }
    bool autoresizesSurface() const { return m_autoresize; }
    void setAutoresizesSurface(bool on) { m_autoresize = on; }
    void setAutoresizesEAGLSurface(bool on);
    void layoutSubviews() override;
    static bool shouldAutorotateToInterfaceOrientation(int orientation);

    int32_t state() const { return m_state; }
    int32_t currentTime() const { return m_currentTime; }

private:
    // The store glue's purchase step, when the application object holds a glue.
    static void RunPurchaseStep(int32_t elapsedMs);
    void pushTouches(const platform::app::UITouchSet& touches, int32_t kind);

    bool m_autoresize = false;
    platform::app::CGSize m_size;
    int32_t m_state = 0;
    int32_t m_currentTime = 0;
    PurchaseStepRelay m_purchaseStep{&GameView::RunPurchaseStep};
    pthread_t m_thread{};
    bool m_hasThread = false;
    std::atomic<bool> m_threadFinished{false};
};

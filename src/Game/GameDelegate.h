#pragma once

#include "bkf/AppDelegate.h"

#include <memory>

class GameView;

// The game's application delegate, the class the process entry names ("GameDelegate"). It creates
// the game's view in place of the framework's main view, forwards the frame driver's ticks to it,
// and turns the application's life cycle into pause and resume requests to the game thread, under
// the frame mutex.
class GameDelegate : public bkf::AppDelegate {
public:
    static constexpr const char* kClassName = "GameDelegate";

    // Registers the class by its name and installs the game's application factory.
    static void Register();
    // The instance recorded at launch; null before.
    static GameDelegate* sharedInstance();

    // The interface orientation the game wants: 3 (initially) or 4.
    static int GetInterfaceOrientation();
    static void SetInterfaceOrientation(int orientation);

    bool applicationDidFinishLaunchingWithOptions(platform::app::UIApplication& application,
                                                  const platform::app::LaunchOptions& options) override;
    void applicationDidBecomeActive(platform::app::UIApplication& application) override;
    void applicationWillResignActive(platform::app::UIApplication& application) override;
    void applicationWillEnterForeground(platform::app::UIApplication& application) override;
    void applicationDidEnterBackground(platform::app::UIApplication& application) override;
    // The framework's handler, then the game loop is told to stop; returns once the game thread ended.
    void applicationWillTerminate(platform::app::UIApplication& application) override;
    // Replaces the framework's handler: the landscape orientations turn the game.
    void didRotate() override;

    std::shared_ptr<bkf::GenericGLView> NewGLView(bool isMainScreen) override;
    // Forwards to the game view; the application's frame runs on the game thread, never here.
    void drawView() override;

    std::shared_ptr<GameView> getView() const;
    std::shared_ptr<GameView> glView() const { return getView(); }
    platform::app::UIWindow* window() const { return mainWindow(); }
    bool isMotionRunningAtResign() const { return m_motionRunningAtResign; }

private:
    std::shared_ptr<GameView> m_glView;
    bool m_motionRunningAtResign = false;
};

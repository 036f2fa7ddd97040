#pragma once

#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"

#include "tests/support/MemoryFileDevice.h"

// The game with its state stack over a device without a screen, for the screens' tests. At the end the stack is
// cleared and the game destroyed; what the states use on their exit (the menu manager) is declared before it.
class ScreensTestGame {
public:
    ScreensTestGame() : ScreensTestGame({64, 64}) {}
    explicit ScreensTestGame(const vantor::core::dimension2d<int>& screen)
        : m_device(new tests::NullDriverDevice(screen)) {
        SetEngineDevice(m_device);
        m_game = GetGame();
    }
    ~ScreensTestGame() {
        m_game->GetStateStack().Clear();
        DestroyGame();
        SetEngineDevice(nullptr);
    }
    ScreensTestGame(const ScreensTestGame&) = delete;
    ScreensTestGame& operator=(const ScreensTestGame&) = delete;

    CStateStack& Stack() { return m_game->GetStateStack(); }
    CGame& Game() { return *m_game; }
    tests::NullDriverDevice& Device() { return *m_device; }

private:
    vantor::Ptr<tests::NullDriverDevice> m_device;
    GlobalEventManager m_events;
    CGame* m_game = nullptr;
};

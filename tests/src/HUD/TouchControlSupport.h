#pragma once

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CTouchZone.h"
#include "HudTestSupport.h"
#include "Screens/gxGameState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TouchLog = std::vector<std::string>;

// A screen of one kind that does nothing itself.
class PlainState : public gxGameState {
public:
    explicit PlainState(int kind = -1) : m_kind(kind) {}
    bool IsType(int kind) const override { return kind == m_kind; }
    void Update() override {}
    void Paint() override {}

private:
    int m_kind;
};

// Notes the touch events the bus delivers: "press x,y", "end x,y", "cancel x,y" and "move x,y".
class TouchEventLog : public IEventRecv {
public:
    explicit TouchEventLog(EventManager& events) {
        events.AddReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
        events.AddReceiver(EVENT_TOUCH_SCREEN_MOVE, this);
    }
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        if (event->id == EVENT_TOUCH_SCREEN_MOVE) {
            const auto* move = static_cast<const EvTouchScreenMove*>(event);
            seen.push_back("move " + Place(move->x, move->y));
            return;
        }
        const auto* press = static_cast<const EvTouchScreenPress*>(event);
        const char* kind = press->pressed != 0 ? "press " : (press->cancelled != 0 ? "cancel " : "end ");
        seen.push_back(kind + Place(press->x, press->y));
    }
    std::vector<std::string> seen;

private:
    static std::string Place(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// The game object with one plain screen on its stack, the event bus and a root zone over a 480 x 320 screen.
class TouchScreenTest : public ::testing::Test {
public:
    void SetUp() override {
        game = GetGame();
        game->GetStateStack().PushState(new PlainState);
        events.Update(); // applies the log's subscriptions
    }
    void TearDown() override { DestroyGame(); }

    gxGameState* Top() const { return game->GetStateStack().GetTop(); }
    std::vector<std::string> DeliverEvents() {
        events.Update();
        std::vector<std::string> seen;
        seen.swap(eventLog.seen);
        return seen;
    }

    ScreenSizeScope screen{480, 320};
    GlobalEventManager events;
    TouchEventLog eventLog{events};
    CRootTouchZone root{0, 0, 479, 319};
    CGame* game = nullptr;
};

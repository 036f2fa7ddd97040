#pragma once

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "HUD/CSpriteManager.h"
#include "TouchControlSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Notes the game events of the in-game controls as the bus delivers them, as text: the id, then the payload
// ("9 0.5 0", "33 10 20", "7 0.15 0 0 1 2 3"); ids without payload alone ("18").
class ControlEventLog : public IEventRecv {
public:
    explicit ControlEventLog(EventManager& events) {
        for (int32_t id = EVENT_ACCELERATION; id <= 34; ++id) {
            events.AddReceiver(id, this);
        }
        events.AddReceiver(EVENT_ACCELERATION_3, this);
    }
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        std::string line = std::to_string(event->id);
        switch (event->id) {
        case EVENT_ACCELERATION:
        case EVENT_ACCELERATION_2:
        case EVENT_ACCELERATION_3: {
            const auto* tilt = static_cast<const EvAcceleration*>(event);
            for (const float value :
                 {tilt->x, tilt->y, tilt->z, tilt->further[0], tilt->further[1], tilt->further[2]}) {
                line += " " + Number(value);
            }
            break;
        }
        case EVENT_STICK_MOVE:
        case EVENT_STICK_RELEASED:
        case EVENT_STICK_MOVE_2:
        case EVENT_STICK_MOVE_3:
        case EVENT_STICK_MOVE_4:
        case EVENT_STICK_RELEASED_2: {
            const auto* stick = static_cast<const EvStickMove*>(event);
            line += " " + Number(stick->x) + " " + Number(stick->y);
            break;
        }
        case EVENT_TAP_SHOOT:
        case EVENT_TAP_SHOOT_2: {
            const auto* tap = static_cast<const EvTapShoot*>(event);
            line += " " + std::to_string(tap->x) + " " + std::to_string(tap->y);
            break;
        }
        default:
            break;
        }
        seen.push_back(line);
    }
    // Four significant digits, and a zero never negative.
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.4g", static_cast<double>(value + 0.0f));
        return text;
    }

    std::vector<std::string> seen;
};

// The touch screen with the controls sheet in the sprite cache and a log of the controls' events. Touches go
// through the root zone, as the game delivers them.
class ControlTest : public TouchScreenTest {
public:
    // The sheet's frames: 0 and 2 the fire button (60 wide), 10 the stick base (100 wide), 11 and 12 the knob,
    // 31 and 32 the second fire button (80 wide).
    static std::vector<std::pair<int32_t, int32_t>> SheetFrames(int32_t fireWidth = 60) {
        std::vector<std::pair<int32_t, int32_t>> frames(33, {40, 40});
        frames[0] = {fireWidth, 60};
        frames[2] = {fireWidth, 60};
        frames[10] = {100, 100};
        frames[31] = {80, 70};
        frames[32] = {80, 70};
        return frames;
    }
    RecordingSprite& LoadSheet(const char* name = "controls.bsprite", int32_t fireWidth = 60) {
        auto sheet = std::make_unique<RecordingSprite>(SheetFrames(fireWidth));
        RecordingSprite& result = *sheet;
        sprites.AdoptSprite(name, std::move(sheet));
        return result;
    }
    void SetUp() override {
        TouchScreenTest::SetUp();
        sheet = &LoadSheet();
    }

    void Began(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchBegan({x, y}, touch); }
    void Moved(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchMoved({x, y}, touch); }
    void Ended(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchEnded({x, y}, touch); }
    // The controls' events delivered by the next update.
    std::vector<std::string> Delivered() {
        events.Update();
        std::vector<std::string> seen;
        seen.swap(log.seen);
        eventLog.seen.clear();
        return seen;
    }

    static inline int finger = 0;
    static inline int otherFinger = 0;
    CSpriteManager sprites;
    RecordingSprite* sheet = nullptr;
    ControlEventLog log{events};
};

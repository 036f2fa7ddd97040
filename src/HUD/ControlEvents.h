#pragma once

#include "Events/EventIds.h"
#include "Events/EventRecord.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "HUD/CTouchZone.h"

// The in-game controls hand their events to the program-wide bus; without one (a screen without a game) they
// are dropped.
inline void PostControlEvent(const EventRecord& event) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->PostEvent(event);
    }
}

// Delivered at once instead of at the next update.
inline void SendControlEvent(const EventRecord& event) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->SendEvent(event);
    }
}

// A finger's way in pixels as a look delta (event 11), which turns the view.
inline void PostLookDelta(CTouchZone::Point delta) {
    EvStickMove look(EVENT_STICK_MOVE_2);
    look.x = static_cast<float>(delta.x);
    look.y = static_cast<float>(delta.y);
    PostControlEvent(look);
}

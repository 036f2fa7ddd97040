#pragma once

#include "Events/EventManager.h"

// The program-wide event manager. Constructing it publishes it through Get(); destroying it clears
// that pointer again. The application creates it once at start-up, before any level; tests create
// and destroy their own.
class GlobalEventManager : public EventManager {
public:
    GlobalEventManager();
    ~GlobalEventManager() override;

    // The instance, or null when none exists.
    static GlobalEventManager* Get() { return s_instance; }

private:
    static GlobalEventManager* s_instance;
};

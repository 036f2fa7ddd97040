#pragma once

#include "Events/EventManager.h"

#include <cstddef>

// The program-wide event manager. Constructing it publishes it through Get(); destroying it clears
// that pointer again. The application creates it once at start-up, before any level; tests create
// and destroy their own.
class GlobalEventManager : public EventManager {
public:
    GlobalEventManager();
    ~GlobalEventManager() override;

    // The instance, or null when none exists.
    static GlobalEventManager* Get() { return s_instance; }
    // Adds the receiver for the paralysis events (49 and 50) of the instance, or removes it; nothing without one.
    static void ListenToParalysis(IEventRecv* receiver, bool listen);

    // The posted events a frame may hold before the buffers grow: the program-wide manager takes the input's,
    // the shots' and the deaths' events of every frame.
    static constexpr std::size_t kReservedPostedEvents = 64;

private:
    static GlobalEventManager* s_instance;
};

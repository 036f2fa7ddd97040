/*
 * Publishes the newest manager as the program-wide instance and queues a receiver's two paralysis
 * subscriptions or removals on it.
 */
#include "Events/GlobalEventManager.h"

#include "Events/EventIds.h"

GlobalEventManager* GlobalEventManager::s_instance = nullptr;

GlobalEventManager::GlobalEventManager() {
    s_instance = this;
    ReservePostedEvents(kReservedPostedEvents);
}

GlobalEventManager::~GlobalEventManager() {
    // A manager constructed later has taken over the pointer; destroying the older one must not
    // unpublish it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void GlobalEventManager::ListenToParalysis(IEventRecv* receiver, bool listen) {
    GlobalEventManager* global = Get();
    if (global == nullptr) {
        return;
    }
    if (listen) {
        // Only queued: the receiver hears neither event before the instance's next Update.
        global->AddReceiver(EVENT_PARALYZE, receiver);
        global->AddReceiver(EVENT_UNPARALYZE, receiver);
    } else {
        global->RemoveReceiver(EVENT_PARALYZE, receiver);
        global->RemoveReceiver(EVENT_UNPARALYZE, receiver);
    }
}

#include "Events/GlobalEventManager.h"

GlobalEventManager* GlobalEventManager::s_instance = nullptr;

GlobalEventManager::GlobalEventManager() {
    s_instance = this;
    ReservePostedEvents(kReservedPostedEvents);
}

GlobalEventManager::~GlobalEventManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

#include "bkot/TrackingManager.h"

namespace bkot {

TrackingManager* TrackingManager::s_instance = nullptr;

TrackingManager::TrackingManager() {
    s_instance = this;
}

TrackingManager::TrackingManager(const char* eventParameters, const char* version, int32_t /*flag*/)
    : m_eventParameters(eventParameters != nullptr ? eventParameters : ""),
      m_version(version != nullptr ? version : "") {
    s_instance = this;
}

TrackingManager::~TrackingManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void TrackingManager::DestroyInstance() {
    TrackingManager* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

void TrackingManager::AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<int32_t> values) {
    Event event;
    event.type = eventType;
    event.urgent = urgent;
    int index = 0;
    for (const int32_t value : values) {
        if (index == kMaxValues) {
            break;
        }
        event.values[index++] = value;
    }
    m_events.push_back(event);
}

void TrackingManager::Update(int32_t elapsedMs) {
    m_elapsedMs += elapsedMs;
}

} // namespace bkot

#include "vantor/GUIEvent.h"

#include "bkf/App.h"
#include "bkf/EventManager.h"

#include <cstring>
#include <mutex>

namespace vantor {

namespace {

// Process-wide; -1 until the first registration.
int g_guiEventTypeId = -1;
std::mutex g_registration;

} // namespace

int GUIEvent::getTypeId() {
    bkf::App* application = bkf::App::GetInstance();
    if (application == nullptr) {
        return g_guiEventTypeId;
    }
    bkf::EventManager& events = application->GetEventManager();
    std::lock_guard<std::mutex> lock(g_registration);
    // A new application object (a new event manager) that does not know the id yet registers the type again.
    const bkf::EventManager::TypeInfo* known = events.GetTypeInfo(g_guiEventTypeId);
    if (known == nullptr || known->name != kTypeName) {
        g_guiEventTypeId = -1;
        events.RegisterEventType(&g_guiEventTypeId, kTypeName, kRecordSize);
    }
    return g_guiEventTypeId;
}

GUIEvent::GUIEvent()
    : type(static_cast<uint16_t>(getTypeId())), flags(0), Caller(nullptr), Element(nullptr), EventType(-1) {}

bkf::CoreEvent::DataType GUIEvent::toRecord() const {
    bkf::CoreEvent::DataType record;
    std::memcpy(static_cast<void*>(&record), this, sizeof *this);
    return record;
}

bool GUIEvent::fromRecord(const bkf::CoreEvent::DataType& record, GUIEvent& out) {
    const int id = getTypeId();
    if (id < 0 || record.type != static_cast<uint16_t>(id)) {
        return false;
    }
    // Copied out: the framework record is only 4-byte aligned, the pointers want 8.
    std::memcpy(static_cast<void*>(&out), &record, sizeof out);
    return true;
}

} // namespace vantor

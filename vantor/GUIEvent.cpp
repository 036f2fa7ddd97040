#include "vantor/GUIEvent.h"

#include "bkf/App.h"
#include "bkf/EventManager.h"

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

GUIEvent::GUIEvent() : type(static_cast<uint16_t>(getTypeId())), flags(0), field0(0), field1(0), kind(-1) {}

} // namespace vantor

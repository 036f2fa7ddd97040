#pragma once

#include <cstdint>

namespace vantor {

// The framework event record the GUI toolkit sends: a 16-byte record of the type the application's event
// manager gives the name "vantor::GUIEvent", registered once per event manager.
struct GUIEvent {
    static constexpr const char* kTypeName = "vantor::GUIEvent";
    static constexpr int kRecordSize = 16;

    // Type registered, flags 0, both fields 0 and kind -1.
    GUIEvent();

    // The registered type id; -1 while no application exists.
    static int getTypeId();

    uint16_t type;
    uint16_t flags;
    int32_t field0;
    int32_t field1;
    int32_t kind;
};
static_assert(sizeof(GUIEvent) == GUIEvent::kRecordSize, "the record is registered with 16 bytes");

} // namespace vantor

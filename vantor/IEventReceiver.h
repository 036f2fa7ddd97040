#pragma once

namespace vantor {

// The engine's input event record; its layout belongs to the device's event handling, and receivers that only
// pass events on never look inside.
struct SEvent;

// An object that is offered input events; true when it consumed the event.
class IEventReceiver {
public:
    virtual ~IEventReceiver() = default;
    virtual bool onEvent(const SEvent& event) = 0;
};

} // namespace vantor

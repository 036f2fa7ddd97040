#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Delegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace BKBaseLib {

// A component that reports events: at most one listener per code, owned here and kept for the
// dispatcher's life. Dispatch calls the listener on the calling thread, inside a SafePoint, so that a
// listener may hand the dispatcher's owner to SafePoint::DeleteLater.
class EventDispatcher {
public:
    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Takes the delegate; a second one for a code is refused (false) and freed, the first stays.
    bool AddListener(int32_t code, std::unique_ptr<Delegate> delegate);
    // Drops the code's listener (a later AddListener may take the code); the delegate itself goes once
    // the running dispatch chain is over, so a listener may remove itself.
    void RemoveListener(int32_t code);
    // Calls the code's listener; false (the event dropped) when there is none.
    virtual bool Dispatch(BKXEvent& event);
    virtual std::string GetDispatcherName() const { return m_name; }

private:
    std::map<int32_t, std::unique_ptr<Delegate>> m_listeners;
    std::string m_name = "EventDispatcher";
};

} // namespace BKBaseLib

#pragma once

#include "bkf/CoreEvent.h"

#include <atomic>

namespace bkf {

// Anything that takes framework events. A disabled receiver is skipped by delivery.
class EventReceiver {
public:
    EventReceiver() = default;
    virtual ~EventReceiver() = default;
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    // True consumes the event: receivers after this one do not see it. The record may be written.
    virtual bool OnEvent(CoreEvent::DataType& event) = 0;

    bool IsEnabled() const { return m_enabled.load(std::memory_order_acquire); }
    void SetEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_release); }

private:
    std::atomic<bool> m_enabled{true};
};

} // namespace bkf

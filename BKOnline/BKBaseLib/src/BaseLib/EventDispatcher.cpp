/*
 * Maps each event code to one owned delegate and defers the freeing of a removed one until the
 * dispatch in progress is over.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"

#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"

namespace BKBaseLib {

EventDispatcher::~EventDispatcher() {
    // Ascending code order.
    for (auto& [code, delegate] : m_listeners) {
        delegate.reset();
    }
    m_listeners.clear();
}

bool EventDispatcher::AddListener(int32_t code, std::unique_ptr<Delegate> delegate) {
    if (delegate == nullptr) {
        return false;
    }
    return m_listeners.emplace(code, std::move(delegate)).second;
}

void EventDispatcher::RemoveListener(int32_t code) {
    const auto found = m_listeners.find(code);
    if (found == m_listeners.end()) {
        return;
    }
    // Ownership moves out before the erase, so a listener removing itself does not destroy the
    // wraper whose handle is still running.
    SafePoint::DeleteLater(std::move(found->second));
    m_listeners.erase(found);
}

bool EventDispatcher::Dispatch(BKXEvent& event) {
    const auto found = m_listeners.find(event.GetType());
    if (found == m_listeners.end() || found->second->GetWraper() == nullptr) {
        return false;
    }
    // It has to outlive the handle call; nothing of this object is read after that call, as the
    // listener may have given up its owner.
    const SafePoint chain;
    found->second->GetWraper()->handle(*this, event);
    return true;
}

} // namespace BKBaseLib

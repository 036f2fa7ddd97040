/*
 * Holds bought packs in arrival order in one vector, and takes the mutex inside each method.
 * Lookups go by item id, so of two commands for the same item the older one answers first.
 */
#include "Store/InAppPurchaseQueue.h"

#include <algorithm>

void InAppPurchaseQueue::Add(InAppPurchaseCommand command) {
    const bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    m_commands.push_back(std::move(command));
}

std::optional<int32_t> InAppPurchaseQueue::FindDeliveryState(const std::string& itemId) {
    const bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    for (const InAppPurchaseCommand& command : m_commands) {
        if (command.itemId == itemId) {
            return command.deliveryState;
        }
    }
    return std::nullopt;
}

// The delivery state is not checked here: a command taken out before DELIVERY_DONE returns its
// initial RESULT_FAILED (7) by default.
int32_t InAppPurchaseQueue::RemoveCommand(const std::string& itemId) {
    const bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    const auto found =
        std::find_if(m_commands.begin(), m_commands.end(),
                     [&itemId](const InAppPurchaseCommand& command) { return command.itemId == itemId; });
    if (found == m_commands.end()) {
        return -1;
    }
    const int32_t result = found->result;
    m_commands.erase(found);
    return result;
}

size_t InAppPurchaseQueue::Size() {
    const bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    return m_commands.size();
}

#pragma once

#include <cstdint>
#include <string>

// The store's tracking events.
enum EStoreTracking : int32_t {
    TRACK_STORE_PURCHASE = 22380, // a purchase starts: the item, the balance of its currency
    TRACK_STORE_DELIVERY = 22378, // a pack is delivered: the item, the balance before, the amount
};

// Queues one of them on the tracker, when there is one: the item id as a text, then the balance, and for a
// delivery the amount.
void ReportStoreEvent(int32_t eventType, const std::string& itemId, int32_t balance, int32_t amount);

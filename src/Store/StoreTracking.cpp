#include "Store/StoreTracking.h"

#include "bkot/TrackingManager.h"

void ReportStoreEvent(int32_t eventType, const std::string& itemId, int32_t balance, int32_t amount) {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    if (tracker == nullptr) {
        return;
    }
    // The item id leads as a text; a purchase carries the balance alone, a delivery the amount after it.
    if (eventType == TRACK_STORE_PURCHASE) {
        tracker->AddEvent(eventType, 0, {bkot::TrackingValue(itemId), bkot::TrackingValue(balance)});
    } else {
        tracker->AddEvent(eventType, 0,
                          {bkot::TrackingValue(itemId), bkot::TrackingValue(balance), bkot::TrackingValue(amount)});
    }
}

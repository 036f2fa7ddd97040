#include "Store/StoreTracking.h"

#include "bkot/TrackingManager.h"

void ReportStoreEvent(int32_t eventType, [[maybe_unused]] const std::string& itemId, int32_t balance, int32_t amount) {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    if (tracker == nullptr) {
        return;
    }
    // The item id leads the values once the tracker takes texts; until then the integers go alone.
    tracker->AddEvent(eventType, 0, {balance, amount});
}

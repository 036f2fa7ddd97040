#pragma once

#include "bkwebtools/source/FormData.h"
#include "in_app_purchase/source/ios/CreationSettings.h"
#include "in_app_purchase/source/ios/StoreItem.h"
#include "in_app_purchase/source/ios/StorePromotion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bkwt {
class UrlConnection;
}
class StoreDelegate;

// The steps that build the store's catalogue, one per Update while the store is in state 2: ask the
// configuration service for the e-commerce address when none is set (2), fetch and parse the catalogue
// (3), ask the platform store for its products (4, 5), merge them in (5) and end (6), or, when the settings
// ask for promotions, fetch them (7) and read them (8). The one connection of steps 1 to 3 is made at step 1
// and given back before step 4; the promotions' own is made at step 7. A failed promotion fetch is logged
// and the store is ready all the same.
class ItemListBuilder {
public:
    enum EStep : int32_t {
        STEP_NONE = 0,
        STEP_START = 1,
        STEP_CONFIG = 2,
        STEP_CATALOGUE = 3,
        STEP_PRODUCT_REQUEST = 4,
        STEP_PRODUCT_WAIT = 5,
        STEP_END = 6,
        STEP_PROMOTIONS_REQUEST = 7,
        STEP_PROMOTIONS_ANSWER = 8,
    };
    enum EResult { RESULT_RUNNING, RESULT_READY, RESULT_FAILED };
    // The most milliseconds one step adds to the product-request clock, so a stalled frame does not use up
    // the time-out.
    static constexpr uint32_t kMaxClockStepMs = 100;

    // The store's parts the steps read and fill.
    struct Target {
        CreationSettings& settings;
        std::vector<std::shared_ptr<iap::StoreItem>>& items;
        StoreDelegate& delegate;
        int32_t& errorCode;
        // Filled by the promotion steps; the store gives it empty.
        std::vector<StorePromotion>& promotions;
    };

    ItemListBuilder() = default;
    ~ItemListBuilder();
    ItemListBuilder(const ItemListBuilder&) = delete;
    ItemListBuilder& operator=(const ItemListBuilder&) = delete;

    void Start() { m_step = STEP_START; }
    // One step; RESULT_FAILED leaves the store's error code set where the step knows why.
    EResult Step(uint32_t elapsedMs, Target target);
    // Cancels and gives back the connection, if any.
    void Abort();
    int32_t GetStep() const { return m_step; }

private:
    EResult StartRequests(Target& target);
    EResult ReadConfig(Target& target);
    EResult ReadCatalogue(Target& target);
    EResult WaitForProducts(uint32_t elapsedMs, Target& target);
    EResult RequestPromotions(Target& target);
    EResult ReadPromotions(Target& target);
    // A GET without data, or a POST of the pairs.
    bool StartRequest(const std::string& url, const bkwt::ParameterMap* postData);
    bool ResponseBody(std::string& body) const;
    void ReleaseConnection();

    int32_t m_step = STEP_NONE;
    bkwt::UrlConnection* m_connection = nullptr;
    uint32_t m_productClockMs = 0;
};

#pragma once

#include "in_app_purchase/source/ios/CatalogueMerge.h"
#include "platform/store/ProductsRequest.h"

#include <cstdint>
#include <string>
#include <vector>

// The platform store's product-request delegate: it sends the catalogue's ids, is polled while the request
// runs, and keeps the products the platform describes, keyed by id.
class StoreDelegate {
public:
    enum EState : int32_t { STATE_IDLE = 0, STATE_REQUESTING = 1, STATE_DONE = 2, STATE_FAILED = 3, STATE_BUSY = 4 };

    // The folder of the platform store stand-in's product list; empty: the sandbox root.
    void SetProductFolder(const std::string& folder) { m_folder = folder; }
    void requestProductData(const std::vector<std::string>& ids);
    // 1 while the request runs (each call polls it), 2 answered, 3 failed or cancelled, 4 the platform store is
    // busy.
    int32_t getState();
    const iap::AppleItemMap& getMerchantItemInfo() const { return m_products; }
    void cancelProductsRequest();

private:
    std::string m_folder;
    iap::ProductsRequest m_request;
    iap::AppleItemMap m_products;
};

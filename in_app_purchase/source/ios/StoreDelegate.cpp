/*
 * Wraps the platform's product request: requestProductData sends it, and getState both polls it
 * and translates its state into the delegate's own. The products are converted on the first
 * getState call that finds an answer, so getMerchantItemInfo is filled only after STATE_DONE has
 * been returned.
 */
#include "in_app_purchase/source/ios/StoreDelegate.h"

#include <cstdlib>

void StoreDelegate::requestProductData(const std::vector<std::string>& ids) {
    // Besides dropping old products, this re-arms the conversion in getState, which runs only
    // while the map is empty.
    m_products.clear();
    m_request.Send(m_folder, ids);
}

int32_t StoreDelegate::getState() {
    m_request.Poll();
    switch (m_request.GetState()) {
    case iap::ProductsRequest::State::kIdle:
        return STATE_IDLE;
    case iap::ProductsRequest::State::kRunning:
        return STATE_REQUESTING;
    case iap::ProductsRequest::State::kAnswered:
        break;
    case iap::ProductsRequest::State::kBusy:
        return STATE_BUSY;
    default:
        return STATE_FAILED;
    }
    if (m_products.empty()) {
        for (const iap::Product& product : m_request.GetProducts()) {
            iap::AppleItemInfo info;
            info.identifier = product.GetId();
            info.title = product.GetString("title");
            info.description = product.GetString("description");
            info.formattedPrice = product.GetString("localized_price");
            info.localeIdentifier = product.GetString("locale");
            // The price arrives as text: "4.99" becomes 4.99, and text that does not start with a
            // number becomes 0.
            info.price = std::strtod(product.GetString("price"), nullptr);
            // The key is read before the move empties info. If an id comes twice, the later
            // product replaces the earlier one.
            m_products[info.identifier] = std::move(info);
        }
    }
    return STATE_DONE;
}

void StoreDelegate::cancelProductsRequest() {
    m_request.Cancel();
}

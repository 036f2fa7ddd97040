#pragma once

#include "in_app_purchase/source/ios/StoreItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iap {

// One product as the platform store describes it.
struct AppleItemInfo {
    std::string identifier;
    std::string title;
    std::string description;
    // The platform's price text in the product's price locale.
    std::string formattedPrice;
    // "en_US@currency=USD": the currency code follows the last '='.
    std::string localeIdentifier;
    double price = 0.0;
};

using AppleItemMap = std::map<std::string, AppleItemInfo>;

// Merges the platform's products into the catalogue, in catalogue order: an item the platform does not know
// is removed (the others keep their order); a known one gets "title", "description", "localized_price",
// "locale" and "price", and, when its "price_promo_<currency>" times 0.95 (SEK, DKK) or 0.99 (any other
// currency) is above the platform price, "localized_regular_price", that regular price formatted in the
// item's locale.
void MergeProducts(std::vector<std::shared_ptr<StoreItem>>& items, const AppleItemMap& products);

// The amount as a currency text of the locale ("en_US@currency=USD" gives "$1.99"); empty when the locale
// cannot format it.
std::string FormatCurrency(double amount, const std::string& localeIdentifier);

} // namespace iap

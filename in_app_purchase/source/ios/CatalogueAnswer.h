#pragma once

#include "bkwebtools/source/FormData.h"
#include "in_app_purchase/source/ios/CreationSettings.h"
#include "in_app_purchase/source/ios/StoreItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iap {

// The POST pairs of the catalogue request: action, app, filter, inc_promos, udid and v; the test server's
// beta, delay and noblob besides. The map keeps them in key order, the order they are sent in.
bkwt::ParameterMap MakeCatalogueRequest(const CreationSettings& settings);

// Reads the catalogue answer, a JSON object with "code" and "items", into items. Not JSON: 0, the items
// untouched. A negative "code": that code, the items untouched. Otherwise the items become the first
// min("code", size of "items") elements, each member stored by its JSON type (a whole number in 32 bits as
// an integer, a number with a fraction or an exponent as a number, a string as a string, the object
// "price_promo" as numbers "price_promo_<member>"; anything else dropped), and the result is their count.
// Elements that are not objects become empty items.
int32_t ParseItemList(std::string_view text, std::vector<std::shared_ptr<StoreItem>>& items);

// Reads the configuration service's answer: its string member "apple_iap" becomes the e-commerce address.
// With secure set, an address that is not "https" is refused: the answer would choose where receipts go.
// True when the address was taken; otherwise it is left as it was.
bool ParseConfigResponse(std::string_view text, bool secure, std::string& ecommerceUrl);

} // namespace iap

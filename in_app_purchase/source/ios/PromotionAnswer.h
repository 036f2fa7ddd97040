#pragma once

#include "bkwebtools/source/FormData.h"
#include "in_app_purchase/source/ios/CreationSettings.h"
#include "in_app_purchase/source/ios/StorePromotion.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace iap {

// The POST pairs of the promotions request: action "get_promos", app, udid and v, sent in that key order.
bkwt::ParameterMap MakePromotionsRequest(const CreationSettings& settings);

// Reads the promotions answer, a JSON object whose "promo_tags" array lists the promotions, into
// promotions (which the caller gives empty). The elements are read one by one and at most maxCount are
// kept, so a long array never sizes the list. Members of other types than the record expects, and
// elements that are not objects, are skipped. False when the text is not JSON (the list is then
// untouched); true otherwise.
bool ParsePromotions(std::string_view text, std::vector<StorePromotion>& promotions, std::size_t maxCount);

} // namespace iap

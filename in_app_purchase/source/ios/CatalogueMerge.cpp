/*
 * Joins the server's catalogue with the platform's products by item id and formats prices through
 * ICU. MergeProducts drops unmatched items in place, and MergeOne writes the platform's texts and
 * price into the rest. MergeOne needs the "price_promo_" numbers already stored in the item to
 * decide whether a regular price is shown.
 */
#include "in_app_purchase/source/ios/CatalogueMerge.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

namespace iap {

namespace {

// How far below the regular price the platform price must be for the item to count as discounted.
double DiscountFactor(const std::string& currency) {
    return currency == "SEK" || currency == "DKK" ? 0.95 : 0.99;
}

void MergeOne(StoreItem& item, const AppleItemInfo& product) {
    item.SetString("title", product.title);
    item.SetString("description", product.description);
    item.SetString("localized_price", product.formattedPrice);
    item.SetString("locale", product.localeIdentifier);
    item.SetNumber("price", product.price);
    const size_t equals = product.localeIdentifier.rfind('=');
    if (equals == std::string::npos) {
        return;
    }
    const std::string currency = product.localeIdentifier.substr(equals + 1);
    double regular = 0.0;
    if (!item.GetNumber(("price_promo_" + currency).c_str(), regular)) {
        return;
    }
    // With a regular price of 2.99 USD the limit is 2.9601: a platform price of 1.99 counts as
    // discounted, 2.99 does not.
    if (regular * DiscountFactor(currency) > product.price) {
        item.SetString("localized_regular_price", FormatCurrency(regular, product.localeIdentifier));
    }
}

} // namespace

std::string FormatCurrency(double amount, const std::string& localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, localeIdentifier.c_str(), nullptr, &status);
    if (U_FAILURE(status) || format == nullptr) {
        return {};
    }
    std::array<UChar, 64> wide{};
    const int32_t length = unum_formatDouble(format, amount, wide.data(), wide.size(), nullptr, &status);
    unum_close(format);
    // ICU reports a text that exactly fills the buffer as a warning, not a failure, so the length
    // is tested too; at most 63 units pass.
    if (U_FAILURE(status) || length < 0 || length >= static_cast<int32_t>(wide.size())) {
        return {};
    }
    // 63 UTF-16 units need at most 189 bytes in UTF-8, so 256 is enough.
    std::array<char, 256> text{};
    int32_t bytes = 0;
    u_strToUTF8(text.data(), text.size(), &bytes, wide.data(), length, &status);
    if (U_FAILURE(status) || bytes < 0 || bytes >= static_cast<int32_t>(text.size())) {
        return {};
    }
    return std::string(text.data(), static_cast<size_t>(bytes));
}

// Kept items move down over removed ones and the tail is erased: of A, B, C with B unknown, C
// takes B's place. Items that share an id all get the same product.
void MergeProducts(std::vector<std::shared_ptr<StoreItem>>& items, const AppleItemMap& products) {
    auto kept = items.begin();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const char* id = (*it)->GetId();
        const auto found = products.find(id != nullptr ? id : "");
        if (found == products.end()) {
            continue;
        }
        MergeOne(**it, found->second);
        (*it)->Print();
        *kept++ = std::move(*it);
    }
    items.erase(kept, items.end());
}

} // namespace iap

#pragma once

#include "platform/store/Product.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace iap {

// What the sandbox's store offers, read from its text file. One entry a line; '#' starts a comment:
//   item KEY=VALUE|KEY=VALUE|...   a product, in the store's order (its fields; "id" names it)
//   result ID STATUS               the status the purchase of that product ends with (default 1: bought;
//                                  0 never ends; -4 cancelled; below -10000 the check failed, retried)
//   outcome ID purchased|restored|purchasing|nopayment|forged|failed CODE
//                                  how a payment for that product ends on the payment queue (default
//                                  purchased; it wins over a result line); forged: purchased, with a
//                                  receipt signed by another key than the sandbox's
//   payments off                   the platform allows no payments
//   busy                           the platform store is busy: product requests are refused
//   requests answer|never|fail     how product requests end (default answer)
// A product the platform describes has "title", "description", "localized_price", "locale"
// ("en_US@currency=USD") and "price"; an item missing any of them is an invalid id to product requests.
// Lines longer than kMaxLineBytes, items with more than kMaxFields fields or without an id, a key that
// is empty and a status that is not a whole number make the whole list unreadable.
struct ProductList {
    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr size_t kMaxFields = 32;
    static constexpr size_t kMaxItems = 256;
    static constexpr const char* kFileName = "store-products.txt";

    std::vector<Product> items;
    std::map<std::string, int32_t> results;
    // How a payment ends on the payment queue; failed carries the platform's error code.
    struct Outcome {
        enum Kind { kPurchased, kFailed, kRestored, kPurchasing, kNoPayment, kForged };
        Kind kind = kPurchased;
        int32_t errorCode = 0;
    };
    std::map<std::string, Outcome> outcomes;
    bool paymentsAllowed = true;
    bool busy = false;
    enum class RequestMode { kAnswer, kNever, kFail };
    RequestMode requestMode = RequestMode::kAnswer;
};

// How a payment for the product ends: its outcome line, else its result line (1 purchased, 0 purchasing,
// -3 to -6 failed with the codes 1 to 4, down to -10000 failed with code 0, below that purchased), else
// purchased.
ProductList::Outcome OutcomeFor(const ProductList& list, const std::string& productId);

// True when the product carries every field a product request answers with.
bool IsCompleteProduct(const Product& product);

// False, with a message naming the line, when the text is not a product list.
bool ParseProductList(std::string_view text, ProductList& list, std::string& error);

} // namespace iap

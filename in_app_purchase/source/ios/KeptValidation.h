#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace iap {

// What the e-commerce server said of a purchase that the game journalled before its delivery ended: the
// platform hands such a purchase back after a restart, and it is given these values in place of a second
// validation (the server may refuse a receipt it has seen, and the first answer already counted).
struct KeptValidation {
    std::string itemId;
    int32_t amount = 0;
    std::string cashType;
    std::string validationType;
};

// True, with the values, when the game keeps the validation of the platform transaction (by its identifier).
using KeptValidationLookup = std::function<bool(const std::string& transactionId, KeptValidation& validation)>;

} // namespace iap

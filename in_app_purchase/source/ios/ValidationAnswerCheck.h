#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class StoreTransactionInfoInternal;

namespace iap {

// What the store's catalogue says of a product, for checking a validation answer against it.
enum class CatalogueListing : uint8_t {
    NoCatalogue, // no catalogue is loaded yet: nothing can be checked
    NotListed,   // the catalogue does not sell the product
    Listed,      // sold; the amount is the catalogue's (0 when it names none)
};
// Looks the product up; amount is set only for Listed.
using CatalogueLookup = std::function<CatalogueListing(const std::string& productId, int32_t& amount)>;

// Reads a status-200 validation answer into the record when it describes the purchase the record holds:
// a JSON object whose integer "code" is 0 or more, whose "id" is the record's product, whose
// "transaction_id", when the server names one, is the record's platform transaction, and whose "amount" is
// the catalogue's for the product (checked when a lookup is given). Null on success; otherwise why the
// answer was refused (for the log), and the record stays as it was.
const char* AcceptValidationAnswer(std::string_view body, StoreTransactionInfoInternal& record,
                                   const CatalogueLookup& catalogue);

} // namespace iap

// The purchase answers from arbitrary text: a refused validation answer leaves the record as it was, an
// accepted one adds no more entries than the text has members; the delivery confirmation's code is 0 for
// anything that is not a JSON object; a receipt or the kept transactions parse or are refused whole.
#include "FuzzProperty.h"
#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"
#include "in_app_purchase/source/ios/TransactionRequests.h"
#include "platform/store/PaymentTransaction.h"
#include "platform/store/Receipt.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzTransactionAnswers(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StoreTransactionInfoInternal record;
    record.GetStringMap()["kept"] = "yes";
    const size_t before = record.GetStringMap().size();
    if (iap::ReadValidationAnswer(text, record)) {
        const size_t entries = record.GetStringMap().size() + record.GetIntMap().size() + record.GetDoubleMap().size();
        RequireProperty(entries <= before + size, "no more entries than the text could describe");
    } else {
        RequireProperty(record.GetStringMap().size() == before && record.GetIntMap().empty() &&
                            record.GetDoubleMap().empty(),
                        "a refused answer leaves the record");
    }
    const int32_t code = iap::HandleDeliveryConfirmation(text);
    if (text.find('{') == std::string_view::npos) {
        RequireProperty(code == 0, "only an object carries a code");
    }
    iap::Receipt receipt;
    if (iap::ParseReceipt(text, receipt)) {
        RequireProperty(receipt.product.size() + receipt.transaction.size() + receipt.signature.size() <= size,
                        "a receipt's fields come from its text");
    }
    iap::KeptTransactions kept;
    std::string error;
    if (iap::ParseKeptTransactions(std::string(text), kept, error)) {
        RequireProperty(kept.transactions.size() <= iap::KeptTransactions::kMaxTransactions, "at most the limit");
        for (const iap::PaymentTransactionPtr& transaction : kept.transactions) {
            RequireProperty(!transaction->productId.empty() && transaction->quantity > 0, "whole transactions only");
        }
    } else {
        RequireProperty(kept.transactions.empty(), "a refused file keeps nothing");
    }
    return 0;
}

/*
 * Decides whether a server's validation answer belongs to the purchase in hand and merges it into
 * the record only then. The body is parsed into a separate answer, FindFault compares that with
 * the record and the catalogue, and the first fault found ends the work before the record is
 * written. Faults are string literals, so the caller frees nothing.
 */
#include "in_app_purchase/source/ios/ValidationAnswerCheck.h"

#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"
#include "in_app_purchase/source/ios/TransactionRequests.h"

namespace iap {

namespace {

const char* FindFault(StoreTransactionInfoInternal& answer, const StoreTransactionInfoInternal& record,
                      const CatalogueLookup& catalogue) {
    // Looked up among the integers, so a code sent as 1.0 or as text counts as missing.
    const auto code = answer.GetIntMap().find("code");
    if (code == answer.GetIntMap().end()) {
        return "the validation answer has no code";
    }
    if (code->second < 0) {
        return "the validation answer's code is an error";
    }
    const char* id = answer.GetString("id");
    if (id == nullptr || record.GetIdString() != id) {
        return "the validation answer names another product";
    }
    const char* transaction = answer.GetString("transaction_id");
    if (transaction != nullptr && std::string_view(record.GetTransactionId()) != transaction) {
        return "the validation answer names another transaction";
    }
    if (catalogue) {
        int32_t amount = 0;
        // NoCatalogue refuses here as well as NotListed; only an empty lookup skips the amount
        // check.
        if (catalogue(record.GetIdString(), amount) != CatalogueListing::Listed) {
            return "the validated product is not in the catalogue";
        }
        if (answer.GetInt("amount") != amount) {
            return "the validation answer's amount is not the catalogue's";
        }
    }
    return nullptr;
}

} // namespace

const char* AcceptValidationAnswer(std::string_view body, StoreTransactionInfoInternal& record,
                                   const CatalogueLookup& catalogue) {
    // Read aside first: a refused answer leaves nothing of itself in the record.
    StoreTransactionInfoInternal answer;
    if (!ReadValidationAnswer(body, answer)) {
        return "the validation answer is not a JSON object";
    }
    if (const char* fault = FindFault(answer, record, catalogue)) {
        return fault;
    }
    // Names already in the record are overwritten and others kept; the texts can be moved because
    // answer is dropped on return.
    for (auto& [name, value] : answer.GetStringMap()) {
        record.GetStringMap()[name] = std::move(value);
    }
    for (const auto& [name, value] : answer.GetIntMap()) {
        record.GetIntMap()[name] = value;
    }
    for (const auto& [name, value] : answer.GetDoubleMap()) {
        record.GetDoubleMap()[name] = value;
    }
    return nullptr;
}

} // namespace iap

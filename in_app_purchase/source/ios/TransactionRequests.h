#pragma once

#include "bkwebtools/source/FormData.h"

#include <cstdint>
#include <string>
#include <string_view>

class StoreTransactionInfoInternal;

namespace bkwt {
class UrlConnection;
}

// What the transaction manager is made with (the store front fills it from its creation settings).
struct TransactionManagerSettings {
    bool testServer = false;
    bool noBlob = false;
    // Seconds.
    int32_t connectTimeout = 120;
    // The e-commerce server's address; while empty, no purchase is validated.
    std::string ecommerceUrl;
    std::string udid;
    std::string prx;
    std::string fid;
    std::string bkid;
    std::string did;
    std::string macAddress;
    std::string userId;
};

// The two POSTs to the e-commerce server for a purchase and the reading of their answers. Fields go through
// the web-tools form builder, so a receipt's "+", "/" and "=" and a name's "&" arrive as they are.
namespace iap {

// The validation request ("transaction") of the record.
bkwt::ParameterMap MakeValidationFields(const StoreTransactionInfoInternal& record,
                                        const TransactionManagerSettings& settings);
// The delivery confirmation ("end_transaction") of the record.
bkwt::ParameterMap MakeConfirmationFields(const StoreTransactionInfoInternal& record,
                                          const TransactionManagerSettings& settings);
// The record's platform receipt in standard base64; empty without one.
std::string ReceiptData(const StoreTransactionInfoInternal& record);

// POSTs the fields to the address on the connection. False when the request could not be made or started.
bool SendTransactionRequest(bkwt::UrlConnection& connection, const std::string& url, const bkwt::ParameterMap& fields);

// The members of a validation answer (a JSON object) into the record's maps by kind: integers, reals and
// texts; other members are skipped. False, leaving the record as it was, when the text is not a JSON object
// of at most kMaxAnswerBytes.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
bool ReadValidationAnswer(std::string_view text, StoreTransactionInfoInternal& record);

// The "code" of a delivery confirmation's answer, logged: 1 or more success, negative an error, 0 invalid
// (no code, or not a JSON object). Not JSON: 0, nothing logged.
int32_t HandleDeliveryConfirmation(std::string_view text);

} // namespace iap

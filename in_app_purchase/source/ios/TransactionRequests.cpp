/*
 * Builds the form fields for the two purchase POSTs, starts them on a connection and reads the
 * JSON that comes back. Both field makers draw on the record, the settings and ReceiptData.
 * SendTransactionRequest only hands a request over and starts it, so the answer's text reaches the
 * readers from the caller. Both readers pass through ParseAnswer. A validation answer ends up in
 * the record's typed maps, a delivery answer only in the log and the returned code.
 */
#include "in_app_purchase/source/ios/TransactionRequests.h"

#include "bkf/JsonText.h"
#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlRequest.h"
#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"

#include <json/json.h>

#include <memory>

namespace iap {

namespace {

// The answer's JSON, or false with the reason in error (a text too long, or one the reader refuses).
bool ParseAnswer(std::string_view text, Json::Value& root, std::string& error) {
    // The size is tested before the parser sees the text: 65536 bytes pass, 65537 are refused.
    if (text.size() > kMaxAnswerBytes) {
        error = "longer than an answer can be";
        return false;
    }
    return bkf::ParseJsonText(text, root, error);
}

// Logs a refusal at major level itself, but does not look at the root's kind, so the caller still
// has to test isObject().
bool ReadJsonObject(std::string_view text, Json::Value& root) {
    std::string error;
    if (!ParseAnswer(text, root, error)) {
        bkwt::Log(bkwt::LOG_MAJOR, "Transaction answer refused: %s", error.c_str());
        return false;
    }
    return true;
}

bool IsOnlineConfirm(const StoreTransactionInfoInternal& record) {
    const char* confirm = record.GetString("online_confirm");
    // Only the exact text "true" counts; a missing value, "True" or "1" makes the purchase
    // offline. The null test has to come first, as a string_view must not be made from a null
    // pointer.
    return confirm != nullptr && std::string_view(confirm) == "true";
}

} // namespace

std::string ReceiptData(const StoreTransactionInfoInternal& record) {
    std::string data;
    const PaymentTransactionPtr& transaction = record.GetTransaction();
    if (transaction != nullptr && !transaction->receipt.empty()) {
        bkwt::EncodeBase64(transaction->receipt.data(), transaction->receipt.size(), data);
    }
    return data;
}

bkwt::ParameterMap MakeValidationFields(const StoreTransactionInfoInternal& record,
                                        const TransactionManagerSettings& settings) {
    bkwt::ParameterMap fields;
    fields["action"] = "transaction";
    fields["content"] = record.GetIdString();
    fields["udid"] = settings.udid;
    fields["v"] = "2.0";
    fields["json"] = "1";
    fields["rdata"] = ReceiptData(record);
    // At most one of the two ids goes out, bkid before fid. The mark for none is "0" here, unlike
    // the next three fields, which are left out when empty.
    if (settings.bkid != "0") {
        fields["bkid"] = settings.bkid;
    } else if (settings.fid != "0") {
        fields["fid"] = settings.fid;
    }
    if (!settings.did.empty()) {
        fields["did"] = settings.did;
    }
    if (!settings.macAddress.empty()) {
        fields["madd"] = settings.macAddress;
    }
    if (!settings.userId.empty()) {
        fields["user_id"] = settings.userId;
    }
    const bool online = IsOnlineConfirm(record);
    if (online && settings.prx != "0") {
        fields["prx"] = settings.prx;
    }
    fields["offline"] = online ? "0" : "1";
    return fields;
}

bkwt::ParameterMap MakeConfirmationFields(const StoreTransactionInfoInternal& record,
                                          const TransactionManagerSettings& settings) {
    bkwt::ParameterMap fields;
    fields["action"] = "end_transaction";
    fields["v"] = "2.0";
    fields["content"] = record.GetIdString();
    fields["udid"] = settings.udid;
    fields["rdata"] = ReceiptData(record);
    return fields;
}

bool SendTransactionRequest(bkwt::UrlConnection& connection, const std::string& url, const bkwt::ParameterMap& fields) {
    bkwt::BkWebTools* tools = bkwt::BkWebTools::GetInstance();
    bkwt::UrlRequest* request = tools->CreateUrlRequest();
    if (request == nullptr) {
        return false;
    }
    // The steps run in order and stop at the first failure, so SetRequest is reached only with
    // address, fields and method in place.
    const bool ready = request->SetUrl(url.c_str(), 0) && request->SetData(fields) &&
                       request->SetMethod(bkwt::UrlRequest::kPost) && connection.SetRequest(request, nullptr);
    // The connection holds its own reference now.
    tools->DestroyUrlRequest(request);
    return ready && connection.StartRequest();
}

bool ReadValidationAnswer(std::string_view text, StoreTransactionInfoInternal& record) {
    // The reader's reason is a detail: the caller says in one major line why the answer does not validate.
    Json::Value root;
    std::string error;
    if (!ParseAnswer(text, root, error)) {
        bkwt::Log(bkwt::LOG_INFO, "Transaction answer refused: %s", error.c_str());
        return false;
    }
    // JsonCpp gives member names only for an object or null, so arrays and bare values leave here,
    // before the record is touched.
    if (!root.isObject()) {
        return false;
    }
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& value = root[name];
        // isInt() is also true for a real such as 5.0, so the type is tested too and 5.0 goes to
        // the doubles. An integer beyond the signed 32-bit range, such as 3000000000, fits no
        // branch and is skipped, as are booleans, nulls and nested values.
        if ((value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt()) {
            record.GetIntMap()[name] = value.asInt();
        } else if (value.type() == Json::realValue) {
            record.GetDoubleMap()[name] = value.asDouble();
        } else if (value.isString()) {
            record.GetStringMap()[name] = value.asString();
        }
    }
    return true;
}

int32_t HandleDeliveryConfirmation(std::string_view text) {
    Json::Value root;
    if (!ReadJsonObject(text, root)) {
        return 0;
    }
    // Stays 0 for a missing, non-integer or out-of-range code, which then takes the invalid branch
    // below just as a sent 0 does.
    int32_t code = 0;
    const char* codeText = nullptr;
    if (root.isObject()) {
        const Json::Value& codeValue = root["code"];
        if ((codeValue.type() == Json::intValue || codeValue.type() == Json::uintValue) && codeValue.isInt()) {
            code = codeValue.asInt();
        }
        const Json::Value& codeString = root["code_str"];
        if (codeString.isString()) {
            // Points into root, so it holds only while root lives; it changes the log text, not
            // the result.
            codeText = codeString.asCString();
        }
    }
    // The view need not end in a null character, which %s requires, hence the copy.
    const std::string whole(text);
    if (code < 0) {
        if (codeText != nullptr) {
            bkwt::Log(bkwt::LOG_MAJOR, "Got an error during delivery confirmation : %s", codeText);
        } else {
            bkwt::Log(bkwt::LOG_MAJOR, "Got an error during delivery confirmation : %d", code);
        }
    } else if (code >= 1) {
        if (codeText != nullptr) {
            bkwt::Log(bkwt::LOG_INFO, "Delivery confirmation successful : %s", codeText);
        } else {
            bkwt::Log(bkwt::LOG_INFO, "Delivery confirmation successful : %d", code);
        }
    } else {
        bkwt::Log(bkwt::LOG_MAJOR, "Got an invalid response from delivery confirmation : %s", whole.c_str());
    }
    return code;
}

} // namespace iap

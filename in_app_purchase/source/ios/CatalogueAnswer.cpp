/*
 * Builds the form pairs that ask the e-commerce server for the catalogue and turns JSON answers
 * into store data. Both parsers go through ReadJson, which logs the parser's error, and check that
 * the root is an object before looking up members. ParseItemList hands each element to FillItem,
 * which sorts members by JSON type; ParseConfigResponse takes one address and writes it only after
 * its checks pass.
 */
#include "in_app_purchase/source/ios/CatalogueAnswer.h"

#include "bkf/JsonText.h"
#include "bkwebtools/source/Log.h"

#include <json/json.h>

#include <algorithm>

namespace iap {

namespace {

constexpr const char* kPricePromo = "price_promo";
constexpr const char* kPricePromoPrefix = "price_promo_";

bool ReadJson(std::string_view text, Json::Value& root) {
    std::string error;
    if (!bkf::ParseJsonText(text, root, error)) {
        bkwt::Log(bkwt::LOG_MAJOR, "Store answer refused: %s", error.c_str());
        return false;
    }
    return true;
}

void FillItem(const Json::Value& element, StoreItem& item) {
    if (!element.isObject()) {
        return;
    }
    for (const std::string& name : element.getMemberNames()) {
        const Json::Value& value = element[name];
        // The type is tested as well as the range because jsoncpp's isInt() also accepts a real
        // such as 2.0, which has to be stored as a number. A whole number outside 32 bits, such as
        // 3000000000, matches no branch and is dropped.
        if ((value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt()) {
            item.SetInt(name, value.asInt());
        } else if (value.type() == Json::realValue) {
            item.SetNumber(name, value.asDouble());
        } else if (value.isString()) {
            item.SetString(name, value.asString());
        } else if (name == kPricePromo && value.isObject()) {
            // Flattens the object: {"USD": 2.99} is stored as "price_promo_USD" = 2.99, the key
            // MergeProducts later builds from the product's currency.
            for (const std::string& currency : value.getMemberNames()) {
                const Json::Value& price = value[currency];
                if (price.isNumeric()) {
                    item.SetNumber(kPricePromoPrefix + currency, price.asDouble());
                }
            }
        }
    }
}

} // namespace

bkwt::ParameterMap MakeCatalogueRequest(const CreationSettings& settings) {
    bkwt::ParameterMap pairs;
    pairs["action"] = "contentlist";
    pairs["v"] = "2.0";
    pairs["app"] = settings.appCode;
    pairs["filter"] = settings.bundleId;
    pairs["udid"] = settings.udid;
    pairs["inc_promos"] = "1";
    if (settings.testServer) {
        pairs["delay"] = std::to_string(settings.delay);
        pairs["noblob"] = settings.noBlob ? "1" : "0";
        pairs["beta"] = "1";
    }
    return pairs;
}

int32_t ParseItemList(std::string_view text, std::vector<std::shared_ptr<StoreItem>>& items) {
    Json::Value root;
    if (!ReadJson(text, root) || !root.isObject()) {
        return 0;
    }
    const Json::Value& codeValue = root["code"];
    // A missing or non-integer "code" counts as 0, so the list is emptied. Text that is not JSON
    // also returns 0 but keeps the old items, so the result alone does not tell the two apart.
    const int32_t code = codeValue.isInt() ? codeValue.asInt() : 0;
    if (code < 0) {
        return code;
    }
    // The answer's count is capped by the elements it carries: a large "code" never sizes the catalogue.
    const Json::Value& elements = root["items"];
    const Json::ArrayIndex available = elements.isArray() ? elements.size() : 0;
    // The cast to unsigned relies on the negative codes having returned above. A "code" of 5 with
    // three elements gives 3.
    const Json::ArrayIndex count = std::min(static_cast<Json::ArrayIndex>(code), available);
    items.clear();
    items.reserve(count);
    for (Json::ArrayIndex index = 0; index < count; ++index) {
        auto item = std::make_shared<StoreItem>();
        FillItem(elements[index], *item);
        item->Print();
        items.push_back(std::move(item));
    }
    return static_cast<int32_t>(count);
}

bool ParseConfigResponse(std::string_view text, bool secure, std::string& ecommerceUrl) {
    bkwt::Log(bkwt::LOG_INFO, "GOT YSOLDE RESPONSE : %.*s", static_cast<int>(text.size()), text.data());
    Json::Value root;
    if (!ReadJson(text, root) || !root.isObject() || !root["apple_iap"].isString()) {
        return false;
    }
    const std::string address = root["apple_iap"].asString();
    if (secure && address.compare(0, 8, "https://") != 0) {
        bkwt::Log(bkwt::LOG_MAJOR, "e-commerce address refused: secure transport needs https");
        return false;
    }
    ecommerceUrl = address;
    return true;
}

} // namespace iap

/*
 * Builds the promotions request and turns its answer into StorePromotion records. Parsing is
 * tolerant below the top level: a member of an unexpected type keeps the record's default, and the
 * rest of the record is still read. ParsePromotions checks that an element is an object before
 * ReadPromotion looks up members in it, which JsonCpp requires.
 */
#include "in_app_purchase/source/ios/PromotionAnswer.h"

#include "bkf/JsonText.h"
#include "bkwebtools/source/Log.h"

#include <json/json.h>

#include <string>

namespace iap {

namespace {

bool ReadPromotionsJson(std::string_view text, Json::Value& root) {
    std::string error;
    if (!bkf::ParseJsonText(text, root, error)) {
        bkwt::Log(bkwt::LOG_MAJOR, "Promotion answer refused: %s", error.c_str());
        return false;
    }
    return true;
}

// A text member, or empty when absent or of another type.
std::string TextMember(const Json::Value& element, const char* name) {
    const Json::Value& value = element[name];
    return value.isString() ? value.asString() : std::string();
}

StorePromotion ReadPromotion(const Json::Value& element) {
    StorePromotion promotion;
    // A negative number, a text or a value too large for 32 bits leaves the id at 0, so 0 can also
    // mean that no usable id was given.
    if (const Json::Value& id = element["promo_id"]; id.isUInt()) {
        promotion.id = id.asUInt();
    }
    promotion.start = TextMember(element, "promo_start");
    promotion.end = TextMember(element, "promo_end");
    // A percentage sent as text, such as "20", is not converted and stays 0.
    if (const Json::Value& reduction = element["reduction_percentage"]; reduction.isInt()) {
        promotion.reductionPercentage = reduction.asInt();
    }
    if (const Json::Value& items = element["items_list"]; items.isArray()) {
        for (const Json::Value& item : items) {
            if (item.isString()) {
                promotion.itemIds.push_back(item.asString());
            }
        }
    }
    if (const Json::Value& descriptions = element["promo_descriptions"]; descriptions.isObject()) {
        for (const std::string& language : descriptions.getMemberNames()) {
            const Json::Value& description = descriptions[language];
            if (description.isString() && !description.asString().empty()) {
                promotion.descriptions[language] = description.asString();
            }
        }
    }
    return promotion;
}

} // namespace

bkwt::ParameterMap MakePromotionsRequest(const CreationSettings& settings) {
    bkwt::ParameterMap pairs;
    pairs["action"] = "get_promos";
    pairs["v"] = "2.0";
    pairs["app"] = settings.appCode;
    pairs["udid"] = settings.udid;
    return pairs;
}

bool ParsePromotions(std::string_view text, std::vector<StorePromotion>& promotions, std::size_t maxCount) {
    Json::Value root;
    if (!ReadPromotionsJson(text, root)) {
        return false;
    }
    // Valid JSON without a "promo_tags" array counts as an answer with no promotions, not as a
    // failure. The object test comes first because looking up a member by name needs an object.
    if (!root.isObject() || !root["promo_tags"].isArray()) {
        return true;
    }
    const Json::Value& tags = root["promo_tags"];
    for (const Json::Value& element : tags) {
        if (!element.isObject()) {
            continue;
        }
        // Skipped elements do not use up the cap: with maxCount 2, the array [object, 5, object,
        // object] keeps the first two objects and stops with the log line at the third. An array
        // holding exactly maxCount objects logs nothing.
        if (promotions.size() >= maxCount) {
            bkwt::Log(bkwt::LOG_MINOR, "Promotion list capped at %zu records", maxCount);
            break;
        }
        promotions.push_back(ReadPromotion(element));
    }
    return true;
}

} // namespace iap

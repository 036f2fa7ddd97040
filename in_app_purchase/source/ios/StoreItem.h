#pragma once

#include "bkwebtools/source/ObjectArray.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace iap {

// One purchasable item: its attributes by name, in three kinds. The catalogue gives "id", "amount",
// "virtual_cash_type" and "price_promo_<currency>"; the platform store adds "title", "description",
// "localized_price", "locale" and "price"; the merge adds "localized_regular_price". Look-ups never add.
class StoreItem {
public:
    void SetString(const std::string& name, const std::string& value) { m_strings[name] = value; }
    void SetInt(const std::string& name, int32_t value) { m_integers[name] = value; }
    void SetNumber(const std::string& name, double value) { m_numbers[name] = value; }

    // The text attribute; null when absent.
    const char* GetString(const char* name) const;
    // The integer attribute; 0 when absent (a null name reads as the empty name).
    int32_t GetInt(const char* name) const;
    // The number attribute, when present.
    bool GetNumber(const char* name, double& value) const;
    bool HasString(const char* name) const { return GetString(name) != nullptr; }

    const char* GetId() const { return GetString("id"); }
    const char* GetTitle() const { return GetString("title"); }
    const char* GetLocalizedPrice() const { return GetString("localized_price"); }
    const char* GetLocale() const { return GetString("locale"); }

    // Logs every attribute at INFO: texts, then integers, then numbers, each in name order.
    void Print() const;

private:
    std::map<std::string, std::string, std::less<>> m_strings;
    std::map<std::string, int32_t, std::less<>> m_integers;
    std::map<std::string, double, std::less<>> m_numbers;
};

// Items are shared: an array handed out keeps its items readable after the store refreshes its catalogue.
using StoreItemPtr = std::shared_ptr<const StoreItem>;
using StoreItemArray = bkwt::ObjectArray<StoreItemPtr>;
using StoreItemArrayRef = bkwt::ObjectArrayRef<StoreItemPtr>;

} // namespace iap

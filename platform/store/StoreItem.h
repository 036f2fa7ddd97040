#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace iap {

// One product of the store: its text fields by key ("id", "title", "localized_price", "locale",
// "virtual_cash_type", "amount", ...).
class StoreItem {
public:
    void Set(const std::string& key, const std::string& value) { m_fields[key] = value; }
    // The text of the key; null when the item has none.
    const char* GetString(const std::string& key) const;
    // The integer of the key; 0 when the item has none or it is not a whole number.
    int32_t GetInt(const std::string& key) const;
    const char* GetId() const { return GetString("id"); }

private:
    std::map<std::string, std::string> m_fields;
};

// A purchase that has ended: its status (positive when it went through, negative when it failed) and the
// bought item's fields ("id", "virtual_cash_type", "amount").
struct StoreTransactionInfo {
    int32_t status = 0;
    StoreItem item;
};

} // namespace iap

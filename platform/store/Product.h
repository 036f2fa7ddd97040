#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace iap {

// One product as the platform store describes it: its text fields by key ("id", "title", "description",
// "localized_price", "locale", "price", ...).
class Product {
public:
    void Set(const std::string& key, const std::string& value) { m_fields[key] = value; }
    // The text of the key; null when the item has none.
    const char* GetString(const std::string& key) const;
    // The integer of the key; 0 when the item has none or it is not a whole number.
    int32_t GetInt(const std::string& key) const;
    const char* GetId() const { return GetString("id"); }
    const std::map<std::string, std::string>& GetFields() const { return m_fields; }

private:
    std::map<std::string, std::string> m_fields;
};

} // namespace iap

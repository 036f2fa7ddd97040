/*
 * Looks up and logs an item's attributes, kept in three separate maps by kind. A name set as a
 * number is not found by GetString or GetInt.
 */
#include "in_app_purchase/source/ios/StoreItem.h"

#include "bkwebtools/source/Log.h"

#include <string_view>

namespace iap {

namespace {

// Building a string_view from null is undefined, so null becomes the empty name.
std::string_view NameOf(const char* name) {
    return name != nullptr ? std::string_view(name) : std::string_view();
}

} // namespace

// The pointer leads into the stored text: it is good until that attribute is set again or the item
// is destroyed.
const char* StoreItem::GetString(const char* name) const {
    const auto found = m_strings.find(NameOf(name));
    return found != m_strings.end() ? found->second.c_str() : nullptr;
}

// A stored 0 and an absent attribute look the same here.
int32_t StoreItem::GetInt(const char* name) const {
    const auto found = m_integers.find(NameOf(name));
    return found != m_integers.end() ? found->second : 0;
}

// On false, value keeps what the caller put in it.
bool StoreItem::GetNumber(const char* name, double& value) const {
    const auto found = m_numbers.find(NameOf(name));
    if (found == m_numbers.end()) {
        return false;
    }
    value = found->second;
    return true;
}

void StoreItem::Print() const {
    for (const auto& [name, value] : m_strings) {
        bkwt::Log(bkwt::LOG_INFO, "\t%s = %s", name.c_str(), value.c_str());
    }
    for (const auto& [name, value] : m_integers) {
        bkwt::Log(bkwt::LOG_INFO, "\t%s = %d", name.c_str(), value);
    }
    for (const auto& [name, value] : m_numbers) {
        bkwt::Log(bkwt::LOG_INFO, "\t%s = %f", name.c_str(), value);
    }
}

} // namespace iap

/*
 * Looks up a product's text fields by key, handing out pointers into its own map, and reads one as
 * an integer.
 */
#include "platform/store/Product.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace iap {

const char* Product::GetString(const std::string& key) const {
    const auto found = m_fields.find(key);
    return found != m_fields.end() ? found->second.c_str() : nullptr;
}

int32_t Product::GetInt(const std::string& key) const {
    const char* text = GetString(key);
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The range test matters where long has 64 bits: 3000000000 gives 0 there.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

} // namespace iap

// The user defaults' file from arbitrary bytes: whatever values it yields are written back as the file's
// text and read again unchanged.
#include "FuzzProperty.h"
#include "platform/app/NSUserDefaults.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using platform::app::NSUserDefaults;

// Equal values; a number that is not a number equals itself.
bool SameDefaultsValue(const NSUserDefaults::Value& a, const NSUserDefaults::Value& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const double* real = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        return (std::isnan(*real) && std::isnan(other)) || *real == other;
    }
    return a == b;
}

} // namespace

int FuzzUserDefaults(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const auto values = NSUserDefaults::parseText(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = NSUserDefaults::parseText(NSUserDefaults::formatText(values));
    RequireProperty(again.size() == values.size(), "every value is written back");
    for (const auto& [key, value] : values) {
        const auto found = again.find(key);
        RequireProperty(found != again.end() && SameDefaultsValue(found->second, value), "a value reads back");
    }
    return 0;
}

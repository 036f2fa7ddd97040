// The cloud's stored texts from arbitrary bytes: the key-value store's file reads into values that write back
// and read again unchanged, and every line taken as a version file's name gives -1 or the number its name
// spells, never more than a long holds.
#include "FuzzProperty.h"
#include "platform/cloud/NSFileVersion.h"
#include "platform/cloud/NSUbiquitousKeyValueStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzCloudStore(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    using platform::cloud::NSUbiquitousKeyValueStore;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto values = NSUbiquitousKeyValueStore::parseText(text);
    RequireProperty(NSUbiquitousKeyValueStore::parseText(NSUbiquitousKeyValueStore::formatText(values)) == values,
                    "stored values read back unchanged");

    std::string_view lines(text);
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string name(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const long number = platform::cloud::NSFileVersion::versionNumberOfName(name);
        RequireProperty(number >= -1, "a version number is -1 or at least 0");
        if (number >= 0) {
            // The digits before the extension, without leading zeros, are the number.
            const std::string digits = name.substr(0, name.rfind('.'));
            const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
            const std::string spelled = number == 0 ? std::string() : std::to_string(number);
            RequireProperty(digits.substr(first) == spelled, "the number is the one the name spells");
        }
    }
    return 0;
}

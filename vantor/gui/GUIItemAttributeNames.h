#pragma once

#include <cstdint>
#include <string>

namespace vantor::gui {

// Names of per-item attributes in GUI layout files: the prefix, the item's decimal index, then the suffix
// ("text0", "Item1Text", ...).
std::string itemAttributeName(const char* prefix, uint32_t index, const char* suffix = "");

// The older naming, still read: the prefix followed by one character of code index mod 256 and the suffix, where
// a 0 character ends the name (so item 0's names are the bare prefix and the names repeat every 256 items).
std::string oldItemAttributeName(const char* prefix, uint32_t index, const char* suffix = "");

// Names in the form a file uses: the older one when it holds item 0 under the bare prefix.
class ItemAttributeNaming {
public:
    static constexpr uint32_t kOldNamingLimit = 256; // past this the older names repeat

    explicit ItemAttributeNaming(bool oldNames) : OldNames(oldNames) {}
    std::string operator()(const char* prefix, uint32_t index, const char* suffix = "") const {
        return OldNames ? oldItemAttributeName(prefix, index, suffix) : itemAttributeName(prefix, index, suffix);
    }
    // How many items can be told apart in this naming.
    uint32_t limit() const { return OldNames ? kOldNamingLimit : UINT32_MAX; }

private:
    bool OldNames;
};

} // namespace vantor::gui

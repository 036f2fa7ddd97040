/*
 * Builds the attribute names of numbered items, in the decimal and the older one-character form.
 */
#include "vantor/gui/GUIItemAttributeNames.h"

namespace vantor::gui {

std::string itemAttributeName(const char* prefix, uint32_t index, const char* suffix) {
    return prefix + std::to_string(index) + suffix;
}

std::string oldItemAttributeName(const char* prefix, uint32_t index, const char* suffix) {
    std::string name = prefix;
    // Indices 65 and 321 both give 'A'.
    const char code = static_cast<char>(index % 256);
    if (code != '\0') {
        name.push_back(code);
        name += suffix;
    }
    return name;
}

} // namespace vantor::gui

/*
 * Turns a node's user-data text into a detail priority and weighs it against the device's detail
 * level to decide whether the node is dropped. Missing text, a missing key and missing device
 * options each end in keeping the node.
 */
#include "Scene/NodePriority.h"

#include "Device/DeviceOptions.h"

#include <string_view>

int ParseNodePriority(const char* text) {
    if (text == nullptr) {
        return ENP_HIGH;
    }
    // The value is read in place, so a text of any length is safe.
    constexpr std::string_view key = "prio=";
    const std::string_view all(text);
    // Searching from the end lets the last key win: "prio=low prio=medium" gives medium.
    const size_t found = all.rfind(key);
    if (found == std::string_view::npos) {
        return ENP_HIGH;
    }
    const std::string_view value = all.substr(found + key.size());
    if (value.starts_with("low")) {
        return ENP_LOW;
    }
    if (value.starts_with("medium")) {
        return ENP_MEDIUM;
    }
    return ENP_HIGH;
}

bool IsRemovedAtDetailLevel(const char* text) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    const int level = options != nullptr ? options->detailsLevel : 0;
    switch (ParseNodePriority(text)) {
    case ENP_MEDIUM:
        return level > 1;
    case ENP_LOW:
        return level > 0;
    default:
        return false;
    }
}

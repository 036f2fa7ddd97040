#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace slim {
class XmlNode;
}

namespace bkot {

// How a tracking event is queued: 0 normal, 1 priority (urgent), 2 batchable.
enum class ETrackingEventKind : int32_t { Normal = 0, Priority = 1, Batchable = 2 };

struct STrackingEventText {
    std::string text;
    ETrackingEventKind kind = ETrackingEventKind::Normal;
};

// The JSON text of one event, shaped by its definition (an element of "eventParameters.xml" whose child
// elements name the values in order): "type", "ts" and "token" (placeholders that the sender fills) and
// "data" with "ver" (the version), one member per named value and, for a batchable definition, "count"
// 0. Written as jsoncpp's styled stream writer writes it with a tab as indentation: members in name
// order, each as its quoted name, " : " and the value (the batch counting relies on that spacing).
STrackingEventText BuildTrackingEventText(const slim::XmlNode& definition, int32_t type, const std::string& version,
                                          std::span<const int32_t> values, int32_t urgent);

} // namespace bkot

#include "bkot/TrackingEventText.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <json/json.h>

#include <sstream>

namespace bkot {

STrackingEventText BuildTrackingEventText(const slim::XmlNode& definition, int32_t type, const std::string& version,
                                          std::span<const int32_t> values, int32_t urgent) {
    Json::Value root(Json::objectValue);
    root["type"] = type;
    root["ts"] = "INSERT_TS_HERE";
    root["token"] = "INSERT_TOKEN_HERE";
    Json::Value data(Json::objectValue);
    data["ver"] = version;
    // The i-th child element names the i-th value; values without one are left out.
    std::size_t index = 0;
    for (const auto& child : definition.children()) {
        if (index == values.size()) {
            break;
        }
        if (child->type() == slim::XmlNode::kElement) {
            data[child->value] = values[index++];
        }
    }
    STrackingEventText event;
    const slim::XmlAttribute* batchable = definition.findAttribute("batchable");
    if (batchable != nullptr && (batchable->value == "true" || batchable->value == "TRUE")) {
        data["count"] = 0;
        event.kind = ETrackingEventKind::Batchable;
    } else {
        event.kind = urgent == 1 ? ETrackingEventKind::Priority : ETrackingEventKind::Normal;
    }
    root["data"] = data;
    std::ostringstream out;
    out << root;
    event.text = out.str();
    return event;
}

} // namespace bkot

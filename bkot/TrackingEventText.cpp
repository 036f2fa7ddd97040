#include "bkot/TrackingEventText.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <json/json.h>

#include <sstream>

namespace bkot {

void STrackingEventValues::Append(const TrackingValue& value) {
    if (count == kMaxValues) {
        return;
    }
    if (value.IsText()) {
        texts[static_cast<std::size_t>(count)] = value.Text();
        textMask |= 1u << count;
    } else {
        values[count] = value.Number();
    }
    ++count;
}

void STrackingEventValues::Append(int32_t number) {
    if (count < kMaxValues) {
        values[count++] = number;
    }
}

STrackingEventText BuildTrackingEventText(const slim::XmlNode& definition, int32_t type, const std::string& version,
                                          const STrackingEventValues& values, int32_t urgent) {
    Json::Value root(Json::objectValue);
    root["type"] = type;
    root["ts"] = "INSERT_TS_HERE";
    root["token"] = "INSERT_TOKEN_HERE";
    Json::Value data(Json::objectValue);
    data["ver"] = version;
    // The i-th child element names the i-th value; values without one are left out.
    // Values the caller did not give are 0.
    int index = 0;
    for (const auto& child : definition.children()) {
        if (index == STrackingEventValues::kMaxValues) {
            break;
        }
        if (child->type() != slim::XmlNode::kElement) {
            continue;
        }
        if (values.IsText(index)) {
            data[child->value] = values.texts[static_cast<std::size_t>(index)];
        } else {
            data[child->value] = values.values[index];
        }
        ++index;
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

/*
 * Stores the values of a tracking event and writes the event as JSON. Numbers sit in a fixed
 * array, while texts live in a separate block allocated on the first text, with a mask telling
 * which values are texts. BuildTrackingEventText pairs the values with the child elements of the
 * definition and picks how the event is queued.
 */
#include "bkot/TrackingEventText.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <json/json.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace bkot {

STrackingEventValues::STrackingEventValues(const STrackingEventValues& other) {
    *this = other;
}

STrackingEventValues& STrackingEventValues::operator=(const STrackingEventValues& other) {
    if (this != &other) {
        std::copy(std::begin(other.values), std::end(other.values), std::begin(values));
        // The text block is duplicated, so the two objects never share texts.
        texts = other.texts != nullptr ? std::make_unique<STrackingEventTexts>(*other.texts) : nullptr;
    }
    return *this;
}

void STrackingEventValues::Set(int index, const TrackingValue& value) {
    if (index < 0 || index >= kMaxValues) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (value.IsText()) {
        if (texts == nullptr) {
            texts = std::make_unique<STrackingEventTexts>();
        }
        texts->texts[slot] = value.Text();
        // For index 3 this sets bit 3, adding 8 to the mask. The number is zeroed so that no old
        // one remains beside the text.
        texts->mask |= 1u << index;
        values[index] = 0;
        return;
    }
    values[index] = value.Number();
    if (texts != nullptr) {
        // A number replaces an earlier text: without clearing the bit, IsText would still report
        // one. The block itself is kept for later texts.
        texts->texts[slot].clear();
        texts->mask &= ~(1u << index);
    }
}

bool STrackingEventValues::IsText(int index) const {
    return texts != nullptr && index >= 0 && index < kMaxValues && (texts->mask >> index & 1u) != 0;
}

const std::string& STrackingEventValues::Text(int index) const {
    // Static, so the returned reference stays valid when there is no text.
    static const std::string kNone;
    return IsText(index) ? texts->texts[static_cast<std::size_t>(index)] : kNone;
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
        // Only elements advance index; whitespace or comments between them do not shift the
        // pairing of names and values.
        if (child->type() != slim::XmlNode::kElement) {
            continue;
        }
        if (values.IsText(index)) {
            data[child->value] = values.Text(index);
        } else {
            data[child->value] = values.values[index];
        }
        ++index;
    }
    STrackingEventText event;
    const slim::XmlAttribute* batchable = definition.findAttribute("batchable");
    // Only these two spellings count, so "True" is not batchable. A batchable event ignores
    // urgent, and for others only the exact value 1 gives priority.
    if (batchable != nullptr && (batchable->value == "true" || batchable->value == "TRUE")) {
        data["count"] = 0;
        event.kind = ETrackingEventKind::Batchable;
    } else {
        event.kind = urgent == 1 ? ETrackingEventKind::Priority : ETrackingEventKind::Normal;
    }
    // The assignment copies data, so it comes after the last member, including "count", has been
    // added.
    root["data"] = data;
    std::ostringstream out;
    out << root;
    event.text = out.str();
    return event;
}

} // namespace bkot

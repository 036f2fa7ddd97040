#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace slim {
class XmlNode;
}

namespace bkot {

// How a tracking event is queued: 0 normal, 1 priority (urgent), 2 batchable.
enum class ETrackingEventKind : int32_t { Normal = 0, Priority = 1, Batchable = 2 };

// One value of an event as the caller gives it: a number or a text (the store's events give an item id).
class TrackingValue {
public:
    TrackingValue(int32_t number) : m_number(number) {}
    TrackingValue(const char* text) : m_text(text != nullptr ? text : ""), m_isText(true) {}
    TrackingValue(std::string text) : m_text(std::move(text)), m_isText(true) {}

    bool IsText() const { return m_isText; }
    int32_t Number() const { return m_number; }
    const std::string& Text() const { return m_text; }

private:
    int32_t m_number = 0;
    std::string m_text;
    bool m_isText = false;
};

// The values of one event, in order: values[i] is the i-th number (0 for a text or an unused value), and
// texts[i] the i-th value's text when bit i of textMask is set.
struct STrackingEventValues {
    static constexpr int kMaxValues = 20;

    int32_t values[kMaxValues] = {};
    std::array<std::string, kMaxValues> texts;
    uint32_t textMask = 0;
    int32_t count = 0;

    bool IsText(int index) const { return (textMask >> index & 1u) != 0; }
    // Appends a value; values beyond the twentieth are ignored.
    void Append(const TrackingValue& value);
    void Append(int32_t number);
};

struct STrackingEventText {
    std::string text;
    ETrackingEventKind kind = ETrackingEventKind::Normal;
};

// The JSON text of one event, shaped by its definition (an element of "eventParameters.xml" whose child
// elements name the values in order): "type", "ts" and "token" (placeholders that the sender fills) and
// "data" with "ver" (the version), one member per named value (a number, or a string for a text value)
// and, for a batchable definition, "count" 0. Written as jsoncpp's styled stream writer writes it with a
// tab as indentation: members in name order, each as its quoted name, " : " and the value (the batch
// counting relies on that spacing).
STrackingEventText BuildTrackingEventText(const slim::XmlNode& definition, int32_t type, const std::string& version,
                                          const STrackingEventValues& values, int32_t urgent);

} // namespace bkot

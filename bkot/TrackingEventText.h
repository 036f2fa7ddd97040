#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// The texts of an event's text values; bit i of mask says value i is one.
struct STrackingEventTexts {
    uint32_t mask = 0;
    std::array<std::string, 20> texts;
};

// The values of one event, in order: values[i] is the i-th number (0 for a text or an unused value); the
// texts, when the event has any, live apart, so that an event of numbers stays small (the queue holds
// several to a block of its storage and a frame's events take nothing from the heap).
struct STrackingEventValues {
    static constexpr int kMaxValues = 20;

    int32_t values[kMaxValues] = {};
    std::unique_ptr<STrackingEventTexts> texts;

    STrackingEventValues() = default;
    STrackingEventValues(const STrackingEventValues& other);
    STrackingEventValues& operator=(const STrackingEventValues& other);
    STrackingEventValues(STrackingEventValues&&) noexcept = default;
    STrackingEventValues& operator=(STrackingEventValues&&) noexcept = default;
    ~STrackingEventValues() = default;

    // Sets value index (0 to 19; others are ignored).
    void Set(int index, const TrackingValue& value);
    bool IsText(int index) const;
    // The text of value index; empty for a number.
    const std::string& Text(int index) const;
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

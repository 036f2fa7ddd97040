#pragma once

#include <cstdint>
#include <memory>

namespace BKBaseLib {

// What a component of the back-end library reports: an integer code, meaningful together with the
// dispatcher that sends it. Events raised by components live only for the Dispatch call; a listener that
// keeps one clones it.
class BKXEvent {
public:
    explicit BKXEvent(int32_t type) : m_type(type) {}
    virtual ~BKXEvent() = default;
    BKXEvent(const BKXEvent&) = default;
    BKXEvent& operator=(const BKXEvent&) = default;

    int32_t GetType() const { return m_type; }
    // A plain event with this event's code only; kinds that must travel whole override it.
    virtual std::unique_ptr<BKXEvent> Clone() const { return std::make_unique<BKXEvent>(m_type); }

private:
    int32_t m_type = 0;
};

} // namespace BKBaseLib

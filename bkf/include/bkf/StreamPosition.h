#pragma once

#include <cstdint>

namespace bkf {

// A stream's size and current position.
class StreamPosition {
public:
    enum Origin : int { kStart = 0, kCurrent = 1, kEnd = 2 };

    void SetSize(int32_t size) { m_size = size; }
    int32_t GetSize() const { return m_size; }
    int32_t GetPosition() const { return m_position; }

    // Moves forward by the count and answers the position (a count of 0 only reads it).
    int32_t Advance(int32_t count) {
        if (count != 0) {
            m_position += count;
        }
        return m_position;
    }
    // From the start, the current position or the size (any other origin counts as current).
    bool Seek(int32_t offset, int origin) {
        if (origin == kStart) {
            m_position = 0;
        } else if (origin == kEnd) {
            m_position = m_size;
        }
        m_position += offset;
        return true;
    }
    // Moves forward and lets the size follow the position when it passes the end.
    int32_t AdvanceAndGrow(int32_t count) {
        m_position += count;
        if (m_size < m_position) {
            m_size = m_position;
        }
        return m_position;
    }

private:
    int32_t m_size = 0;
    int32_t m_position = 0;
};

} // namespace bkf

/*
 * Turns a sideways drag into a pixel offset and into Step calls on the subclass. PressForSweep
 * starts with no drag; FollowHeldSweep then serves the held frames and ReturnReleasedSweep the
 * released ones, taking over m_offset where the press left it. A completed sweep puts m_offset
 * back to 0 on either path.
 */
#include "HUD/CSweepControl.h"

#include <algorithm>

CSweepControl::CSweepControl(int32_t x, int32_t y, int32_t soundKind) : CButton(x, y, soundKind, -1) {
    // A release anywhere ends a press as a tap.
    SetReleaseAnywhere(true);
}

void CSweepControl::Reset() {
    CButton::Reset();
    m_swept = 0;
    m_offset = 0;
}

int32_t CSweepControl::CheckedIndex() {
    if (!HasSelection()) {
        m_index = -1;
    }
    return m_index;
}

int32_t CSweepControl::Wrapped(int32_t index) const {
    const int32_t count = ItemCount();
    // In C++ -1 % 5 is -1, so the count is added before the second remainder: -1 gives 4.
    return ((index % count) + count) % count;
}

void CSweepControl::PressForSweep(Point point, const void* touch) {
    m_swept = 0;
    m_drag = Point{};
    StartPress(point, touch);
}

void CSweepControl::FollowHeldSweep(int32_t width) {
    m_offset = m_drag.x;
    if (m_offset <= width && m_offset >= -width) {
        return;
    }
    const int32_t direction = m_offset > width ? -1 : 1;
    // With a width of 100, a drag of 104 leaves 4 and moves the anchor on by 100, so their sum
    // stays the same.
    m_drag.x = static_cast<int16_t>(m_drag.x + direction * width);
    m_anchor.x = static_cast<int16_t>(m_anchor.x - direction * width);
    Step(direction);
    m_pressed = 0;
    m_offset = 0;
}

void CSweepControl::ReturnReleasedSweep(int32_t width, float speed) {
    if (m_offset == 0) {
        return;
    }
    const float step = speed * static_cast<float>(GetFrameTime());
    const auto moved = [this](float by) { return static_cast<int32_t>(static_cast<float>(m_offset) + by); };
    // With a threshold of 50 and a step of 9.6, an offset of 60 grows to 69 and one of 40 shrinks
    // to 30.
    if (m_offset >= m_threshold) {
        m_offset = moved(step);
        if (m_offset > width) {
            m_offset = 0;
            Step(-1);
        }
    } else if (m_offset >= 1) {
        m_offset = std::max(0, moved(-step));
    } else if (m_offset <= -m_threshold) {
        m_offset = moved(-step);
        if (m_offset < -width) {
            m_offset = 0;
            Step(1);
        }
    } else {
        m_offset = std::min(0, moved(step));
    }
}

/*
 * Turns a touch point into a drag offset from the anchor, with switched-off axes held at zero, and
 * from that offset places the knob. Outputs go out as stick move events.
 */
#include "HUD/CAxisDragControl.h"

#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"

#include <cmath>
#include <cstdlib>

CAxisDragControl::CAxisDragControl(int32_t x, int32_t y) : CButton(x, y, 1, -1) {}

CAxisDragControl::~CAxisDragControl() {
    SetEnabled(false);
}

// Bit 1 of the mask value allows x and bit 2 allows y. Switching an axis off in mid-drag drops its
// offset at once; switching it on again leaves 0 until the next DragTo.
void CAxisDragControl::ApplyAxisMask() {
    if ((m_axisMask & 1) == 0) {
        m_drag.x = 0;
    }
    if ((m_axisMask & 2) == 0) {
        m_drag.y = 0;
    }
}

void CAxisDragControl::SetAxes(uint32_t bits, bool on) {
    m_axisMask = on ? m_axisMask | bits : m_axisMask & ~bits;
    ApplyAxisMask();
}

void CAxisDragControl::DragTo(Point point) {
    m_drag = Point{static_cast<int16_t>(point.x - m_anchor.x), static_cast<int16_t>(point.y - m_anchor.y)};
    ApplyAxisMask();
}

void CAxisDragControl::PostStickMove(int32_t eventId) const {
    EvStickMove move(eventId);
    move.x = OutputX();
    move.y = OutputY();
    PostControlEvent(move);
}

bool CAxisDragControl::LoadLayoutUnlocked(vantor::io::IReadFile& file) {
    const uint8_t locked = m_layoutLocked;
    m_layoutLocked = 0;
    const bool loaded = CButton::LoadLayout(file);
    // Put back whether or not the load succeeded.
    m_layoutLocked = locked;
    return loaded;
}

void CAxisDragControl::PlaceKnob() {
    const int32_t dx = m_drag.x;
    const int32_t dy = m_drag.y;
    int32_t length = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (length > kKnobRange) {
        length = kKnobRange;
    }
    // A level drag is handled apart, since the ratio below divides by dy.
    if (dy == 0) {
        m_knobX = dx >= 1 ? m_x + length : m_x - length;
        m_knobY = m_y;
        return;
    }
    // Along the drag's direction: with t = |dx| / |dy|, the y step s solves s² (1 + t²) = length².
    const double t = static_cast<double>(std::abs(dx)) / static_cast<double>(std::abs(dy));
    // A drag of (30, 40) has t = 0.75: at length 50, s is 40 and the x step 30; cut to 25, they
    // are 20 and 15.
    const double s = std::sqrt(static_cast<double>(length * length) / (1.0 + t * t));
    const auto stepX = static_cast<int32_t>(t * s);
    const auto stepY = static_cast<int32_t>(s);
    m_knobX = dx < 1 ? m_x - stepX : m_x + stepX;
    m_knobY = dy <= 0 ? m_y - stepY : m_y + stepY;
}

float CAxisDragControl::KnobOutput(int32_t offset) {
    if (std::abs(offset) <= kKnobRange) {
        return static_cast<float>(offset) / static_cast<float>(kKnobRange);
    }
    return offset < 0 ? -1.0f : 1.0f;
}

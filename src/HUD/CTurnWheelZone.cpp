/*
 * Turns one finger sliding on a ring around the bottom-right corner into stick events. A press
 * inside the ring claims the finger, and moves and ends count only for that touch. PostInput takes
 * no arguments: it reads the squared distance stored by MeasureRing and the point and step stored
 * by the touch handlers, so these must be set before it runs.
 */
#include "HUD/CTurnWheelZone.h"

#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSprite.h"
#include "HUD/ControlEvents.h"
#include "HUD/ControlSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kOuterRadius = 195;
// Squared distances from the corner: the ring, the inner speed band and the outer speed band.
constexpr float kRingInner = 75.0f * 75.0f;
constexpr float kRingOuter = 195.0f * 195.0f;
constexpr float kSlowBandOuter = 115.0f * 115.0f;
constexpr float kFastBandInner = 155.0f * 155.0f;
constexpr float kWheelDegreesPerRadian = 57.2957763671875f;
// Below this angle, and above the right angle less it, the wheel holds a full turn.
constexpr float kEndAngle = 15.0f;
constexpr float kTurnPerDegree = 0.75f;

// The angle in degrees of the corner-to-point vector above the corner's row; a point on the corner's column
// (no horizontal distance) stands straight up, at 90 degrees.
float AngleFromCorner(int32_t x, int32_t y) {
    // Both distances are taken without sign: 100 across and 100 up give 45 degrees.
    const int32_t across = std::abs(ScreenWidth - x);
    const int32_t up = std::abs(ScreenHeight - y);
    if (across == 0) {
        return 90.0f;
    }
    return std::atan(static_cast<float>(up) / static_cast<float>(across)) * kWheelDegreesPerRadian;
}

} // namespace

CTurnWheelZone::CTurnWheelZone() : CTouchZone(0) {
    // The square only preselects presses; its far corner lies beyond the ring and its near corner
    // in the hole, and MeasureRing turns both away.
    m_touchRect =
        Rect{static_cast<int16_t>(ScreenWidth - kOuterRadius), static_cast<int16_t>(ScreenHeight - kOuterRadius),
             static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)};
    RegisterTouchListener(CRootTouchZone::Get(), this);
    m_enabled = 1;
}

CTurnWheelZone::~CTurnWheelZone() {
    UnregisterTouchListener(CRootTouchZone::Get(), this);
}

bool CTurnWheelZone::MeasureRing(Point point) {
    const int32_t dx = ScreenWidth - point.x;
    const int32_t dy = ScreenHeight - point.y;
    m_distanceSquared = static_cast<float>(dx * dx + dy * dy);
    return m_distanceSquared > kRingInner && m_distanceSquared < kRingOuter;
}

void CTurnWheelZone::OnTouchBegan(Point point, const void* touch) {
    if (m_tracking != 0) {
        return;
    }
    if (!MeasureRing(point)) {
        return;
    }
    m_tracking = 1;
    m_touch = touch;
    m_last = point;
    m_step = Point{};
    PostInput();
}

void CTurnWheelZone::OnTouchMoved(Point point, const void* touch) {
    // Moves are offered to every registered control, so the touch's identity tells the claimed
    // finger from another.
    if (m_tracking == 0 || m_touch != touch) {
        return;
    }
    // Off the ring m_last stays where it was, so the first step after the finger's return spans
    // the whole gap.
    if (!MeasureRing(point)) {
        m_step = Point{};
        return;
    }
    m_step = Point{static_cast<int16_t>(point.x - m_last.x), static_cast<int16_t>(point.y - m_last.y)};
    m_last = point;
    PostInput();
}

void CTurnWheelZone::OnTouchEnded(Point /*point*/, const void* touch) {
    EndTouch(touch);
}

void CTurnWheelZone::OnTouchCancelled(Point /*point*/, const void* touch) {
    EndTouch(touch);
}

void CTurnWheelZone::EndTouch(const void* touch) {
    if (m_tracking == 0 || m_touch != touch) {
        return;
    }
    m_tracking = 0;
    m_step = Point{};
    PostRelease();
}

void CTurnWheelZone::PostInput() {
    // OnTouchMoved has already put the new point in m_last, so a is the angle now and b the angle
    // one equal step further on. After a press the step is zero and the two are equal.
    const float a = AngleFromCorner(m_last.x, m_last.y);
    const float b = AngleFromCorner(m_last.x + m_step.x, m_last.y + m_step.y);
    float speed = 0.0f;
    // A distance of 95 gives (95 - 115) / 40 = -0.5 and one of 175 gives 0.5.
    if (m_distanceSquared > kRingInner && m_distanceSquared < kSlowBandOuter) {
        speed = (std::sqrt(m_distanceSquared) - 115.0f) / 40.0f;
    } else if (m_distanceSquared > kFastBandInner && m_distanceSquared < kRingOuter) {
        speed = (std::sqrt(m_distanceSquared) - 155.0f) / 40.0f;
    }
    const float endHigh = 90.0f - kEndAngle;
    if (a < kEndAngle && b < kEndAngle) {
        EvStickMove hold(EVENT_STICK_MOVE);
        hold.x = -1.0f;
        hold.y = -speed;
        PostControlEvent(hold);
        return;
    }
    // Any input but the low-end hold releases first, so an earlier hold ends before a turn; the
    // high-end hold is released and posted anew on each call.
    PostRelease();
    if (a > endHigh && b > endHigh) {
        EvStickMove hold(EVENT_STICK_MOVE);
        hold.x = 1.0f;
        hold.y = -speed;
        PostControlEvent(hold);
        return;
    }
    // With a at 70 and b at 80, b is clamped to 75 and the turn is 5 * 0.75 = 3.75. The holds
    // leave m_turn unchanged.
    m_turn = (std::clamp(b, kEndAngle, endHigh) - std::clamp(a, kEndAngle, endHigh)) * kTurnPerDegree;
    EvStickMove turn(EVENT_STICK_MOVE_3);
    turn.x = m_turn;
    turn.y = speed;
    PostControlEvent(turn);
}

void CTurnWheelZone::PostRelease() {
    PostControlEvent(EvStickReleased(EVENT_STICK_RELEASED));
}

void CTurnWheelZone::SetEnabled(bool enabled) {
    if (enabled) {
        RegisterTouchListener(CRootTouchZone::Get(), this);
    } else {
        UnregisterTouchListener(CRootTouchZone::Get(), this);
    }
    m_enabled = enabled ? 1 : 0;
}

void CTurnWheelZone::Paint(int32_t alpha) {
    if (CSprite* sheet = FindControlSheet(kSheet)) {
        sheet->PaintFrame(0, static_cast<float>(ScreenWidth), static_cast<float>(ScreenHeight), 0, alpha);
    }
}

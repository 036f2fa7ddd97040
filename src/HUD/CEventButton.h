#pragma once

#include "HUD/CButton.h"

#include <cstdint>

// An on-screen button that posts one event when pressed and another when released (fire: 29 and 30; the
// second fire action: 31 and 32), and posts the finger's way as look deltas (event 11) while the pressing
// finger slides, each move measured from the one before. In edit mode the slide moves the button instead. Drawn
// from the controls sheet: frames 31/32 for the second fire action, 0/2 for any other.
class CEventButton : public CButton {
public:
    static constexpr int32_t kSecondFirePressId = 31;

    CEventButton(int32_t x, int32_t y, int32_t pressEventId, int32_t releaseEventId);

    // The touch rectangle's size in pixels, centred on the frame's rectangle; -1 keeps the frame's size.
    void SetTouchSize(int32_t width, int32_t height);

    void OnTouchMoved(Point point, const void* touch) override;
    void Paint(int32_t alpha) override;
    void OnPress() override;
    void OnDrag() override;
    void OnRelease() override;
    void UpdateTouchRect() override;

    int32_t GetPressEventId() const { return m_pressEventId; }
    int32_t GetReleaseEventId() const { return m_releaseEventId; }
    // The frames drawn at rest and while pressed.
    int32_t GetIdleFrame() const;
    int32_t GetPressedFrame() const;

private:
    int32_t m_pressEventId = 0;
    int32_t m_releaseEventId = 0;
    int32_t m_touchWidth = -1;
    int32_t m_touchHeight = -1;
};

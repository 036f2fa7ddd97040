#pragma once

#include <cstdint>

// Base of everything that receives touches. So far the touch entry points and the per-frame hook that
// the touch drain calls; rectangles, priorities and the controls come with the touch controls.
class CTouchZone {
public:
    struct Point {
        int16_t x = 0;
        int16_t y = 0;
    };

    CTouchZone() = default;
    CTouchZone(const CTouchZone&) = delete;
    CTouchZone& operator=(const CTouchZone&) = delete;
    virtual ~CTouchZone() = default;

    virtual void OnTouchBegan(Point /*point*/, const void* /*touch*/) {}
    virtual void OnTouchMoved(Point /*point*/, const void* /*touch*/) {}
    virtual void OnTouchEnded(Point /*point*/, const void* /*touch*/) {}
    // Called once per frame before the touches of that frame.
    virtual void OnFrame() {}
    // A muted zone stays where it is but takes no presses (a screen over the level mutes its controls).
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

private:
    bool m_active = true;
};

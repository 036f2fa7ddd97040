#pragma once

#include "HUD/CTouchZone.h"

#include <cstdint>

// A ring around the bottom-right corner of the screen, 75 to 195 pixels from it, that turns the view and sets
// a speed. Sliding along the ring turns by 0.75 times the change of the angle seen from the corner (event 12,
// with the speed); near the ring's ends, below 15 or above 75 degrees, it holds a full turn instead (event 9).
// The distance from the corner gives the speed: -1 to 0 on the inner band (75 to 115 pixels), 0 to 1 on the
// outer (155 to 195), 0 between. One finger at a time; a finger leaving the ring keeps it but moves nothing.
class CTurnWheelZone : public CTouchZone {
public:
    // The ring's sheet, drawn by the wheel while the cache holds it.
    static constexpr const char* kSheet = "control.bsprite";

    // Registers itself with the screen on top and enables itself.
    CTurnWheelZone();
    ~CTurnWheelZone() override;

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;

    // Posts the turn and speed of the last step.
    virtual void PostInput();
    // Posts the release (event 10).
    virtual void PostRelease();
    // Registers or unregisters the wheel for touches.
    virtual void SetEnabled(bool enabled);

    // Frame 0 of the ring's sheet at the corner.
    void Paint(int32_t alpha);

    bool IsTracking() const { return m_tracking != 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    float GetTurn() const { return m_turn; }

private:
    void EndTouch(const void* touch);
    // Stores the squared distance of the point from the corner; true inside the ring.
    bool MeasureRing(Point point);

    uint8_t m_tracking = 0;
    const void* m_touch = nullptr;
    uint8_t m_enabled = 0;
    Point m_last;
    Point m_step;
    float m_distanceSquared = 0.0f;
    float m_turn = 0.0f;
};

#pragma once

#include "HUD/CAxisDragControl.h"
#include "HUD/CFlickDetector.h"

#include <cstdint>

// A thumb stick that appears where the thumb lands in its activation area (the left two fifths of the screen
// by default): the press moves it there and posts a zero move, the drag posts event 13 and the release 14,
// with the upward flick of the double-tap stick (16, 17). It fades in while held and out after the release,
// staying where it was; Reset sends it home to (60, 250) layout units. Setting its touch rectangle moves the
// activation area too.
class CFloatingStick : public CAxisDragControl {
public:
    static constexpr int32_t kHomeX = 60;
    static constexpr int32_t kHomeY = 250;

    CFloatingStick();

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    void Reset() override;
    void SetTouchRect(const Rect& rect) override;
    // Applies the stored place even while the layout is locked.
    bool LoadLayout(vantor::io::IReadFile& file) override;
    // Only once shown: fades by the frame's game milliseconds, places the knob and draws base and knob with
    // the opacity when faded is non-zero, else fully transparent.
    void Paint(int32_t faded) override;
    void OnDrag() override;
    void OnRelease() override;

    bool IsShown() const { return m_shown != 0; }
    int32_t GetOpacity() const { return m_opacity; }
    const Rect& GetActivationRect() const { return m_activationRect; }
    const CFlickDetector& GetFlick() const { return m_flick; }

private:
    void EndTouch(const void* touch);

    uint8_t m_shown = 0;
    Rect m_activationRect;
    int32_t m_opacity = 0;
    CFlickDetector m_flick;
};

#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <string>

class CFont;
class CSprite;

// A sprite tab sitting half off the left or the right edge of the screen (the match's chat tab). It fades in when
// shown and out when hidden (a finished fade-out leaves it unregistered, disabled and reset), draws its pressed
// frame while a finger holds it, and counts as activated for the one update after any release or cancel of its
// touch, wherever the finger was lifted. On the right edge its frame and its touch rectangle are mirrored. The
// sprite belongs to the sprite cache.
class CSideTabButton : public CButton {
public:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int32_t kNoLabel = -1;
    // The label's anchor bits: centred both ways.
    static constexpr int32_t kCentred = 0x22;

    // stringId kNoLabel draws no label; the label is drawn on the medium font, offset from the touch rectangle's
    // middle.
    CSideTabButton(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t stringId,
                   int32_t soundKind, int32_t anchor = kCentred, int32_t labelOffsetX = 0, int32_t labelOffsetY = 0);

    // Moves the tab to that edge (kLeft or kRight), which becomes its home; nothing for the current edge.
    void SetSide(int32_t side);
    int32_t GetSide() const { return m_side; }
    bool IsFlipped() const { return m_flipped; }
    const std::string& GetLabel() const { return m_label; }
    int32_t GetFadeAlpha() const { return m_alpha; }
    bool IsFadingIn() const { return m_fadingIn; }
    bool IsFadingOut() const { return m_fadingOut; }
    // Enabled and held by a finger.
    bool IsPressed() const { return IsEnabled() && CButton::IsPressed(); }

    // A press counts only inside the touch rectangle and while no finger holds the tab.
    void OnTouchBegan(Point point, const void* touch) override;
    // The holding finger lifted or cancelled anywhere: a release.
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    // A release becomes this update's activation; the tab plays no sound and keeps no clock.
    void Update() override;
    // Runs the fades by the frame time, then draws the frame (pressed while held) and the label.
    void Paint(int32_t alpha) override;
    // Shown: registered, enabled, fading in from 0. Hidden: fading out.
    void SetShown(bool shown) override;
    // The touch rectangle of the frame at the position, unmirrored.
    void UpdateTouchRect() override;
    void OnPress() override {}
    // Back to the home x.
    void OnRelease() override;

private:
    // The touch rectangle of the frame at the position, mirrored or not.
    void SetFrameTouchRect(bool mirrored);
    // Ends the holding touch as a release.
    void Release(const void* touch);
    // The fades' step; the alpha to draw with, or -1 when the fade-out has just ended.
    int32_t StepFades(int32_t alpha);

    CSprite* m_sprite;
    CFont* m_font;
    std::string m_label;
    int32_t m_frame;
    int32_t m_pressedFrame;
    int32_t m_anchor;
    int32_t m_labelOffsetX;
    int32_t m_labelOffsetY;
    int32_t m_alpha = 0;
    int32_t m_side = kLeft;
    bool m_flipped = false;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
};

// The chat board's name for the match's chat tab.
using CChatHudButton = CSideTabButton;

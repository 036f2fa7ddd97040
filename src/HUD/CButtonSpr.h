#pragma once

#include "HUD/CButton.h"

#include <string>

// An on-screen button drawn from two frames of a sprite sheet: its frame at rest, its frame while pressed and
// its text (-1 for none). A flipped button is drawn mirrored, for left-handed play.
class CButtonSpr : public CButton {
public:
    CButtonSpr(int32_t x, int32_t y, std::string sprite, int32_t frame, int32_t pressedFrame, int32_t textId = -1,
               int32_t soundKind = 0, int32_t value = 0)
        : CButton(x, y, soundKind, value), m_sprite(std::move(sprite)), m_frame(frame), m_pressedFrame(pressedFrame),
          m_textId(textId) {}

    const std::string& GetSprite() const { return m_sprite; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetPressedFrame() const { return m_pressedFrame; }
    void SetFrames(int32_t frame, int32_t pressedFrame) {
        m_frame = frame;
        m_pressedFrame = pressedFrame;
    }
    int32_t GetTextId() const { return m_textId; }
    void SetTextId(int32_t textId) { m_textId = textId; }
    bool IsFlipped() const { return m_flip; }
    void SetFlip(bool flip) { m_flip = flip; }
    // Shown or hidden (the fade comes with the sprite drawing).
    void SetShown(bool shown) override { m_shown = shown; }
    bool IsShown() const { return m_shown; }

private:
    std::string m_sprite;
    int32_t m_frame = 0;
    int32_t m_pressedFrame = 0;
    int32_t m_textId = -1;
    bool m_flip = false;
    bool m_shown = true;
};

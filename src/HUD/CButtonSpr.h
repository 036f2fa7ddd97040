#pragma once

#include "HUD/CButton.h"

#include <string>

class CFont;
class CSprite;

// An on-screen button drawn from two frames of a sprite sheet: its frame at rest, its frame while pressed and
// its text (a string id, or a short text of its own). Its touch rectangle covers both frames; a flipped button
// is drawn mirrored, for left-handed play. Shown and hidden, it fades in and out by the frame time; a pressed
// button with the additive look draws its rest frame and leaves its pressed frame to the screen's additive pass.
class CButtonSpr : public CButton {
public:
    // Text anchor flags of the font: 2 centres horizontally, 4 right-aligns, 1 left-aligns, 0x20 centres
    // vertically.
    static constexpr int32_t kDefaultTextAnchor = 34;

    CButtonSpr(int32_t x, int32_t y, std::string sprite, int32_t frame, int32_t pressedFrame, int32_t textId = -1,
               int32_t soundKind = 0, int32_t value = 0);

    const std::string& GetSprite() const { return m_sprite; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetPressedFrame() const { return m_pressedFrame; }
    // Both frames; the touch rectangle becomes the rest frame's with the current flip.
    void SetFrames(int32_t frame, int32_t pressedFrame);
    int32_t GetTextId() const { return m_textId; }
    // -1 clears the text.
    void SetTextId(int32_t textId) { m_textId = textId; }
    // Outlined labels draw their outline in the colour given.
    void SetOutlinedText(bool on, uint32_t colour) {
        m_outlinedText = on;
        m_outlineColour = colour;
    }
    bool IsOutlinedText() const { return m_outlinedText; }
    // A text of the button's own (it keeps a copy), drawn in place of the string id's.
    void SetOwnedText(const std::string& text) { m_ownedText = text; }
    const std::string& GetOwnedText() const { return m_ownedText; }
    void SetTextAnchor(int32_t anchor) { m_textAnchor = anchor; }
    void SetTextOffsets(int32_t x, int32_t y) {
        m_textOffsetX = x;
        m_textOffsetY = y;
    }
    // Replaces the font (the medium one by default); null keeps it.
    void SetFont(CFont* font);
    // The font the text is drawn with: the button's own, else the game's medium font.
    CFont* Font() const;
    bool IsFlipped() const { return m_flip; }
    // The touch rectangle becomes the rest frame's with the flip.
    void SetFlip(bool flip);
    // Shown: registered for touches, enabled and fading in. Hidden: fading out, and unregistered once faded.
    void SetShown(bool shown) override;
    bool IsShown() const { return m_shown; }
    int32_t GetFadeAlpha() const { return m_fadeAlpha; }
    // The additive pressed look: while pressed the rest frame is painted and the pressed one is queued for the
    // screen's additive pass.
    void SetPressedLookAdditive(bool on) { m_pressedLookAdditive = on ? 1 : 0; }

    // Fades, the frame (pressed or at rest) when visible, then the text, which shows even when not visible.
    void Paint(int32_t alpha) override;
    // The smallest rectangle holding the rest and the pressed frame at the position, by the draw offsets.
    void UpdateTouchRect() override;

protected:
    // The font's colours as they were before a paint replaced them with the button's.
    struct SFontColours {
        uint32_t color = 0;
        uint32_t gradient = 0;
        uint8_t usesGradient = 0;
        uint32_t outlineColour = 0;
        uint8_t outline = 0;
    };
    CSprite* Sheet() const;
    SFontColours ApplyFontColours(CFont& font) const;
    void RestoreFontColours(CFont& font, const SFontColours& saved) const;
    // The pressed frame, or the rest frame with the pressed one queued for the additive pass, at the position.
    void PaintFrames(int32_t alpha, bool pressedLook, uint32_t flip);
    // The text of a string id from the game's texts; empty for -1.
    static std::string TextOf(int32_t textId);

private:
    // The rest frame's rectangle at the position with the flip, by the draw offsets.
    void SetRestFrameTouchRect();
    // The alpha of this paint after the fades have advanced.
    int32_t AdvanceFades(int32_t alpha);
    void PaintText(int32_t alpha);

    std::string m_sprite;
    CFont* m_font = nullptr;
    int32_t m_frame = 0;
    int32_t m_pressedFrame = 0;
    int32_t m_textId = -1;
    int32_t m_textAnchor = kDefaultTextAnchor;
    int32_t m_textOffsetX = 0;
    int32_t m_textOffsetY = 0;
    bool m_flip = false;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
    int32_t m_fadeAlpha = 0;
    std::string m_ownedText;
    bool m_shown = true;
    bool m_outlinedText = false;
    uint32_t m_outlineColour = 0;
};

#pragma once

#include "HUD/CButton.h"

#include <memory>
#include <string>

class CSprite;
class CSpriteAnimPlayer;

// A button drawn by a sprite animation: one for idle, one while pressed and one for its activation, which is
// always seen to its end before the owner acts (WasActivated). While pressed or activating it takes no new
// activation; Cancel re-arms it at its home. Overlay frames may stand over it, with a text.
class CAnimButton : public CButton {
public:
    CAnimButton(int32_t x, int32_t y, CSprite* sprite, int32_t idleAnimation, int32_t pressedAnimation,
                int32_t activationAnimation, int32_t textId = -1, int32_t soundKind = 0,
                int32_t idleOverlayFrame = -1, int32_t pressedOverlayFrame = -1, int32_t value = 0);
    ~CAnimButton() override;

    // The activation animation shows and has ended.
    bool WasActivated() const override;
    void Update() override;
    void Paint(int32_t alpha) override;
    // Back home, idle, its rectangle from the idle animation's first frame, enabled.
    void Cancel() override;
    void StoreHome() override;

    int32_t GetAnimation() const;
    // The label's font kind instead of the big font (the medium one while the big one is not loaded).
    void SetFontKind(int32_t fontKind) { m_fontKind = fontKind; }
    // The label moved from the middle of the touch rectangle.
    void SetTextOffsets(int32_t x, int32_t y) {
        m_textOffsetX = x;
        m_textOffsetY = y;
    }
    const std::string& GetText() const { return m_text; }

private:
    void UpdateIdleTouchRect();

    std::unique_ptr<CSpriteAnimPlayer> m_player;
    int32_t m_idleAnimation = 0;
    int32_t m_pressedAnimation = 0;
    int32_t m_activationAnimation = 0;
    std::string m_text;
    int32_t m_idleOverlayFrame = -1;
    int32_t m_pressedOverlayFrame = -1;
    int32_t m_textOffsetX = 0;
    int32_t m_textOffsetY = 0;
    // -1: the big font when loaded, else the medium one.
    int32_t m_fontKind = -1;
};

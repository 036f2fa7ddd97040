/*
 * Uses the player's current animation as the button's state: idle, pressed or activating. Update
 * lets the base class handle clicks only in idle, then chooses the animation, moves the player to
 * the button and advances it. Update never leaves the activation animation; that takes Cancel,
 * which the owner can call after acting on WasActivated.
 */
#include "HUD/CAnimButton.h"

#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"

namespace {

constexpr int32_t kAnimButtonBigFont = 0;
constexpr int32_t kAnimButtonMediumFont = 1;
constexpr int32_t kAnimButtonTextAnchor = 34;
constexpr int kAnimButtonWholeText = 0x10000;

CFont* AnimButtonFont(int32_t fontKind) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return nullptr;
    }
    // A kind of zero or more is used as given, with no check that it is loaded; a negative one
    // picks the default.
    if (fontKind >= 0) {
        return sprites->GetFont(fontKind);
    }
    return sprites->IsFontLoaded(kAnimButtonBigFont) ? sprites->GetFont(kAnimButtonBigFont)
                                                     : sprites->GetFont(kAnimButtonMediumFont);
}

} // namespace

CAnimButton::CAnimButton(int32_t x, int32_t y, CSprite* sprite, int32_t idleAnimation, int32_t pressedAnimation,
                         int32_t activationAnimation, int32_t textId, int32_t soundKind, int32_t idleOverlayFrame,
                         int32_t pressedOverlayFrame, int32_t value)
    : CButton(x, y, soundKind, value), m_player(std::make_unique<CSpriteAnimPlayer>(x, y, sprite)),
      m_idleAnimation(idleAnimation), m_pressedAnimation(pressedAnimation), m_activationAnimation(activationAnimation),
      m_idleOverlayFrame(idleOverlayFrame), m_pressedOverlayFrame(pressedOverlayFrame) {
    m_text = GetLevelHostText(textId);
    m_player->SetAnim(idleAnimation);
    UpdateIdleTouchRect();
}

CAnimButton::~CAnimButton() = default;

int32_t CAnimButton::GetAnimation() const {
    return m_player->GetAnim();
}

// Taken from the idle animation whatever is showing, so pressed and activation pictures of another
// size do not change the touch area. Without a sprite the old rectangle stays.
void CAnimButton::UpdateIdleTouchRect() {
    const CSprite* sprite = m_player->GetSprite();
    if (sprite == nullptr) {
        return;
    }
    SSpriteRect rect;
    sprite->GetAFrameRect(rect, m_idleAnimation, 0, m_x, m_y, 0, 0, 0);
    SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
}

bool CAnimButton::WasActivated() const {
    return m_player->GetAnim() == m_activationAnimation && m_player->IsAnimEnded();
}

void CAnimButton::Update() {
    // Only an idle button turns a click into an activation.
    if (m_player->GetAnim() == m_idleAnimation) {
        CButton::Update();
    }
    m_player->x = m_x;
    m_player->y = m_y;
    // Activation is tested before the press, so it wins when both are set. After a press, the
    // first Update that finds m_pressed at zero only returns to idle; the base class's Update runs
    // again from the next one.
    if (IsActivated()) {
        m_player->SetAnim(m_activationAnimation);
    } else if (m_player->GetAnim() != m_activationAnimation) {
        m_player->SetAnim(m_pressed != 0 ? m_pressedAnimation : m_idleAnimation);
    }
    m_player->UpdateBy(GetFrameTime());
}

void CAnimButton::Cancel() {
    m_x = m_homeX;
    m_y = m_homeY;
    m_player->x = m_x;
    m_player->y = m_y;
    m_player->SetAnim(m_idleAnimation);
    // Must follow the return to the home position, from which the rectangle is computed.
    UpdateIdleTouchRect();
    SetEnabled(true);
}

void CAnimButton::StoreHome() {
    m_homeX = m_x;
    m_homeY = m_y;
}

void CAnimButton::Paint(int32_t /*alpha*/) {
    m_player->PaintAt(m_x + m_drawOffsetX, m_y + m_extraOffsetY, 255);
    CSprite* sprite = m_player->GetSprite();
    const int32_t overlay = m_pressed != 0 ? m_pressedOverlayFrame : m_idleOverlayFrame;
    if (overlay != -1 && sprite != nullptr) {
        sprite->PaintFrame(overlay, static_cast<float>(m_x), static_cast<float>(m_y), 0, 255);
    }
    CFont* font = AnimButtonFont(m_fontKind);
    if (m_text.empty() || font == nullptr) {
        return;
    }
    // The sum of both edges, halved when drawing, is the middle. Adding the overlay's width moves
    // the label right by half of it: edges 100 and 200 with a 40 wide overlay give 340 / 2 = 170
    // instead of 150. The idle overlay counts even while pressed, so the label does not jump.
    int32_t sumX = m_touchRect.x0 + m_touchRect.x1;
    if (m_idleOverlayFrame != -1 && sprite != nullptr) {
        SSpriteRect rect;
        sprite->GetFrameRect(rect, m_idleOverlayFrame, 0, 0, 0, 0, 0);
        sumX += rect.right - rect.left;
    }
    const bool highlighted = m_pressed != 0 || m_player->GetAnim() == m_activationAnimation;
    if (highlighted) {
        font->SetPalette(1);
    }
    font->DrawString(m_text.c_str(), m_textOffsetX + sumX / 2, m_textOffsetY + (m_touchRect.y0 + m_touchRect.y1) / 2,
                     kAnimButtonTextAnchor, 255, 0, kAnimButtonWholeText, nullptr, false);
    // The palette belongs to the font, which other texts share, so it must be put back.
    if (highlighted) {
        font->SetPalette(0);
    }
}

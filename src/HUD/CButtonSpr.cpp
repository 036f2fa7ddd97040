/*
 * Draws a button from sprite sheet frames and a label, and derives its touch area from the same
 * frames. Each Paint sets the font's colours, advances any fade, draws the frame, then the text,
 * and puts the font back as it was. Fades move on only through Paint, and the end of a fade-out is
 * what disables the button. The label is placed by the touch rectangle, so that rectangle must be
 * recomputed when the frames, the flip or the draw offsets change.
 */
#include "HUD/CButtonSpr.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Level/ILevelHost.h"
#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include <algorithm>

namespace {

constexpr int32_t kButtonFontKind = 1;
constexpr float kTextScrollSpeed = -0.05f;
constexpr int kWholeButtonText = 0x10000;

CTouchZone::Rect ToTouchRect(const SSpriteRect& rect) {
    return CTouchZone::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

CButtonSpr::CButtonSpr(int32_t x, int32_t y, std::string sprite, int32_t frame, int32_t pressedFrame,
                       int32_t textId, int32_t soundKind, int32_t value)
    : CButton(x, y, soundKind, value), m_sprite(std::move(sprite)), m_frame(frame), m_pressedFrame(pressedFrame),
      m_textId(textId) {
    // Replaces the 10-pixel rectangle set by the base constructor. Without a sprite sheet that
    // rectangle stays.
    UpdateTouchRect();
}

// The sheet is looked up by name at each use and no pointer is kept, so callers must handle null
// each time.
CSprite* CButtonSpr::Sheet() const {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(m_sprite.c_str()) : nullptr;
}

CFont* CButtonSpr::Font() const {
    if (m_font != nullptr) {
        return m_font;
    }
    return CSpriteManager::GetCachedFont(kButtonFontKind);
}

void CButtonSpr::SetFont(CFont* font) {
    if (font != nullptr) {
        m_font = font;
    }
}

void CButtonSpr::UpdateTouchRect() {
    const CSprite* sheet = Sheet();
    if (sheet == nullptr) {
        return;
    }
    SSpriteRect rest;
    SSpriteRect pressed;
    sheet->GetFrameRect(rest, m_frame, m_x, m_y, 0, 0, 0);
    sheet->GetFrameRect(pressed, m_pressedFrame, m_x, m_y, 0, 0, 0);
    // A rest frame spanning 100 to 140 and a pressed one spanning 96 to 144 give 96 to 144, so the
    // touch area does not change as the button is pressed. Both are measured without the flip.
    const SSpriteRect both{std::min(rest.left, pressed.left), std::min(rest.top, pressed.top),
                           std::max(rest.right, pressed.right), std::max(rest.bottom, pressed.bottom)};
    SetTouchRect(ToTouchRect(both));
    // The draw offsets are added to the rectangle just set, so repeated calls do not pile them up.
    OffsetTouchRect();
}

void CButtonSpr::SetRestFrameTouchRect() {
    const CSprite* sheet = Sheet();
    if (sheet == nullptr) {
        return;
    }
    SSpriteRect rest;
    sheet->GetFrameRect(rest, m_frame, m_x, m_y, m_flip ? CSprite::kFlipX : 0, 0, 0);
    SetTouchRect(ToTouchRect(rest));
    OffsetTouchRect();
}

void CButtonSpr::SetFrames(int32_t frame, int32_t pressedFrame) {
    m_frame = frame;
    m_pressedFrame = pressedFrame;
    SetRestFrameTouchRect();
}

void CButtonSpr::SetFlip(bool flip) {
    m_flip = flip;
    SetRestFrameTouchRect();
}

// Showing restarts the fade from 0 even if the button was already visible. Hiding only starts the
// fade: the button stays enabled and can still be pressed until AdvanceFades finishes it.
void CButtonSpr::SetShown(bool shown) {
    m_shown = shown;
    if (shown) {
        RegisterTouchListener(nullptr, this);
        m_enabled = 1;
        m_fadeAlpha = 0;
        m_fadingIn = true;
        m_fadingOut = false;
    } else {
        m_fadingOut = true;
        m_fadingIn = false;
    }
}

// Alpha changes by one per game millisecond, so a full fade takes about 255 ms: with 16 ms frames
// it reaches 240 after 15 paints and is capped at 255 on the 16th. While a fade runs its own alpha
// replaces the caller's. Each call advances it, so painting twice in a frame would double the
// speed.
int32_t CButtonSpr::AdvanceFades(int32_t alpha) {
    if (m_fadingIn) {
        if (m_fadeAlpha <= 254) {
            m_fadeAlpha += GetFrameTime();
        }
        if (m_fadeAlpha >= 255) {
            m_fadeAlpha = 255;
            m_fadingIn = false;
        }
        return m_fadeAlpha;
    }
    if (m_fadingOut) {
        // A fade-out from nothing does not run: the button stays drawn at 0 and registered.
        if (m_fadeAlpha >= 1) {
            m_fadeAlpha -= GetFrameTime();
            if (m_fadeAlpha <= 0) {
                m_fadeAlpha = 0;
                m_fadingOut = false;
                SetEnabled(false);
                return 0;
            }
        }
        return m_fadeAlpha;
    }
    return alpha;
}

// The font may be the cached one shared with other users, so what is overwritten is saved first.
// Gradient and outline are saved only if the button uses them, and RestoreFontColours tests the
// same flags, so these must not change between the two calls.
CButtonSpr::SFontColours CButtonSpr::ApplyFontColours(CFont& font) const {
    SFontColours saved{font.GetColor(), 0, 0};
    font.SetColor(m_textColour);
    if (m_gradient != 0) {
        saved.gradient = font.GetGradientColor();
        saved.usesGradient = font.GetUseGradient();
        font.SetGradientColor(m_gradientColour);
        font.SetUseGradient(1);
    }
    if (m_outlinedText) {
        saved.outline = font.GetOutline();
        saved.outlineColour = font.GetOutlineColor();
        font.SetOutline(1);
        font.SetOutlineColor(m_outlineColour);
    }
    return saved;
}

void CButtonSpr::RestoreFontColours(CFont& font, const SFontColours& saved) const {
    font.SetColor(saved.color);
    if (m_gradient != 0) {
        font.SetGradientColor(saved.gradient);
        font.SetUseGradient(saved.usesGradient);
    }
    if (m_outlinedText) {
        font.SetOutline(saved.outline);
        font.SetOutlineColor(saved.outlineColour);
    }
}

std::string CButtonSpr::TextOf(int32_t textId) {
    return GetLevelHostText(textId);
}

void CButtonSpr::PaintFrames(int32_t alpha, bool pressedLook, uint32_t flip) {
    CSprite* sheet = Sheet();
    if (m_visible == 0 || sheet == nullptr) {
        return;
    }
    const int32_t x = m_x + m_drawOffsetX;
    const int32_t y = m_y + m_drawOffsetY + m_extraOffsetY;
    // The plain pressed look swaps one frame for the other. The additive look goes on to draw the
    // rest frame and adds the pressed one on top later.
    if (pressedLook && m_pressedLookAdditive == 0) {
        sheet->PaintFrame(m_pressedFrame, static_cast<float>(x), static_cast<float>(y), flip, alpha);
        return;
    }
    sheet->PaintFrame(m_frame, static_cast<float>(x), static_cast<float>(y), flip, alpha);
    CGame* game = GetGameIfCreated();
    gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    if (pressedLook && m_editMode == 0 && top != nullptr) {
        // The queued frame is drawn after this call, so the current clip edges are stored with it.
        const SClipRect& clip = SpriteClipRect;
        top->GetAdditiveFrames().push_back(
            {sheet, m_pressedFrame, x, y, alpha, clip.left, clip.top, clip.right, clip.bottom});
    }
}

void CButtonSpr::Paint(int32_t alpha) {
    CFont* font = Font();
    const SFontColours saved = font != nullptr ? ApplyFontColours(*font) : SFontColours{};
    // Must come before the pressed look is worked out: a fade-out that ends here disables and
    // resets the button, which clears m_pressed.
    const int32_t shownAlpha = AdvanceFades(alpha);
    const bool pressedLook = (m_touchInside != 0 && m_pressed != 0) || m_drawPressedForced != 0;
    PaintFrames(shownAlpha, pressedLook, m_flip ? CSprite::kFlipX : 0);
    PaintText(shownAlpha);
    if (font != nullptr) {
        RestoreFontColours(*font, saved);
    }
}

void CButtonSpr::PaintText(int32_t alpha) {
    CFont* font = Font();
    std::string text = m_ownedText;
    int32_t x = (m_touchRect.x0 + m_touchRect.x1) / 2;
    // The button's own text starts at the edge its anchor names. For a rectangle from 100 to 180,
    // flag 1 gives x 100, flag 4 gives 180, and the default 34 has neither and gives the middle,
    // 140. A text from the id starts from the middle whatever the anchor.
    if (!m_ownedText.empty()) {
        if ((m_textAnchor & 1) != 0) {
            x = m_touchRect.x0;
        } else if ((m_textAnchor & 4) != 0) {
            x = m_touchRect.x1;
        }
    } else {
        text = TextOf(m_textId);
    }
    if (font == nullptr || text.empty()) {
        return;
    }
    x += m_textOffsetX;
    const int32_t y = (m_touchRect.y0 + m_touchRect.y1) / 2 + m_textOffsetY;
    // The scroll speed belongs to the font, so it is saved here and put back after drawing, or the
    // button's speed would carry over to the font's next user.
    const float speed = font->GetScrollSpeed();
    font->SetScrollSpeed(kTextScrollSpeed);
    font->SetFlagByte(1);
    // The scroll time is m_clock, which moves only when the owner calls Update.
    font->DrawStringScrolling(vantor::core::stringc(text.c_str()), x, y, m_textAnchor, m_clock,
                              m_touchRect.x0 + m_textOffsetX + m_textMarginLeft, m_touchRect.x1 + m_textMarginRight,
                              alpha, 0, kWholeButtonText, nullptr);
    font->SetFlagByte(0);
    font->SetScrollSpeed(speed);
}

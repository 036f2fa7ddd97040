/*
 * Turns touches on an edge tab into one-update activations and fades the tab in and out. A press
 * holds the tab; the end or cancel of that same touch goes through Release, which leaves a click
 * flag for the next Update to turn into the activation. SetShown only sets the fade flags and
 * Paint moves the alpha on, so a fade stands still while nothing paints the tab.
 */
#include "Menu/CSideTabButton.h"

#include "Device/ScreenSize.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/ILevelHost.h"

namespace {

constexpr int32_t kMediumFont = 1;
constexpr int32_t kOpaque = 255;
// The tab's place on the 480 x 320 design: 9 pixels off the left edge by half, 297 half-pixels down. On the
// right it stands 9 screen pixels past the edge, mirrored.
constexpr float kLeftEdgeX = -9.0f;
constexpr float kEdgeY = 297.0f;
constexpr int32_t kRightEdgeOverhang = 9;
constexpr int kWholeLabel = 0x10000;

} // namespace

CSideTabButton::CSideTabButton(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame,
                               int32_t stringId, int32_t soundKind, int32_t anchor, int32_t labelOffsetX,
                               int32_t labelOffsetY)
    : CButton(x, y, soundKind, -1), m_sprite(sprite), m_font(CSpriteManager::GetCachedFont(kMediumFont)),
      m_label(stringId == kNoLabel ? std::string() : GetLevelHostText(stringId)), m_frame(frame),
      m_pressedFrame(pressedFrame), m_anchor(anchor), m_labelOffsetX(labelOffsetX), m_labelOffsetY(labelOffsetY) {
    // Only a press on the tab holds it, and the holding finger may wander off it: any lift is a release.
    SetKeepPressed(true);
    SetSlideIn(false);
    // While the CButton base is being constructed the overrides here are not yet in force, so the
    // rectangle is set now, once the sprite and frame are stored.
    SetFrameTouchRect(false);
}

void CSideTabButton::SetFrameTouchRect(bool mirrored) {
    if (m_sprite == nullptr) {
        return;
    }
    SSpriteRect rect;
    m_sprite->GetFrameRect(rect, m_frame, m_x, m_y, mirrored ? CSprite::kFlipX : 0, 0, 0);
    SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
}

void CSideTabButton::UpdateTouchRect() {
    SetFrameTouchRect(false);
}

void CSideTabButton::SetSide(int32_t side) {
    // A new tab already counts as left, so asking for kLeft on it keeps the constructor's
    // position.
    if (side == m_side) {
        return;
    }
    const float scale = GetLayoutScaleX();
    if (side == kRight) {
        int32_t width = 0;
        int32_t height = 0;
        GetLayoutViewportSize(width, height);
        SetX(width + kRightEdgeOverhang);
    } else {
        // The cast drops the fraction: at scale 1 the tab stands at x = -4 (from -4.5) and y = 148
        // (from 148.5).
        SetX(static_cast<int32_t>(scale * kLeftEdgeX * 0.5f));
    }
    SetY(static_cast<int32_t>(scale * kEdgeY * 0.5f));
    m_flipped = side == kRight;
    // Works from m_x and m_y, so it has to follow both moves.
    SetFrameTouchRect(m_flipped);
    SetHomeX(m_x);
    SetHomeY(m_y);
    m_side = side;
}

void CSideTabButton::OnTouchBegan(Point point, const void* touch) {
    if (!IsActive() || m_pressed != 0 || !HitTest(point)) {
        return;
    }
    HoldTouch(point, touch);
    m_touchInside = 1;
}

void CSideTabButton::Release(const void* touch) {
    // The lift of a second finger is ignored, since only the holding touch matches.
    if (m_pressed == 0 || m_touch != touch || !IsActive()) {
        return;
    }
    m_pressed = 0;
    m_clicked = 1;
    m_drag = Point{};
    m_touchInside = 0;
    OnRelease();
}

void CSideTabButton::OnTouchEnded(Point /*point*/, const void* touch) {
    Release(touch);
}

void CSideTabButton::OnTouchCancelled(Point /*point*/, const void* touch) {
    Release(touch);
}

void CSideTabButton::OnRelease() {
    SetX(m_homeX);
}

void CSideTabButton::Update() {
    // Takes the click once; the forced flag is not cleared here, so it activates each update while
    // it stays set.
    m_activated = m_clicked != 0 || m_activationForced != 0 ? 1 : 0;
    m_clicked = 0;
}

void CSideTabButton::SetShown(bool shown) {
    if (shown) {
        RegisterTouchListener(nullptr, this);
        m_enabled = 1;
        m_alpha = 0;
        m_fadingIn = true;
        m_fadingOut = false;
    } else {
        // The tab stays enabled and keeps its current alpha, so an unfinished fade-in turns back
        // from where it got to.
        m_fadingOut = true;
        m_fadingIn = false;
    }
}

int32_t CSideTabButton::StepFades(int32_t alpha) {
    if (m_fadingIn && m_alpha <= kOpaque - 1) {
        // With a frame time of 16 the sixteenth step reaches 256, which is cut to 255 and ends the
        // fade; the caller's alpha applies from then on.
        m_alpha += GetFrameTime();
        if (m_alpha > kOpaque) {
            m_alpha = kOpaque;
            m_fadingIn = false;
        }
    }
    if (m_fadingOut && m_alpha >= 1) {
        m_alpha -= GetFrameTime();
        if (m_alpha <= 0) {
            m_alpha = 0;
            m_fadingOut = false;
            SetEnabled(false);
            return -1;
        }
    }
    return m_fadingIn || m_fadingOut ? m_alpha : alpha;
}

void CSideTabButton::Paint(int32_t alpha) {
    if (!IsEnabled()) {
        return;
    }
    const int32_t shownAlpha = StepFades(alpha);
    if (shownAlpha < 0) {
        return;
    }
    if (m_sprite != nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        GetLayoutViewportSize(width, height);
        // The left side is 0, so only a tab on the right is shifted.
        const int32_t shiftX = m_side * (width - ScreenWidth);
        m_sprite->PaintFrame(IsPressed() ? m_pressedFrame : m_frame, static_cast<float>(m_x + shiftX),
                             static_cast<float>(m_y), m_flipped ? CSprite::kFlipX : 0, shownAlpha);
    }
    if (!m_label.empty() && m_font != nullptr) {
        // Edges -9 and 60 give 51 / 2 = 25.
        const auto middleX = static_cast<int16_t>(m_touchRect.x0 + m_touchRect.x1) / 2;
        const auto middleY = static_cast<int16_t>(m_touchRect.y0 + m_touchRect.y1) / 2;
        m_font->DrawString(m_label.c_str(), m_labelOffsetX + middleX, m_labelOffsetY + middleY, m_anchor,
                           shownAlpha, 0, kWholeLabel, nullptr, false);
    }
}

/*
 * Draws one tab and runs the page of controls behind it. The tab's own button updates and paints
 * whether or not its page shows, while m_pageVisible, set through SetEnabled, gates the handle's
 * drags and the children. Drags gather in m_scrollOffset during Update, within the limit
 * UpdateScrollLimit last worked out, and reach the children in Paint.
 */
#include "HUD/CTab.h"

#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/ControlOffsets.h"
#include "HUD/SpriteClipRect.h"
#include "Level/ILevelHost.h"
#include "Menu/CDragHandle.h"

#include <algorithm>

namespace {

constexpr int kTabTitleFontKind = 1;
constexpr int kTabTitleAnchor = 34;

} // namespace

CTab::CTab(CSprite* sprite, int32_t normalFrame, int32_t selectedFrame, int32_t titleId, int32_t soundKind)
    : CButton(0, 0, soundKind, -1), m_sprite(sprite), m_font(CSpriteManager::GetCachedFont(kTabTitleFontKind)),
      m_normalFrame(normalFrame), m_selectedFrame(selectedFrame) {
    if (titleId != -1) {
        m_title = GetLevelHostText(titleId);
    }
    if (m_sprite != nullptr) {
        SSpriteRect rect;
        m_sprite->GetFrameRect(rect, normalFrame, m_x, m_y, 0, 0, 0);
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
    m_pageVisible = false;
}

CTab::~CTab() = default;

// The base's SetEnabled is not called, so only the page, its children and the handle change state;
// calling it would tie the tab's own button to its page.
void CTab::SetEnabled(bool enabled) {
    m_pageVisible = enabled;
    for (const auto& child : m_children) {
        child->SetEnabled(enabled);
    }
    if (m_scrollSource != nullptr) {
        m_scrollSource->SetEnabled(enabled);
    }
}

// Null is ignored. Neither the child's enabled state nor m_scrollLimit is brought up to date here;
// the next SetEnabled and UpdateScrollLimit calls do that.
void CTab::AddChild(CButton* control) {
    if (control == nullptr) {
        return;
    }
    control->SetClipRect(m_pageRect);
    control->SetInContainer(true);
    m_children.emplace_back(control);
}

void CTab::SetPageRect(const Rect& rect) {
    m_pageRect = rect;
    for (const auto& child : m_children) {
        child->SetClipRect(rect);
    }
}

// Unlike the constructor this adds the draw offsets, so a tab whose frames change while it is slid
// aside keeps its touch rectangle where its picture is painted.
void CTab::SetFrames(int32_t normalFrame, int32_t selectedFrame) {
    m_normalFrame = normalFrame;
    m_selectedFrame = selectedFrame;
    if (m_sprite != nullptr) {
        SSpriteRect rect;
        m_sprite->GetFrameRect(rect, normalFrame, m_x + m_drawOffsetX, m_y + m_extraOffsetY, 0, 0, 0);
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
}

// Moves from home do not add up, moves from the present place do: with home x 100 and dx 20, two
// calls give 120 and 120 from home, but 120 and then 140 otherwise.
void CTab::MoveBy(int32_t dx, int32_t dy, bool fromHome) {
    const auto move = [&](CButton& control) {
        control.SetX((fromHome ? control.GetHomeX() : control.GetX()) + dx);
        control.SetY((fromHome ? control.GetHomeY() : control.GetY()) + dy);
    };
    move(*this);
    for (const auto& child : m_children) {
        move(*child);
    }
}

void CTab::SetChildrenOffsetX(int32_t offset) {
    for (const auto& child : m_children) {
        // Only the difference to the offset already applied moves the rectangle, so repeating a
        // value changes nothing: from offset 10 to 25 the step is 15, and 100..140 becomes
        // 115..155.
        const int32_t step = offset - child->GetDrawOffsetX();
        const Rect& rect = child->GetTouchRect();
        child->SetTouchRect(Rect{static_cast<int16_t>(rect.x0 + step), rect.y0, static_cast<int16_t>(rect.x1 + step),
                                 rect.y1});
        child->SetDrawOffsets(offset, child->GetDrawOffsetY());
    }
}

void CTab::SetChildrenOffsetY(int32_t offset) {
    for (const auto& child : m_children) {
        const int32_t step = offset - child->GetExtraOffsetY();
        const Rect& rect = child->GetTouchRect();
        child->SetTouchRect(Rect{rect.x0, static_cast<int16_t>(rect.y0 + step), rect.x1,
                                 static_cast<int16_t>(rect.y1 + step)});
        child->SetExtraOffsetY(offset);
    }
}

// The search starts at the page's bottom, so the limit is never positive: a page ending at 300
// with a child reaching 380 gives -80, and one whose children end at 250 gives 0.
void CTab::UpdateScrollLimit(const Rect& pageRect) {
    int32_t lowest = pageRect.y1;
    for (const auto& child : m_children) {
        lowest = std::max({lowest, static_cast<int32_t>(child->GetTouchRect().y0),
                           static_cast<int32_t>(child->GetTouchRect().y1)});
    }
    m_scrollLimit = pageRect.y1 - lowest;
}

// A new handle takes over the page's present state. The offset and limit are kept, so the limit
// has to be worked out separately.
void CTab::SetScrollSource(std::unique_ptr<CDragHandle> handle) {
    m_scrollSource = std::move(handle);
    if (m_scrollSource != nullptr) {
        m_scrollSource->SetEnabled(m_pageVisible);
    }
}

void CTab::Update() {
    // Runs before the visibility check, since a tap on a tab with a hidden page is what selects
    // it.
    CButton::Update();
    if (!m_pageVisible) {
        return;
    }
    bool scrolls = false;
    if (m_scrollSource != nullptr) {
        m_scrollSource->Update();
        // The offset runs from the limit up to 0, which std::clamp needs in that order. With a
        // limit of -80, an offset of -70 and a drag of -30 stop at -80.
        m_scrollOffset = std::clamp(m_scrollOffset + m_scrollSource->ConsumeDragDeltaY(), m_scrollLimit, 0);
        scrolls = m_scrollLimit != 0;
    }
    // A finger dragging a scrolling page must not press the children it slides onto.
    for (const auto& child : m_children) {
        child->SetSlideIn(!scrolls);
        child->Update();
    }
}

void CTab::Paint(int32_t alpha) {
    // The tab's picture gets five pixels more than the touch rectangle's width and height, while
    // the title below is clipped to the rectangle itself.
    const Rect& touch = m_touchRect;
    ::SetClipRect(touch.x0, touch.y0, touch.x1 - touch.x0 + 5, touch.y1 - touch.y0 + 5);
    if (m_sprite != nullptr) {
        m_sprite->PaintFrame(IsPressed() ? m_selectedFrame : m_normalFrame, static_cast<float>(m_x + m_drawOffsetX),
                             static_cast<float>(m_y + m_extraOffsetY), 0, alpha);
    }
    if (!m_title.empty() && m_font != nullptr) {
        m_font->SetColor(m_textColour);
        if (m_gradient != 0) {
            m_font->SetGradientColor(m_gradientColour);
        }
        SetClipRectFrom(SClipRect{touch.x0, touch.y0, touch.x1, touch.y1});
        m_font->DrawString(m_title.c_str(), (touch.x0 + touch.x1) / 2, (touch.y0 + touch.y1) / 2, kTabTitleAnchor, 255, 0,
                           CFont::kWholeText, nullptr, false);
    }
    if (!m_pageVisible) {
        return;
    }
    // From here the page rectangle replaces the tab's own clip, so scrolled children are cut at
    // the page's edges.
    SetClipRectFrom(SClipRect{m_pageRect.x0, m_pageRect.y0, m_pageRect.x1, m_pageRect.y1});
    for (const auto& child : m_children) {
        SetScrollDisplacement(*child, m_scrollOffset);
        child->Paint(alpha);
    }
    ResetClipRect();
}

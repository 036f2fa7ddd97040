#include "Menu/CButtonList.h"

#include "HUD/CSlider.h"
#include "HUD/ControlOffsets.h"

#include <algorithm>

CButtonList::CButtonList(const Rect& rect) : CButton(0, 0), m_content(rect) {
    SetTouchRect(rect);
}

CButtonList::~CButtonList() = default;

bool CButtonList::HasEnabledScrollBar() const {
    return m_scrollBar != nullptr && m_scrollBar->IsEnabled();
}

void CButtonList::Paint(int32_t alpha) {
    if (!IsEnabled()) {
        return;
    }
    if (HasEnabledScrollBar()) {
        m_scrollBar->Paint(255);
    }
    for (const auto& child : m_children) {
        if (child->IsEnabled()) {
            child->Paint(alpha);
        }
    }
}

void CButtonList::Update() {
    if (!IsEnabled()) {
        return;
    }
    const bool scrolled = HasEnabledScrollBar();
    if (scrolled) {
        m_scrollBar->Update();
        m_scrollOffset = static_cast<int16_t>(m_scrollBar->GetSliderValue());
    }
    for (const auto& child : m_children) {
        if (!child->IsEnabled()) {
            continue;
        }
        SetScrollDisplacement(*child, -m_scrollOffset);
        child->SetSlideIn(!scrolled);
        child->Update();
    }
}

void CButtonList::SetEnabled(bool enabled) {
    // The children are listed for touches before the list: on a point they share, the first listed control takes
    // the press, and the list's own presses do nothing.
    for (const auto& child : m_children) {
        child->SetEnabled(enabled);
    }
    CButton::SetEnabled(enabled);
    if (enabled) {
        UpdateScrollBar();
    }
}

void CButtonList::UpdateScrollBar() {
    // A hidden list leaves the bar to the list that shows it.
    if (m_scrollBar == nullptr || !IsEnabled()) {
        return;
    }
    const int32_t listHeight = m_touchRect.y1 - m_touchRect.y0;
    const int32_t contentHeight = m_content.y1 - m_content.y0;
    m_scrollBar->SetEnabled(contentHeight > listHeight);
    m_scrollBar->SetRange(0, contentHeight - listHeight);
    m_scrollBar->SetValue(m_scrollOffset);
}

void CButtonList::SetScrollBar(CSlider* slider) {
    m_scrollBar = slider;
    UpdateScrollBar();
}

void CButtonList::AddButton(CButton* control) {
    if (control == nullptr) {
        return;
    }
    const Rect& rect = control->GetTouchRect();
    m_content.x0 = std::min(m_content.x0, rect.x0);
    m_content.y0 = std::min(m_content.y0, rect.y0);
    m_content.x1 = std::max(m_content.x1, rect.x1);
    m_content.y1 = std::max(m_content.y1, rect.y1);
    control->SetClipRect(m_touchRect);
    control->SetInContainer(true);
    // A control added to a hidden list hides with it: shown, it would take the touches of the page on screen.
    if (!IsEnabled()) {
        control->SetEnabled(false);
    }
    m_children.emplace_back(control);
    UpdateScrollBar();
}

void CButtonList::RemoveAllButtons() {
    m_children.clear();
}

void CButtonList::SetOffsetX(int32_t x) {
    for (const auto& child : m_children) {
        MoveTouchRect(*child, x - child->GetDrawOffsetX(), 0);
        child->SetDrawOffsets(x, child->GetDrawOffsetY());
    }
}

void CButtonList::SetOffsetY(int32_t y) {
    for (const auto& child : m_children) {
        MoveTouchRect(*child, 0, y - child->GetExtraOffsetY());
        child->SetExtraOffsetY(y);
    }
}

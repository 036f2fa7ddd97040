/*
 * Lines tabs up along a bar and keeps track of which one shows its page. The page rectangle is
 * derived from the bar's touch rectangle and handed to the tabs, so the page frame, shifts and
 * margins should be set before tabs are added. A selected tab has its selected frame in both frame
 * slots; its real normal frame waits in m_rememberedNormalFrame until Select puts it back.
 */
#include "HUD/CTabBar.h"

#include "HUD/CSprite.h"
#include "HUD/CTab.h"
#include "Menu/CDragHandle.h"

CTabBar::CTabBar(int32_t x, int32_t y, CSprite* sprite, int32_t pageFrame) : CButton(x, y, 1, -1), m_sprite(sprite) {
    SetPageFrame(pageFrame);
    SetEnabled(false);
}

// Tabs already added keep their old page rectangle until MoveAll hands out a new one.
void CTabBar::SetPageFrame(int32_t frame) {
    m_pageFrame = frame;
    if (m_sprite != nullptr) {
        SSpriteRect rect;
        m_sprite->GetFrameRect(rect, frame, m_x, m_y, 0, 0, 0);
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
}

void CTabBar::MoveAll(int32_t dx, int32_t dy, bool fromHome) {
    // The bar moves before its tabs because the page rectangle below is taken from the bar's own.
    SetX((fromHome ? GetHomeX() : GetX()) + dx);
    SetY((fromHome ? GetHomeY() : GetY()) + dy);
    const Rect page = TabPageRect();
    for (const auto& tab : m_tabs) {
        CDragHandle* handle = tab->GetScrollSource();
        if (handle != nullptr) {
            // MoveBy moves the tab and its children but not the handle, which gets its new touch
            // rectangle here.
            handle->SetTouchRect(page);
        }
        tab->SetPageRect(page);
        tab->MoveBy(dx, dy, fromHome);
        // The limit compares the moved page with the moved children: taken before the children move, a move
        // up or down would shift it by the move.
        if (handle != nullptr) {
            tab->UpdateScrollLimit(page);
        }
    }
}

CTabBar::~CTabBar() = default;

// For a bar from y 40 to 300 with a shift of 20 and a margin of 10, the page runs from 70 to 310.
CTabBar::Rect CTabBar::TabPageRect() const {
    const Rect& bar = m_touchRect;
    return Rect{static_cast<int16_t>(bar.x0 + pageShiftX), static_cast<int16_t>(bar.y0 + pageShiftY + pageMarginY),
                static_cast<int16_t>(bar.x1 + pageShiftX), static_cast<int16_t>(bar.y1 + pageShiftY - pageMarginY)};
}

// Only the horizontal margin is taken off here; the tabs themselves clip to the wider rectangle.
CTabBar::Rect CTabBar::GetPageRect() const {
    Rect rect = TabPageRect();
    rect.x0 = static_cast<int16_t>(rect.x0 + pageMarginX);
    rect.x1 = static_cast<int16_t>(rect.x1 - pageMarginX);
    return rect;
}

void CTabBar::SetTabsActive(bool active) {
    for (const auto& tab : m_tabs) {
        tab->SetActive(active);
    }
}

// The tab must not be null, and the bar owns it afterwards. Children should be in the tab already
// when it is scrollable, because the scroll limit is measured during this call.
int32_t CTabBar::AddTab(CTab* tab, bool scrollable) {
    int32_t x = firstTabOffset;
    for (const auto& placed : m_tabs) {
        // With a first offset of 10, spacing 5 and two tabs 60 wide, the third starts 10 + 65 + 65
        // = 140 pixels from the bar's left edge.
        x += spacing + (placed->GetTouchRect().x1 - placed->GetTouchRect().x0);
    }
    tab->SetX(m_touchRect.x0 + x);
    tab->SetY(m_touchRect.y0);
    // Its place on the bar is the home the bar's moves start from.
    tab->SetHomeX(tab->GetX());
    tab->SetHomeY(tab->GetY());
    const Rect page = TabPageRect();
    tab->SetPageRect(page);
    if (scrollable) {
        tab->SetScrollSource(std::make_unique<CDragHandle>(page.x0, page.y0, m_sprite, m_pageFrame, m_pageFrame, 0));
        tab->UpdateScrollLimit(page);
    }
    if (m_tabs.empty()) {
        tab->SetEnabled(true);
        // The normal frame has to be saved before SetFrames overwrites it, or the tab could not
        // get it back when another is selected.
        m_rememberedNormalFrame = tab->GetNormalFrame();
        tab->SetFrames(tab->GetSelectedFrame(), tab->GetSelectedFrame());
    } else {
        tab->SetEnabled(false);
    }
    m_tabs.emplace_back(tab);
    return static_cast<int32_t>(m_tabs.size()) - 1;
}

void CTabBar::Select(int32_t index) {
    if (m_tabs.empty()) {
        return;
    }
    if (m_currentIndex >= 0 && m_currentIndex < static_cast<int32_t>(m_tabs.size())) {
        CTab& current = *m_tabs[static_cast<size_t>(m_currentIndex)];
        current.SetEnabled(false);
        // This must come before m_rememberedNormalFrame takes the next tab's frame.
        current.SetFrames(m_rememberedNormalFrame, current.GetSelectedFrame());
    }
    m_currentIndex = index < 0 || index >= static_cast<int32_t>(m_tabs.size()) ? 0 : index;
    if (onChange) {
        onChange(*this, m_currentIndex);
    }
    // The callback can change the index through SetCurrentIndex, so it is checked again before it
    // picks a tab.
    if (m_currentIndex < 0 || m_currentIndex >= static_cast<int32_t>(m_tabs.size())) {
        m_currentIndex = 0;
    }
    CTab& selected = *m_tabs[static_cast<size_t>(m_currentIndex)];
    selected.SetEnabled(true);
    m_rememberedNormalFrame = selected.GetNormalFrame();
    selected.SetFrames(selected.GetSelectedFrame(), selected.GetSelectedFrame());
}

void CTabBar::Update() {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->Update();
        if (m_tabs[i]->IsActivated() && static_cast<int32_t>(i) != m_currentIndex) {
            Select(static_cast<int32_t>(i));
        }
    }
    // A click counts as activation for one update and is then used up; a forced activation lasts
    // as long as its flag is set.
    if (m_clicked != 0 || m_activationForced != 0) {
        m_activated = 1;
        m_clicked = 0;
    } else {
        m_activated = 0;
    }
}

void CTabBar::Paint(int32_t alpha) {
    if (m_sprite != nullptr) {
        m_sprite->PaintFrame(m_pageFrame, static_cast<float>(m_x + m_drawOffsetX + pageShiftX),
                             static_cast<float>(m_y + m_extraOffsetY + pageShiftY), 0, alpha);
    }
    for (const auto& tab : m_tabs) {
        tab->Paint(alpha);
    }
}

/*
 * Keeps pages of sprite buttons on a background frame and moves them as one. A button's home
 * coordinates are offsets inside its page, and PlaceButtons recomputes the screen position from
 * pager, page and home, so repeated moves add up no error. Update lets the buttons settle their
 * state before it derives the current page from them. The sheet is looked up by name at each use,
 * so no sprite pointer is held.
 */
#include "HUD/CPagerControl.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"

#include <cstdlib>

CPagerControl::CPagerControl(int32_t x, int32_t y, std::string sprite, int32_t backgroundFrame, float spacing)
    : CButton(x, y), m_sprite(std::move(sprite)), m_backgroundFrame(backgroundFrame), m_spacing(spacing) {
    // The board hears every touch on it, also those that press one of its buttons.
    SetExclusive(true);
    SetKeepPressed(true);
    // The base constructor cannot reach this class's override, so the rectangle is measured here,
    // once the sprite name and frame are set.
    UpdateTouchRect();
}

CPagerControl::~CPagerControl() = default;

CSprite* CPagerControl::Sheet() const {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(m_sprite.c_str()) : nullptr;
}

void CPagerControl::UpdateTouchRect() {
    const CSprite* sheet = Sheet();
    if (sheet == nullptr) {
        // Without the sheet the previous touch rectangle stays in force.
        return;
    }
    SSpriteRect rect;
    sheet->GetFrameRect(rect, m_backgroundFrame, GetX(), GetY(), 0, 0, 0);
    SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
}

void CPagerControl::PlaceButtons(SPage& page) {
    for (const auto& button : page.buttons) {
        // A pager at x 100, a page at 20 and a home of 5 put the button at 125.
        button->SetX(GetX() + page.x + button->GetHomeX());
        button->SetY(GetY() + page.y + button->GetHomeY());
    }
}

int32_t CPagerControl::AddPage(std::vector<std::unique_ptr<CButtonSpr>> buttons, int32_t x, int32_t y) {
    SPage page;
    page.buttons = std::move(buttons);
    page.x = x;
    page.y = y;
    // A button's home is its place inside the page.
    for (const auto& button : page.buttons) {
        // This must come before PlaceButtons, which overwrites X and Y with screen coordinates.
        button->SetHomeX(button->GetX());
        button->SetHomeY(button->GetY());
    }
    PlaceButtons(page);
    m_pages.push_back(std::move(page));
    // The id is the page's index, so the third page added gets 2.
    return GetPageCount() - 1;
}

void CPagerControl::SelectPage(int32_t page) {
    if (page >= 0 && page < GetPageCount()) {
        m_current = page;
    }
}

CButtonSpr* CPagerControl::GetPageButton(int32_t page, int32_t index) const {
    // A bad page needs no check of its own: its button count is 0, so every index falls outside.
    if (index < 0 || index >= GetPageButtonCount(page)) {
        return nullptr;
    }
    return m_pages[static_cast<size_t>(page)].buttons[static_cast<size_t>(index)].get();
}

int32_t CPagerControl::GetPageButtonCount(int32_t page) const {
    return page >= 0 && page < GetPageCount() ? static_cast<int32_t>(m_pages[static_cast<size_t>(page)].buttons.size())
                                              : 0;
}

int32_t CPagerControl::GetActivatedButton(int32_t page) const {
    for (int32_t index = 0; index < GetPageButtonCount(page); ++index) {
        if (GetPageButton(page, index)->IsActivated()) {
            return index;
        }
    }
    return -1;
}

void CPagerControl::Update() {
    CButton::Update();
    for (int32_t page = 0; page < GetPageCount(); ++page) {
        for (const auto& button : m_pages[static_cast<size_t>(page)].buttons) {
            button->Update();
            // An activated button counts as well as a pressed one, so a click still selects its
            // page after the finger has lifted. If buttons on several pages qualify, the highest
            // page wins, as the loop does not stop at the first.
            if (button->IsPressed() || button->IsActivated()) {
                m_current = page;
            }
        }
    }
}

int32_t CPagerControl::GetHorizontalDrag() const {
    return IsPressed() ? GetDrag().x : 0;
}

void CPagerControl::StopDragging() {
    Reset();
}

void CPagerControl::ClearPressedFlags() {
    for (auto& page : m_pages) {
        for (const auto& button : page.buttons) {
            button->Reset();
        }
    }
}

void CPagerControl::SetPosition(int32_t x, int32_t y) {
    SetX(x);
    SetY(y);
    for (auto& page : m_pages) {
        PlaceButtons(page);
    }
}

void CPagerControl::Paint(int32_t alpha) {
    if (CSprite* sheet = Sheet()) {
        sheet->PaintFrame(m_backgroundFrame, static_cast<float>(GetX()), static_cast<float>(GetY()), 0, alpha);
    }
    for (const auto& page : m_pages) {
        for (const auto& button : page.buttons) {
            button->Paint(alpha);
        }
    }
}

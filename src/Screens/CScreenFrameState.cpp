/*
 * Places six menu rectangles along the edges of the screen when the state is entered, and leaves
 * on "PopState".
 */
#include "Screens/CScreenFrameState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuRectangle.h"

#include <string>

CScreenFrameState::CScreenFrameState() {
    const CMenuManager* menus = CMenuManager::Get();
    for (size_t index = 0; index < kWidgetCount && menus != nullptr; ++index) {
        m_widgets[index] =
            dynamic_cast<CMenuRectangle*>(menus->FindWidget(kFirstWidgetId + static_cast<int32_t>(index)));
    }
}

// With a 1000 by 600 screen and a first widget of 100 by 50, the top bar is {100, 0, 800, 50} and
// the right bar {900, 50, 100, 500}. The fourth entry, {0, 50, 900, 550}, is no thin bar: it takes
// all the space left of the right bar and below the top one.
std::array<CScreenFrameState::SRect, CScreenFrameState::kWidgetCount>
CScreenFrameState::Layout(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height) {
    const int32_t W = screenWidth;
    const int32_t H = screenHeight;
    const int32_t w = width;
    const int32_t h = height;
    return {{
        {0, 0, w, h},
        {W - w, 0, w, h},
        {W - w, H - h, w, h},
        {0, h, W - w, H - h},
        {w, 0, W - 2 * w, h},
        {W - w, h, w, H - 2 * h},
    }};
}

int CScreenFrameState::Enter() {
    // The first widget's size sets the whole layout. Its own rectangle keeps that size, so
    // entering again gives the same result.
    if (m_widgets[0] == nullptr) {
        return 1;
    }
    const auto rects = Layout(ScreenWidth, ScreenHeight, m_widgets[0]->GetWidth(), m_widgets[0]->GetHeight());
    for (size_t index = 0; index < kWidgetCount; ++index) {
        if (CMenuRectangle* widget = m_widgets[index]) {
            const SRect& rect = rects[index];
            widget->SetPosition(rect[0], rect[1]);
            widget->SetSize(rect[2], rect[3]);
        }
    }
    return 1;
}

void CScreenFrameState::Update() {
    CMenuGameState::Update();
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (std::string(command.c_str()) == "PopState") {
            if (CGame* game = GetGameIfCreated()) {
                game->GetStateStack().PopState();
            }
            return;
        }
    }
}

/*
 * Lays out, runs and paints a rating prompt on top of the state below it, then replaces the whole
 * state stack according to the answer. Enter derives one scale from the screen, and from it the
 * panel position, the buttons and the title box, all in screen coordinates. Update polls the
 * buttons and hands the first finished one to Leave, which reports the answer, records it and
 * pushes the next loading state. Paint moves everything by the shift that ChatboardDialog supplies
 * and must close with EndPaint what BeginPaint opened.
 */
#include "Screens/CRatePromptState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CAnimButton.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"

#include "bkot/TrackingManager.h"

#include <array>
#include <memory>
#include <string>

namespace {

// The 960 x 640 design, relative to the panel's top-left corner: the three buttons and the title box.
constexpr int32_t kButtonX = 68;
// The order follows EButton, as do the text ids and the tracking values; the same index is used
// for all of them.
constexpr std::array<int32_t, 3> kButtonY = {308, 378, 448};
constexpr int32_t kTitleLeft = 76;
constexpr int32_t kTitleTop = 132;
constexpr int32_t kTitleRight = 376;
constexpr int32_t kTitleBottom = 246;
constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;
constexpr int32_t kIdleAnimation = 0;
constexpr int32_t kPressedAnimation = 1;
constexpr int32_t kActivationAnimation = 2;
constexpr int32_t kButtonSoundKind = 2;
constexpr int kPromptTitleAnchor = 0x22;
constexpr int kOpaque = 255;
constexpr size_t kTitleCapacity = 512;

} // namespace

CRatePromptState::CRatePromptState(bool multiplayer, bool toMenus, bool menuOption)
    : m_multiplayer(multiplayer), m_toMenus(toMenus), m_menuOption(menuOption) {}

int CRatePromptState::Enter() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites != nullptr) {
        m_sheet = sprites->GetSprite(kSheet);
        // The sheet is loaded only if the manager does not hold it yet. It can still be null after
        // that, so the code below falls back to a panel size of 0.
        if (m_sheet == nullptr) {
            sprites->LoadSprite(kSheet, false, false, 0, 0);
            m_sheet = sprites->GetSprite(kSheet);
        }
    }
    // The design scaled evenly by the smaller scale and centred along the side left over.
    const float sw = GetLayoutScaleX();
    const float sh = GetLayoutScaleY();
    m_offsetX = 0;
    m_offsetY = 0;
    // With scales 1.5 and 2 on a screen 640 high, the design is drawn at 0.75 and takes 480 rows,
    // so the vertical offset is (640 - 480) / 2 = 80.
    if (sw < sh) {
        m_scale = sw * 0.5f;
        m_offsetY = static_cast<int32_t>((static_cast<float>(ScreenHeight) - m_scale * kDesignHeight) * 0.5f);
    } else if (sw > sh) {
        m_scale = sh * 0.5f;
        m_offsetX = static_cast<int32_t>((static_cast<float>(ScreenWidth) - m_scale * kDesignWidth) * 0.5f);
    } else {
        m_scale = sw * 0.5f;
    }
    if (m_sheet != nullptr) {
        // The scale is applied and the frame bounds are recomputed before the panel is measured
        // below.
        m_sheet->SetScale(m_scale, m_scale);
        m_sheet->ComputeFrameBounds();
    }
    m_font = sprites != nullptr ? sprites->GetFont(1) : nullptr;
    const int32_t panelWidth = m_sheet != nullptr ? m_sheet->GetFrameWidth(kPanelFrame) : 0;
    const int32_t panelHeight = m_sheet != nullptr ? m_sheet->GetFrameHeight(kPanelFrame) : 0;
    m_panelX = (ScreenWidth - panelWidth) / 2 + m_offsetX / 2;
    m_panelY = (ScreenHeight - panelHeight) / 2 + m_offsetY / 2;
    // Design coordinates count from the panel's corner: with the panel at 100 and a scale of 0.75,
    // 68 becomes 100 + 51 = 151. Fractions are cut off.
    const auto designX = [this](int32_t x) { return static_cast<int32_t>(static_cast<float>(m_panelX) + x * m_scale); };
    const auto designY = [this](int32_t y) { return static_cast<int32_t>(static_cast<float>(m_panelY) + y * m_scale); };
    for (size_t i = 0; i < kButtonY.size(); ++i) {
        m_buttons.Add(std::make_unique<CAnimButton>(designX(kButtonX), designY(kButtonY[i]), m_sheet, kIdleAnimation,
                                                    kPressedAnimation, kActivationAnimation, kButtonTextIds[i],
                                                    kButtonSoundKind, -1, -1, -1));
    }
    m_titleBox = {designX(kTitleLeft), designY(kTitleTop), designX(kTitleRight), designY(kTitleBottom)};
    return 1;
}

void CRatePromptState::Exit() {
    m_buttons.DestroyAll();
}

void CRatePromptState::Update() {
    // The state below is updated only while a multiplayer game exists; a single-player level
    // stands still under the prompt.
    if (gxGameState* below = GetPreviousState(0); below != nullptr && GameMpManager::GetMultiplayerGame() != nullptr) {
        below->Update();
    }
    m_buttons.Update();
    for (const int button : {BUTTON_RATE, BUTTON_NEVER, BUTTON_LATER}) {
        if (button < m_buttons.GetCount() && m_buttons.IsDone(button)) {
            // Leave can destroy this object, so the method must return without touching a member.
            Leave(button);
            return;
        }
    }
}

void CRatePromptState::Leave(int button) {
    // The event is sent first, while the prompt still exists and before any branch below can
    // return.
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(kTrackingEvent, 0, {kTrackingValues[button]});
    }
    // The later button takes neither branch, so it records nothing at this point.
    if (button == BUTTON_RATE) {
        RequestGameRating();
    } else if (button == BUTTON_NEVER) {
        SetGameRated(m_multiplayer, false);
    }
    // The stack's clear destroys this prompt: what the leave needs is read first, and nothing of the prompt is
    // touched after the clear.
    const bool multiplayer = m_multiplayer;
    const bool toMenus = m_toMenus;
    const bool menuOption = m_menuOption;
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    if (multiplayer) {
        SetGameRated(true, true);
        stack.Clear();
        // The sheet is unloaded only after the clear, because the prompt and its buttons hold
        // pointers to it until they are destroyed. The sheet's name is a static constant and
        // outlives the prompt.
        if (CSpriteManager* sprites = CSpriteManager::Get()) {
            sprites->UnloadSprite(kSheet);
        }
        stack.PushState(new CMenuLoadingState(false, false));
        return;
    }
    if (toMenus) {
        // The menu option was copied above because the member is gone after the clear.
        auto* menus = new CMenuLoadingState(false, menuOption);
        stack.Clear();
        stack.PushState(menus);
        return;
    }
    stack.Clear();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // The name stays empty when there is no catalogue or its current campaign index is out of
    // range; the loading state is pushed even then.
    std::string level;
    if (catalogue != nullptr && catalogue->GetCurrentCampaignLevel() >= 0 &&
        catalogue->GetCurrentCampaignLevel() < catalogue->GetCampaignLevelCount()) {
        level = catalogue->GetLevel(catalogue->GetCurrentCampaignLevel()).file.c_str();
    }
    stack.PushState(new CLoadingState(level));
}

void CRatePromptState::Paint() {
    // The lower state paints first, so that the dimming covers it and the panel stays bright on
    // top.
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    const SClipRect viewport{0, 0, paint.width, paint.height};
    SetClipRectFrom(viewport);
    FillRect2D(kDimColour, viewport);
    const int32_t dx = paint.shiftX;
    const int32_t dy = paint.shiftY;
    if (m_sheet != nullptr) {
        m_sheet->PaintFrame(kPanelFrame, static_cast<float>(m_panelX + dx), static_cast<float>(m_panelY + dy), 0,
                            kOpaque);
    }
    if (m_font != nullptr) {
        std::array<char, kTitleCapacity> title{};
        // Lines break at spaces to fit the width of the title box, within a buffer of 512
        // characters.
        m_font->WrapText(GetLevelHostText(kTitleTextId).c_str(), title.data(), title.size(),
                         m_titleBox.right - m_titleBox.left, ' ');
        const int32_t x = m_titleBox.left + dx + (m_titleBox.right - m_titleBox.left) / 2;
        // Centres one line height in the box and lifts it slightly. At scale 1 with a line height
        // of 20, y lies 132 + 57 - 10 - 2 = 177 below the panel's top.
        const int32_t y = m_titleBox.top + dy + (m_titleBox.bottom - m_titleBox.top) / 2 - m_font->GetLineHeight() / 2 -
                          static_cast<int32_t>(2.0f * m_scale);
        m_font->DrawString(title.data(), x, y, kPromptTitleAnchor, kOpaque, 0, CFont::kWholeText, nullptr, false);
    }
    for (int i = 0; i < m_buttons.GetCount(); ++i) {
        CButton& button = *m_buttons.Get(i);
        // Buttons store absolute positions, so only the change since the last paint is added: a
        // shift going from 10 to 4 moves them by -6. Adding the full shift each time would make
        // them drift away from the panel.
        button.SetX(button.GetX() + dx - m_buttonShiftX);
        button.SetY(button.GetY() + dy - m_buttonShiftY);
    }
    m_buttonShiftX = dx;
    m_buttonShiftY = dy;
    m_buttons.Draw();
    // The panel's glow goes through the additive pass that ends the paint.
    const SClipRect& clip = SpriteClipRect;
    GetAdditiveFrames().push_back(
        {m_sheet, kGlowFrame, m_panelX + dx, m_panelY + dy, kOpaque, clip.left, clip.top, clip.right, clip.bottom});
    ChatboardDialog::EndPaint(*this, paint);
}

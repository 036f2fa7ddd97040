/*
 * Holds a full-screen picture until a touch, with the work split between event, update and paint.
 * Enter registers for touch presses and fetches the fonts and the sprite; Exit takes back the
 * registration and the sprite. OnEvent raises a flag that the next Update turns into a pop, while
 * the time Update adds up drives the blinking prompt in Paint.
 */
#include "Screens/CTitleSplashState.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Sound/CSoundManager.h"

#include "Device/ScreenSize.h"

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace {

constexpr int kSplashBigFont = 0;
constexpr int kSplashMediumFont = 1;
constexpr int kSplashPromptAnchor = 0x22;
constexpr int kSplashFooterAnchor = 0x42;
constexpr const char* kSplashTouchSound = "sfx_menu_browse.wav";

} // namespace

int CTitleSplashState::Enter() {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->AddReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
    }
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites != nullptr) {
        // Only a screen exactly 2048 wide gets the big prompt font; any other width gets the
        // medium one. Without a sprite manager both fonts stay null and Paint leaves their texts
        // out.
        m_promptFont = sprites->GetFont(ScreenWidth == 2048 ? kSplashBigFont : kSplashMediumFont);
        m_footerFont = sprites->GetFont(kSplashMediumFont);
        sprites->LoadSprite(m_spriteName.c_str(), false, true, 0, -1);
    }
    m_elapsedMs = 0;
    m_frame = 0;
    return 1;
}

void CTitleSplashState::Exit() {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        // The stack destroys the state after Exit, so a registration left behind would point at a
        // dead object.
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
    }
    // The sprite manager's unload hands the sheet's textures back with it.
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->UnloadSprite(m_spriteName.c_str());
    }
}

void CTitleSplashState::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr || event->id != EVENT_TOUCH_SCREEN_PRESS) {
        return;
    }
    if (static_cast<const EvTouchScreenPress&>(*event).pressed == 0) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(kSplashTouchSound, 0, 0);
    }
    // Popping from here would run Exit, and with it RemoveReceiver, in the middle of the event's
    // delivery; the flag leaves that to Update.
    m_touched = true;
}

void CTitleSplashState::Update() {
    m_elapsedMs += GetGame()->GetFrameRealDelta();
    if (m_touched) {
        GetGame()->GetStateStack().PopState();
    }
}

void CTitleSplashState::Paint() {
    int32_t width = 0;
    int32_t height = 0;
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    SetClipRect(0, 0, width, height);
    CSpriteManager* sprites = CSpriteManager::Get();
    if (CSprite* splash = sprites != nullptr ? sprites->GetSprite(m_spriteName.c_str()) : nullptr) {
        // The scale set by the previous paint is undone first, so that the stored size is
        // measured. A picture 512 wide on a screen 1024 wide thus gets scale 2 on each paint.
        // Width and height stretch separately, and the lower limit of 1 avoids a division by zero.
        splash->SetScale(1.0f, 1.0f);
        splash->ComputeFrameBounds();
        const int storedWidth = std::max(splash->GetFrameWidth(m_frame), 1);
        const int storedHeight = std::max(splash->GetFrameHeight(m_frame), 1);
        splash->SetScale(static_cast<float>(width) / storedWidth, static_cast<float>(height) / storedHeight);
        splash->ComputeFrameBounds();
        splash->PaintFrame(m_frame, 0.0f, 0.0f, 0, 255);
    }
    CGame* game = GetGame();
    if (m_promptFont != nullptr && IsPromptShown(m_elapsedMs)) {
        m_promptFont->DrawString(game->GetString(kPromptTextId), width / 2, static_cast<int>(height * 0.65f),
                                 kSplashPromptAnchor, 255, 0, -1, nullptr, false);
    }
    if (m_footerFont != nullptr) {
        // Dividing by 2.1 puts the footer a little left of the middle: x is 487 on a screen 1024
        // wide.
        m_footerFont->DrawString(game->GetString(kFooterTextId), static_cast<int>(width / 2.1f), height - 10,
                                 kSplashFooterAnchor, 255, 0, -1, nullptr, false);
    }
    PaintAdditiveFrames(driver, false);
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

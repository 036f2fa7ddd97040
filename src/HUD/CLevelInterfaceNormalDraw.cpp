// The normal interface's painting: its controls, the HUD's ammunition and grenade numbers, the notices and
// the level countdown, all with the interface's alpha.
#include "HUD/CButtonSpr.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CFont.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "HUD/CSweepSelector.h"
#include "HUD/LayoutScale.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Paints one frame of the level interface and writes the grenade and ammunition numbers into the
// HUD. Draw takes one alpha, paints the controls that are switched on, then runs the ammunition,
// notice and countdown steps. What shows depends on the controls' enabled states, the wanted and
// placed flags and the notices' time and active fields, which this code reads but does not change.
// A missing player, HUD, font or sprite manager leaves out the part that needs it, while the
// interface's own controls are dereferenced unchecked and must exist before the first Draw.
constexpr int32_t kFullAlpha = 255;
constexpr int32_t kCreditsTextId = 1105;
constexpr int32_t kCentredBottom = 0x42;
constexpr int32_t kCentredBoth = 0x22;
constexpr int32_t kTimeCounterFrame = 230;
constexpr int32_t kTimeCounterFrameY = 48;
constexpr int32_t kTimeCounterTextY = 72;
constexpr const char* kTimeCounterSheet = "chatboard.bsprite";

// "font_big" when it is loaded, else "font_medium".
CFont* NoticeFont() {
    // Null when there is no sprite manager or neither font is loaded, so callers test the result
    // before drawing.
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return nullptr;
    }
    CFont* big = sprites->GetFont(0);
    return big != nullptr ? big : sprites->GetFont(1);
}

void PaintIfEnabled(CButton& control, int32_t alpha) {
    if (control.IsEnabled()) {
        control.Paint(alpha);
    }
}

std::string Number(int32_t value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes
    // never cut a number short.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

int32_t CLevelInterfaceNormal::InterfaceAlpha() const {
    // The level's interface fade is not ramped yet: the interface shows at full strength.
    return kFullAlpha;
}

void CLevelInterfaceNormal::Draw() {
    const int32_t alpha = InterfaceAlpha();
    if (GameMpManager::IsMultiplayerGame()) {
        // Matches RebuildConsumables, which enables this selector only in a multiplayer game.
        PaintIfEnabled(*m_consumablesSelector, alpha);
    }
    if (m_grenadeSelector->IsEnabled()) {
        m_grenadeSelector->Paint(alpha);
        const PlayerComponent* player = Player();
        const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
        // -1 stands for a missing player or powers component and leaves the HUD's text as it was;
        // a real count of 0 is still written as "0".
        const int32_t count = powers != nullptr ? powers->GetItemCount(powers->GetSelectedItem()) : -1;
        if (CHud* hud = GetHud(); hud != nullptr && count >= 0) {
            hud->SetGrenadeCountText(Number(count).c_str());
        }
    }
    for (CButtonSpr* control : {m_specialPowerButton.get(), m_releaseButton.get(), m_gunnerSeatButton.get(),
                                m_driverSeatButton.get(), m_acceleratorButton.get(), m_brakeButton.get()}) {
        PaintIfEnabled(*control, alpha);
    }
    // Unlike the grenade selector, the weapon selector is not painted here; its enabled state only
    // decides whether the HUD's ammunition numbers are refreshed.
    if (m_weaponSelector->IsEnabled()) {
        DrawAmmunition();
    }
    // Both conditions must hold: the wanted flag and the button's own enabled state.
    if (m_useButtonWanted) {
        PaintIfEnabled(*m_useButton, alpha);
    }
    // The placed flag alone decides here, since without a placement the button has no valid spot
    // on screen; its enabled state is not consulted.
    if (m_onObjectButtonPlaced) {
        m_onObjectButton->Paint(alpha);
    }
    PaintIfEnabled(*m_detonatorButton, alpha);
    // The player's own layer: the buttons of the interactive object in reach.
    if (PlayerComponent* player = Player()) {
        player->SetInteractiveButtonsValue(alpha);
    }
    if (m_medBoxButtonWanted) {
        PaintIfEnabled(*m_medBoxButton, alpha);
    }
    PaintIfEnabled(*m_zoomSlider, alpha);
    if (m_scheme != nullptr) {
        m_scheme->Paint(alpha);
    }
    DrawNotices(alpha);
    DrawTimeCounter(alpha);
}

void CLevelInterfaceNormal::DrawAmmunition() {
    const PlayerComponent* player = Player();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    const CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr;
    CHud* hud = GetHud();
    if (weapon == nullptr || hud == nullptr) {
        return;
    }
    const int32_t mode = weapon->GetMode();
    const int32_t loaded = weapon->GetClip(mode);
    const int32_t reserve = weapon->GetReserve(mode);
    std::string text = Number(loaded);
    const CComponentWeapon* data = weapon->GetWeaponData();
    // The reserve is added only when it is not negative and the weapon's data allows one. With 12
    // loaded and 48 in reserve the text is "12/48"; with MaxReserve 0 it is just "12".
    if (reserve >= 0 && data != nullptr && data->MaxReserve > 0) {
        text += "/" + Number(reserve);
    }
    hud->SetAmmoText(text.c_str());
    const int32_t capacity = weapon->GetClipCapacity();
    // The casts keep the fraction that integer division would drop: 12 rounds in a clip of 30 give
    // 0.4. A capacity of 0 or less gives an empty bar instead of a division by zero.
    hud->SetAmmoBar(capacity > 0 ? static_cast<float>(loaded) / static_cast<float>(capacity) : 0.0f);
}

void CLevelInterfaceNormal::DrawNotices(int32_t alpha) {
    CFont* font = NoticeFont();
    const float sx = GetLayoutScaleX();
    const float sy = GetLayoutScaleY();
    // The two notices occupy the same corner, so each is drawn only while the other is not active;
    // code that raises one has to clear the other's active flag. A negative time means there is
    // nothing to show.
    if (m_itemNotice.time >= 0 && !m_creditsNotice.active) {
        const float x = static_cast<float>(ScreenWidth) - 40.0f * sx;
        // An enabled detonator button pushes the notice down by 50 layout units. At a scale of 1
        // the icon is at y 120 without it and 170 with it, and the count 20 below the icon.
        const float y = 120.0f * sy + (m_detonatorButton->IsEnabled() ? 50.0f * sy : 0.0f);
        if (m_itemNotice.icon != nullptr) {
            m_itemNotice.icon->PaintFrame(0, x, y, 0, kFullAlpha);
        }
        // A count below 1 shows the icon with no number.
        if (m_itemNotice.count >= 1 && font != nullptr) {
            const std::string count = Number(m_itemNotice.count);
            font->DrawString(count.c_str(), static_cast<int>(x), static_cast<int>(y + 20.0f * sy), kCentredBottom,
                             alpha, 0, static_cast<int>(count.size()), nullptr, false);
        }
    }
    if (m_creditsNotice.time >= 0 && !m_itemNotice.active && font != nullptr) {
        const CGame* game = GetGameIfCreated();
        const CStringTable* strings = game != nullptr ? game->GetCurrentStringTable() : nullptr;
        const char* caption = strings != nullptr ? strings->GetString(kCreditsTextId) : nullptr;
        // A missing string table or caption drops only the caption; the value below is still
        // drawn.
        if (caption != nullptr) {
            font->DrawString(caption, ScreenWidth - 50, 124, kCentredBottom, alpha, 0,
                             static_cast<int>(std::char_traits<char>::length(caption)), nullptr, false);
        }
        const std::string value = Number(m_creditsNotice.value);
        font->DrawString(value.c_str(), ScreenWidth - 50, 143, kCentredBottom, alpha, 0,
                         static_cast<int>(value.size()), nullptr, false);
    }
}

void CLevelInterfaceNormal::DrawTimeCounter(int32_t alpha) {
    const std::string text = FormatTimeCounter(CLevel::GetLevelTimer());
    // An empty text means no countdown to show, so the frame is left out together with the digits.
    if (text.empty()) {
        return;
    }
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (CSprite* sheet = sprites != nullptr ? sprites->GetSprite(kTimeCounterSheet) : nullptr) {
        // Centres the frame by its own width: a 200 pixel frame on a 960 pixel screen starts at x
        // 380. The text is drawn after it so that it lies on top, and appears even when the sheet
        // is not available.
        const int32_t x = (ScreenWidth - sheet->GetFrameWidth(kTimeCounterFrame)) / 2;
        sheet->PaintFrame(kTimeCounterFrame, static_cast<float>(x), static_cast<float>(kTimeCounterFrameY), 0, alpha);
    }
    if (CFont* font = NoticeFont()) {
        font->DrawString(text.c_str(), ScreenWidth / 2, kTimeCounterTextY, kCentredBoth, alpha, 0,
                         static_cast<int>(text.size()), nullptr, false);
    }
}

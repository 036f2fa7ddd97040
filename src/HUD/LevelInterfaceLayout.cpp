/*
 * Computes screen positions for the level interface's controls and answers small questions about
 * the player's state. Positions start from the right or bottom screen edge, or from the middle
 * height for the zoom slider, and move by design distances multiplied with the layout scales.
 * Nothing is stored, so a call works with the screen size and scale of that moment. A missing
 * sprite cache, sheet, level or player leads to null, 0 or false.
 */
#include "HUD/LevelInterfaceLayout.h"

#include "Device/ScreenSize.h"
#include "HUD/CControlScheme.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/PlayerComponent.h"

namespace levelinterfacelayout {

namespace {

// Drops the fraction: 70 units at a scale of 2.25 are 157.5 and give 157 pixels.
int32_t Scaled(float value, float scale) {
    return static_cast<int32_t>(value * scale);
}

} // namespace

CSprite* ControlsSheet() {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(CControlScheme::kSpriteFile) : nullptr;
}

int32_t SheetFrameWidth(const char* sheet, int32_t frame) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    const CSprite* sprite = sprites != nullptr ? sprites->GetSprite(sheet) : nullptr;
    return sprite != nullptr ? sprite->GetFrameWidth(frame) : 0;
}

int32_t ControlsFrameWidth(int32_t frame) {
    return SheetFrameWidth(CControlScheme::kSpriteFile, frame);
}

int32_t ControlsFrameHeight(int32_t frame) {
    const CSprite* sheet = ControlsSheet();
    return sheet != nullptr ? sheet->GetFrameHeight(frame) : 0;
}

int32_t ConsumablesX(bool leftHanded) {
    const int32_t x = ScreenWidth - Scaled(75.0f, GetLayoutScaleX());
    // Mirrors the position: at screen width 960 and scale 2, x is 810 and the left-handed place is
    // 150.
    return leftHanded ? ScreenWidth - x : x;
}

int32_t ControlsRowY() {
    return ScreenHeight - Scaled(70.0f, GetLayoutScaleY());
}

int32_t SpecialPowerX() {
    return ScreenWidth - Scaled(50.0f, GetLayoutScaleX());
}

int32_t SpecialPowerY() {
    // Both distances stay fractional until one final truncation: at height 720 and scale 2.25, 720
    // - 157.5 - 209.25 = 353.25 gives 353.
    return static_cast<int32_t>(static_cast<float>(ScreenHeight) - 70.0f * GetLayoutScaleY() -
                                93.0f * GetLayoutScaleY());
}

int32_t ZoomSliderX() {
    return ScreenWidth - Scaled(30.0f, GetLayoutScaleX());
}

int32_t ZoomSliderY() {
    // Subtracting half the frame's height centres it on the screen before it moves 20 scaled units
    // down; without the sheet the height counts as 0.
    return ScreenHeight / 2 - ControlsFrameHeight(39) / 2 + Scaled(20.0f, GetLayoutScaleY());
}

int32_t ZoomSliderMargin() {
    return Scaled(21.0f, GetLayoutScaleX());
}

bool HasWeaponSelector(const CLevel* level) {
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const int32_t id = player->GetTemplateId();
    return id == 15 || id == 6001 || id == 1003;
}

bool IsCinematicComponentEnabled(const PlayerComponent& player) {
    const CGameObject* owner = player.GetOwner();
    const IComponent* cinematic = owner != nullptr ? owner->GetComponent(COMPONENT_PLAYER_CINEMATIC) : nullptr;
    return cinematic != nullptr && cinematic->IsEnabled();
}

bool HasSelectedGrenade(const PlayerComponent* player) {
    const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    return powers != nullptr && powers->GetSelectedItem() >= 0;
}

int32_t JetpackHoldTime(const PlayerComponent* player) {
    // The cast gives null for missing data as well as for data of another type, so both end in 0.
    const auto* data =
        player != nullptr ? dynamic_cast<const CComponentPlayerComponent*>(player->GetData()) : nullptr;
    return data != nullptr ? data->JetpackHoldTime : 0;
}

} // namespace levelinterfacelayout

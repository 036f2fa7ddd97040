#pragma once

#include <cstdint>

class CLevel;
class CSprite;
class PlayerComponent;

// Where the normal level interface puts its own controls, and the few questions about the player it asks
// while laying them out, kept apart from what the controls do.
namespace levelinterfacelayout {

// "controls.bsprite" from the sprite cache; null before it is read.
CSprite* ControlsSheet();
// Width and height of a frame of a sheet of the cache; 0 without the sheet.
int32_t SheetFrameWidth(const char* sheet, int32_t frame);
int32_t ControlsFrameWidth(int32_t frame);
int32_t ControlsFrameHeight(int32_t frame);

int32_t ConsumablesX(bool leftHanded);
int32_t ControlsRowY();
int32_t SpecialPowerX();
int32_t SpecialPowerY();
int32_t ZoomSliderX();
int32_t ZoomSliderY();
int32_t ZoomSliderMargin();

// The player objects whose weapons the weapon selector offers (templates 15, 6001 and 1003).
bool HasWeaponSelector(const CLevel* level);
// The player's cut-scene component exists and is enabled.
bool IsCinematicComponentEnabled(const PlayerComponent& player);
// The special powers have a selected grenade (an item index of at least 0).
bool HasSelectedGrenade(const PlayerComponent* player);
// How long jump must be held with the jetpack selected before the player takes off; 0 without data.
int32_t JetpackHoldTime(const PlayerComponent* player);

} // namespace levelinterfacelayout

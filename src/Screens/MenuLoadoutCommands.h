#pragma once

#include <cstdint>

class CScriptManager;

// The menu-script commands of the multiplayer profile: the weapon presets with their weapons, add-ons, item, perks
// and jetpack, the skin colours, the kill signature, the experience, level and rank with the experience bar and
// the rank badge, and the online statistics (0 while unknown). Presets and colours live in the settings;
// every index is checked against its list, and an index outside it changes nothing and reads as -1 (a loadout
// slot) or 0 (a colour).
void RegisterLoadoutCommands(CScriptManager& host);

// Script colours are blue << 24 | green << 16 | red << 8 | alpha; the settings keep the engine's word
// alpha << 24 | blue << 16 | green << 8 | red.
uint32_t ScriptColorOfStored(uint32_t stored);
uint32_t StoredColorOfScript(uint32_t script);
// The script colour of a hue (0 to 1 of a turn), full saturation and the lightness (0 to 1), opaque.
uint32_t ScriptColorOfHueLightness(float hue, float lightness);
// The hue (0 to 1 of a turn) and the lightness of a script colour; grey has hue 0.
void HueLightnessOfScriptColor(uint32_t script, float& hue, float& lightness);

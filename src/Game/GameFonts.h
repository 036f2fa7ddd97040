#pragma once

#include <cstdint>

// The three sprite fonts of the texts ("font_big", "font_medium", "font_sm", text kinds 0 to 2) and
// their TrueType file and pixel size by language. A negative language means the current one.
inline constexpr int kFontKindCount = 3;

// The font name of the kind; null for another kind, and with onlyIfLoaded when the sprite manager
// holds no such font.
const char* GetFontName(int kind, bool onlyIfLoaded);
// 0 for a name containing "font_big", 1 "font_medium", 2 "font_sm", else -1.
int GetFontKind(const char* name);
// The TrueType file of kinds 0 to 2 in the language; null for another kind.
const char* GetFontFile(int kind, int32_t language);
// The pixel size. Up to a long screen side of 480 pixels the small-screen size; else the normal size
// (or, when large is asked, the device profile allows huge in-game fonts and the long side is at least
// 1920 pixels, the large size) times the aspect factor 1.5 / (long / short side) when that ratio
// exceeds 1.5. 0 for another kind.
uint32_t GetFontSize(int kind, int32_t language, bool large);
// The size, with the outline colour 0 and the shadow colour opaque black for kinds 0 to 2.
uint32_t GetFontStyle(int kind, int32_t language, uint32_t& outlineColor, uint32_t& shadowColor, bool large);
// Loads the three fonts for the language through the sprite cache and sets their in-game flag to large; the
// Korean ones get a character spacing of 2 and a line spacing of 3.
void SetFontsForLanguage(int32_t language, bool large);
// Unloads the fonts of the current language's set and loads them again.
void ReloadFontsForLanguage(bool large);
// Unloads the three fonts.
void UnloadAllFonts();

#pragma once

#include "HUD/CTouchZone.h"

#include <cstdint>

class CSprite;

// The sheet the in-game controls draw from; the level start-up loads it.
constexpr const char* kControlsSheet = "controls.bsprite";

// The cached sheet of the name, or null when the cache or the sheet is missing.
CSprite* FindControlSheet(const char* name = kControlsSheet);
// The screen rectangle of a frame of the controls sheet placed at (x, y), unflipped; false, leaving the
// rectangle alone, while the sheet is not loaded.
bool GetControlFrameRect(CTouchZone::Rect& rect, int32_t frame, int32_t x, int32_t y);
// Paints a frame of the controls sheet, unflipped; nothing while the sheet is not loaded.
void PaintControlFrame(int32_t frame, int32_t x, int32_t y, int32_t alpha);

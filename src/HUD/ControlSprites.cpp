/*
 * Looks the controls sheet up anew on each call rather than keeping a pointer, so a sheet that is
 * not loaded simply means no rectangle and no painting.
 */
#include "HUD/ControlSprites.h"

#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"

CSprite* FindControlSheet(const char* name) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(name) : nullptr;
}

bool GetControlFrameRect(CTouchZone::Rect& rect, int32_t frame, int32_t x, int32_t y) {
    const CSprite* sheet = FindControlSheet();
    if (sheet == nullptr) {
        return false;
    }
    SSpriteRect placed;
    // Goes through a local so the caller's rectangle changes only on success.
    sheet->GetFrameRect(placed, frame, x, y, 0, 0, 0);
    rect = CTouchZone::Rect{placed.left, placed.top, placed.right, placed.bottom};
    return true;
}

void PaintControlFrame(int32_t frame, int32_t x, int32_t y, int32_t alpha) {
    if (CSprite* sheet = FindControlSheet()) {
        sheet->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, alpha);
    }
}

/*
 * Routes the HUD's fills and texts through one replaceable painter. Get hands out the installed
 * one, or a static default that is created on the first call; Install stores only the pointer.
 */
#include "HUD/CPainter2D.h"

#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"

namespace {

CPainter2D* g_installedPainter = nullptr;

} // namespace

CPainter2D& CPainter2D::Get() {
    static CPainter2D game;
    return g_installedPainter != nullptr ? *g_installedPainter : game;
}

void CPainter2D::Install(CPainter2D* painter) {
    g_installedPainter = painter;
}

void CPainter2D::FillRect2D(uint32_t color, const SClipRect& rect) {
    // Right and bottom are excluded, so left 10 with right 10 covers no pixel; such rectangles and
    // inverted ones are skipped.
    if (rect.right > rect.left && rect.bottom > rect.top) {
        ::FillRect2D(color, rect);
    }
}

void CPainter2D::DrawText(int fontKind, const char* text, int32_t x, int32_t y, int32_t anchor) {
    if (CFont* font = CSpriteManager::GetCachedFont(fontKind); font != nullptr && text != nullptr) {
        font->DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    }
}

int32_t CPainter2D::GetTextWidth(int fontKind, const char* text) {
    CFont* font = CSpriteManager::GetCachedFont(fontKind);
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    font->GetTextSize(text, width, height, nullptr);
    return width;
}

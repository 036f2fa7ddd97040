#include "HUD/CPainter2D.h"

#include "HUD/CSprite.h"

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
    if (rect.right > rect.left && rect.bottom > rect.top) {
        ::FillRect2D(color, rect);
    }
}

void CPainter2D::DrawText(int /*fontKind*/, const char* /*text*/, int32_t /*x*/, int32_t /*y*/, int32_t /*anchor*/) {}

int32_t CPainter2D::GetTextWidth(int /*fontKind*/, const char* /*text*/) {
    return 0;
}

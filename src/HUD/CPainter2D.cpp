#include "HUD/CPainter2D.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

namespace {

vantor::video::IVideoDriver* EngineVideoDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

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
    vantor::video::IVideoDriver* driver = EngineVideoDriver();
    if (driver == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    const SClipRect& clip = GetClipRect();
    const vantor::core::rect<int> clipRect(clip.left, clip.top, clip.right, clip.bottom);
    driver->draw2DRectangle(vantor::video::SColor(color),
                            vantor::core::rect<int>(rect.left, rect.top, rect.right, rect.bottom), &clipRect);
}

void CPainter2D::DrawText(int /*fontKind*/, const char* /*text*/, int32_t /*x*/, int32_t /*y*/, int32_t /*anchor*/) {}

int32_t CPainter2D::GetTextWidth(int /*fontKind*/, const char* /*text*/) {
    return 0;
}

/*
 * Brackets the drawing of its child widgets with the driver's 2-D scene calls, and takes over its
 * id only once the record has proved whole.
 */
#include "Menu/CMenuScreen2d.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/MenuTemplate.h"

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

bool CMenuScreen2d::Load(CDataStream& stream) {
    const int32_t id = stream.ReadInt();
    if (!IsMenuRecordWhole(stream)) {
        return false;
    }
    SetId(id);
    return true;
}

void CMenuScreen2d::Draw() {
    ResetClipRect();
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    // With no device or driver the widgets are still drawn, without the bracket.
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    CMenuContainer::Draw();
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

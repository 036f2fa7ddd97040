/*
 * Instantiates the driver templates for OpenGL ES 1.1 and supplies a factory that hands out a
 * driver only after its settings and its initialisation have both succeeded.
 */
#include "vantor/video/COpenGLES1Driver.h"

#include "vantor/video/CFixedGLDriver.inl"

#include "bkf/App.h"
#include "vantor/CBkfDevice.h"

namespace vantor::video {

template class CCommonGLDriver<COpenGLES1Driver, detail::CFixedGLFunctionPointerSet>;
template class CFixedGLDriver<COpenGLES1Driver>;

COpenGLES1Driver::COpenGLES1Driver(CBkfDevice* device) : CFixedGLDriver(device) {}

COpenGLES1Driver::~COpenGLES1Driver() {
    // Has to run in this destructor: once the base destructors start, the object is no longer a
    // COpenGLES1Driver for virtual calls.
    releaseInternalObjects();
}

bool COpenGLES1Driver::applyCreationParameters(const bkf::CreationSettings& /*settings*/) {
    return true;
}

void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<COpenGLES1Driver> created(new COpenGLES1Driver(device));
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace vantor::video

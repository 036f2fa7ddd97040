/*
 * Instantiates the OpenGL ES 2.0 driver templates once for the program and builds the concrete
 * driver through a factory, which publishes it only when fully initialised.
 */
#include "vantor/video/CProgrammableGLDriver.inl"

#include "vantor/video/CGLSLShader.h"

#include "vantor/CBkfDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantor::video {

template class CCommonGLDriver<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet>;
template class CProgrammableGLDriver<CGLSLShaderHandler>;

namespace {

// The driver the factory makes: answers the OpenGL ES 2.0 profile alone.
class CProgrammableGLDriverES2 final : public CGLES2Driver {
public:
    explicit CProgrammableGLDriverES2(CBkfDevice* device) : CGLES2Driver(device) {}
    ~CProgrammableGLDriverES2() override { this->releaseInternalObjects(); }

    uint32_t getProfileMask() const override { return EDP_PROGRAMMABLE; }
};

} // namespace

void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    // Cleared first, so that a null device or a failed start leaves the caller with null and not
    // with an earlier driver.
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<CProgrammableGLDriverES2> created(new CProgrammableGLDriverES2(device));
    // Settings go in before initialisation; if they are refused, genericDriverInit is not called.
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace vantor::video

/*
 * Lets the engine run with client-side objects in place of device ones. The constructor installs
 * the shader manager, then the screen framebuffer, then the global parameters; the create methods
 * wrap their arguments in null buffers, framebuffers and textures. createNullDriver takes the
 * screen size from the device's application.
 */
#include "vantor/video/CNullDriver.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CNullBuffer.h"

#include "vantor/CBkfDevice.h"
#include "vantor/video/CNullShaderManager.h"

namespace vantor::video {

CNullDriver::CNullDriver(CDevice* device, const core::dimension2d<int>& screenSize) : IVideoDriver(device, nullptr) {
    m_ownShaderManager = std::make_unique<CNullShaderManager>();
    // m_ownShaderManager owns the object; m_shaderManager only points at it for the base's use.
    m_shaderManager = m_ownShaderManager.get();
    m_shaderManager->setDriver(this, false);
    m_versionText = "NullDriver";
    m_vendorText = "Not available on this driver.";
    setScreenFramebuffer(0, createFramebuffer(screenSize, 0));
    os::Printer::log("    Driver : Null", ELL_INFORMATION);
    os::Printer::log("    Renderer : NullDriver", ELL_INFORMATION);
    // One dynamic light, no stencil buffer, no framebuffer parameters.
    registerGlobalParameters(1, 1, 0, 0);
}

CNullDriver::~CNullDriver() {
    // Must run in this destructor: m_ownShaderManager is destroyed before the base destructor
    // starts, and m_shaderManager would then point at a freed object.
    releaseInternalObjects();
}

Ptr<IBuffer> CNullDriver::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data,
                                       bool ownsData) {
    return Ptr<IBuffer>(new CNullBuffer(type, usage, size, data, ownsData));
}

Ptr<IFramebuffer> CNullDriver::createFramebuffer(const core::dimension2d<int>& size, int /*nativeFramebuffer*/) {
    return Ptr<IFramebuffer>(new CScreenFramebuffer(this, size));
}

Ptr<ITexture> CNullDriver::createTextureImpl(const char* name, const STextureDesc& description) {
    return Ptr<ITexture>(new CTexture(name, this, description));
}

bool CNullDriver::recreateTextureImpl(const Ptr<ITexture>& texture, const STextureDesc& description) {
    // A null texture is skipped and still answered with true.
    if (texture != nullptr) {
        texture->reinitialise(description);
    }
    return true;
}

void createNullDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    core::dimension2d<int> size;
    // Without a device the size stays as default-constructed, and the driver is still made.
    if (device != nullptr) {
        const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
        size = {settings.width, settings.height};
    }
    driver = new CNullDriver(device, size);
}

} // namespace vantor::video

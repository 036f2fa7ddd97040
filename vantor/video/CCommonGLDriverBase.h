#pragma once

#include "bkf/CreationSettings.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/SGLFunctions.h"

namespace bkf {
struct PlatformInfo;
}

namespace vantor {
class CBkfDevice;
}

namespace vantor::video {

// What the OpenGL ES 2.0 and OpenGL ES 1.1 drivers share beneath the driver template (CCommonGLDriver). It
// runs on the OpenGL ES context the application made current on the calling thread, which must speak the
// driver's API, and calls OpenGL only through the driver's entry-point set.
class CCommonGLDriverBase : public IVideoDriver {
public:
    enum E_GL_API : int { EGA_OPENGL_ES1 = 1, EGA_OPENGL_ES2 = 2 };

    E_GL_API getAPI() const { return m_api; }
    // The driver's entry points.
    detail::SGLFunctions& glFunctions() const { return *m_functions; }
    const bkf::PlatformInfo* getPlatformInfo() const { return m_platformInfo; }

    // Whether the calling thread has a current OpenGL ES context of the driver's API, which the driver needs.
    bool hasCurrentContextOfAPI() const;
    // Slot 54: the framework's creation settings; accepted.
    virtual bool applyCreationParameters(const bkf::CreationSettings& settings);

    uint32_t getProfileMask() const override;
    int getDriverStatus() const override { return m_clipPlanes; }
    Ptr<IFramebuffer> createFramebuffer(const core::dimension2d<int>& size, int nativeFramebuffer) override;
    bool captureFramebufferImpl(const Ptr<ITexture>& /*texture*/, const core::vector2d<int>& /*position*/,
                                const core::rect<int>& /*area*/, uint32_t /*level*/, uint32_t /*face*/,
                                bool /*flag*/) override {
        return false;
    }
    // Hands the screen's finished frame to the framework, which presents the view drawing into it.
    bool swapBuffers(int screen) override;

protected:
    CCommonGLDriverBase(CBkfDevice* device, E_GL_API api, detail::SGLFunctions& functions);

    // User clip planes the device offers: 6 on OpenGL ES 2.0, at most 6 on OpenGL ES 1.1.
    int m_clipPlanes = 0;

private:
    E_GL_API m_api;
    detail::SGLFunctions* m_functions;
    const bkf::PlatformInfo* m_platformInfo = nullptr;
};

// The OpenGL ES 2.0 (programmable) driver; null when it cannot start.
void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);
// The OpenGL ES 1.1 (fixed-function) driver; null when it cannot start.
void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);

} // namespace vantor::video

#pragma once

#include "vantor/core/stringc.h"
#include "vantor/video/IVideoDriver.h"

namespace bkf {
struct PlatformInfo;
}

namespace vantor {
class CBkfDevice;
}

namespace vantor::video {

// What the OpenGL ES 2.0 and OpenGL ES 1.1 drivers share. So far: it starts on the OpenGL ES context
// the application made current on the calling thread, which must speak the driver's API, with the
// application's platform record and surface size.
class CCommonGLDriverBase : public IVideoDriver {
public:
    enum E_GL_API : int { EGA_OPENGL_ES1 = 1, EGA_OPENGL_ES2 = 2 };

    // False when no context of the API is current, or the context answers no version.
    bool init(const bkf::PlatformInfo& platformInfo);

    E_GL_API getAPI() const { return m_api; }
    // The context's GL_VERSION text ("OpenGL ES 3.2 Mesa ...", "OpenGL ES-CM 1.1 ...").
    const core::stringc& getVersionText() const { return m_versionText; }
    const bkf::PlatformInfo* getPlatformInfo() const { return m_platformInfo; }

    uint32_t getProfileMask() const override;
    // Hands the screen's finished frame to the framework, which presents the view drawing into it.
    bool swapBuffers(int screen) override;

protected:
    CCommonGLDriverBase(E_GL_API api, int32_t width, int32_t height) : IVideoDriver(width, height), m_api(api) {}

private:
    E_GL_API m_api;
    core::stringc m_versionText;
    const bkf::PlatformInfo* m_platformInfo = nullptr;
};

// The OpenGL ES 2.0 (programmable) driver; null when it cannot start.
void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);
// The OpenGL ES 1.1 (fixed-function) driver; null when it cannot start.
void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);

} // namespace vantor::video

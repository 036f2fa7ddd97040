#include "vantor/video/CCommonGLDriverBase.h"

#include "platform/gl/EAGLContext.h"
#include "vantor/CBkfDevice.h"

#include <EGL/egl.h>

namespace vantor::video {

namespace {

constexpr unsigned int kGLRenderer = 0x1F01;
constexpr unsigned int kGLVersion = 0x1F02;

class CGLDriver final : public CCommonGLDriverBase {
public:
    CGLDriver(E_GL_API api, int32_t width, int32_t height) : CCommonGLDriverBase(api, width, height) {}
};

void createGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device, CCommonGLDriverBase::E_GL_API api) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<CGLDriver> created(new CGLDriver(api, settings.width, settings.height));
    if (created->init(device->getPlatformInfo())) {
        driver = created;
    }
}

} // namespace

bool CCommonGLDriverBase::init(const bkf::PlatformInfo& platformInfo) {
    m_platformInfo = &platformInfo;
    const platform::gl::EAGLContext* context = platform::gl::EAGLContext::currentContext();
    const auto wanted =
        m_api == EGA_OPENGL_ES1 ? platform::gl::EAGLRenderingAPI::OpenGLES1 : platform::gl::EAGLRenderingAPI::OpenGLES2;
    if (context == nullptr || context->API() != wanted) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    const unsigned char* version = getString != nullptr ? getString(kGLVersion) : nullptr;
    if (version == nullptr) {
        return false;
    }
    m_versionText = reinterpret_cast<const char*>(version);
    setRendererName(reinterpret_cast<const char*>(getString(kGLRenderer)));
    return true;
}

uint32_t CCommonGLDriverBase::getProfileMask() const {
    return m_api == EGA_OPENGL_ES1 ? EDP_FIXED_FUNCTION_MASK : EDP_PROGRAMMABLE;
}

void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    createGLDriver(driver, device, CCommonGLDriverBase::EGA_OPENGL_ES2);
}

void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    createGLDriver(driver, device, CCommonGLDriverBase::EGA_OPENGL_ES1);
}

} // namespace vantor::video

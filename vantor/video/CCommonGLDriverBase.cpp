#include "vantor/video/CCommonGLDriverBase.h"

#include "vantor/video/CGLDriverStandIn.h"

#include "bkf/App.h"
#include "platform/gl/EAGLContext.h"
#include "vantor/CBkfDevice.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <algorithm>

namespace vantor::video {

namespace {

// A screen's window framebuffer: the platform view's framebuffer object, bound for drawing to the screen.
class CFramebuffer final : public IFramebuffer {
public:
    CFramebuffer(CCommonGLDriverBase* driver, const core::dimension2d<int>& size, GLuint name)
        : IFramebuffer(driver, size), m_name(name) {}

    void bind() override {
        static_cast<CCommonGLDriverBase*>(m_driver)->glFunctions().bindFramebuffer(GL_FRAMEBUFFER, m_name);
    }
    void unbind() override {}

private:
    GLuint m_name;
};

template <class Concrete> void createGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<Concrete> created(new Concrete(device));
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace

CCommonGLDriverBase::CCommonGLDriverBase(CBkfDevice* device, E_GL_API api, detail::SGLFunctions& functions)
    : IVideoDriver(device, nullptr), m_api(api), m_functions(&functions),
      m_platformInfo(device != nullptr ? &device->getPlatformInfo() : nullptr) {}

bool CCommonGLDriverBase::hasCurrentContextOfAPI() const {
    const platform::gl::EAGLContext* context = platform::gl::EAGLContext::currentContext();
    const auto wanted =
        m_api == EGA_OPENGL_ES1 ? platform::gl::EAGLRenderingAPI::OpenGLES1 : platform::gl::EAGLRenderingAPI::OpenGLES2;
    return context != nullptr && context->API() == wanted;
}

bool CCommonGLDriverBase::applyCreationParameters(const bkf::CreationSettings& /*settings*/) {
    return true;
}

uint32_t CCommonGLDriverBase::getProfileMask() const {
    return m_api == EGA_OPENGL_ES1 ? EDP_FIXED_FUNCTION : EDP_PROGRAMMABLE;
}

Ptr<IFramebuffer> CCommonGLDriverBase::createFramebuffer(const core::dimension2d<int>& size, int nativeFramebuffer) {
    const int name = nativeFramebuffer != 0 ? nativeFramebuffer : bkf::GetFrameBufferAtScreenIndex(0);
    return Ptr<IFramebuffer>(new CFramebuffer(this, size, static_cast<GLuint>(name)));
}

bool CCommonGLDriverBase::swapBuffers(int screen) {
    if (bkf::App* application = bkf::App::GetInstance()) {
        application->SwapBuffers(bkf::GetFrameBufferAtScreenIndex(screen));
    }
    return true;
}

void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    createGLDriver<CGLES2Driver>(driver, device);
}

void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    createGLDriver<CGLES1Driver>(driver, device);
}

} // namespace vantor::video

#include "vantor/video/CCommonGLDriverBase.h"

#include "bkf/App.h"
#include "platform/gl/EAGLContext.h"
#include "vantor/CBkfDevice.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <algorithm>

namespace vantor::video {

namespace {

constexpr GLenum kMaxClipPlanes = 0x0D32; // OpenGL ES 1.1 only

// A screen's window framebuffer: the platform view's framebuffer object, bound for drawing to the screen.
class CFramebuffer final : public IFramebuffer {
public:
    CFramebuffer(CCommonGLDriverBase* driver, const core::dimension2d<int>& size, GLuint name)
        : IFramebuffer(driver, size), m_name(name) {}

    void bind() override { static_cast<CCommonGLDriverBase*>(m_driver)->gl().bindFramebuffer(GL_FRAMEBUFFER, m_name); }
    void unbind() override {}

private:
    GLuint m_name;
};

// The driver both factories make until the two OpenGL ES drivers have their own classes: the device
// operations draw nothing yet.
class CGLDriver final : public CCommonGLDriverBase {
public:
    CGLDriver(CBkfDevice* device, E_GL_API api) : CCommonGLDriverBase(device, api) {}
    ~CGLDriver() override { releaseInternalObjects(); }

    bool beginScene2D() override { return true; }
    bool endScene2D() override { return true; }
    void draw2DRectangle(const core::rect<int>& /*destination*/, const core::rect<int>& /*source*/,
                         const SColor* /*colors*/, const core::rect<int>* /*clip*/) override {}
    using IVideoDriver::draw2DRectangle;
    void onSetTransform(E_TRANSFORMATION_STATE /*kind*/, const core::matrix4& /*matrix*/, int /*flag*/) override {}
    void resetRenderStates() override {}
    Ptr<IBuffer> createBuffer(E_BUFFER_TYPE /*type*/, E_BUFFER_USAGE /*usage*/, uint32_t /*size*/, void* /*data*/,
                              bool /*ownsData*/) override {
        return nullptr;
    }
    Ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& /*size*/, E_PIXEL_FORMAT /*format*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createRenderTarget(const Ptr<ITexture>& /*texture*/, uint32_t /*level*/,
                                          E_ANTIALIASING_SETTING /*antialiasing*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createMultipleRenderTarget(E_ANTIALIASING_SETTING /*antialiasing*/) override { return nullptr; }
    Ptr<CImage> createScreenShot() override { return nullptr; }
    void clearBuffers(uint32_t /*buffers*/) override {}
    void setViewportImpl(const core::rect<int>& /*viewport*/) override {}
    void drawImpl(const CVertexStreams* /*streams*/, const CPrimitiveStream& /*primitives*/,
                  CDriverBinding** /*binding*/) override {}
    void redrawImpl(const CPrimitiveStream& /*primitives*/, CDriverBinding** /*binding*/) override {}
    Ptr<ITexture> createTextureImpl(const char* /*name*/, const STextureDesc& /*description*/) override {
        return nullptr;
    }
    bool recreateTextureImpl(const Ptr<ITexture>& /*texture*/, const STextureDesc& /*description*/) override {
        return false;
    }
    void commitCurrentPass() override {}
};

const char* text(const GLubyte* value) {
    return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

void createGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device, CCommonGLDriverBase::E_GL_API api) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<CGLDriver> created(new CGLDriver(device, api));
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace

CCommonGLDriverBase::CCommonGLDriverBase(CBkfDevice* device, E_GL_API api)
    : IVideoDriver(device, nullptr), m_api(api),
      m_platformInfo(device != nullptr ? &device->getPlatformInfo() : nullptr) {}

detail::SGLFunctions& CCommonGLDriverBase::gl() const {
    return m_api == EGA_OPENGL_ES1 ? detail::CFixedGLFunctionPointerSet::functions()
                                   : detail::CProgrammableGLFunctionPointerSet::functions();
}

bool CCommonGLDriverBase::applyCreationParameters(const bkf::CreationSettings& /*settings*/) {
    return true;
}

bool CCommonGLDriverBase::genericDriverInit(const core::dimension2d<int>& screenSize) {
    const platform::gl::EAGLContext* context = platform::gl::EAGLContext::currentContext();
    const auto wanted =
        m_api == EGA_OPENGL_ES1 ? platform::gl::EAGLRenderingAPI::OpenGLES1 : platform::gl::EAGLRenderingAPI::OpenGLES2;
    detail::SGLFunctions& functions = gl();
    if (context == nullptr || context->API() != wanted || functions.getString == nullptr) {
        return false;
    }
    const GLubyte* version = functions.getString(GL_VERSION);
    if (version == nullptr) {
        return false;
    }
    m_versionText = text(version);
    m_vendorText = text(functions.getString(GL_VENDOR));
    m_rendererText = text(functions.getString(GL_RENDERER));
    if (m_api == EGA_OPENGL_ES1) {
        GLint planes = 0;
        functions.getIntegerv(kMaxClipPlanes, &planes);
        m_clipPlanes = std::min(planes, 6);
    } else {
        m_clipPlanes = 6;
    }
    setScreenFramebuffer(0, createFramebuffer(screenSize, 0));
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
    createGLDriver(driver, device, CCommonGLDriverBase::EGA_OPENGL_ES2);
}

void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    createGLDriver(driver, device, CCommonGLDriverBase::EGA_OPENGL_ES1);
}

} // namespace vantor::video

// The engine's OpenGL ES 2.0 device on a real Mesa context, shared by the benchmarks that measure what GL
// calls cost for real. One context serves them all: they run one after the other on one thread. Other
// benchmarks make contexts of their own current, and leave none current when they end, in any order
// (random interleaving), so every use of the device makes its context current again (realGLDevice):
// GL calls without it would do nothing, and buffers the driver made then would have no names.
// A benchmark that calls GL itself leaves the context in a state the driver does not know, so a
// benchmark that draws through the driver first has it set its states again (prepareDriver).
#pragma once

#include "bkf/App.h"
#include "bkf/Globals.h"
#include "platform/gl/EAGLContext.h"
#include "tests/support/GLTestContext.h"
#include "vantor/CBkfDevice.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CProgrammableGLDriver.h"

#include <memory>
#include <string>

namespace vesk::bench {

struct SRealGLDevice {
    class CBenchApp : public bkf::App {
    public:
        bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
    };

    std::unique_ptr<tests::GLTestContext> gl;
    CBenchApp app;
    vantor::Ptr<vantor::CDevice> device;
    vantor::video::IVideoDriver* driver = nullptr;

    // False when the platform refuses to make the context current on the calling thread.
    bool makeCurrent() const { return platform::gl::EAGLContext::setCurrentContext(&gl->context()); }

    // The driver sets every state it tracks again, after GL calls made around it.
    void prepareDriver() const { driver->resetRenderStates(); }

    // A material renderer of one pass with the shader of the two sources; null when it cannot be made.
    vantor::Ptr<vantor::video::CMaterialRenderer> makeRenderer(const char* name, const char* vertexSource,
                                                               const char* fragmentSource,
                                                               vantor::Ptr<vantor::video::IShader>& shader) const {
        using namespace vantor::video;
        auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
        if (shaders == nullptr) {
            return nullptr;
        }
        const std::string base = name;
        shader = shaders->loadShader(name, (base + ".vert").c_str(), "", (base + ".frag").c_str(), "",
                                     memorySource("v", vertexSource), memorySource("f", fragmentSource));
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        if (shader == nullptr || !manager.beginMaterialRenderer(name, true) || !manager.beginTechnique("main", true) ||
            !manager.addRenderPass(shader.get(), detail::renderpass::SRenderState()) ||
            manager.endTechnique(true, 0) == nullptr) {
            return nullptr;
        }
        return manager.getMaterialRenderer(manager.endMaterialRenderer());
    }

    static vantor::Ptr<vantor::io::IReadFile> memorySource(const char* name, const char* text) {
        auto copy = std::make_shared<std::string>(text);
        return vantor::Ptr<vantor::io::IReadFile>(new vantor::io::CMemoryReadFile(
            copy->data(), static_cast<int32_t>(copy->size()), name, std::shared_ptr<const void>(copy)));
    }
};

// The shared device, made on first use, its context made current on the calling thread; null where this
// machine offers no OpenGL ES 2.0 context.
inline SRealGLDevice* realGLDevice() {
    // Never torn down: the engine's own statics may be gone at the program's exit.
    static SRealGLDevice* const made = [] {
        auto* made = new SRealGLDevice;
        made->gl = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2);
        if (made->gl == nullptr) {
            return static_cast<SRealGLDevice*>(nullptr);
        }
        bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
        made->app.SetSurface(made->gl->width(), made->gl->height(), 1.0f);
        made->app.GetCreationSettings().width = made->gl->width();
        made->app.GetCreationSettings().height = made->gl->height();
        made->app.GetCreationSettings().driverMask = 3;
        made->device = vantor::createDevice(made->app);
        if (made->device == nullptr ||
            dynamic_cast<vantor::video::CGLES2Driver*>(made->device->getVideoDriver()) == nullptr) {
            return static_cast<SRealGLDevice*>(nullptr);
        }
        made->driver = made->device->getVideoDriver();
        return made;
    }();
    return made != nullptr && made->makeCurrent() ? made : nullptr;
}

} // namespace vesk::bench

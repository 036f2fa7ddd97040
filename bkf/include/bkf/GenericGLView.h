#pragma once

#include "bkf/CreationSettings.h"

#include "platform/app/UIView.h"

#include <memory>

namespace platform::gl {
class CAEAGLLayer;
class EAGLContext;
} // namespace platform::gl

namespace bkf {

// The framework's OpenGL ES view: its layer is the drawable, and it owns one framebuffer to render
// into, with depth and stencil buffers chosen from the creation settings and the context's
// extensions, and optional multisampling resolved into a single-sample framebuffer when the frame is
// presented. The delegate sets the settings, the screen and the context, then initialises the view,
// which builds the framebuffer once.
//
// The context is current on one thread at a time here: initialisation borrows it on the calling
// thread and gives it back; when another thread holds it then, the framebuffer is built at the
// view's first bind instead, on the thread that renders.
class GenericGLView : public platform::app::UIView {
public:
    GenericGLView() = default;
    ~GenericGLView() override;

    void setCreationSettings(const CreationSettings* settings);
    void setScreen(platform::app::UIScreen* screen) { m_screen = screen; }
    void setContext(std::shared_ptr<platform::gl::EAGLContext> context) { m_context = std::move(context); }

    void initWithFrame(const platform::app::CGRect& frame) override;
    // Reads the capabilities from the current context.
    void initGL();
    // True on success; on failure every object is deleted again.
    bool createFrameBuffer();
    void destroyFrameBuffer();
    // Makes the view's context current on the calling thread and binds the view's framebuffer.
    void bind();
    // Resolves when multisampling and presents the colour buffer.
    void flush();

    std::shared_ptr<platform::gl::CAEAGLLayer> eaglLayer() const override { return m_layer; }
    void layoutSubviews() override {}

    unsigned int viewFramebuffer() const { return m_viewFramebuffer; }
    unsigned int viewRenderbuffer() const { return m_viewRenderbuffer; }
    unsigned int depthRenderbuffer() const { return m_depthRenderbuffer; }
    unsigned int stencilRenderbuffer() const { return m_stencilRenderbuffer; }
    unsigned int resolveFramebuffer() const { return m_resolveFramebuffer; }
    unsigned int resolveColorbuffer() const { return m_resolveColorbuffer; }
    int backingWidth() const { return m_backingWidth; }
    int backingHeight() const { return m_backingHeight; }
    bool activateMSAA() const { return m_activateMSAA; }
    int desiredMSAA() const { return m_desiredMSAA; }
    int requestedScreenBits() const { return m_requestedScreenBits; }
    int requestedDepthBits() const { return m_requestedDepthBits; }
    int requestedStencilBits() const { return m_requestedStencilBits; }
    // The samples of the framebuffer built; 0 on the single-sample path.
    int samples() const { return m_samples; }
    bool stencil8Supported() const { return m_stencil8Supported; }
    bool packedDepth24Stencil8Supported() const { return m_packedDepth24Stencil8Supported; }
    bool depth24Supported() const { return m_depth24Supported; }
    const CreationSettings* creationSettings() const { return m_creationSettings; }
    platform::app::UIScreen* screen() const { return m_screen; }
    platform::gl::EAGLContext* context() const { return m_context.get(); }

private:
    // Depth and stencil of the bound framebuffer, multisampled when samples > 0.
    void createDepthAndStencil(int samples);
    void storage(unsigned int format, int samples);
    // Builds the framebuffer with the context current here, when it was not built at initialisation.
    bool buildWithCurrentContext();

    int m_backingWidth = 0;
    int m_backingHeight = 0;
    bool m_activateMSAA = false;
    int m_desiredMSAA = 0;
    int m_requestedScreenBits = 32;
    int m_requestedDepthBits = 24;
    int m_requestedStencilBits = 8;
    const CreationSettings* m_creationSettings = nullptr;
    platform::app::UIScreen* m_screen = nullptr;
    std::shared_ptr<platform::gl::EAGLContext> m_context;
    unsigned int m_viewFramebuffer = 0;
    unsigned int m_viewRenderbuffer = 0;
    unsigned int m_depthRenderbuffer = 0;
    unsigned int m_stencilRenderbuffer = 0;
    unsigned int m_resolveFramebuffer = 0;
    unsigned int m_resolveColorbuffer = 0;
    bool m_stencil8Supported = false;
    bool m_packedDepth24Stencil8Supported = false;
    bool m_depth24Supported = false;
    int m_samples = 0;
    bool m_buildPending = false;
    std::shared_ptr<platform::gl::CAEAGLLayer> m_layer;
};

} // namespace bkf

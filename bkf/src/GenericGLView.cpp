/*
 * Gives a view a GL drawing surface backed by its layer, optionally multisampled, and presents
 * what was drawn. initWithFrame builds the buffers at once if the context can be made current;
 * otherwise m_buildPending leaves that to a later bind or flush. A frame goes bind, drawing,
 * flush. With multisampling, drawing lands in m_viewFramebuffer and flush resolves it into
 * m_resolveFramebuffer, which holds the layer's renderbuffer; without it, m_viewRenderbuffer is
 * the layer's own. A GL name of 0 means that the object does not exist.
 */
#include "bkf/GenericGLView.h"

#include "bkf/DebugOutput.h"

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/FramebufferEntryPoints.h"

#include <algorithm>

namespace bkf {

namespace {

using platform::gl::EAGLContext;
using GL = platform::gl::FramebufferEntryPoints;

// Makes the context current on the calling thread for the life of the object and gives the thread
// its previous context back afterwards.
class BorrowedContext {
public:
    explicit BorrowedContext(EAGLContext* context) : m_previous(EAGLContext::currentContext()) {
        // A null context never counts as current. One that is already current is not set again,
        // and a refused switch leaves m_current false, so callers must ask isCurrent before using
        // GL.
        m_current = context != nullptr && (m_previous == context || EAGLContext::setCurrentContext(context));
        m_switched = m_current && m_previous != context;
    }
    ~BorrowedContext() {
        if (m_switched) {
            EAGLContext::setCurrentContext(m_previous);
        }
    }
    BorrowedContext(const BorrowedContext&) = delete;
    BorrowedContext& operator=(const BorrowedContext&) = delete;

    bool isCurrent() const { return m_current; }

private:
    EAGLContext* m_previous;
    bool m_current = false;
    bool m_switched = false;
};

} // namespace

GenericGLView::~GenericGLView() {
    // GL names can only be deleted where the context can be current; otherwise they go with it.
    BorrowedContext borrowed(m_context.get());
    if (borrowed.isCurrent()) {
        destroyFrameBuffer();
    }
}

// Keeps the pointer itself, not a copy; null leaves the earlier requests in force. The sample and
// bit requests are read while the buffers are built, so they have to be set before that.
void GenericGLView::setCreationSettings(const CreationSettings* settings) {
    m_creationSettings = settings;
    if (settings == nullptr) {
        return;
    }
    m_activateMSAA = settings->antialiasing != 0;
    // Antialiasing 0 asks for no samples, 1 for 2, and every other value for 4.
    m_desiredMSAA = settings->antialiasing == 0 ? 0 : settings->antialiasing == 1 ? 2 : 4;
    m_requestedDepthBits = settings->depthBits;
    m_requestedStencilBits = settings->stencil ? 8 : 0;
}

void GenericGLView::initWithFrame(const platform::app::CGRect& frame) {
    UIView::initWithFrame(frame);
    if (m_screen != nullptr) {
        setContentScaleFactor(m_screen->scale());
    }
    m_layer = std::make_shared<platform::gl::CAEAGLLayer>(frame.width, frame.height, contentScaleFactor());
    m_layer->setOpaque(true);
    m_layer->setRetainedBacking(false);
    // createFrameBuffer picks its color format by the same 16-bit limit. Keep the two in step: a
    // multisample resolve needs matching formats on both sides.
    m_layer->setColorFormat(m_requestedScreenBits <= 16 ? platform::gl::CAEAGLLayer::ColorFormat::RGB565
                                                        : platform::gl::CAEAGLLayer::ColorFormat::RGBA8);
    m_viewFramebuffer = m_viewRenderbuffer = m_depthRenderbuffer = m_stencilRenderbuffer = 0;
    m_resolveFramebuffer = m_resolveColorbuffer = 0;
    m_backingWidth = m_backingHeight = 0;
    m_stencil8Supported = m_packedDepth24Stencil8Supported = m_depth24Supported = false;

    BorrowedContext borrowed(m_context.get());
    if (!borrowed.isCurrent()) {
        m_buildPending = m_context != nullptr;
        return;
    }
    initGL();
    createFrameBuffer();
}

// Reads the features of the current context into the flags createDepthAndStencil chooses by, so it
// has to run before createFrameBuffer. ES2 has 8-bit stencil renderbuffers in its core and needs
// no extension for them.
void GenericGLView::initGL() {
    const EAGLContext* context = EAGLContext::currentContext();
    if (context == nullptr) {
        return;
    }
    const bool es2 = context->API() == platform::gl::EAGLRenderingAPI::OpenGLES2;
    m_stencil8Supported = context->hasExtension("GL_OES_stencil8") || es2;
    m_packedDepth24Stencil8Supported = context->hasExtension("GL_OES_packed_depth_stencil");
    m_depth24Supported = context->hasExtension("GL_OES_depth24");
}

// Allocates for whichever renderbuffer is bound, at the backing size; createFrameBuffer therefore
// reads that size from the layer's renderbuffer first.
void GenericGLView::storage(unsigned int format, int samples) {
    const GL& gl = m_context->gl();
    if (samples > 0) {
        gl.renderbufferStorageMultisample(GL::kRenderbuffer, samples, format, m_backingWidth, m_backingHeight);
    } else {
        gl.renderbufferStorage(GL::kRenderbuffer, format, m_backingWidth, m_backingHeight);
    }
}

// Attaches to the bound framebuffer. Depth is always made: 24 bits if asked for and supported,
// otherwise 16, even for a request of 0 or 32. For 24 and 8 bits one packed buffer can serve both
// attachments, and m_stencilRenderbuffer stays 0. Otherwise stencil gets its own buffer, or is
// left out without an error if m_stencil8Supported is false.
void GenericGLView::createDepthAndStencil(int samples) {
    const GL& gl = m_context->gl();
    gl.genRenderbuffers(1, &m_depthRenderbuffer);
    gl.bindRenderbuffer(GL::kRenderbuffer, m_depthRenderbuffer);
    if (m_packedDepth24Stencil8Supported && m_requestedDepthBits == 24 && m_requestedStencilBits == 8) {
        storage(GL::kDepth24Stencil8, samples);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kDepthAttachment, GL::kRenderbuffer, m_depthRenderbuffer);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kStencilAttachment, GL::kRenderbuffer, m_depthRenderbuffer);
        return;
    }
    const bool depth24 = m_depth24Supported && m_requestedDepthBits == 24;
    storage(depth24 ? GL::kDepthComponent24 : GL::kDepthComponent16, samples);
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kDepthAttachment, GL::kRenderbuffer, m_depthRenderbuffer);
    if (m_stencil8Supported && m_requestedStencilBits >= 8) {
        gl.genRenderbuffers(1, &m_stencilRenderbuffer);
        gl.bindRenderbuffer(GL::kRenderbuffer, m_stencilRenderbuffer);
        storage(GL::kStencilIndex8, samples);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kStencilAttachment, GL::kRenderbuffer, m_stencilRenderbuffer);
    }
}

// Returns false and changes nothing unless the view's context is current. An incomplete
// framebuffer is torn down again before returning false.
bool GenericGLView::createFrameBuffer() {
    EAGLContext* context = m_context.get();
    if (context == nullptr || EAGLContext::currentContext() != context) {
        return false;
    }
    // Cleared before the attempt, so bind and flush do not repeat a failed build on every frame.
    m_buildPending = false;
    const GL& gl = context->gl();
    GL::Int maxSamples = 0;
    // Only a context that can resolve has multisampled storage; the others answer 0 samples.
    if (gl.renderbufferStorageMultisample != nullptr && gl.blitFramebuffer != nullptr) {
        gl.getIntegerv(GL::kMaxSamples, &maxSamples);
    }
    // A request for 4 on a context with a maximum of 2 gives 2; a maximum of 0 leads to the plain
    // path below.
    const int samples = std::min(static_cast<int>(maxSamples), m_desiredMSAA);
    const GL::Enum colorFormat = m_requestedScreenBits <= 16 ? GL::kRgb565 : GL::kRgba8;
    bool complete = false;

    if (m_activateMSAA && samples > 0) {
        // The layer's buffer comes first because its storage determines m_backingWidth and
        // m_backingHeight, which the multisampled buffers must share.
        gl.genFramebuffers(1, &m_resolveFramebuffer);
        gl.bindFramebuffer(GL::kFramebuffer, m_resolveFramebuffer);
        gl.genRenderbuffers(1, &m_resolveColorbuffer);
        gl.bindRenderbuffer(GL::kRenderbuffer, m_resolveColorbuffer);
        context->renderbufferStorageFromDrawable(GL::kRenderbuffer, m_layer);
        gl.getRenderbufferParameteriv(GL::kRenderbuffer, GL::kRenderbufferWidth, &m_backingWidth);
        gl.getRenderbufferParameteriv(GL::kRenderbuffer, GL::kRenderbufferHeight, &m_backingHeight);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, m_resolveColorbuffer);

        gl.genFramebuffers(1, &m_viewFramebuffer);
        gl.bindFramebuffer(GL::kFramebuffer, m_viewFramebuffer);
        gl.genRenderbuffers(1, &m_viewRenderbuffer);
        gl.bindRenderbuffer(GL::kRenderbuffer, m_viewRenderbuffer);
        storage(colorFormat, samples);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, m_viewRenderbuffer);
        createDepthAndStencil(samples);

        // A status check covers only the bound framebuffer, so each one is bound and checked in
        // turn; on success the multisampled one is left bound for drawing.
        if (gl.checkFramebufferStatus(GL::kFramebuffer) == GL::kFramebufferComplete) {
            gl.bindFramebuffer(GL::kFramebuffer, m_resolveFramebuffer);
            if (gl.checkFramebufferStatus(GL::kFramebuffer) == GL::kFramebufferComplete) {
                gl.bindFramebuffer(GL::kFramebuffer, m_viewFramebuffer);
                complete = true;
            }
        }
        if (!complete) {
            Printf("Failed to make complete framebuffer object %x", gl.checkFramebufferStatus(GL::kFramebuffer));
        }
    } else {
        gl.genFramebuffers(1, &m_viewFramebuffer);
        gl.genRenderbuffers(1, &m_viewRenderbuffer);
        gl.bindFramebuffer(GL::kFramebuffer, m_viewFramebuffer);
        gl.bindRenderbuffer(GL::kRenderbuffer, m_viewRenderbuffer);
        context->renderbufferStorageFromDrawable(GL::kRenderbuffer, m_layer);
        gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, m_viewRenderbuffer);
        gl.getRenderbufferParameteriv(GL::kRenderbuffer, GL::kRenderbufferWidth, &m_backingWidth);
        gl.getRenderbufferParameteriv(GL::kRenderbuffer, GL::kRenderbufferHeight, &m_backingHeight);
        createDepthAndStencil(0);
        complete = gl.checkFramebufferStatus(GL::kFramebuffer) == GL::kFramebufferComplete;
        if (!complete) {
            Printf("failed to make complete framebuffer object.");
        }
    }
    if (!complete) {
        destroyFrameBuffer();
        return false;
    }
    m_samples = m_resolveFramebuffer != 0 ? samples : 0;
    return true;
}

// Zeroes each name it deletes, so a second call does nothing and a half-finished build can be
// cleared too. Names belong to their context, so nothing is deleted while another one is current.
void GenericGLView::destroyFrameBuffer() {
    if (m_context == nullptr || EAGLContext::currentContext() != m_context.get()) {
        return;
    }
    const GL& gl = m_context->gl();
    for (unsigned int* framebuffer : {&m_viewFramebuffer, &m_resolveFramebuffer}) {
        if (*framebuffer != 0) {
            gl.deleteFramebuffers(1, framebuffer);
            *framebuffer = 0;
        }
    }
    for (unsigned int* renderbuffer :
         {&m_viewRenderbuffer, &m_depthRenderbuffer, &m_stencilRenderbuffer, &m_resolveColorbuffer}) {
        if (*renderbuffer != 0) {
            gl.deleteRenderbuffers(1, renderbuffer);
            *renderbuffer = 0;
        }
    }
    m_samples = 0;
}

bool GenericGLView::buildWithCurrentContext() {
    initGL();
    return createFrameBuffer();
}

// Unlike BorrowedContext, this leaves the view's context current on the calling thread, ready for
// drawing.
void GenericGLView::bind() {
    if (m_context == nullptr) {
        return;
    }
    if (EAGLContext::currentContext() != m_context.get()) {
        EAGLContext::setCurrentContext(m_context.get());
    }
    if (EAGLContext::currentContext() != m_context.get()) {
        return;
    }
    if (m_buildPending) {
        buildWithCurrentContext();
    }
    m_context->gl().bindFramebuffer(GL::kFramebuffer, m_viewFramebuffer);
}

// Does not switch contexts: a call on a thread where the view's context is not current presents
// nothing.
void GenericGLView::flush() {
    EAGLContext* context = m_context.get();
    if (context == nullptr || EAGLContext::currentContext() != context) {
        return;
    }
    if (m_buildPending) {
        buildWithCurrentContext();
    }
    const GL& gl = context->gl();
    if (m_activateMSAA && m_resolveFramebuffer != 0) {
        // Resolves the multisampled color into the layer's buffer. Both rectangles are the full
        // backing size, as a multisample blit cannot scale.
        gl.bindFramebuffer(GL::kReadFramebuffer, m_viewFramebuffer);
        gl.bindFramebuffer(GL::kDrawFramebuffer, m_resolveFramebuffer);
        gl.blitFramebuffer(0, 0, m_backingWidth, m_backingHeight, 0, 0, m_backingWidth, m_backingHeight,
                           GL::kColorBufferBit, GL::kNearest);
        // Once resolved, the multisampled contents are no longer needed; discarding them spares
        // tile-based GPUs the write to memory. It has to follow the blit, which still reads the
        // color.
        if (gl.discardFramebuffer != nullptr) {
            const GL::Enum attachments[] = {GL::kColorAttachment0, GL::kDepthAttachment, GL::kStencilAttachment};
            gl.discardFramebuffer(GL::kReadFramebuffer, 3, attachments);
        }
        gl.bindRenderbuffer(GL::kRenderbuffer, m_resolveColorbuffer);
    } else {
        gl.bindRenderbuffer(GL::kRenderbuffer, m_viewRenderbuffer);
    }
    context->presentRenderbuffer(GL::kRenderbuffer);
    // Points both the read and draw targets, which the resolve had split, back to the drawing
    // framebuffer for the next frame.
    gl.bindFramebuffer(GL::kFramebuffer, m_viewFramebuffer);
}

} // namespace bkf

/*
 * Creates EGL contexts without a surface, makes them current and ties renderbuffers to the layers
 * that receive their frames. A context has to be made current before its GL calls work, and the
 * first time this happens its version, extensions and optional entry points are read.
 * renderbufferStorageFromDrawable records which layer a renderbuffer belongs to;
 * presentRenderbuffer looks that layer up, counts the frame and reads the pixels back only when an
 * output wants them. The same record lets callers ask beforehand whether a draw would ever be
 * seen. The list of masked extensions is shared by all contexts.
 */
#include "platform/gl/EAGLContext.h"

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLSharegroup.h"
#include "platform/gl/EglDisplay.h"
#include "platform/gl/FramebufferEntryPoints.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace platform::gl {

namespace {

// Changed only after eglMakeCurrent succeeds, so it names the context that setCurrentContext last
// made current on this thread.
thread_local EAGLContext* t_currentContext = nullptr;

using GL = FramebufferEntryPoints;

struct MaskedExtensions {
    std::mutex lock;
    std::vector<std::string> names;
};

// A local static is built on first use and only once, even when several threads arrive together.
MaskedExtensions& Masked() {
    static MaskedExtensions masked;
    return masked;
}

bool IsMasked(const std::string& name) {
    MaskedExtensions& masked = Masked();
    std::lock_guard<std::mutex> hold(masked.lock);
    for (const std::string& entry : masked.names) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

// "OpenGL ES 3.2 Mesa ..." and "OpenGL ES-CM 1.1 Mesa ..." both give their major version.
int ParseMajorVersion(const char* version) {
    if (version == nullptr) {
        return 0;
    }
    const char* digit = version;
    // Skips to the first digit; strtol then stops at the dot, so "OpenGL ES 3.2" gives 3. Text
    // without a digit gives 0.
    while (*digit != '\0' && (*digit < '0' || *digit > '9')) {
        ++digit;
    }
    return static_cast<int>(std::strtol(digit, nullptr, 10));
}

} // namespace

void EAGLContext::setMaskedExtensions(std::vector<std::string> names) {
    MaskedExtensions& masked = Masked();
    std::lock_guard<std::mutex> hold(masked.lock);
    masked.names = std::move(names);
}

// The mask is applied at each call, while m_extensions keeps the full list. A changed mask
// therefore shows here at once, but the entry points stay as readCapabilities loaded them.
std::string EAGLContext::extensions() const {
    std::istringstream words(m_extensions);
    std::string name;
    std::string kept;
    while (words >> name) {
        if (!IsMasked(name)) {
            kept += kept.empty() ? name : " " + name;
        }
    }
    return kept;
}

bool EAGLContext::hasExtension(const std::string& name) const {
    if (IsMasked(name)) {
        return false;
    }
    // Compares whole words, so a name that is only the beginning of a longer extension name does
    // not match.
    std::istringstream words(m_extensions);
    std::string word;
    while (words >> word) {
        if (word == name) {
            return true;
        }
    }
    return false;
}

void EAGLContext::readCapabilities() {
    const auto* version = reinterpret_cast<const char*>(m_gl->getString(GL::kVersion));
    const auto* extensions = reinterpret_cast<const char*>(m_gl->getString(GL::kExtensions));
    // The version and the extension string must be stored before loadOptional, whose arguments are
    // taken from them. hasExtension also applies the mask, so a masked extension counts as absent
    // there.
    m_majorVersion = ParseMajorVersion(version);
    m_extensions = extensions != nullptr ? extensions : "";
    m_gl->loadOptional(m_majorVersion, hasExtension("GL_EXT_discard_framebuffer"));
    m_capabilitiesRead = true;
}

std::unique_ptr<EAGLContext> EAGLContext::initWithAPI(EAGLRenderingAPI api) {
    // The new group has no members yet, so the context is created sharing with none.
    return initWithAPI(api, std::make_shared<EAGLSharegroup>(api));
}

std::unique_ptr<EAGLContext> EAGLContext::initWithAPI(EAGLRenderingAPI api,
                                                      const std::shared_ptr<EAGLSharegroup>& sharegroup) {
    EGLDisplay display = EglDisplay::Get();
    if (display == EGL_NO_DISPLAY || sharegroup == nullptr || sharegroup->api() != api) {
        return nullptr;
    }
    // The bound API is a per-thread setting of EGL and decides which kind of context
    // eglCreateContext makes, so it is set before each creation.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        return nullptr;
    }
    // The enum's values are the client versions themselves: OpenGLES1 asks for 1, OpenGLES2 for 2.
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, static_cast<EGLint>(api), EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, sharegroup->anyMember(), attributes);
    if (context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "platform/gl: eglCreateContext failed (0x%x)\n", eglGetError());
        return nullptr;
    }
    // The context joins the group before its entry points load. If loading fails, the destructor
    // of created takes it out again and destroys the EGL context.
    sharegroup->addMember(context);
    std::unique_ptr<EAGLContext> created(new EAGLContext(api, context, sharegroup));
    if (!created->m_gl->load(api)) {
        std::fprintf(stderr, "platform/gl: missing framebuffer entry points\n");
        return nullptr;
    }
    return created;
}

EAGLContext::EAGLContext(EAGLRenderingAPI api, EGLContext context, std::shared_ptr<EAGLSharegroup> sharegroup)
    : m_api(api), m_context(context), m_sharegroup(std::move(sharegroup)),
      m_gl(std::make_unique<FramebufferEntryPoints>()) {}

EAGLContext::~EAGLContext() {
    if (t_currentContext == this) {
        setCurrentContext(nullptr);
    }
    // Leaving the group comes before the destruction, so that anyMember cannot hand out a handle
    // already destroyed.
    m_sharegroup->removeMember(m_context);
    // EGL defers the destruction while the context is still current on some thread.
    eglDestroyContext(EglDisplay::Get(), m_context);
}

bool EAGLContext::setCurrentContext(EAGLContext* context) {
    EGLDisplay display = EglDisplay::Get();
    if (display == EGL_NO_DISPLAY) {
        // Without a display no context can be current, so releasing succeeds and anything else
        // fails.
        return context == nullptr;
    }
    EGLContext native = context != nullptr ? context->m_context : EGL_NO_CONTEXT;
    // When EGL refuses, the previous context stays current and t_currentContext is left as it was.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, native) != EGL_TRUE) {
        return false;
    }
    t_currentContext = context;
    if (context != nullptr && !context->m_capabilitiesRead) {
        context->readCapabilities();
    }
    return true;
}

EAGLContext* EAGLContext::currentContext() {
    return t_currentContext;
}

bool EAGLContext::renderbufferStorageFromDrawable(unsigned int target, const std::shared_ptr<CAEAGLLayer>& layer) {
    if (t_currentContext != this || layer == nullptr) {
        return false;
    }
    GL::Int renderbuffer = 0;
    m_gl->getIntegerv(GL::kRenderbufferBinding, &renderbuffer);
    if (renderbuffer == 0) {
        return false;
    }
    const GL::Enum format = layer->colorFormat() == CAEAGLLayer::ColorFormat::RGB565 ? GL::kRgb565 : GL::kRgba8;
    // Empties the queue of earlier GL errors, so that the check after the storage call sees only
    // that call's result. The errors dropped here are lost to the caller.
    while (m_gl->getError() != 0) {
    }
    m_gl->renderbufferStorage(target, format, layer->pixelWidth(), layer->pixelHeight());
    if (m_gl->getError() != 0) {
        return false;
    }
    // The map holds weak pointers, so it does not keep a layer alive. Giving the same renderbuffer
    // storage from another layer replaces the entry.
    m_layerByRenderbuffer[static_cast<unsigned int>(renderbuffer)] = layer;
    return true;
}

// The argument is unused: the renderbuffer comes from the current renderbuffer binding.
bool EAGLContext::presentRenderbuffer(unsigned int) {
    if (t_currentContext != this) {
        return false;
    }
    GL::Int renderbuffer = 0;
    m_gl->getIntegerv(GL::kRenderbufferBinding, &renderbuffer);
    auto found = m_layerByRenderbuffer.find(static_cast<unsigned int>(renderbuffer));
    if (found == m_layerByRenderbuffer.end()) {
        return false;
    }
    // A layer that is gone leaves an expired entry, which is dropped here, and the present counts
    // as one without a layer.
    std::shared_ptr<CAEAGLLayer> layer = found->second.lock();
    if (layer == nullptr) {
        m_layerByRenderbuffer.erase(found);
        return false;
    }
    // The frame is counted even when no output wants it; only the costly read-back is skipped
    // then.
    const CAEAGLLayer::PresentOutputs outputs = layer->onPresent();
    if (!outputs.wanted()) {
        return true;
    }
    CAEAGLLayer::FrameImage frame;
    frame.width = layer->pixelWidth();
    frame.height = layer->pixelHeight();
    if (!readBoundRenderbuffer(static_cast<unsigned int>(renderbuffer), frame.width, frame.height,
                               frame.bottomUpRgba)) {
        // The present has already been counted, so a failed read-back goes to the layer's failure
        // report and the call still returns true.
        layer->frameUnreadable(outputs);
        return true;
    }
    layer->writeFrame(outputs, std::move(frame));
    return true;
}

bool EAGLContext::drawsIntoUnseenFrame() const {
    // Without any recorded layer the answer is known, which spares the GL queries below.
    if (m_layerByRenderbuffer.empty()) {
        return false;
    }
    // Only a framebuffer whose colour is a layer's own renderbuffer is asked about: a texture target, a
    // multisampled buffer resolved later or any other renderbuffer is always drawn. With no framebuffer
    // bound the query would leave an error behind for the caller to find.
    GL::Int bound = 0;
    m_gl->getIntegerv(GL::kFramebufferBinding, &bound);
    if (bound == 0) {
        return false;
    }
    GL::Int type = 0;
    m_gl->getFramebufferAttachmentParameteriv(GL::kFramebuffer, GL::kColorAttachment0, GL::kAttachmentObjectType,
                                              &type);
    if (static_cast<GL::Enum>(type) != GL::kRenderbuffer) {
        return false;
    }
    GL::Int name = 0;
    m_gl->getFramebufferAttachmentParameteriv(GL::kFramebuffer, GL::kColorAttachment0, GL::kAttachmentObjectName,
                                              &name);
    const auto found = m_layerByRenderbuffer.find(static_cast<unsigned int>(name));
    if (found == m_layerByRenderbuffer.end()) {
        return false;
    }
    const std::shared_ptr<CAEAGLLayer> layer = found->second.lock();
    // When the layer is gone the answer is false, so the draw goes ahead.
    return layer != nullptr && !layer->drawsComingFrame();
}

bool EAGLContext::presentsUnseenFrame() const {
    bool anyLayer = false;
    for (const auto& [renderbuffer, weakLayer] : m_layerByRenderbuffer) {
        const std::shared_ptr<CAEAGLLayer> layer = weakLayer.lock();
        if (layer == nullptr) {
            continue;
        }
        // One layer that needs its frame settles the answer for all. Expired layers are passed
        // over, and if none is alive anyLayer stays false.
        if (layer->drawsComingFrame()) {
            return false;
        }
        anyLayer = true;
    }
    return anyLayer;
}

bool EAGLContext::readBoundRenderbuffer(unsigned int renderbuffer, int width, int height,
                                        std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The caller's framebuffer binding is saved here and restored at the end, whether or not the
    // read succeeds.
    GL::Int previousFramebuffer = 0;
    m_gl->getIntegerv(GL::kFramebufferBinding, &previousFramebuffer);
    // Framebuffer objects are not shared between contexts: read through a private one.
    GL::Uint readFramebuffer = 0;
    m_gl->genFramebuffers(1, &readFramebuffer);
    m_gl->bindFramebuffer(GL::kFramebuffer, readFramebuffer);
    m_gl->framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, renderbuffer);
    bool read = false;
    if (m_gl->checkFramebufferStatus(GL::kFramebuffer) == GL::kFramebufferComplete) {
        // Four bytes a pixel: 320 by 480 takes 614400 bytes. Widening to size_t before multiplying
        // keeps a large size from overflowing int.
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        // Rows must follow each other without padding to fit the buffer. An alignment of 8 would
        // stretch a row of 3 pixels from 12 to 16 bytes.
        m_gl->pixelStorei(GL::kPackAlignment, 1);
        m_gl->readPixels(0, 0, width, height, GL::kRgba, GL::kUnsignedByte, pixels.data());
        read = true;
    }
    m_gl->bindFramebuffer(GL::kFramebuffer, static_cast<GL::Uint>(previousFramebuffer));
    m_gl->deleteFramebuffers(1, &readFramebuffer);
    return read;
}

} // namespace platform::gl

#pragma once

#include "platform/gl/EAGLRenderingAPI.h"

#include <EGL/egl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gl {

class CAEAGLLayer;
class EAGLSharegroup;
struct FramebufferEntryPoints;

// Stands for an OpenGL ES context: a real EGL context (no config, no surface) of API 1.1 or 2.0.
// A context is current on one thread at a time. The view's colour renderbuffer gets its storage from a
// layer; presenting it counts the frame on that layer and may write it to a PNG file.
class EAGLContext {
public:
    // A new context in a new share group, or in the given group (which must serve the same API).
    // Null when no EGL display exists or the context cannot be made.
    static std::unique_ptr<EAGLContext> initWithAPI(EAGLRenderingAPI api);
    static std::unique_ptr<EAGLContext> initWithAPI(EAGLRenderingAPI api,
                                                    const std::shared_ptr<EAGLSharegroup>& sharegroup);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI API() const { return m_api; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return m_sharegroup; }
    EGLContext nativeContext() const { return m_context; }

    // Makes the context current on the calling thread (null releases the calling thread's context).
    // False when the platform refuses, e.g. because the context is current on another thread.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    // The framebuffer entry points of this context's API. The optional ones are known once the context
    // has been current.
    const FramebufferEntryPoints& gl() const { return *m_gl; }
    // The major version of the context ("OpenGL ES 3.2" gives 3, "OpenGL ES-CM 1.1" gives 1) and its
    // extension string without the masked names; read when the context was first made current.
    int majorVersion() const { return m_majorVersion; }
    std::string extensions() const;
    bool hasExtension(const std::string& name) const;
    // Hides extensions from every context's extension string and from the entry points they bring
    // (tests exercise both sides of a capability this way). Takes effect at the next first use.
    static void setMaskedExtensions(std::vector<std::string> names);

    // Gives the renderbuffer bound to the target storage of the layer's pixel size and colour format.
    bool renderbufferStorageFromDrawable(unsigned int target, const std::shared_ptr<CAEAGLLayer>& layer);
    // Presents the renderbuffer bound to the target: counts the frame on its layer and writes the
    // frame to a PNG file when the layer asks for one. False when the renderbuffer has no layer.
    bool presentRenderbuffer(unsigned int target);
    // Whether the framebuffer bound now draws into a layer's renderbuffer whose coming present no output
    // wants and that lets such frames go undrawn (see CAEAGLLayer::setDrawsUnseenFrames).
    bool drawsIntoUnseenFrame() const;
    // Whether the coming present of every layer this context draws for goes to no output and leaves such
    // frames undrawn: what an off-screen target draws now for this frame alone is then never seen. False
    // without a live layer.
    bool presentsUnseenFrame() const;

private:
    EAGLContext(EAGLRenderingAPI api, EGLContext context, std::shared_ptr<EAGLSharegroup> sharegroup);
    // The renderbuffer's pixels, RGBA bottom row first; false when it cannot be read.
    bool readBoundRenderbuffer(unsigned int renderbuffer, int width, int height, std::vector<uint8_t>& pixels);
    // Reads the version and extensions and loads the optional entry points; the context is current.
    void readCapabilities();

    EAGLRenderingAPI m_api;
    EGLContext m_context;
    std::shared_ptr<EAGLSharegroup> m_sharegroup;
    std::unique_ptr<FramebufferEntryPoints> m_gl;
    std::map<unsigned int, std::weak_ptr<CAEAGLLayer>> m_layerByRenderbuffer;
    bool m_capabilitiesRead = false;
    int m_majorVersion = 0;
    std::string m_extensions; // as the context reports them
};

} // namespace platform::gl

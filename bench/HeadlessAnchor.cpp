/*
 * Runs a scene without a window and times it. RunDrawingAnchor drives the rest: options are parsed
 * first, then the context is made, the framebuffer is built in it, and the caller's create and
 * draw work on both. The steps share state through OpenGL itself, namely the context current on
 * the thread and the framebuffer bound in it, so their order matters. The picture is read from
 * whatever framebuffer is bound after the last frame.
 */
#include "HeadlessAnchor.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include "tools/vantor/PngFileWriter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace vesk::bench {

bool ParseAnchorSettings(int argc, char** argv, bool takesPicture, AnchorSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Options come in pairs, so a name at the end without a value, such as a lone "--frames",
        // is refused before argv is read past it.
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (option == "--frames") {
            settings.frames = std::strtol(value, nullptr, 10);
        } else if (option == "--size") {
            // Both numbers must be read: "640x960" converts two, while "640" converts one and is
            // refused.
            if (std::sscanf(value, "%dx%d", &settings.width, &settings.height) != 2) {
                return false;
            }
        } else if (option == "--picture" && takesPicture) {
            settings.picture = value;
        } else {
            return false;
        }
    }
    // Zero frames is accepted and skips the drawing loop; a zero width or height is not.
    return settings.frames >= 0 && settings.width > 0 && settings.height > 0;
}

bool MakeAnchorContext() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No config is needed because no EGL surface is made; the renderbuffers choose the colour and
    // depth formats later.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

GLuint MakeAnchorSurface(int width, int height) {
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    // Core ES 2.0 guarantees only 16-bit colour formats for renderbuffers; this one and the 24-bit
    // depth below come from OES extensions.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Zero can stand for failure because glGenFramebuffers does not hand it out as a name.
        return 0;
    }
    // The context was made current without a surface, so there is no window size for the viewport
    // to start from.
    glViewport(0, 0, width, height);
    return framebuffer;
}

int RunDrawingAnchor(int argc, char** argv, const std::function<bool(int width, int height)>& create,
                     const std::function<void(long frame)>& draw) {
    AnchorSettings settings;
    if (!ParseAnchorSettings(argc, argv, true, settings)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--size WxH] [--picture FILE]\n", argv[0]);
        return 2;
    }
    if (!MakeAnchorContext()) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context on this machine\n");
        return 1;
    }
    const GLuint surface = MakeAnchorSurface(settings.width, settings.height);
    if (surface == 0) {
        std::fprintf(stderr, "the surface cannot be made\n");
        return 1;
    }
    if (!create(settings.width, settings.height)) {
        std::fprintf(stderr, "the scene cannot be made\n");
        return 1;
    }
    // The clock starts after create returns, which leaves the set-up calls out of the figure.
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < settings.frames; ++frame) {
        // The program binds its view's framebuffer before each frame and flushes to present it.
        glBindFramebuffer(GL_FRAMEBUFFER, surface);
        draw(frame);
        glFlush();
    }
    // The flushed frames are drawn before the time is taken.
    glFinish();
    // Taken before the picture is written, so read-back and PNG encoding do not count. 600 frames
    // in 2.5 seconds print a rate of 240.0.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!settings.picture.empty() && !WriteAnchorPicture(settings.picture, settings.width, settings.height)) {
        std::fprintf(stderr, "the picture cannot be written to %s\n", settings.picture.c_str());
        return 1;
    }
    std::printf("frames %ld seconds %.6f rate %.1f\n", settings.frames, seconds,
                seconds > 0.0 ? static_cast<double>(settings.frames) / seconds : 0.0);
    return 0;
}

bool WriteAnchorPicture(const std::string& path, int width, int height) {
    // Four bytes a pixel, 2,457,600 for 640x960; widening before multiplying keeps the product out
    // of int. RGBA rows are multiples of four bytes, so the default pack alignment adds no
    // padding.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint16_t> samples;
    samples.reserve(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // glReadPixels returns the bottom row first, so rows are copied from the last to the first: at
    // height 960 the copy starts with row 959.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* line = pixels.data() + static_cast<std::size_t>(y) * row;
        // Each byte is widened to a 16-bit sample with its value unchanged.
        samples.insert(samples.end(), line, line + row);
    }
    const std::string bytes =
        tools::PngFileWriter(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 6, 8, std::move(samples))
            .write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace vesk::bench

// The limit of a headless frame on this machine: a small EGL + OpenGL ES 2.0 program that clears a
// surface of the program's size (colour and depth) and reads it back, every frame. bench/frame-rate
// runs it beside the program and gives the program's frame rate as a ratio of this one.
//
// Usage: headless_frame_anchor [--frames N] [--size WxH]   (defaults: 600 frames, 640x960, an iPhone 4's
// screen in pixels). Prints "frames N seconds S rate R" on standard output.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct AnchorSettings {
    long frames = 600;
    int width = 640;
    int height = 960;
};

bool ParseAnchorSettings(int argc, char** argv, AnchorSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (option == "--frames") {
            settings.frames = std::strtol(value, nullptr, 10);
        } else if (option == "--size") {
            if (std::sscanf(value, "%dx%d", &settings.width, &settings.height) != 2) {
                return false;
            }
        } else {
            return false;
        }
    }
    return settings.frames >= 0 && settings.width > 0 && settings.height > 0;
}

// A surfaceless ES 2.0 context on Mesa, current on this thread; false when there is none.
bool MakeContext() {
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
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

} // namespace

int main(int argc, char** argv) {
    AnchorSettings settings;
    if (!ParseAnchorSettings(argc, argv, settings)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--size WxH]\n", argv[0]);
        return 2;
    }
    if (!MakeContext()) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context on this machine\n");
        return 1;
    }
    // The surface: a colour and a depth renderbuffer, as the program's view has.
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, settings.width, settings.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24_OES, settings.width, settings.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "the surface cannot be made\n");
        return 1;
    }
    glViewport(0, 0, settings.width, settings.height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(settings.width) * settings.height * 4);

    const auto start = std::chrono::steady_clock::now();
    unsigned checksum = 0;
    for (long frame = 0; frame < settings.frames; ++frame) {
        glClearColor(static_cast<float>(frame % 256) / 255.0f, 0.25f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(0, 0, settings.width, settings.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        checksum += pixels[pixels.size() / 2];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames %ld seconds %.6f rate %.1f (checksum %u)\n", settings.frames, seconds,
                seconds > 0.0 ? static_cast<double>(settings.frames) / seconds : 0.0, checksum);
    return 0;
}

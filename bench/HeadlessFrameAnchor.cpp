// The limit of a headless frame on this machine: a small EGL + OpenGL ES 2.0 program that clears a
// surface of the program's size (colour and depth) and reads it back, every frame. bench/frame-rate
// runs it beside the program and gives the program's frame rate as a ratio of this one.
//
// Usage: headless_frame_anchor [--frames N] [--size WxH]   (defaults: 600 frames, 640x960, an iPhone 4's
// screen in pixels). Prints "frames N seconds S rate R" on standard output.
#include "HeadlessAnchor.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    using namespace vesk::bench;
    AnchorSettings settings;
    if (!ParseAnchorSettings(argc, argv, false, settings)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--size WxH]\n", argv[0]);
        return 2;
    }
    if (!MakeAnchorContext()) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context on this machine\n");
        return 1;
    }
    if (MakeAnchorSurface(settings.width, settings.height) == 0) {
        std::fprintf(stderr, "the surface cannot be made\n");
        return 1;
    }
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

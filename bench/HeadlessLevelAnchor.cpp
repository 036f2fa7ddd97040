// The sample level's opening view drawn by a plain EGL + OpenGL ES 2.0 program: each frame clears the surface
// (colour and depth), draws the sky box, the courtyard's and the hall's lightmapped, fogged geometry and the lit
// dummy with the game's shaders, texture sampling and uniform values from the player's eye at the level's start,
// and flushes, as the program's present does (it reads nothing back). bench/frame-rate --level gives the program's
// level frame rate as a ratio of this one.
//
// Usage: headless_level_anchor [--frames N] [--size WxH] [--picture FILE]   (defaults: 600 frames, 640x960).
// --picture writes the last frame as a PNG. Prints "frames N seconds S rate R" on standard output.
#include "HeadlessAnchor.h"
#include "HeadlessLevel.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace vesk::bench;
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
    HeadlessLevel level;
    if (!level.Create(settings.width, settings.height)) {
        std::fprintf(stderr, "the level cannot be made\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < settings.frames; ++frame) {
        // The program binds its view's framebuffer before each frame and flushes to present it.
        glBindFramebuffer(GL_FRAMEBUFFER, surface);
        level.Draw();
        glFlush();
    }
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!settings.picture.empty() && !WriteAnchorPicture(settings.picture, settings.width, settings.height)) {
        std::fprintf(stderr, "the picture cannot be written to %s\n", settings.picture.c_str());
        return 1;
    }
    std::printf("frames %ld seconds %.6f rate %.1f\n", settings.frames, seconds,
                seconds > 0.0 ? static_cast<double>(settings.frames) / seconds : 0.0);
    return 0;
}

// The program's start-up scene drawn by a plain EGL + OpenGL ES 2.0 program: each frame clears the surface
// (colour and depth), draws the three textured, lit panels with the game's shaders, texture sampling and
// uniform values, the animation advanced by what --virtual-time advances a frame, and flushes, as the
// program's present does (it reads nothing back). The same work as the program's frame, so bench/frame-rate
// gives the program's frame rate as a ratio of this one beside the ratio to headless_frame_anchor.
//
// Usage: headless_scene_anchor [--frames N] [--size WxH] [--picture FILE]   (defaults: 600 frames, 640x960).
// --picture writes the last frame as a PNG. Prints "frames N seconds S rate R" on standard output.
#include "HeadlessAnchor.h"
#include "HeadlessScene.h"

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
    HeadlessScene scene;
    if (!scene.Create(settings.width, settings.height)) {
        std::fprintf(stderr, "the scene cannot be made\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < settings.frames; ++frame) {
        // The program binds its view's framebuffer before each frame and flushes to present it.
        glBindFramebuffer(GL_FRAMEBUFFER, surface);
        scene.Draw(static_cast<double>(frame) * HeadlessScene::kFrameMs, frame);
        glFlush();
    }
    // The flushed frames are drawn before the time is taken.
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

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

int main(int argc, char** argv) {
    using namespace vesk::bench;
    HeadlessScene scene;
    return RunDrawingAnchor(
        argc, argv, [&scene](int width, int height) { return scene.Create(width, height); },
        [&scene](long frame) { scene.Draw(static_cast<double>(frame) * HeadlessScene::kFrameMs, frame); });
}

// The sample level's opening view drawn by a plain EGL + OpenGL ES 2.0 program: each frame clears the surface
// (colour and depth), draws front to back the courtyard's lightmapped, fogged geometry, the lit dummy (its body
// skinned on the processor) and the hall's geometry, then the sky box (depth-tested: shaded only where nothing
// stands), then the first-person arms and pistol in front, with the game's shaders, texture sampling and uniform
// values from the player's eye at the level's start, and flushes, as the program's present does (it reads nothing
// back). bench/frame-rate --level gives the program's level frame rate as a ratio of this one.
//
// Usage: headless_level_anchor [--frames N] [--size WxH] [--picture FILE]   (defaults: 600 frames, 640x960).
// --picture writes the last frame as a PNG. Prints "frames N seconds S rate R" on standard output.
#include "HeadlessAnchor.h"
#include "HeadlessLevel.h"

int main(int argc, char** argv) {
    using namespace vesk::bench;
    HeadlessLevel level;
    return RunDrawingAnchor(
        argc, argv, [&level](int width, int height) { return level.Create(width, height); },
        [&level](long) { level.Draw(); });
}

// What the headless anchors share: their options, a surfaceless OpenGL ES context on Mesa and a surface of
// the program's size to draw into.
#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <string>

namespace vesk::bench {

struct AnchorSettings {
    long frames = 600;
    // An iPhone 4's screen in pixels, as the program's.
    int width = 640;
    int height = 960;
    // Where the last frame goes as a PNG; empty: nowhere (only anchors that take --picture).
    std::string picture;
};

// Reads --frames N and --size WxH, and --picture FILE where the anchor takes it; false on anything else.
bool ParseAnchorSettings(int argc, char** argv, bool takesPicture, AnchorSettings& settings);

// A surfaceless ES 2.0 context on Mesa, current on this thread; false when there is none.
bool MakeAnchorContext();

// The surface: a framebuffer object with a colour and a depth renderbuffer of the size, as the program's
// view has, bound; 0 when it cannot be made.
GLuint MakeAnchorSurface(int width, int height);

// The main of an anchor that draws a scene: reads its options, makes the context and the surface, makes the scene
// for the surface's size (create; false: it cannot), then times the frames (draw, given the frame's number), each
// into the bound surface and flushed, as the program's present does (nothing is read back), and the last one is
// written where --picture says. Prints "frames N seconds S rate R"; answers the program's exit status.
int RunDrawingAnchor(int argc, char** argv, const std::function<bool(int width, int height)>& create,
                     const std::function<void(long frame)>& draw);

// The bound surface's pixels, read back, as a PNG (RGBA, top row first); false when it cannot be written.
bool WriteAnchorPicture(const std::string& path, int width, int height);

} // namespace vesk::bench

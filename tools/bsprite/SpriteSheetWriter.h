#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A ".bsprite" sprite sheet as plain tables, and its file. The counts in the header are the tables' sizes
// unless a test overrides them (to write a damaged sheet); every table is written column by column.
struct SpriteSheet {
    struct Module {
        int16_t x = 0;
        int16_t y = 0;
        int16_t width = 0;
        int16_t height = 0;
        uint8_t image = 0;
        uint8_t type = 0xFC;
        uint32_t value = 0;
    };
    // A placed module, or a whole frame when flags has kNestedFrame.
    struct FrameModule {
        uint16_t index = 0;
        int16_t x = 0;
        int16_t y = 0;
        uint8_t flags = 0;
    };
    struct Frame {
        uint8_t moduleCount = 0;
        uint16_t firstModule = 0;
        uint8_t rectangleCount = 0;
    };
    struct AnimationFrame {
        uint16_t frame = 0;
        uint8_t time = 0; // units of 50 ms
        uint8_t flags = 0;
        int16_t x = 0;
        int16_t y = 0;
    };
    struct Animation {
        uint8_t frameCount = 0;
        uint16_t firstFrame = 0;
    };
    struct FrameRectangle {
        uint16_t values[4] = {};
    };

    static constexpr uint8_t kFlipX = 0x01;
    static constexpr uint8_t kFlipY = 0x02;
    static constexpr uint8_t kNestedFrame = 0x10;
    static constexpr uint16_t kTypedModules = 0x01;

    uint16_t reserved = 0;
    uint16_t flags = 0;
    std::vector<std::string> images;
    std::vector<Module> modules;
    std::vector<FrameModule> frameModules;
    std::vector<Frame> frames;
    std::vector<FrameRectangle> frameRectangles;
    std::vector<AnimationFrame> animationFrames;
    std::vector<Animation> animations;

    // Appends a frame made of the entries (placed after the entries already there); its index.
    uint16_t AddFrame(const std::vector<FrameModule>& entries);
    // Appends an animation of the frames; its index.
    uint16_t AddAnimation(const std::vector<AnimationFrame>& steps);
    // A module per rectangle of one image, each a frame of its own: a sheet of plain pictures. Returns the
    // first frame's index.
    uint16_t AddPictureFrames(uint8_t image, const std::vector<Module>& pictures);
};

// Header counts that differ from the tables' sizes: -1 keeps the size.
struct SpriteSheetCounts {
    int32_t images = -1;
    int32_t modules = -1;
    int32_t frameModules = -1;
    int32_t frames = -1;
    int32_t frameRectangles = -1;
    int32_t animationFrames = -1;
    int32_t animations = -1;
};

// The file's bytes. A name length given in nameLengths (one per image) replaces the name's own length.
std::string WriteSpriteSheet(const SpriteSheet& sheet, const SpriteSheetCounts& counts = {},
                             const std::vector<int8_t>& nameLengths = {});

// "base.WxH.ext": the name of a sheet or image made for a screen of width x height.
std::string SpriteVariantName(const std::string& name, int width, int height);

// An RGBA picture for a sheet's image: filled rectangles on a transparent ground, then vector shapes laid over them
// with smooth edges (each pixel covered by its share of the shape), written as PNG.
struct SpriteSheetImage {
    struct Fill {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t rgba = 0; // 0xRRGGBBAA
    };
    // A shape in pixels of the image (x to the right, y down; a pixel's centre is at its index + 0.5). Angles are
    // degrees clockwise from +x.
    struct Shape {
        enum class Kind : uint8_t {
            // The box (x, y, width, height) with corners rounded by radius.
            RoundedRect,
            // The ellipse filling the box, less the inner share of its radii (a ring), between the angles from and
            // to (a sector or an arc of the ring).
            Ellipse,
            // The points' polygon (x0, y0, x1, y1, ...), even-odd.
            Polygon,
            // The segment between the first two points, radius either side of it, round ends.
            Line,
        };
        Kind kind = Kind::RoundedRect;
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float radius = 0.0f;
        float inner = 0.0f;
        float from = 0.0f;
        float to = 360.0f;
        std::vector<float> points;
        uint32_t rgba = 0;
        // Only the pixels inside this box (x0, y0, x1, y1) take the shape.
        std::array<float, 4> clip{-1e9f, -1e9f, 1e9f, 1e9f};
    };
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Fill> fills;
    // Laid over the fills in their order, each blended over what is below it.
    std::vector<Shape> shapes;
    // The clip the shapes added next take (x0, y0, x1, y1): a picture drawn into its place on a shared image stays
    // there.
    std::array<float, 4> clip{-1e9f, -1e9f, 1e9f, 1e9f};

    void AddRoundedRect(float x, float y, float w, float h, float radius, uint32_t rgba);
    // A frame of the thickness along the box's inside, its corners rounded by radius.
    void AddFrame(float x, float y, float w, float h, float thickness, float radius, uint32_t rgba);
    void AddEllipse(float centreX, float centreY, float radiusX, float radiusY, uint32_t rgba);
    // A ring about the centre between the radii, whole or from one angle to another.
    void AddRing(float centreX, float centreY, float outer, float inner, uint32_t rgba, float from = 0.0f,
                 float to = 360.0f);
    void AddPolygon(const std::vector<float>& points, uint32_t rgba);
    void AddLine(float x0, float y0, float x1, float y1, float thickness, uint32_t rgba);

    // The pixels after the fills and shapes, 0xRRGGBBAA, rows from the top.
    std::vector<uint32_t> Render() const;
    // 0xRRGGBBAA of one pixel of Render (it renders the whole image: for tests).
    uint32_t PixelAt(uint32_t x, uint32_t y) const;
    std::string WritePng() const;
};

} // namespace tools

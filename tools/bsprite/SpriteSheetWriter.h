#pragma once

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

// An RGBA picture for a sheet's image: filled rectangles on a transparent ground, written as PNG.
struct SpriteSheetImage {
    struct Fill {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t rgba = 0; // 0xRRGGBBAA
    };
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Fill> fills;

    // 0xRRGGBBAA of the pixel after the fills (later fills over earlier ones).
    uint32_t PixelAt(uint32_t x, uint32_t y) const;
    std::string WritePng() const;
};

} // namespace tools

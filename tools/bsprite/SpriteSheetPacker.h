#pragma once

#include "tools/bsprite/SpriteSheetWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tools {

// Builds a sheet of drawn pictures on one image: each picture gets its place on the image in shelves (the tallest
// first, left to right, a new shelf below when a row is full) and a module there, and may lend parts of itself to
// further modules; frames place the modules. A picture draws into its place and two pixels round it (which the next
// picture's place leaves free), so that a scaled, filtered frame does not fade at a module's edge. Frames are numbered
// by the caller; the sheet holds every number up to the highest, a number never given taking the filler frame.
class SpriteSheetPacker {
public:
    // Draws a picture whose top-left corner is at (x, y) of the image.
    using Draw = std::function<void(SpriteSheetImage& image, float x, float y)>;

    // Pictures go on an image of that width.
    SpriteSheetPacker(const std::string& imageName, int32_t imageWidth);

    // A picture of the size; its module's index.
    uint16_t AddPicture(int32_t width, int32_t height, const Draw& draw);
    // A module of the part of a picture (by its module's index) from (x, y) of that size; its index.
    uint16_t AddPart(uint16_t picture, int32_t x, int32_t y, int32_t width, int32_t height);
    // The frame of that number: the entries (module indices, offsets; kNestedFrame entries name frames).
    void SetFrame(int32_t frame, const std::vector<SpriteSheet::FrameModule>& entries);
    // One module at the offset.
    void SetFrame(int32_t frame, uint16_t module, int16_t x = 0, int16_t y = 0);
    // What the numbers never given show.
    void SetFiller(const std::vector<SpriteSheet::FrameModule>& entries) { m_filler = entries; }
    // The animations, numbered from 0 in their order.
    void AddAnimation(const std::vector<SpriteSheet::AnimationFrame>& steps) { m_animations.push_back(steps); }

    // The sheet with frames 0 to at least frameCount - 1, and its image (height the next power of two that holds
    // every shelf).
    SpriteSheet BuildSheet(int32_t frameCount) const;
    SpriteSheetImage BuildImage() const;

private:
    struct SPlaced {
        int32_t x, y, width, height;
        Draw draw;
    };
    // A part of a picture: its index, the part's place in it and size.
    struct SModule {
        int32_t picture, x, y, width, height;
    };
    // The pictures in their places, and the height they take.
    std::vector<SPlaced> Layout(int32_t& height) const;
    std::string m_imageName;
    int32_t m_imageWidth;
    std::vector<SPlaced> m_pictures;
    std::vector<SModule> m_modules;
    std::map<int32_t, std::vector<SpriteSheet::FrameModule>> m_frames;
    std::vector<SpriteSheet::FrameModule> m_filler;
    std::vector<std::vector<SpriteSheet::AnimationFrame>> m_animations;
};

} // namespace tools

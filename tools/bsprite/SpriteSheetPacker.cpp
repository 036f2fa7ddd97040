/*
 * Stores pictures, modules, frames and animations as they are added, and works out places only
 * when the sheet or the image is built. BuildSheet and BuildImage each run Layout afresh and agree
 * because it depends on nothing but the stored pictures and the image width. Build both from the
 * same set of pictures: one added in between can move the others.
 */
#include "tools/bsprite/SpriteSheetPacker.h"

#include <algorithm>
#include <numeric>

namespace tools {

namespace {
// Pictures stand this far apart, each drawing into half the gap round it.
constexpr int32_t kGap = 4;
constexpr float kBleed = 2.0f;
} // namespace

SpriteSheetPacker::SpriteSheetPacker(const std::string& imageName, int32_t imageWidth)
    : m_imageName(imageName), m_imageWidth(imageWidth) {}

uint16_t SpriteSheetPacker::AddPicture(int32_t width, int32_t height, const Draw& draw) {
    m_pictures.push_back({0, 0, width, height, draw});
    // Pictures and parts share one numbering: after a picture, a part and a second picture, the
    // second picture has module 2 but picture index 1.
    m_modules.push_back({static_cast<int32_t>(m_pictures.size() - 1), 0, 0, width, height});
    return static_cast<uint16_t>(m_modules.size() - 1);
}

uint16_t SpriteSheetPacker::AddPart(uint16_t picture, int32_t x, int32_t y, int32_t width, int32_t height) {
    // at() throws for an index outside the table. Offsets add up, so a part can be cut from a
    // part: (2, 3) inside one at (10, 5) starts at (12, 8) of the picture.
    const SModule whole = m_modules.at(picture);
    m_modules.push_back({whole.picture, whole.x + x, whole.y + y, width, height});
    return static_cast<uint16_t>(m_modules.size() - 1);
}

void SpriteSheetPacker::SetFrame(int32_t frame, const std::vector<SpriteSheet::FrameModule>& entries) {
    m_frames[frame] = entries;
}

void SpriteSheetPacker::SetFrame(int32_t frame, uint16_t module, int16_t x, int16_t y) {
    SetFrame(frame, {{module, x, y, 0}});
}

std::vector<SpriteSheetPacker::SPlaced> SpriteSheetPacker::Layout(int32_t& height) const {
    // The tallest pictures first, each shelf as tall as its first picture.
    std::vector<size_t> order(m_pictures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return m_pictures[a].height > m_pictures[b].height; });
    // Kept in the order of adding, because modules find their picture by that index; only the
    // visits below follow the sorted order.
    std::vector<SPlaced> placed = m_pictures;
    int32_t x = 0;
    int32_t y = 0;
    int32_t shelf = 0;
    for (const size_t index : order) {
        SPlaced& picture = placed[index];
        // On an image 64 wide, pictures of 30 x 20 and 30 x 10 go to x = 0 and 34 (34 + 30 just
        // fits), and one of 40 x 8 opens a shelf at y = 24. Without x > 0, a picture wider than
        // the image would leave an empty shelf above it.
        if (x > 0 && x + picture.width > m_imageWidth) {
            y += shelf + kGap;
            x = 0;
            shelf = 0;
        }
        picture.x = x;
        picture.y = y;
        x += picture.width + kGap;
        shelf = std::max(shelf, picture.height);
    }
    height = y + shelf;
    return placed;
}

SpriteSheet SpriteSheetPacker::BuildSheet(int32_t frameCount) const {
    int32_t height = 0;
    const std::vector<SPlaced> placed = Layout(height);
    SpriteSheet sheet;
    sheet.images = {m_imageName};
    for (const SModule& module : m_modules) {
        const SPlaced& picture = placed[static_cast<size_t>(module.picture)];
        sheet.modules.push_back({static_cast<int16_t>(picture.x + module.x), static_cast<int16_t>(picture.y + module.y),
                                 static_cast<int16_t>(module.width), static_cast<int16_t>(module.height)});
    }
    // The map is sorted, so its last key is the highest number: frames 0 and 5 with a frameCount
    // of 3 make 6 frames.
    const int32_t count = std::max(frameCount, m_frames.empty() ? 0 : m_frames.rbegin()->first + 1);
    for (int32_t frame = 0; frame < count; ++frame) {
        const auto found = m_frames.find(frame);
        sheet.AddFrame(found != m_frames.end() ? found->second : m_filler);
    }
    for (const auto& steps : m_animations) {
        sheet.AddAnimation(steps);
    }
    return sheet;
}

SpriteSheetImage SpriteSheetPacker::BuildImage() const {
    int32_t bottom = 0;
    const std::vector<SPlaced> placed = Layout(bottom);
    SpriteSheetImage image;
    image.width = static_cast<uint32_t>(m_imageWidth);
    image.height = 1;
    while (image.height < static_cast<uint32_t>(bottom)) {
        image.height *= 2;
    }
    for (const SPlaced& picture : placed) {
        const auto x = static_cast<float>(picture.x);
        const auto y = static_cast<float>(picture.y);
        image.clip = {x - kBleed, y - kBleed, x + static_cast<float>(picture.width) + kBleed,
                      y + static_cast<float>(picture.height) + kBleed};
        picture.draw(image, x, y);
    }
    // Shapes added to the finished image later must not be cut to the last picture's place.
    image.clip = SpriteSheetImage{}.clip;
    return image;
}

} // namespace tools

/*
 * Builds sprite sheet tables and turns them into the bytes of a file. The Add methods append to
 * flat tables, where a frame or an animation is just a start index and a count into the table of
 * its entries, so entries already referred to must not be moved or removed. WriteSpriteSheet puts
 * out the header counts, the image names and then each table in a fixed order of columns, which
 * differs from the order of the struct fields.
 */
#include "tools/bsprite/SpriteSheetWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

namespace tools {

namespace {

// A negative override keeps the table's size, while 0 is a real override. The result is cut to 16
// bits, so a table's true count fits only up to 65535.
uint16_t CountOf(int32_t overridden, size_t size) {
    return static_cast<uint16_t>(overridden >= 0 ? overridden : static_cast<int32_t>(size));
}

template <typename Item, typename Value>
void PutColumn8(std::string& out, const std::vector<Item>& items, Value Item::*field) {
    for (const Item& item : items) {
        out.push_back(static_cast<char>(item.*field));
    }
}

template <typename Item, typename Value>
void PutColumn16(std::string& out, const std::vector<Item>& items, Value Item::*field) {
    for (const Item& item : items) {
        // The cast lets signed and unsigned fields share this function: an offset of -2 goes out
        // as 0xFFFE.
        put16(out, static_cast<uint16_t>(item.*field));
    }
}

} // namespace

uint16_t SpriteSheet::AddFrame(const std::vector<FrameModule>& entries) {
    // The start is the table's size before the insert, so this line must come first. Frames of two
    // and then three entries become {2, 0, 0} and {3, 2, 0}. The count has 8 bits, so a frame can
    // hold at most 255 entries.
    frames.push_back({static_cast<uint8_t>(entries.size()), static_cast<uint16_t>(frameModules.size()), 0});
    frameModules.insert(frameModules.end(), entries.begin(), entries.end());
    return static_cast<uint16_t>(frames.size() - 1);
}

uint16_t SpriteSheet::AddAnimation(const std::vector<AnimationFrame>& steps) {
    animations.push_back({static_cast<uint8_t>(steps.size()), static_cast<uint16_t>(animationFrames.size())});
    animationFrames.insert(animationFrames.end(), steps.begin(), steps.end());
    return static_cast<uint16_t>(animations.size() - 1);
}

uint16_t SpriteSheet::AddPictureFrames(uint8_t image, const std::vector<Module>& pictures) {
    const auto first = static_cast<uint16_t>(frames.size());
    // Taken by value, so that setting the image leaves the caller's rectangles unchanged.
    for (Module picture : pictures) {
        picture.image = image;
        modules.push_back(picture);
        AddFrame({{static_cast<uint16_t>(modules.size() - 1), 0, 0, 0}});
    }
    // With no pictures this is the index the next frame added will take.
    return first;
}

std::string WriteSpriteSheet(const SpriteSheet& sheet, const SpriteSheetCounts& counts,
                             const std::vector<int8_t>& nameLengths) {
    std::string out;
    put16(out, sheet.reserved);
    put16(out, sheet.flags);
    put16(out, CountOf(counts.images, sheet.images.size()));
    put16(out, CountOf(counts.modules, sheet.modules.size()));
    put16(out, CountOf(counts.frameModules, sheet.frameModules.size()));
    put16(out, CountOf(counts.frames, sheet.frames.size()));
    put16(out, CountOf(counts.frameRectangles, sheet.frameRectangles.size()));
    put16(out, CountOf(counts.animationFrames, sheet.animationFrames.size()));
    put16(out, CountOf(counts.animations, sheet.animations.size()));
    for (size_t index = 0; index < sheet.images.size(); ++index) {
        // All the lengths come before the first name. Images past the end of nameLengths keep
        // their own length, and a replaced length changes only this byte: the whole name is still
        // written below.
        const auto length = index < nameLengths.size() ? nameLengths[index]
                                                       : static_cast<int8_t>(sheet.images[index].size());
        out.push_back(static_cast<char>(length));
    }
    for (const std::string& name : sheet.images) {
        out += name;
    }

    using M = SpriteSheet::Module;
    PutColumn8(out, sheet.modules, &M::type);
    PutColumn8(out, sheet.modules, &M::image);
    for (const M& module : sheet.modules) {
        put32(out, module.value);
    }
    PutColumn16(out, sheet.modules, &M::x);
    PutColumn16(out, sheet.modules, &M::y);
    PutColumn16(out, sheet.modules, &M::width);
    PutColumn16(out, sheet.modules, &M::height);

    using FM = SpriteSheet::FrameModule;
    PutColumn16(out, sheet.frameModules, &FM::index);
    PutColumn8(out, sheet.frameModules, &FM::flags);
    PutColumn16(out, sheet.frameModules, &FM::x);
    PutColumn16(out, sheet.frameModules, &FM::y);

    using F = SpriteSheet::Frame;
    PutColumn8(out, sheet.frames, &F::moduleCount);
    PutColumn16(out, sheet.frames, &F::firstModule);
    PutColumn8(out, sheet.frames, &F::rectangleCount);

    // Written by hand because a member pointer cannot name one element of an array. Rectangles {1,
    // 2, 3, 4} and {5, 6, 7, 8} go out as 1, 5, 2, 6, 3, 7, 4, 8.
    for (int column = 0; column < 4; ++column) {
        for (const SpriteSheet::FrameRectangle& rectangle : sheet.frameRectangles) {
            put16(out, rectangle.values[column]);
        }
    }

    using AF = SpriteSheet::AnimationFrame;
    PutColumn16(out, sheet.animationFrames, &AF::frame);
    PutColumn8(out, sheet.animationFrames, &AF::time);
    PutColumn8(out, sheet.animationFrames, &AF::flags);
    PutColumn16(out, sheet.animationFrames, &AF::x);
    PutColumn16(out, sheet.animationFrames, &AF::y);

    using A = SpriteSheet::Animation;
    PutColumn8(out, sheet.animations, &A::frameCount);
    PutColumn16(out, sheet.animations, &A::firstFrame);
    return out;
}

// The size goes before the last dot: "a.b.png" at 1024 x 768 becomes "a.b.1024x768.png". A name
// without a dot gets it at the end.
std::string SpriteVariantName(const std::string& name, int width, int height) {
    const size_t dot = name.rfind('.');
    const std::string size = "." + std::to_string(width) + "x" + std::to_string(height);
    return dot == std::string::npos ? name + size : name.substr(0, dot) + size + name.substr(dot);
}

} // namespace tools

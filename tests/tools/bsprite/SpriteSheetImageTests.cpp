// The sheet images' shapes and the packed sheets: each shape covers its own pixels (whole inside, a share at its
// edge, none outside or past its clip) and blends over what is below; pictures packed on one image keep apart, the
// parts of a picture lie inside it and the frames never given take the filler.
#include "tools/bsprite/SpriteSheetPacker.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include "tests/support/PngPicture.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace {

uint32_t Alpha(uint32_t rgba) {
    return rgba & 0xFF;
}

TEST(SpriteSheetImageTest, ShapesCoverTheirPixelsWithSmoothEdgesWithinTheirClip) {
    tools::SpriteSheetImage image;
    image.width = 64;
    image.height = 64;
    image.fills.push_back({0, 0, 8, 8, 0x0000FFFF});
    // Half over the blue fill: a translucent red blends over it.
    image.AddRoundedRect(4, 0, 8, 4, 0, 0xFF000080);
    image.AddRing(40, 40, 16, 8, 0x00FF00FF);
    image.clip = {0, 48, 24, 64};
    image.AddEllipse(12, 56, 20, 20, 0xFFFFFFFF);
    const std::vector<uint32_t> pixels = image.Render();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)]; };

    EXPECT_EQ(at(1, 1), 0x0000FFFFu) << "the fill";
    EXPECT_EQ(at(6, 1), 0x80007FFFu) << "half red over the blue";
    EXPECT_EQ(at(10, 1), 0xFF000080u) << "the red alone";
    EXPECT_EQ(at(6, 5), 0x0000FFFFu) << "below the rectangle";
    // The ring: whole on its band, clear at its centre and outside, a share at its edges; its area that of the band.
    EXPECT_EQ(at(40 + 11, 40), 0x00FF00FFu);
    EXPECT_EQ(Alpha(at(40, 40)), 0u);
    EXPECT_EQ(Alpha(at(40 + 20, 40)), 0u);
    double covered = 0.0;
    for (int y = 22; y < 60; ++y) {
        for (int x = 24; x < 60; ++x) {
            covered += Alpha(at(x, y)) / 255.0;
        }
    }
    EXPECT_NEAR(covered, std::numbers::pi * (16.0 * 16.0 - 8.0 * 8.0), 6.0);
    const uint32_t edge = Alpha(at(51, 51));
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
    // The disc stays inside its clip.
    EXPECT_EQ(at(12, 56), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(at(12, 40)), 0u);
    EXPECT_EQ(Alpha(at(30, 56)), 0u);

    // The PNG holds the same pixels.
    const tests::TempSandbox sandbox;
    const std::filesystem::path file = sandbox.Temp() / "image.png";
    std::ofstream(file, std::ios::binary) << image.WritePng();
    const tests::PngPicture picture = tests::ReadPngPicture(file);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 64);
    for (const auto& [x, y] : {std::pair{6, 1}, {51, 40}, {51, 51}, {12, 56}}) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(picture.At(x, y, c), static_cast<int>((at(x, y) >> (24 - 8 * c)) & 0xFF)) << x << "," << y;
        }
    }
}

TEST(SpriteSheetPackerTest, PicturesKeepApartPartsLieInsideThemAndUnnumberedFramesTakeTheFiller) {
    tools::SpriteSheetPacker packer("packed.png", 64);
    const auto plain = [](uint32_t rgba) {
        return
            [rgba](tools::SpriteSheetImage& image, float x, float y) { image.AddRoundedRect(x, y, 30, 20, 0, rgba); };
    };
    const uint16_t red = packer.AddPicture(30, 20, plain(0xFF0000FF));
    const uint16_t green = packer.AddPicture(30, 20, plain(0x00FF00FF));
    const uint16_t blue = packer.AddPicture(30, 20, plain(0x0000FFFF));
    const uint16_t part = packer.AddPart(blue, 10, 5, 8, 6);
    packer.SetFrame(2, red, -15, -10);
    packer.SetFrame(5, {{green, 0, 0, 0}, {part, 30, 0, 0}});
    packer.SetFiller({{blue, 0, 0, 0}});
    const tools::SpriteSheet sheet = packer.BuildSheet(4);
    const tools::SpriteSheetImage image = packer.BuildImage();
    ASSERT_EQ(sheet.frames.size(), 6u) << "up to the highest frame given";
    ASSERT_EQ(sheet.modules.size(), 4u);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u) << "a power of two holding both shelves";
    const std::vector<uint32_t> pixels = image.Render();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)]; };
    const uint32_t colours[3] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
    for (size_t m = 0; m < 3; ++m) {
        const tools::SpriteSheet::Module& module = sheet.modules[m];
        EXPECT_EQ(at(module.x, module.y), colours[m]) << m;
        EXPECT_EQ(at(module.x + module.width - 1, module.y + module.height - 1), colours[m]) << m;
        for (size_t other = m + 1; other < 3; ++other) {
            const tools::SpriteSheet::Module& b = sheet.modules[other];
            EXPECT_TRUE(module.x + module.width <= b.x || b.x + b.width <= module.x ||
                        module.y + module.height <= b.y || b.y + b.height <= module.y)
                << m << " and " << other << " overlap";
        }
    }
    EXPECT_EQ(sheet.modules[3].x, sheet.modules[2].x + 10);
    EXPECT_EQ(sheet.modules[3].y, sheet.modules[2].y + 5);
    EXPECT_EQ(sheet.modules[3].width, 8);
    // Frames 0, 1, 3 and 4 were never given: the filler's one blue entry each.
    for (const size_t frame : {0u, 1u, 3u, 4u}) {
        ASSERT_EQ(sheet.frames[frame].moduleCount, 1u) << frame;
        EXPECT_EQ(sheet.frameModules[sheet.frames[frame].firstModule].index, blue) << frame;
    }
    EXPECT_EQ(sheet.frameModules[sheet.frames[2].firstModule].x, -15);
    EXPECT_EQ(sheet.frames[5].moduleCount, 2u);
}

} // namespace

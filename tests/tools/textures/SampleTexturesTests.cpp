// The sample level's textures as the tool makes them: their size, their mip chains (read back by the engine's PVR
// loader) and a texel of each that shows what the texture is.
#include "tools/textures/SampleTextures.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "vantor/video/CImageLoaderPVR.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace {

using tools::RgbaImage;

std::array<int, 3> Rgb(const RgbaImage& image, uint32_t x, uint32_t y) {
    const uint8_t* pixel = image.At(x, y);
    return {pixel[0], pixel[1], pixel[2]};
}

int Brightness(const std::array<int, 3>& rgb) {
    return rgb[0] + rgb[1] + rgb[2];
}

// Every texture is 128 x 128 and opaque, and its PVR file holds the whole chain down to 1 x 1, each level the box
// average of the one above, as the engine's loader reads it.
TEST(SampleTexturesTest, EveryTextureIsSquareOpaqueAndWrittenWithItsWholeMipChain) {
    const struct {
        const char* name;
        std::function<RgbaImage()> make;
    } textures[] = {{"floor", tools::FloorTileTexture},
                    {"concrete", tools::ConcreteWallTexture},
                    {"metal", tools::MetalCrateTexture},
                    {"sky +x", [] { return tools::SkyFaceTexture(0); }},
                    {"sky +z", [] { return tools::SkyFaceTexture(4); }}};
    for (const auto& texture : textures) {
        SCOPED_TRACE(texture.name);
        const RgbaImage image = texture.make();
        ASSERT_EQ(image.width, 128u);
        ASSERT_EQ(image.height, 128u);
        for (size_t i = 3; i < image.pixels.size(); i += 4) {
            ASSERT_EQ(image.pixels[i], 255) << i / 4;
        }
        const std::vector<RgbaImage> chain = tools::MakeMipChain(image);
        ASSERT_EQ(chain.size(), 8u);
        for (size_t level = 1; level < chain.size(); ++level) {
            EXPECT_EQ(chain[level].width, 128u >> level);
            const RgbaImage& above = chain[level - 1];
            for (int c = 0; c < 3; ++c) {
                const int sum = above.At(0, 0)[c] + above.At(1, 0)[c] + above.At(0, 1)[c] + above.At(1, 1)[c];
                EXPECT_EQ(chain[level].At(0, 0)[c], (sum + 2) / 4) << "level " << level;
            }
        }

        const std::string file = tools::WritePvrTexture(chain);
        const vantor::Ptr<vantor::video::CImageLoaderPVR> loader(new vantor::video::CImageLoaderPVR);
        vantor::video::STextureDesc desc;
        ASSERT_TRUE(loader->loadTextureHeader(vantor::testing::imageFile(file, "texture.pvr").get(), desc));
        EXPECT_EQ(desc.width, 128u);
        EXPECT_EQ(desc.height, 128u);
        EXPECT_TRUE(desc.hasMipmaps);
        const vantor::Ptr<vantor::video::CImage> loaded =
            loader->loadImage(vantor::testing::imageFile(file, "texture.pvr").get());
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->getLevelCount(), 7u);
        const auto* first = static_cast<const uint8_t*>(loaded->getData());
        EXPECT_EQ(std::string(first, first + 4 * 128), std::string(image.pixels.begin(), image.pixels.begin() + 512));
        const auto* last = static_cast<const uint8_t*>(loaded->getLevelData(7));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(std::string(last, last + 4), std::string(chain.back().pixels.begin(), chain.back().pixels.end()));
    }
}

// What each texture shows: terracotta tiles in dark grout, grey concrete, a light frame around a blue-grey panel.
TEST(SampleTexturesTest, EachSurfaceTextureShowsItsMaterial) {
    const RgbaImage floor = tools::FloorTileTexture();
    const std::array<int, 3> tile = Rgb(floor, 32, 32);
    const std::array<int, 3> grout = Rgb(floor, 1, 32);
    EXPECT_GT(tile[0], tile[1] + 30) << "warm";
    EXPECT_GT(tile[1], tile[2] + 15);
    EXPECT_LT(Brightness(grout) * 2, Brightness(tile));

    const RgbaImage concrete = tools::ConcreteWallTexture();
    const std::array<int, 3> wall = Rgb(concrete, 40, 40);
    EXPECT_NEAR(wall[0], wall[1], 6) << "grey";
    EXPECT_NEAR(wall[1], wall[2], 10);
    EXPECT_GT(wall[0], 90);
    EXPECT_LT(wall[0], 220);

    const RgbaImage metal = tools::MetalCrateTexture();
    const std::array<int, 3> frame = Rgb(metal, 4, 30);
    const std::array<int, 3> panel = Rgb(metal, 40, 20);
    EXPECT_GT(Brightness(frame), Brightness(panel) + 60);
    EXPECT_GT(panel[2], panel[0]) << "blue-grey";
}

// The sky's faces join into one sky: straight up is the zenith's colour, the horizon around is the horizon's, and the
// sun shows white where its direction meets a face.
TEST(SampleTexturesTest, TheSkyFacesShowTheGradientAndTheSun) {
    const auto near = [](const std::array<int, 3>& rgb, const std::array<float, 3>& color, int tolerance) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(rgb[c], std::lround(color[c] * 255.0f), tolerance) << "channel " << c;
        }
    };
    near(Rgb(tools::SkyFaceTexture(4), 64, 64), tools::kSkyZenithColor, 8);
    for (int face = 0; face < 4; ++face) {
        SCOPED_TRACE(face);
        near(Rgb(tools::SkyFaceTexture(face), 20, 64), tools::kSkyHorizonColor, 8);
        // The direction of a face's point is the face's own: the horizon row lies level, straight out.
        const std::array<float, 3> middle = tools::SkyFaceDirection(face, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(middle[2], 0.0f);
        EXPECT_FLOAT_EQ(std::fabs(middle[0]) + std::fabs(middle[1]), 1.0f);
    }
    // The sun: its direction, seen in the sky's colour, is white; the opposite direction is not.
    const std::array<float, 3> sun = tools::SkyColor(tools::kSkySunDirection);
    for (const float channel : sun) {
        EXPECT_FLOAT_EQ(channel, 1.0f);
    }
    const auto& s = tools::kSkySunDirection;
    EXPECT_LT(tools::SkyColor({-s[0], -s[1], s[2]})[0], 0.9f);
}

// The noise repeats over its period, so textures made of it tile without seams.
TEST(SampleTexturesTest, TheNoiseRepeatsOverItsPeriod) {
    for (const float y : {0.0f, 3.25f, 7.5f}) {
        EXPECT_NEAR(tools::TileableNoise(0.3f, y, 8, 5), tools::TileableNoise(8.3f, y, 8, 5), 1e-5f);
        EXPECT_NEAR(tools::TileableNoise(y, 0.6f, 8, 5), tools::TileableNoise(y, 16.6f, 8, 5), 1e-5f);
        EXPECT_NE(tools::TileableNoise(0.3f, y, 8, 5), tools::TileableNoise(4.3f, y, 8, 5));
    }
}

} // namespace

// The 2D driver's shared materials and its images and fills drawn by each OpenGL ES driver, read back.
#include "vantor/video/C2DDriver.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;

class C2DDriverGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The built-in effects the 2D materials come from, in the device's bundle.
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        driver2D = device->get2DDriver();
        ASSERT_NE(driver2D, nullptr);
    }

    // Between beginScene2D and endScene2D the driver batches: what was drawn is on the target after a flush.
    uint32_t pixelAt(int x, int y) {
        driver->flushBatch();
        return GLDrawTest::pixelAt(x, y);
    }

    // A 4 x 4 texture of four 2 x 2 quadrants: red, green (top), blue, white (bottom); sampled nearest.
    Ptr<ITexture> quadrants(const char* name) {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 4;
        description.height = 4;
        Ptr<ITexture> texture = driver->createTexture(name, description);
        if (texture == nullptr) {
            return nullptr;
        }
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint32_t quadrant[4] = {kRed, kGreen, kBlue, kWhite};
                texels[y * 4 + x] = quadrant[(y / 2) * 2 + x / 2];
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        return texture;
    }

    // A 2 x 2 texture of one texel value (0xAABBGGRR), sampled nearest.
    Ptr<ITexture> solid(const char* name, uint32_t texel) {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 2;
        description.height = 2;
        Ptr<ITexture> texture = driver->createTexture(name, description);
        if (texture == nullptr) {
            return nullptr;
        }
        std::fill_n(static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0)), 4, texel);
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        return texture;
    }

    static Ptr<ITexture> textureOf(const CMaterial& material) {
        Ptr<ITexture> texture;
        material.getParameterTexture(material.getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE), 0,
                                     texture);
        return texture;
    }

    tests::TempSandbox sandbox;
    C2DDriver* driver2D = nullptr;
};

TEST_P(C2DDriverGLTest, OneSharedMaterialPerKindHoldsTheLastTexture) {
    const Ptr<ITexture> first = quadrants("first");
    const Ptr<ITexture> second = quadrants("second");
    const Ptr<CMaterial> untextured = driver2D->getMaterial(nullptr, true, true);
    ASSERT_NE(untextured, nullptr);
    EXPECT_STREQ(untextured->getMaterialRenderer()->getName(),
                 CMaterialRendererManager::getBuiltInNames()[C2DDriver::kUntexturedRenderer]);
    EXPECT_EQ(driver2D->getMaterial(nullptr, false, false), untextured) << "whatever the flags";

    const Ptr<CMaterial> opaque = driver2D->getMaterial(first.get(), false, false);
    EXPECT_EQ(driver2D->getMaterial(second.get(), false, false), opaque);
    EXPECT_EQ(textureOf(*opaque), second);
    const Ptr<CMaterial> alpha = driver2D->getMaterial(first.get(), true, false);
    EXPECT_NE(alpha, opaque);
    EXPECT_EQ(textureOf(*alpha), first);
    const Ptr<CMaterial> premultiplied = driver2D->getMaterial(first.get(), true, true);
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_NE(premultiplied, alpha);
    EXPECT_NE(premultiplied, opaque);

    // A split texture samples its alpha in technique 1.
    ASSERT_TRUE(first->setLinkedTexture(second, 0));
    EXPECT_EQ(driver->set2DTextureMaterial(first.get(), true, false)->getTechnique(), 1);
    EXPECT_EQ(driver->getCurrentMaterial(), alpha.get());
    EXPECT_EQ(driver->set2DTextureMaterial(second.get(), true, false)->getTechnique(), 0);
    EXPECT_EQ(driver->set2DTextureMaterial(first.get(), true, false)->getTechnique(), 1);

    // Between levels the alpha and opaque materials let their textures go.
    driver->setMaterial(nullptr, nullptr);
    driver->releaseResources();
    EXPECT_EQ(textureOf(*alpha), nullptr);
    EXPECT_EQ(textureOf(*opaque), nullptr);
    EXPECT_EQ(alpha->getTechnique(), 0);
}

TEST_P(C2DDriverGLTest, FillsImagesAndPartsLandOnTheirPixels) {
    const Ptr<ITexture> texture = quadrants("quadrants");
    ASSERT_NE(texture, nullptr);
    driver->beginScene2D();

    driver->draw2DRectangle(SColor(255, 0, 0, 255), core::rect<int>(8, 8, 24, 24), nullptr);
    EXPECT_EQ(pixelAt(8, 8), kRed);
    EXPECT_EQ(pixelAt(23, 23), kRed);
    EXPECT_EQ(pixelAt(24, 23), kBlack);
    EXPECT_EQ(pixelAt(7, 8), kBlack);

    // The whole texture stretched over the lower right quarter: each quadrant 16 pixels wide.
    driver->draw2DImageRect(texture.get(), core::rect<int>(32, 32, 64, 64), core::rect<int>(0, 0, 4, 4), nullptr,
                            nullptr, false);
    EXPECT_EQ(pixelAt(33, 33), kRed);
    EXPECT_EQ(pixelAt(62, 33), kGreen);
    EXPECT_EQ(pixelAt(33, 62), kBlue);
    EXPECT_EQ(pixelAt(62, 62), kWhite);

    // A part at its own size; then the bottom half mirrored (its source runs right to left).
    driver->draw2DImagePart(texture.get(), core::vector2d<int>(40, 8), core::rect<int>(2, 0, 4, 2), nullptr,
                            SColor(0xFFFFFFFF), false);
    EXPECT_EQ(pixelAt(40, 8), kGreen);
    EXPECT_EQ(pixelAt(41, 9), kGreen);
    EXPECT_EQ(pixelAt(42, 8), kBlack);
    driver->draw2DImagePart(texture.get(), core::vector2d<int>(48, 8), core::rect<int>(4, 2, 0, 4), nullptr,
                            SColor(0xFFFFFFFF), false);
    EXPECT_EQ(pixelAt(48, 8), kWhite) << "the white quadrant first";
    EXPECT_EQ(pixelAt(51, 9), kBlue) << "the blue quadrant last";
    EXPECT_EQ(pixelAt(52, 8), kBlack) << "four pixels wide";
    EXPECT_EQ(pixelAt(48, 10), kBlack) << "two pixels high";

    // Clipped to its left half, the texture coordinates cut with it.
    const core::rect<int> clip(0, 32, 8, 64);
    driver->draw2DImageRect(texture.get(), core::rect<int>(0, 32, 16, 48), core::rect<int>(0, 0, 4, 4), &clip, nullptr,
                            false);
    EXPECT_EQ(pixelAt(1, 33), kRed);
    EXPECT_EQ(pixelAt(7, 46), kBlue);
    EXPECT_EQ(pixelAt(9, 33), kBlack);
    driver->endScene2D();
}

TEST_P(C2DDriverGLTest, CornerColoursMeetInTheMiddleAndAClipCutsAFill) {
    driver->beginScene2D();
    // Top-left and bottom-left red, top-right and bottom-right blue.
    const SColor red(255, 0, 0, 255);
    const SColor blue(0, 0, 255, 255);
    driver->draw2DRectangle(core::rect<int>(0, 0, 64, 32), red, red, blue, blue, nullptr);
    EXPECT_GT(channel(pixelAt(1, 16), 0), 240);
    if (!fixedFunction()) {
        // The fixed-function profile of the built-in fill shades flat; the program interpolates.
        EXPECT_GT(channel(pixelAt(62, 16), 2), 240);
        EXPECT_NEAR(channel(pixelAt(32, 16), 0), 127, 6);
    }

    const core::rect<int> disjoint(0, 48, 4, 52);
    driver->draw2DRectangle(SColor(0, 255, 0, 255), core::rect<int>(16, 36, 32, 44), &disjoint);
    for (const auto& [x, y] : {std::pair{16, 36}, std::pair{2, 50}, std::pair{31, 43}}) {
        EXPECT_EQ(pixelAt(x, y), kBlack) << x << ", " << y;
    }
    const core::rect<int> half(16, 36, 24, 44);
    driver->draw2DRectangle(SColor(0, 255, 0, 255), core::rect<int>(16, 36, 32, 44), &half);
    EXPECT_EQ(pixelAt(16, 36), kGreen);
    EXPECT_EQ(pixelAt(24, 36), kBlack);
    driver->endScene2D();
}

// Images are tinted by their colour. The opaque kind blends by the colour's alpha alone, the alpha kind by the
// texture's too, and the premultiplied kind adds its colour over what lies beneath.
TEST_P(C2DDriverGLTest, ImagesTakeTheirColourAndBlendByTheirKind) {
    const Ptr<ITexture> clearGreen = solid("clear-green", 0x0000FF00u);
    const Ptr<ITexture> white = solid("white", 0xFFFFFFFFu);
    const Ptr<ITexture> halfGreen = solid("half-green", 0x80008000u); // premultiplied: green at half alpha
    ASSERT_NE(halfGreen, nullptr);
    EXPECT_STREQ(driver2D->getMaterial(halfGreen.get(), true, true)->getMaterialRenderer()->getName(),
                 C2DDriver::kPremultipliedEffectName);

    driver->beginScene2D();
    driver->draw2DRectangle(SColor(0, 0, 255, 255), core::rect<int>(0, 0, 64, 64), nullptr);
    const core::rect<int> source(0, 0, 2, 2);
    struct Case {
        ITexture* texture;
        SColor color;
        bool alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {clearGreen.get(), SColor(0xFFFFFFFFu), false, kGreen},
        {clearGreen.get(), SColor(0xFFFFFFFFu), true, kBlue},
        {white.get(), SColor(255, 0, 0, 255), true, kRed},
        {white.get(), SColor(255, 0, 0, 128), false, vantor::testing::rgb(128, 0, 127)},
    };
    int x = 0;
    for (const Case& test : cases) {
        driver->draw2DImagePart(test.texture, core::vector2d<int>(x, 0), source, nullptr, test.color, test.alpha);
        const uint32_t pixel = pixelAt(x + 1, 1);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(GLDrawTest::channel(pixel, channel), GLDrawTest::channel(test.expected, channel), 2)
                << "image at " << x << ", channel " << channel;
        }
        x += 8;
    }

    driver->set2DTextureMaterial(halfGreen.get(), true, true);
    const SColor opaqueWhite[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu)};
    driver->draw2DRectangle(core::rect<int>(x, 0, x + 2, 2), source, opaqueWhite, nullptr);
    const uint32_t pixel = pixelAt(x + 1, 1);
    EXPECT_NEAR(channel(pixel, 0), 0, 2);
    EXPECT_NEAR(channel(pixel, 1), 128, 2);
    EXPECT_NEAR(channel(pixel, 2), 127, 2);
    driver->endScene2D();
}

// A split texture loaded from its archive: an opaque green colour file and an alpha file whose blue channel
// (the archive's channel 2) is 255 in its left column and 0 in its right one, while its own alpha is 255.
TEST_P(C2DDriverGLTest, ASplitTextureTakesItsAlphaFromTheAlphaFile) {
    const auto pvr = [](uint32_t left, uint32_t right) {
        std::string texels;
        for (const uint32_t texel : {left, right, left, right}) {
            texels.append(reinterpret_cast<const char*>(&texel), 4);
        }
        return tools::PvrFileWriter(2, 2, 18, texels).write();
    };
    const uint32_t channel = 2;
    tools::ZipArchiveWriter archive;
    archive.addStored("SPLIT", std::string(reinterpret_cast<const char*>(&channel), 4));
    archive.addDeflated("rgb.pvr", pvr(kGreen, kGreen));
    archive.addDeflated("alpha.pvr", pvr(0xFFFF0000u, 0xFF000000u));
    CTextureManager* manager = driver->getTextureManager();
    manager->setFlags(manager->getFlags() | CTextureManager::ETMF_EXAMINE_ARCHIVES);
    const Ptr<ITexture> split = manager->getTextureFromFile(vantor::testing::imageFile(archive.write(), "split.tex"));
    ASSERT_NE(split, nullptr);
    ASSERT_NE(split->getLinkedTexture(), nullptr);
    for (ITexture* texture : {split.get(), split->getLinkedTexture().get()}) {
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
    }

    driver->beginScene2D();
    driver->draw2DRectangle(SColor(0, 0, 255, 255), core::rect<int>(0, 0, 64, 64), nullptr);
    driver->draw2DImageRect(split.get(), core::rect<int>(0, 0, 16, 16), core::rect<int>(0, 0, 2, 2), nullptr, nullptr,
                            true);
    EXPECT_EQ(driver2D->getMaterial(split.get(), true, false)->getTechnique(), 1);
    EXPECT_EQ(pixelAt(3, 3), kGreen);
    if (!fixedFunction()) {
        // The fixed-function units take their textures from material parameters only: there the split
        // technique draws the colour file as technique 0 does.
        EXPECT_EQ(pixelAt(12, 12), kBlue) << "transparent where the alpha file's blue channel is 0";
    }
    // Without alpha the image stays opaque, alpha file or not.
    driver->draw2DImageRect(split.get(), core::rect<int>(16, 0, 32, 16), core::rect<int>(0, 0, 2, 2), nullptr, nullptr,
                            false);
    EXPECT_EQ(pixelAt(28, 12), kGreen);
    driver->endScene2D();
}

INSTANTIATE_TEST_SUITE_P(APIs, C2DDriverGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

#include "Data/GameTexture.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::video;

using tests::NullDriverDevice;

class GameTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = new NullDriverDevice;
        driver = device->getVideoDriver();
        SetEngineDevice(device);
        device->files->files["Textures/Wall.TGA"] =
            tools::TgaFileWriter(4, 4, 32, std::vector<uint32_t>(16, 0xFF336699)).write();
        // 4 x 4 R8G8B8A8 texels (pixel type 18) and the two further levels.
        tools::PvrFileWriter stone(4, 4, 18 | 0x100, std::string((16 + 4 + 1) * 4, '\x40'));
        stone.mipMapCount = 2;
        device->files->files["Textures/Stone.pvr"] = stone.write();
    }
    void TearDown() override {
        SetEngineDevice(nullptr);
        device = nullptr;
    }

    vantor::Ptr<NullDriverDevice> device;
    IVideoDriver* driver = nullptr;
};

TEST_F(GameTextureTest, ATextureIsKeptUnderItsLowerBaseNameWithTheProfilesSampling) {
    DeviceOptions options;
    options.textureMinFilter = 3;
    options.anisotropy = 4;
    vantor::Ptr<ITexture> wall = LoadGameTexture("Textures/Wall.TGA", true);
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->getName().c_str(), "wall");
    EXPECT_EQ(driver->getTextureManager()->findTexture("wall"), wall);
    EXPECT_EQ(wall->getMagFilter(), ETFT_LINEAR);
    EXPECT_EQ(wall->getAnisotropy(), 4.0f);
    // The null driver makes no mip levels for a level-0 copy: the minification filter is linear.
    EXPECT_EQ(wall->getMinFilter(), wall->getMipCount() < 2 ? ETFT_LINEAR : ETFT_LINEAR_MIPMAP_LINEAR);

    EXPECT_EQ(LoadGameTexture("Textures/wall.tga", false), wall) << "the same key finds the loaded texture";
    EXPECT_EQ(LoadGameTexture("Textures/Missing.tga", true), nullptr);
}

// The "Texture MIN filter" setting picks the minification of a texture with a mip chain; one without (the game
// makes no mip levels of its own) is minified linear. Every texture takes the profile's anisotropy.
TEST_F(GameTextureTest, TheProfilesFilterGoesToTexturesWithMipLevels) {
    struct Case {
        const char* file;
        int minFilterSetting;
        E_TEXTURE_FILTER minFilter;
    };
    const Case cases[] = {
        {"Textures/Stone.pvr", 3, ETFT_LINEAR_MIPMAP_LINEAR},
        {"Textures/Stone.pvr", 0, ETFT_NEAREST_MIPMAP_NEAREST},
        {"Textures/Wall.TGA", 3, ETFT_LINEAR},
        {"Textures/Wall.TGA", 0, ETFT_LINEAR},
    };
    driver->enableFeatures(EDF_MIPMAPS, false); // as the game starts its driver
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", filter setting " << c.minFilterSetting);
        DeviceOptions options;
        options.textureMinFilter = c.minFilterSetting;
        options.anisotropy = 4;
        vantor::Ptr<ITexture> texture = LoadGameTexture(c.file, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getMipCount(), c.minFilter == ETFT_LINEAR ? 1 : 3);
        EXPECT_EQ(texture->getMagFilter(), ETFT_LINEAR);
        EXPECT_EQ(texture->getMinFilter(), c.minFilter);
        EXPECT_EQ(texture->getAnisotropy(), 4.0f);
        driver->getTextureManager()->removeTexture(texture->getId(), true);
    }
}

TEST_F(GameTextureTest, WithoutAnEngineDeviceNothingLoads) {
    SetEngineDevice(nullptr);
    EXPECT_EQ(LoadGameTexture("Textures/Wall.TGA", true), nullptr);
}

} // namespace

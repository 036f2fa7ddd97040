#include "Data/GameTexture.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"

#include "tests/support/MemoryFileDevice.h"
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

TEST_F(GameTextureTest, WithoutAnEngineDeviceNothingLoads) {
    SetEngineDevice(nullptr);
    EXPECT_EQ(LoadGameTexture("Textures/Wall.TGA", true), nullptr);
}

} // namespace

// Menu render targets: texture sizes and the part of the texture a menu fills, names handed out in turn,
// and the targets the manager makes while loading.
#include "Menu/CRTTMenuObject.h"

#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/menus/CMenusWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Runs menu render targets on a null driver, so sizes, coordinates, names and texture objects are
// checked without reading back pixels. The name sequence is static, so it is reset around each
// test; otherwise the expected names would depend on which tests ran earlier. The device is
// published before a target is made, and the loading test hands the manager no driver of its own.
class MenuRenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRTTMenuObject::ResetSharedState();
        device = new tests::NullDriverDevice;
        SetEngineDevice(device);
    }
    // The engine's device pointer is cleared while the fixture still holds the device, since
    // members are destroyed only after TearDown.
    void TearDown() override {
        SetEngineDevice(nullptr);
        CRTTMenuObject::ResetSharedState();
    }
    vantor::video::IVideoDriver* Driver() const { return device->getVideoDriver(); }

    vantor::Ptr<tests::NullDriverDevice> device;
};

TEST_F(MenuRenderTargetTest, TheTextureIsTheSmallestAllowedSquareAndTheUvRectIsTheMenusPart) {
    struct Case {
        int32_t width, height, maxTexture, side;
        float u, v;
    };
    // The longer side decides: 480 gives 512 and 960 gives 1024. 32 fits a 32 texture exactly, but
    // 33 jumps straight to 512. The driver's limit wins over the menu's size, so 2048 x 1536 under
    // a limit of 1024 gets 1024.
    for (const Case& c : {Case{480, 320, 4096, 512, 0.9375f, 0.625f}, Case{960, 640, 4096, 1024, 0.9375f, 0.625f},
                          Case{32, 20, 4096, 32, 1.0f, 0.625f}, Case{33, 20, 4096, 512, 33 / 512.0f, 20 / 512.0f},
                          Case{2048, 1536, 4096, 2048, 1.0f, 0.75f}, Case{2048, 1536, 1024, 1024, 1.0f, 1.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const int32_t side = CRTTMenuObject::TextureSizeFor(c.width, c.height, c.maxTexture);
        EXPECT_EQ(side, c.side);
    }
    CRTTMenuObject target(Driver(), 480, 320);
    EXPECT_EQ(target.GetTextureSize(), 512);
    EXPECT_THAT(target.GetSizeRect(), ElementsAre(0.0f, 0.0f, 480.0f, 320.0f));
    // The menu fills 480 / 512 = 0.9375 of the width and 320 / 512 = 0.625 of the height.
    EXPECT_THAT(target.GetUVRect(), ElementsAre(0.0f, 0.0f, 0.9375f, 0.625f));
    // The corners are read only after BuildQuad has filled them.
    target.BuildQuad();
    EXPECT_FLOAT_EQ(target.GetQuad()[0].x, 480.0f);
    EXPECT_FLOAT_EQ(target.GetQuad()[0].u, 0.9375f);
    EXPECT_FLOAT_EQ(target.GetQuad()[3].v, 0.0f);
    // The centre is that of the menu's part, half of 0.9375 and half of 0.625, not the texture's
    // own 0.5.
    EXPECT_FLOAT_EQ(target.GetQuadCentreUV()[0], 0.46875f);
    EXPECT_FLOAT_EQ(target.GetQuadCentreUV()[1], 0.3125f);
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetTexture()->getWidth(), 512u);
}

TEST_F(MenuRenderTargetTest, TargetsAreNamedInTurnFromFourNames) {
    std::vector<std::unique_ptr<CRTTMenuObject>> targets;
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        targets.push_back(std::make_unique<CRTTMenuObject>(Driver(), 480, 320));
        names.push_back(targets.back()->GetName());
        EXPECT_NE(targets.back()->GetTexture(), nullptr);
    }
    // The fifth target reuses the first one's name while that one is still alive, so a name does
    // not identify a target; the textures must differ all the same.
    EXPECT_NE(targets[4]->GetTexture(), targets[0]->GetTexture());
    EXPECT_THAT(names, ElementsAre("MRTColorTargetRTT0", "MRTColorTargetRTT1", "MRTColorTargetRTT2",
                                   "MRTColorTargetRTT3", "MRTColorTargetRTT0"));
}

TEST_F(MenuRenderTargetTest, LoadingMakesThreeTargetsOfTheMenuSizeAndUnloadDropsThem) {
    CMenuManager manager;
    CMenusWriter writer;
    writer.AddScreen(1);
    const std::string bytes = writer.Build();
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
    // Zero means more steps remain. Any other result ends the loop, so the checks below show
    // whether the targets were made.
    while (manager.LoadStep(stream) == 0) {
    }
    ASSERT_EQ(manager.GetRenderTargets().size(), 3u);
    EXPECT_EQ(manager.GetRenderTargets()[2]->GetName(), "MRTColorTargetRTT2");
    EXPECT_EQ(manager.GetRenderTargets()[0]->GetTextureSize(), 512);
    manager.Unload();
    EXPECT_TRUE(manager.GetRenderTargets().empty());
}

} // namespace

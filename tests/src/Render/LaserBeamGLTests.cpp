// The laser beam's quad on an engine device with its effect "LaserBeam-fx" of "VQ_LaserBeam.bdae", drawn onto a
// Mesa context and read back: the effect's "Texture0" takes the beam texture, whose width sets the scroll period,
// and the beam adds its texture along the view across the screen.
#include "Render/CLaserBeamSceneNode.h"

#include "GameThread/GameThreadState.h"

#include "tests/src/Render/SceneGLTest.h"
#include "tools/bdae/DefaultEffectsDatabase.h"

#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using vantor::Ptr;

void WriteLaserBundle(const std::filesystem::path& bundle) {
    vantor::testing::writeDefaultEffectsBundle(bundle);
    std::ofstream(bundle / "VQ_LaserBeam.bdae", std::ios::binary) << tools::WriteLaserBeamEffects();
}

class LaserBeamGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override {
        setUpScene(WriteLaserBundle);
        if (!IsSkipped()) {
            SetEngineDevice(device);
            SetSceneManager(manager.get());
        }
    }
    void TearDown() override {
        SetSceneManager(nullptr);
        SetEngineDevice(nullptr);
        SceneGLTest::TearDown();
    }
};

TEST_P(LaserBeamGLTest, TheBeamTakesItsTextureScrollsByItsWidthAndAddsItAcrossTheView) {
    // A white 64 x 4 beam texture.
    const Ptr<vantor::video::ITexture> texture =
        driver->getTextureManager()->addTexture("beam", {64, 4}, vantor::video::EPF_R8G8B8A8, false).texture;
    ASSERT_NE(texture, nullptr);
    void* pixels = texture->lock(vantor::video::ITexture::kLockClientOnly, 0, 0);
    ASSERT_NE(pixels, nullptr);
    std::memset(pixels, 0xFF, 64 * 4 * 4);
    texture->unlock();
    // One level: sampled without mip levels.
    texture->setMinFilter(vantor::video::ETFT_NEAREST);
    texture->setMagFilter(vantor::video::ETFT_NEAREST);

    const Ptr<CLaserBeamSceneNode> beam(
        new CLaserBeamSceneNode(nullptr, true, "", "VQ_LaserBeam.bdae", tools::kLaserBeamEffect));
    ASSERT_NE(beam->getMaterial(0), nullptr);
    beam->SetTexture(texture.get());
    EXPECT_EQ(beam->GetScrollPeriod(), 64.0f);
    // Half a period: u0 = 1 - 0.5, u1 = u0 + 5.
    beam->onAnimate(32.0f);
    EXPECT_FLOAT_EQ(beam->GetVertices()[0].u, 0.5f);
    EXPECT_FLOAT_EQ(beam->GetVertices()[2].u, 5.5f);

    // Across the view at depth 10, two units wide: a white band through the middle on black.
    beam->setPosition({-20.0f, 0.0f, 10.0f});
    beam->SetTarget({20.0f, 0.0f, 10.0f});
    beam->SetWidth(2.0f);
    beam->updateAbsolutePosition();
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), vantor::testing::rgb(255, 255, 255));
    EXPECT_EQ(pixelAt(32, 4), vantor::testing::rgb(0, 0, 0));
    beam->remove();
}

INSTANTIATE_TEST_SUITE_P(ES, LaserBeamGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

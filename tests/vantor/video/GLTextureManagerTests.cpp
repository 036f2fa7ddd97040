#include "vantor/video/CTextureManager.h"

#include "tests/support/Eventually.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tests/vantor/video/TaskLoadingPolicy.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/video/CCommonGLDriver.h"

#include <atomic>
#include <thread>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using vantor::testing::GLDrawTest;

using GLTextureManagerTest = GLDrawTest;

// Draws the texture over the whole viewport with nearest sampling, as the material binding would pass it.
template <class Driver> void drawThroughManager(GLDrawTest& test, Driver& driver, Ptr<ITexture> texture) {
    driver.getTextureManager()->prepareTextureForBinding(texture);
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
    test.useTexture();
    ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_2D));
    const GLDrawTest::Vertices quad = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};
    Ptr<CVertexStreams> streams = test.makeStreams(test.makeVertexBuffer(quad), true);
    driver.drawImpl(streams.get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
}

// A loading thread reads the file, its placeholder and, in the task body, the data; the uploads it asks for
// run on the rendering thread, which then draws the texture.
TEST_P(GLTextureManagerTest, ATaskLoadedTextureDrawsOnTheRenderingThread) {
    withDriver(device.get(), [&](auto& driver) {
        CTextureManager* manager = driver.getTextureManager();
        manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>());
        setTextureStreamingLevel(1);
        Ptr<ITexture> texture;
        std::atomic<bool> loaded{false};
        std::thread loader([&] {
            texture = manager->getTextureFromFile(
                vantor::testing::imageFile(vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue), "crate.pvr"));
            loaded.store(true, std::memory_order_release);
        });
        task::CTaskRunner runner;
        const bool finished = vesk::testing::eventually([&] {
            runner.run(false);
            return loaded.load(std::memory_order_acquire);
        });
        loader.join();
        setTextureStreamingLevel(0);
        ASSERT_TRUE(finished);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(logged("- TASK: loading texture: crate.pvr"));
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_COMPLETE));
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND)) << "uploaded by the rendering thread";

        drawThroughManager(*this, driver, texture);
        EXPECT_EQ(pixelAt(32, 32), kRed);
    });
}

// On the rendering thread the task is queued: until it runs, binding shows the placeholder's levels.
TEST_P(GLTextureManagerTest, UntilItsTaskRunsATextureDrawsAsItsPlaceholder) {
    withDriver(device.get(), [&](auto& driver) {
        CTextureManager* manager = driver.getTextureManager();
        manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>());
        setTextureStreamingLevel(1);
        Ptr<ITexture> texture = manager->getTextureFromFile(
            vantor::testing::imageFile(vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue), "crate.pvr"));
        setTextureStreamingLevel(0);
        ASSERT_NE(texture, nullptr);
        drawThroughManager(*this, driver, texture);
        EXPECT_EQ(pixelAt(32, 32), kGreen) << "the placeholder starts at the file's second level";

        task::CTaskRunner runner;
        while (task::getTaskQueue().hasPending()) {
            runner.run(false);
        }
        clear();
        drawThroughManager(*this, driver, texture);
        EXPECT_EQ(pixelAt(32, 32), kRed);
    });
}

TEST_P(GLTextureManagerTest, TheCubeMapFallbackHasSixPinkFaces) {
    withDriver(device.get(), [&](auto& driver) {
        ITexture* cube = driver.getTextureManager()->getDefaultTexture(CTextureManager::EDT_NOT_FOUND, ETT_CUBE_MAP);
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->getName().c_str(), "vantor::texture-not-found-cube-map");
        for (uint32_t face = 0; face < 6; ++face) {
            const auto* texel = reinterpret_cast<const uint32_t*>(cube->getFaceLevelClientData(face, 0));
            ASSERT_NE(texel, nullptr);
            EXPECT_EQ(*texel, 0xFF8000FFu) << "face " << face;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(APIs, GLTextureManagerTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

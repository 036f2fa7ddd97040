// Small draws compiled into batches by the batch-compiling driver and drawn from the batches read back the same
// pixels as the draws made one by one.
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/video/CBatchCompilingDriver.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/video/BatchTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::Ptr;
using namespace vantor::video;

constexpr int kTargetSize = 64;

// Draws every finished batch at once with identity transforms.
struct BatchDrawer : vantor::scene::IEndOfBatchCallback {
    explicit BatchDrawer(IVideoDriver& target) : driver(target) {}
    void onEndOfBatch(vantor::scene::CAppendMeshBuffer& buffer, CMaterial* material) override {
        driver.setTransform(ETS_WORLD, vantor::core::matrix4());
        driver.setMaterial(material, nullptr);
        driver.draw(buffer.getVertexStreams().get(), buffer.getPrimitiveStream(), nullptr);
    }
    IVideoDriver& driver;
};

std::vector<uint8_t> readFramebuffer(const detail::SGLFunctions& gl) {
    std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
    gl.readPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(BatchCompileGL, BatchesDrawTheSamePixelsAsTheirDraws) {
    const vantor::testing::EngineStartup engine;
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kTargetSize, kTargetSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kTargetSize, kTargetSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kTargetSize));
    const Ptr<IShader> shader(new vantor::testing::BatchTestShader(driver.get()));
    const Ptr<CMaterial> material =
        CMaterial::allocate(vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "source"), "m");
    // A quad two pixels wide, placed in clip space by the world transform of each draw. Every coordinate is a
    // multiple of 1/32, so the world transform gives the same positions on the CPU and on the GPU.
    const vantor::testing::BatchTestMesh quad = [&] {
        return vantor::testing::BatchTestMesh(*driver, {0, 0, 0, 0.0625f, 0, 0, 0.0625f, 0.0625f, 0, 0, 0.0625f, 0},
                                              {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
    }();
    const auto drawScene = [&](IVideoDriver& target) {
        target.setMaterial(material.get(), nullptr);
        for (int i = 0; i < 40; ++i) {
            vantor::core::matrix4 world;
            world.setTranslation(
                {-0.9375f + float(i % 20) * 3 / 32, -0.75f + float(i / 20) / 2 + float(i % 7) / 32, 0});
            world[0] = 1.0f + 0.5f * float(i % 3);
            target.setTransform(ETS_WORLD, world);
            target.draw(quad.streams.get(), quad.primitives, nullptr);
        }
    };

    driver->clearBuffers(ECB_COLOR);
    drawScene(*driver);
    const std::vector<uint8_t> unbatched = readFramebuffer(gl);
    const int unbatchedDraws = driver->draws;

    driver->clearBuffers(ECB_COLOR);
    driver->draws = 0;
    BatchDrawer drawer(*driver);
    // Room for 16 quads per batch.
    const Ptr<CBatchCompilingDriver> compiler(new CBatchCompilingDriver(24 * 64, 2 * 96, *driver, nullptr, EIT_16BIT));
    compiler->setEndOfBatchCallback(&drawer);
    drawScene(*compiler);
    compiler->flushBatch();
    const std::vector<uint8_t> batched = readFramebuffer(gl);

    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(unbatchedDraws, 40);
    EXPECT_EQ(driver->draws, 3);
    int covered = 0;
    for (std::size_t i = 0; i < unbatched.size(); i += 4) {
        covered += unbatched[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(covered, 40 * 4);
    EXPECT_TRUE(batched == unbatched);
}

} // namespace

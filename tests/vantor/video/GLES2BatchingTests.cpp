// Batching on the OpenGL ES 2.0 driver: a scene of small draws in a few materials, with draws that cannot be
// batched among them, gives the same picture with batching on as with it off, in fewer draw calls.
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/IShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::memorySource;

class GLES2BatchingTest : public GLDrawTest {
protected:
    // One pass of a program that places positions by the world, view and projection transforms and fills in the
    // material's tint.
    Ptr<CMaterialRenderer> makeTintRenderer() {
        auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
        const Ptr<IShader> shader =
            shaders != nullptr
                ? shaders->loadShader("batchtint", "tint.vert", "", "tint.frag", "",
                                      memorySource("v", "attribute vec3 position;\n"
                                                        "uniform mat4 worldViewProjection;\n"
                                                        "void main() {\n"
                                                        "    gl_Position = worldViewProjection * vec4(position, 1.0);\n"
                                                        "}\n"),
                                      memorySource("f", "precision mediump float;\n"
                                                        "uniform vec4 tint;\n"
                                                        "void main() { gl_FragColor = tint; }\n"))
                : nullptr;
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        const bool built = shader != nullptr && manager.beginMaterialRenderer("batchtint", true) &&
                           manager.beginTechnique("main", true) &&
                           manager.addRenderPass(shader.get(), detail::renderpass::SRenderState()) &&
                           manager.endTechnique(true, 0) != nullptr;
        EXPECT_TRUE(built);
        return built ? manager.getMaterialRenderer(manager.endMaterialRenderer()) : nullptr;
    }

    Ptr<CMaterial> makeTinted(const Ptr<CMaterialRenderer>& renderer, float red, float green, float blue) {
        Ptr<CMaterial> material = CMaterial::allocate(renderer, "tinted");
        const float tint[4] = {red, green, blue, 1.0f};
        EXPECT_TRUE(material->setParameterVector4(renderer->getParameterID("tint"), 0, tint));
        return material;
    }
};

TEST_P(GLES2BatchingTest, BatchedAndUnbatchedDrawsGiveTheSamePicture) {
    const Ptr<CMaterialRenderer> renderer = makeTintRenderer();
    ASSERT_NE(renderer, nullptr);
    const Ptr<CMaterial> red = makeTinted(renderer, 1, 0, 0);
    const Ptr<CMaterial> alsoRed = makeTinted(renderer, 1, 0, 0);
    const Ptr<CMaterial> green = makeTinted(renderer, 0, 1, 0);

    // A quad of an eighth of the view; every coordinate is a multiple of 1/32, so positions placed by the world
    // transform on the processor and on the device agree exactly.
    const Ptr<IBuffer> quadVertices =
        makeVertexBuffer({0, 0, 0, 0.125f, 0, 0, 0.125f, 0.125f, 0, 0, 0.125f, 0}, EBU_CLIENT_MEMORY);
    const Ptr<CVertexStreams> quad = CVertexStreams::allocate(1u << EVA_POSITION);
    (*quad)[0] = {quadVertices, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
    quad->setVertexCount(4);
    const CPrimitiveStream quadTriangles = primitives(EPT_TRIANGLES, 6, makeIndexBuffer({0, 1, 2, 0, 2, 3}), 4);
    // A zigzag strip of 66 vertices across the middle: too large for a batch.
    Vertices zigzag;
    for (int v = 0; v < 66; ++v) {
        zigzag.insert(zigzag.end(), {-1.0f + float(v) / 32.0f, (v % 2) != 0 ? 0.0625f : -0.0625f, 0});
    }
    const Ptr<IBuffer> zigzagVertices = makeVertexBuffer(zigzag, EBU_CLIENT_MEMORY);
    const Ptr<CVertexStreams> strip = CVertexStreams::allocate(1u << EVA_POSITION);
    (*strip)[0] = {zigzagVertices, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
    strip->setVertexCount(66);

    const auto drawScene = [&] {
        for (int i = 0; i < 48; ++i) {
            const Ptr<CMaterial>& material = i % 5 == 4 ? green : (i % 2 != 0 ? alsoRed : red);
            driver->setMaterial(material.get(), nullptr);
            core::matrix4 world;
            world.setTranslation({-0.9375f + float(i % 12) * 0.15625f, -0.875f + float(i / 12) * 0.4375f, 0});
            world[0] = 1.0f + 0.5f * float(i % 3);
            driver->setTransform(ETS_WORLD, world);
            driver->draw(quad.get(), quadTriangles, nullptr);
            if (i == 20) {
                driver->setTransform(ETS_WORLD, core::matrix4());
                driver->draw(strip.get(), primitives(EPT_TRIANGLE_STRIP, 66), nullptr);
            }
        }
        driver->flushBatch();
        driver->setMaterial(nullptr, nullptr);
    };

    const SBatchingComparison pictures = drawUnbatchedThenBatched(drawScene);
    const std::vector<uint32_t>& unbatched = pictures.unbatched;

    EXPECT_EQ(pictures.unbatchedCalls, 49);
    // Runs of red quads between the green ones, the green ones, and the strip.
    EXPECT_LT(pictures.batchedCalls, 30);
    EXPECT_GT(std::count(unbatched.begin(), unbatched.end(), kRed), 500);
    EXPECT_GT(std::count(unbatched.begin(), unbatched.end(), kGreen), 100);
    EXPECT_EQ(pictures.differingPixels(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ES2, GLES2BatchingTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace

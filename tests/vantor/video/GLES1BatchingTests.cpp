// Batching on the OpenGL ES 1.1 driver: small draws of a vertex-coloured and a textured fixed-function material,
// with a draw too large for a batch among them, give the same picture with batching on as with it off.
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/COpenGLES1Driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace gles1_batching_tests {
namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;

// Position, texture coordinates and colour of a quad corner.
struct SQuadVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};
// 12 bytes of position, 8 of texture coordinates and 4 of colour; the stream offsets 0, 12 and 20
// below rely on there being no padding.
static_assert(sizeof(SQuadVertex) == 24);

class GLES1BatchingTest : public GLDrawTest {
protected:
    // Builds a renderer of one technique with one pass, then a material on it. The begin and end
    // calls must nest in this order, and the id returned by endMaterialRenderer is what finds the
    // finished renderer. Each call needs a name of its own for its renderer.
    Ptr<CMaterial> makeMaterial(const char* name, const SFixedGLShaderFragmentState& fragment) {
        // The cast holds because the suite is instantiated for OpenGL ES 1.1 alone.
        auto* es1 = dynamic_cast<COpenGLES1Driver*>(driver);
        SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(SFixedGLShaderVertexState::ESM_SMOOTH);
        const Ptr<IShader> shader = es1->getFixedShaderManager()->getShader("", vertex, fragment);
        CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
        EXPECT_TRUE(renderers.beginMaterialRenderer(name, true));
        EXPECT_TRUE(renderers.beginTechnique("main", true));
        EXPECT_TRUE(renderers.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
        EXPECT_NE(renderers.endTechnique(true, 1), nullptr);
        return CMaterial::allocate(renderers.getMaterialRenderer(renderers.endMaterialRenderer()), name);
    }
};

TEST_P(GLES1BatchingTest, BatchedAndUnbatchedDrawsGiveTheSamePicture) {
    const Ptr<CMaterial> coloured = makeMaterial("coloured", SFixedGLShaderFragmentState());
    SFixedGLShaderFragmentState texturing;
    // One active texture unit is all that sets this material's fragment state apart from the
    // coloured one's.
    texturing.setActiveUnitCount(1);
    const Ptr<CMaterial> textured = makeMaterial("textured", texturing);
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 2;
    description.height = 2;
    const Ptr<ITexture> texture = driver->createTexture("quadrants", description);
    ASSERT_NE(texture, nullptr);
    // On a little-endian machine the bytes lie in memory as R, G, B, A, so 0xFF0000FF is opaque
    // red; the texels are red, green, blue and white.
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    std::memcpy(texture->lock(ITexture::kLockClientOnly, 0, 0), texels, sizeof texels);
    texture->unlock();
    // Nearest filtering takes whole texels, so no blending between them enters the comparison.
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
    textured->setParameterTexture(textured->getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE), 0,
                                  texture.get());

    // A quad of an eighth of the view in four corner colours; coordinates are multiples of 1/32, so positions
    // placed by the world transform on the processor and on the device agree exactly.
    const SQuadVertex corners[4] = {{{0, 0, 0}, {0, 0}, {255, 0, 0, 255}},
                                    {{0.125f, 0, 0}, {1, 0}, {0, 255, 0, 255}},
                                    {{0.125f, 0.125f, 0}, {1, 1}, {0, 0, 255, 255}},
                                    {{0, 0.125f, 0}, {0, 1}, {255, 255, 255, 255}}};
    // Both shapes share one buffer: the quad takes vertices 0 to 3 and the strip 4 to 69.
    std::vector<SQuadVertex> vertices(corners, corners + 4);
    // Then a zigzag strip of 66 vertices across the middle: too large for a batch.
    for (int v = 0; v < 66; ++v) {
        // x runs from -1 in steps of 1/32 to 1.03125, just past the right edge. The red value
        // peaks at 65 * 3 = 195, so it fits a byte.
        vertices.push_back({{-1.0f + float(v) / 32.0f, (v % 2) != 0 ? 0.0625f : -0.0625f, 0},
                            {0.5f, 0.5f},
                            {uint8_t(v * 3), 128, 255, 255}});
    }
    const Ptr<IBuffer> buffer =
        driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY,
                             static_cast<uint32_t>(vertices.size() * sizeof(SQuadVertex)), vertices.data(), false);
    const Ptr<CVertexStreams> streams =
        CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0);
    (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, sizeof(SQuadVertex)};
    (*streams)[1] = {buffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, sizeof(SQuadVertex)};
    (*streams)[2] = {buffer, 20, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, sizeof(SQuadVertex)};
    streams->setVertexCount(static_cast<uint32_t>(vertices.size()));
    const CPrimitiveStream quad = primitives(EPT_TRIANGLES, 6, makeIndexBuffer({0, 1, 2, 0, 2, 3}), 4);
    CPrimitiveStream strip = primitives(EPT_TRIANGLE_STRIP, 66);
    strip.firstVertex = 4;
    // The end is exclusive: 4 + 66 = 70, which is also the stream's vertex count.
    strip.endVertex = 70;

    const auto drawScene = [&] {
        // 48 quads in four rows of twelve; i / 12 is an integer division that gives the row.
        for (int i = 0; i < 48; ++i) {
            // Every fifth quad is textured, 9 of the 48, so the material changes keep interrupting
            // the runs of coloured quads.
            driver->setMaterial((i % 5 == 4 ? textured : coloured).get(), nullptr);
            core::matrix4 world;
            world.setTranslation({-0.9375f + float(i % 12) * 0.15625f, -0.875f + float(i / 12) * 0.4375f, 0});
            // Widths cycle through 1, 1.5 and 2 times 0.125. The wider two exceed the column step
            // of 0.15625 and overlap the next quad, so a batch that changed the draw order could
            // show in the picture.
            world[0] = 1.0f + 0.5f * float(i % 3);
            driver->setTransform(ETS_WORLD, world);
            driver->draw(streams.get(), quad, nullptr);
            // The strip comes in the middle of a run of coloured quads, and the third row is later
            // drawn over part of it. Quads still waiting in a batch therefore have to be drawn
            // before it. Its positions need no placing, hence the identity transform.
            if (i == 20) {
                driver->setTransform(ETS_WORLD, core::matrix4());
                driver->draw(streams.get(), strip, nullptr);
            }
        }
        // Draws the quads still waiting, while their material is set and before the picture is
        // compared.
        driver->flushBatch();
        driver->setMaterial(nullptr, nullptr);
    };

    const SBatchingComparison pictures = drawUnbatchedThenBatched(drawScene);
    const std::vector<uint32_t>& unbatched = pictures.unbatched;

    // 48 quads and one strip, each a call of its own.
    EXPECT_EQ(pictures.unbatchedCalls, 49);
    // If each material change and the strip end a batch, there are 11 coloured runs, 9 textured
    // quads and the strip, 21 calls; the bound leaves some room.
    EXPECT_LT(pictures.batchedCalls, 30);
    // More than 1000 of the 4096 pixels must be drawn on, so two empty pictures cannot pass as
    // equal.
    EXPECT_LT(std::count(unbatched.begin(), unbatched.end(), kBlack), 64 * 64 - 1000);
    EXPECT_EQ(pictures.differingPixels(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ES1, GLES1BatchingTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
} // namespace gles1_batching_tests

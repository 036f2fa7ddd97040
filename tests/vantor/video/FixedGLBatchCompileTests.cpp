// Small draws with fixed-function materials compiled into batches on the OpenGL ES 1.1 driver read back the same
// pixels as the draws made one by one: unlit draws of several diffuse colours, textured draws of several texture
// matrices, lit draws, and lit draws with colour material of several diffuse colours.
#include "vantor/video/COpenGLES1Driver.h"

#include "tests/vantor/video/FixedGLTestObjects.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/video/CBatchCompilingDriver.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that its helpers do not meet those of the other OpenGL ES 1.1 tests in a unity build.
namespace fixed_gl_batch_compile_tests {
namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using Vertex = SFixedGLShaderVertexState;
using Fragment = SFixedGLShaderFragmentState;

using FixedGLBatchCompileTest = vantor::testing::GLDrawTest;

// A quad four pixels wide at the origin (positions, normals leaning to +x, texture coordinates), indexed.
struct SQuad {
    // The driver has to be the one that later draws the quad, as both buffers are created by it.
    explicit SQuad(IVideoDriver& driver) {
        const float s = 0.125f;
        // Eight floats, 32 bytes, per vertex: position at 0, normal at 12, texture coordinates at
        // 24. The corners run counter-clockwise from the lower left.
        floats = {0, 0, 0, 0.6f, 0, 0.8f, 0, 0, s, 0, 0, 0.6f, 0, 0.8f, 1, 0,
                  s, s, 0, 0.6f, 0, 0.8f, 1, 1, 0, s, 0, 0.6f, 0, 0.8f, 0, 1};
        Ptr<IBuffer> buffer = driver.createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY,
                                                  static_cast<uint32_t>(floats.size() * 4), floats.data(), false);
        streams = CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_NORMAL | 1u << EVA_TEXCOORD0);
        (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, 32};
        (*streams)[1] = {buffer, 24, EVA_TEXCOORD0, EVAVT_FLOAT, 2, 32};
        (*streams)[2] = {buffer, 12, EVA_NORMAL, EVAVT_FLOAT, 3, 32};
        streams->setVertexCount(4);
        primitives.indexBuffer =
            driver.createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, sizeof indices, const_cast<uint16_t*>(indices), false);
        // Counts indices, not triangles: six for the two triangles that share the diagonal from
        // corner 0 to corner 2.
        primitives.count = 6;
        primitives.endVertex = 4;
        primitives.indexType = EIT_16BIT;
        primitives.primitiveType = EPT_TRIANGLES;
    }

    // A member and not a local of the constructor, so that the bytes given to createBuffer stay
    // valid as long as the quad does.
    std::vector<float> floats;
    // Its initialiser runs before the constructor body, which already hands the array to
    // createBuffer.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Ptr<CVertexStreams> streams;
    CPrimitiveStream primitives;
};

// One draw of the scene.
struct SDraw {
    Ptr<CMaterial> material;
    core::matrix4 world;
};

// Used for the single draws and for the finished batches alike, so a difference between the two
// pictures comes from the batching and not from the way of drawing. The transform, material and
// pass state are all set before the commit, and the draw comes last.
void drawDirectly(COpenGLES1Driver& es1, CMaterial* material, const core::matrix4& world, const CVertexStreams* streams,
                  const CPrimitiveStream& primitives) {
    es1.setTransform(ETS_WORLD, world);
    es1.setMaterial(material, nullptr);
    // Takes pass 0 of the technique the material has selected.
    es1.setRequestedPassState(material->getMaterialRenderer()->getPass(material->getTechnique(), 0)->renderState);
    es1.commitCurrentPass();
    es1.drawImpl(streams, primitives, nullptr);
}

// Draws every finished batch at once with the identity world transform. The compiling driver's batch buffers
// are its own (null-driver) buffers, which the GL driver cannot draw: the batch is drawn through client-memory
// buffers of the GL driver over the same bytes.
struct SBatchDrawer : scene::IEndOfBatchCallback {
    explicit SBatchDrawer(COpenGLES1Driver& driver) : es1(driver) {}
    void onEndOfBatch(scene::CAppendMeshBuffer& buffer, CMaterial* material) override {
        const auto overSameBytes = [&](E_BUFFER_TYPE type, const IBuffer& source) {
            return es1.createBuffer(type, EBU_CLIENT_MEMORY, source.getSize(), source.getClientData(), false);
        };
        const Ptr<IBuffer> vertices = overSameBytes(EBT_VERTEX, *buffer.getVertexBuffer());
        // Works on a clone, so the batch's own streams keep pointing to the compiling driver's
        // buffer.
        const Ptr<CVertexStreams> streams = CVertexStreams::clone(*buffer.getVertexStreams());
        for (uint32_t i = 0; i < streams->getStreamCount(); ++i) {
            // Only streams that read the batch's vertex buffer are redirected. Their offsets and
            // strides stay valid, because the new buffer covers the same bytes.
            if ((*streams)[i].buffer == buffer.getVertexBuffer()) {
                (*streams)[i].buffer = vertices;
            }
        }
        CPrimitiveStream primitives = buffer.getPrimitiveStream();
        primitives.indexBuffer = overSameBytes(EBT_INDEX, *buffer.getIndexBuffer());
        // The identity matrix is needed because the compiler has already moved the vertices to
        // their world positions; the draw's own matrix would move them a second time.
        drawDirectly(es1, material, core::matrix4(), streams.get(), primitives);
        ++batches;
    }
    COpenGLES1Driver& es1;
    // Compared at the end with the number of groups: equal pixels alone would not show that any
    // draws were merged.
    int batches = 0;
};

TEST_P(FixedGLBatchCompileTest, BatchesOfFixedFunctionMaterialsDrawTheSamePixelsAsTheirDraws) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    CMaterialRendererManager& renderers = *es1.getMaterialRendererManager();
    // Wraps one fixed shader in a renderer with a single technique and pass. It uses EXPECT
    // throughout, since the fatal ASSERT macros cannot be used in a function that returns a value.
    const auto makeRenderer = [&](const Vertex& vertex, const Fragment& fragment, const char* name) {
        const Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", vertex, fragment);
        EXPECT_TRUE(renderers.beginMaterialRenderer(name, true));
        EXPECT_TRUE(renderers.beginTechnique("main", true));
        EXPECT_TRUE(renderers.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
        EXPECT_NE(renderers.endTechnique(true, 1), nullptr);
        return renderers.getMaterialRenderer(renderers.endMaterialRenderer());
    };
    // Looks the parameter up by semantic and lets the caller assign it. The ASSERT leaves just
    // this lambda when the semantic is not found (0xFFFF), so the test then goes on with that
    // parameter unset.
    const auto set = [](CMaterial& material, uint8_t semantic, auto assign) {
        const uint16_t id = material.getMaterialRenderer()->getParameterIDBySemantic(semantic);
        ASSERT_NE(id, 0xFFFF) << int(semantic);
        EXPECT_TRUE(assign(id)) << int(semantic);
    };

    const Ptr<ITexture> texture = vantor::testing::makeQuadrantTexture(es1, "quadrants");
    ASSERT_NE(texture, nullptr);
    const Ptr<CLight> light = vantor::testing::makeWhiteDirectionalLight();

    Vertex lit;
    lit.setLightCount(1);
    Vertex colorMaterial = lit;
    colorMaterial.setColorMaterialEnable(true);
    Fragment textured;
    textured.setActiveUnitCount(1);
    // One renderer per group; a group's index is also its row in the picture.
    const Ptr<CMaterialRenderer> groups[4] = {
        makeRenderer(Vertex{}, Fragment{}, "unlit"), makeRenderer(Vertex{}, textured, "textured"),
        makeRenderer(lit, Fragment{}, "lit"), makeRenderer(colorMaterial, Fragment{}, "colour material")};
    const SColor colors[3] = {SColor(255, 255, 64, 0), SColor(255, 0, 192, 255), SColor(255, 128, 255, 64)};
    core::matrix4 flipU;
    // With element 8 as the translation of u, this gives u' = 1 - u: 0 becomes 1 and 1 becomes 0.
    flipU[0] = -1.0f;
    flipU[8] = 1.0f;
    std::vector<SDraw> scene;
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < 6; ++i) {
            SDraw draw;
            draw.material = CMaterial::allocate(groups[group], ("m" + std::to_string(scene.size())).c_str());
            CMaterial& material = *draw.material;
            // The plain lit group uses the first colour for all six draws. The unlit and colour
            // material groups go through the three colours twice and still have to end up in one
            // batch each.
            const bool varies = group != 2;
            set(material, ESPS_DIFFUSE_COLOR, [&](uint16_t id) {
                // White leaves the texels of the textured group unchanged.
                return material.setParameterCvtColor(id, 0,
                                                     group == 1 ? SColor(0xFFFFFFFF) : colors[varies ? i % 3 : 0]);
            });
            if (group >= 2) {
                set(material, ESPS_LIGHT, [&](uint16_t id) { return material.setParameterLight(id, 0, light.get()); });
                set(material, ESPS_SPECULAR_COLOR,
                    [&](uint16_t id) { return material.setParameterColor(id, 0, SColor(0xFF000000)); });
            }
            // With colour material, OpenGL ES 1.1 takes ambient as well as diffuse from the
            // current colour, so ambient is set for the plain lit group alone.
            if (group == 2) {
                set(material, ESPS_AMBIENT_COLOR,
                    [&](uint16_t id) { return material.setParameterColor(id, 0, SColor(0xFF000000)); });
            }
            if (group == 1) {
                set(material, ESPS_TEXTURE,
                    [&](uint16_t id) { return material.setParameterTexture(id, 0, texture.get()); });
                set(material, ESPS_TEXTURE_MATRIX, [&](uint16_t id) {
                    // Neighbouring draws alternate between the two matrices, so the batch has to
                    // carry the difference in its texture coordinates.
                    return material.setParameterMatrix(id, 0, i % 2 == 0 ? core::matrix4() : flipU);
                });
            }
            // Coordinates on multiples of 1/32: the same positions on the CPU as on the GPU.
            draw.world.setTranslation({-0.875f + 0.3125f * float(i), 0.625f - 0.4375f * float(group), 0});
            scene.push_back(draw);
        }
    }
    const SQuad quad(es1);

    for (const SDraw& draw : scene) {
        drawDirectly(es1, draw.material.get(), draw.world, quad.streams.get(), quad.primitives);
    }
    const std::vector<uint32_t> unbatched = readPixels();

    es1.setMaterial(nullptr, nullptr);
    // Without this the first picture would still be there, and batches that drew nothing would
    // pass.
    es1.clearBuffers(ECB_COLOR | ECB_DEPTH);
    SBatchDrawer drawer(es1);
    {
        // Declared after the drawer and confined to this block, so the compiler is gone before the
        // callback it points to.
        const Ptr<CBatchCompilingDriver> compiler(
            new CBatchCompilingDriver(36 * 256, 2 * 384, es1, nullptr, EIT_16BIT));
        compiler->setEndOfBatchCallback(&drawer);
        // The draws arrive group by group, so the renderer changes just three times. A group
        // brings 24 vertices and 36 indices, which have to fit into one batch for the count below
        // to hold.
        for (const SDraw& draw : scene) {
            compiler->setMaterial(draw.material.get(), nullptr);
            compiler->setTransform(ETS_WORLD, draw.world);
            compiler->draw(quad.streams.get(), quad.primitives, nullptr);
        }
        // No later draw ends the last group's batch, so it has to be flushed by hand before the
        // pixels are read.
        compiler->flushBatch();
    }
    const std::vector<uint32_t> batched = readPixels();
    es1.setMaterial(nullptr, nullptr);

    EXPECT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(drawer.batches, 4);
    int covered = 0;
    for (const uint32_t pixel : unbatched) {
        // The mask drops the top byte, so a pixel counts only if one of the other three is set.
        covered += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
    }
    // 24 quads of 4 by 4 pixels cover 384; requiring more than 288 rules out two pictures that
    // match because both are almost empty.
    EXPECT_GT(covered, 24 * 12);
    int differing = 0;
    for (std::size_t i = 0; i < unbatched.size(); ++i) {
        differing += batched[i] != unbatched[i] ? 1 : 0;
    }
    // No tolerance: the positions were chosen so that moving the vertices on the CPU cannot shift
    // an edge.
    EXPECT_EQ(differing, 0);
}

// Just this API, because the test casts the driver to the OpenGL ES 1.1 class.
INSTANTIATE_TEST_SUITE_P(ES1, FixedGLBatchCompileTest, ::testing::Values(EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
} // namespace fixed_gl_batch_compile_tests

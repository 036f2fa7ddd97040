#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CProgrammableGLDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;

// The OpenGL ES 2.0 driver itself.
class GLES2DriverTest : public GLDrawTest {
protected:
    CGLES2Driver& es2() { return dynamic_cast<CGLES2Driver&>(*driver); }

    // The clip-space coordinate of the centre of pixel column (or row from the bottom) i of 64.
    static float pixelCentre(int i) { return (2.0f * (static_cast<float>(i) + 0.5f)) / 64.0f - 1.0f; }
};

void expectMatrixNear(const core::matrix4& actual, const core::matrix4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

core::matrix4 translation(float x, float y, float z) {
    core::matrix4 m;
    m.setTranslation(core::vector3df(x, y, z));
    return m;
}

core::matrix4 scale(float x, float y, float z) {
    core::matrix4 m;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

TEST_P(GLES2DriverTest, TheFactoryMakesTheProgrammableDriver) {
    EXPECT_EQ(es2().getProfileMask(), EDP_PROGRAMMABLE);
    EXPECT_EQ(es2().getDriverStatus(), 6);
    EXPECT_EQ(es2().getShaderHandler().getDynamicLightCount(), 8u);
    EXPECT_GE(es2().getShaderHandler().getGLSLVersion(), 100u);
    EXPECT_GE(es2().getAttributeCount(), 8u);
    EXPECT_EQ(es2().getDynamicLightSlotCount(), 8);
    // Its dynamic lights are consecutive global parameters, each used once by the driver (the fog values
    // twice).
    const CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
    for (uint16_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(driver->getDynamicLightParameterId(slot), driver->getFirstDynamicLightId() + slot);
    }
    EXPECT_EQ(globals.getParameterReferenceCount(driver->getFirstDynamicLightId()), 2u);
    EXPECT_EQ(globals.getParameterReferenceCount(driver->getFirstFogId()), 3u);
}

TEST_P(GLES2DriverTest, DerivedMatricesAreComputedOnDemandFromTheirInputs) {
    CGLES2Driver& d = es2();
    const core::matrix4 view = translation(0.0f, 0.0f, -5.0f);
    const core::matrix4 projection = scale(0.5f, 0.25f, -1.0f);
    const core::matrix4 model = translation(1.0f, 2.0f, 3.0f) * scale(2.0f, 2.0f, 2.0f);
    d.setTransform(ETS_VIEW, view);
    d.setTransform(ETS_PROJECTION, projection);
    d.setTransform(ETS_WORLD, model);

    expectMatrixNear(d.getAutomaticMatrix(ESPS_MODEL_VIEW_PROJECTION_MATRIX), projection * view * model, 1e-6f);
    core::matrix4 inverse;
    ASSERT_TRUE((view * model).getInverse(inverse));
    expectMatrixNear(d.getAutomaticMatrix(ESPS_MODEL_VIEW_INVERSE), inverse, 1e-5f);
    expectMatrixNear(d.getAutomaticMatrix(ESPS_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE), inverse.getTransposed(), 1e-5f);
    EXPECT_EQ(d.getAutomaticMatrix(ESPS_PROJECTION_MATRIX_TRANSPOSE), projection.getTransposed());

    // Only the matrices that depend on a changed transform go stale.
    const uint32_t viewProjectionBit = 1u << (ESPS_VIEW_PROJECTION_MATRIX - ESPS_MODEL_VIEW_MATRIX);
    d.getAutomaticMatrix(ESPS_VIEW_PROJECTION_MATRIX);
    EXPECT_EQ(d.getDirtyMatrixMask() & viewProjectionBit, 0u);
    d.setTransform(ETS_WORLD, core::matrix4());
    EXPECT_EQ(d.getDirtyMatrixMask() & viewProjectionBit, 0u);
    d.setTransform(ETS_VIEW, core::matrix4());
    EXPECT_NE(d.getDirtyMatrixMask() & viewProjectionBit, 0u);

    // A singular model keeps the last inverse.
    d.setTransform(ETS_WORLD, translation(1.0f, 0.0f, 0.0f));
    const core::matrix4 lastInverse = d.getAutomaticMatrix(ESPS_MODEL_MATRIX_INVERSE);
    d.setTransform(ETS_WORLD, scale(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(d.getAutomaticMatrix(ESPS_MODEL_MATRIX_INVERSE), lastInverse);
}

TEST_P(GLES2DriverTest, ImmediateLinesAndBoxesLandOnTheirPixels) {
    // Without a material the caller's program draws: positions are taken as clip coordinates.
    useFlatColor(0, 255, 0);
    const float row = pixelCentre(64 - 1 - 20);
    driver->draw3DLine(core::vector3df(-1.0f, row, 0.0f), core::vector3df(1.0f, row, 0.0f), SColor(0xFFFFFFFF),
                       SColor(0xFFFFFFFF));
    EXPECT_EQ(pixelAt(5, 20), kGreen);
    EXPECT_EQ(pixelAt(60, 20), kGreen);
    EXPECT_EQ(pixelAt(5, 22), kBlack);

    clear();
    useFlatColor(255, 0, 0);
    const float low = pixelCentre(16);
    const float high = pixelCentre(47);
    driver->draw3DBox(core::aabbox3d<float>(core::vector3df(low, low, 0.0f), core::vector3df(high, high, 0.0f)),
                      SColor(0xFFFFFFFF));
    EXPECT_EQ(pixelAt(16, 32), kRed);
    EXPECT_EQ(pixelAt(47, 32), kRed);
    EXPECT_EQ(pixelAt(32, 16), kRed);
    EXPECT_EQ(pixelAt(32, 47), kRed);
    EXPECT_EQ(pixelAt(32, 32), kBlack);
    EXPECT_EQ(pixelAt(10, 32), kBlack);
}

TEST_P(GLES2DriverTest, AFullScreenQuadCoversTheTarget) {
    useFlatColor(0, 0, 255);
    const SColor colors[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    driver->drawFullScreenQuad(colors);
    EXPECT_EQ(pixelAt(0, 0), kBlue);
    EXPECT_EQ(pixelAt(63, 63), kBlue);
}

Ptr<io::IReadFile> memorySource(const char* name, const std::string& text) {
    auto copy = std::make_shared<std::string>(text);
    return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), name,
                                                      std::shared_ptr<const void>(copy)));
}

TEST_P(GLES2DriverTest, AMaterialDrawsThroughItsProgramAndValues) {
    auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
    ASSERT_NE(shaders, nullptr);
    const Ptr<IShader> shader =
        shaders->loadShader("es2tint", "es2tint.vert", "", "es2tint.frag", "",
                            memorySource("v", "attribute vec2 position;\n"
                                              "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n"),
                            memorySource("f", "precision mediump float;\n"
                                              "uniform vec4 tint;\n"
                                              "void main() { gl_FragColor = tint; }\n"));
    ASSERT_NE(shader, nullptr);
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    ASSERT_TRUE(manager.beginMaterialRenderer("es2tint", true));
    ASSERT_TRUE(manager.beginTechnique("main", true));
    ASSERT_TRUE(manager.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
    ASSERT_NE(manager.endTechnique(true, 0), nullptr);
    const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    const Ptr<CMaterial> red = CMaterial::allocate(renderer, "red");
    const Ptr<CMaterial> blue = CMaterial::allocate(renderer, "blue");
    const float redValue[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blueValue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(red->setParameterVector4(renderer->getParameterID("tint"), 0, redValue));
    ASSERT_TRUE(blue->setParameterVector4(renderer->getParameterID("tint"), 0, blueValue));

    // The left half in red, the right half in blue, each a quad of its own.
    const Ptr<IBuffer> left = makeVertexBuffer({-1, -1, 0, -1, -1, 1, 0, 1});
    const Ptr<IBuffer> right = makeVertexBuffer({0, -1, 1, -1, 0, 1, 1, 1});
    auto layer = this->layer();
    driver->setMaterial(red.get(), nullptr);
    driver->draw(makeStreams(left, false).get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    driver->setMaterial(blue.get(), nullptr);
    driver->draw(makeStreams(right, false).get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    EXPECT_EQ(pixelAt(16, 32), kRed);
    EXPECT_EQ(pixelAt(48, 32), kBlue);
    // One program switch for both materials; the second material of the same renderer only uploads its value.
    EXPECT_EQ(layer->count("glUseProgram"), 1);
    EXPECT_EQ(layer->count("glUniform4fv"), 2);

    // The same material again with no change commits nothing.
    layer->resetCounts();
    driver->setMaterial(blue.get(), nullptr);
    driver->draw(makeStreams(right, false).get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    EXPECT_EQ(layer->count("glUniform4fv"), 0);
    EXPECT_EQ(layer->count("glUseProgram"), 0);
    driver->setMaterial(nullptr, nullptr);
    EXPECT_EQ(driver->getCurrentTechnique(), 255);
}

INSTANTIATE_TEST_SUITE_P(ES2, GLES2DriverTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace

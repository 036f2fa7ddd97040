#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CLight.h"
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
using vantor::testing::memorySource;

// The OpenGL ES 2.0 driver itself.
class GLES2DriverTest : public GLDrawTest {
protected:
    CGLES2Driver& es2() { return dynamic_cast<CGLES2Driver&>(*driver); }

    // A renderer of one technique with one pass drawn by the program of the two sources; null on failure.
    Ptr<CMaterialRenderer> makeOnePassRenderer(const char* name, const std::string& vertex,
                                               const std::string& fragment);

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

Ptr<CMaterialRenderer> GLES2DriverTest::makeOnePassRenderer(const char* name, const std::string& vertex,
                                                            const std::string& fragment) {
    auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
    const Ptr<IShader> shader = shaders != nullptr
                                    ? shaders->loadShader(name, "one.vert", "", "one.frag", "",
                                                          memorySource("v", vertex), memorySource("f", fragment))
                                    : nullptr;
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    const bool built = shader != nullptr && manager.beginMaterialRenderer(name, true) &&
                       manager.beginTechnique("main", true) &&
                       manager.addRenderPass(shader.get(), detail::renderpass::SRenderState()) &&
                       manager.endTechnique(true, 0) != nullptr;
    EXPECT_TRUE(built) << name;
    return built ? manager.getMaterialRenderer(manager.endMaterialRenderer()) : nullptr;
}

TEST_P(GLES2DriverTest, AMaterialDrawsThroughItsProgramAndValues) {
    const Ptr<CMaterialRenderer> renderer =
        makeOnePassRenderer("es2tint",
                            "attribute vec2 position;\n"
                            "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
                            "precision mediump float;\n"
                            "uniform vec4 tint;\n"
                            "void main() { gl_FragColor = tint; }\n");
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

TEST_P(GLES2DriverTest, AShaderArrayLongerThanTheMaterialsGetsOnlyTheMaterialsElements) {
    // Two passes that declare "tint" with 2 and with 4 elements: the renderer keeps the first size (and warns),
    // so the material holds two. The second pass's program gets those two; its elements 2 and 3 are never read
    // from past the material's value (where "shade" lies) and keep their initial zero.
    auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
    ASSERT_NE(shaders, nullptr);
    const std::string vertex = "attribute vec2 position;\n"
                               "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const Ptr<IShader> first =
        shaders->loadShader("es2short", "a.vert", "", "a.frag", "", memorySource("v", vertex),
                            memorySource("f", "precision mediump float;\n"
                                              "uniform vec4 tint[2];\n"
                                              "uniform vec4 shade;\n"
                                              "void main() { gl_FragColor = tint[1] + shade; }\n"));
    const Ptr<IShader> second =
        shaders->loadShader("es2long", "b.vert", "", "b.frag", "", memorySource("v", vertex),
                            memorySource("f", "precision mediump float;\n"
                                              "uniform vec4 tint[4];\n"
                                              "void main() { gl_FragColor = tint[2] + tint[3]; }\n"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    ASSERT_TRUE(manager.beginMaterialRenderer("es2arrays", true) && manager.beginTechnique("main", true) &&
                manager.addRenderPass(first.get(), detail::renderpass::SRenderState()) &&
                manager.addRenderPass(second.get(), detail::renderpass::SRenderState()) &&
                manager.endTechnique(true, 0) != nullptr);
    const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    const uint16_t tint = renderer->getParameterID("tint");
    ASSERT_EQ(renderer->getParameter(tint).arraySize, 2);
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "arrays");
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_TRUE(material->setParameterVector4(tint, 0, red));
    ASSERT_TRUE(material->setParameterVector4(tint, 1, red));
    ASSERT_TRUE(material->setParameterVector4(renderer->getParameterID("shade"), 0, green));

    driver->setMaterial(material.get(), nullptr);
    driver->draw(makeStreams(makeVertexBuffer({-1, -1, 1, -1, -1, 1, 1, 1}), false).get(),
                 primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    detail::SGLFunctions& f = functions();
    GLint program = 0;
    f.getIntegerv(GL_CURRENT_PROGRAM, &program);
    for (const char* element : {"tint[0]", "tint[2]", "tint[3]"}) {
        float value[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        f.getUniformfv(static_cast<GLuint>(program), f.getUniformLocation(static_cast<GLuint>(program), element),
                       value);
        const float expected = element == std::string("tint[0]") ? 1.0f : 0.0f;
        EXPECT_EQ(value[0], expected) << element;
        EXPECT_EQ(value[1], 0.0f) << element;
    }
    driver->setMaterial(nullptr, nullptr);
}

// A lit material takes the driver's dynamic lights: slot 0 a red directional light shining straight at the
// quad, slot 1 a green point light above the point (0.5, 0) of it. A unit normal facing the viewer then gets
// full red everywhere and green by the cosine toward the point light.
TEST_P(GLES2DriverTest, ALitMaterialTakesTheDynamicLights) {
    const Ptr<CMaterialRenderer> renderer =
        makeOnePassRenderer("es2lit",
                            "attribute vec3 position;\n"
                            "attribute vec3 normal;\n"
                            "varying vec3 place;\n"
                            "varying vec3 facing;\n"
                            "void main() { place = position; facing = normal; gl_Position = vec4(position, 1.0); }\n",
                            "precision highp float;\n"
                            "uniform vec4 light0Position;\n"
                            "uniform vec4 light0DiffuseColor;\n"
                            "uniform vec4 light1Position;\n"
                            "uniform vec4 light1DiffuseColor;\n"
                            "varying vec3 place;\n"
                            "varying vec3 facing;\n"
                            "vec3 lit(vec4 light, vec4 color) {\n"
                            "    vec3 toLight = light.w == 0.0 ? light.xyz : light.xyz - place;\n"
                            "    return color.rgb * max(dot(normalize(facing), normalize(toLight)), 0.0);\n"
                            "}\n"
                            "void main() {\n"
                            "    gl_FragColor = vec4(lit(light0Position, light0DiffuseColor) +\n"
                            "                        lit(light1Position, light1DiffuseColor), 1.0);\n"
                            "}\n");
    ASSERT_NE(renderer, nullptr);
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "lit");

    const Ptr<CLight> sun = CLight::allocate();
    sun->setType(ELT_DIRECTIONAL);
    sun->setDiffuseColor(SColorf(1, 0, 0, 1));
    (*sun->getTransform())[10] = 1.0f; // shines along the view axis, toward the viewer's side of the quad
    const Ptr<CLight> lamp = CLight::allocate();
    lamp->setDiffuseColor(SColorf(0, 1, 0, 1));
    lamp->getTransform()->setTranslation(core::vector3df(0.5f, 0.0f, 0.5f));
    driver->clearDynamicLights();
    driver->addDynamicLight(sun);
    driver->addDynamicLight(lamp);

    // A quad over the whole target, every normal (0, 0, 1).
    const Ptr<IBuffer> buffer =
        makeVertexBuffer({-1, -1, 0, 0, 0, 1, 1, -1, 0, 0, 0, 1, -1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1});
    const Ptr<CVertexStreams> streams = CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_NORMAL));
    (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, 24};
    (*streams)[1] = {buffer, 12, EVA_NORMAL, EVAVT_FLOAT, 3, 24};
    streams->setVertexCount(4);
    driver->setMaterial(material.get(), nullptr);
    driver->draw(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);

    // Under the lamp (pixel 48, row 32 from the top is x 0.5, y about 0) green is full; at the left edge the
    // lamp is seen at cos = 0.5 / |(1.5, 0, 0.5)| = 0.316.
    const uint32_t underLamp = pixelAt(48, 31);
    EXPECT_EQ(channel(underLamp, 0), 255);
    EXPECT_NEAR(channel(underLamp, 1), 255, 2);
    EXPECT_EQ(channel(underLamp, 2), 0);
    const uint32_t leftEdge = pixelAt(0, 31);
    EXPECT_EQ(channel(leftEdge, 0), 255);
    EXPECT_NEAR(channel(leftEdge, 1), 81, 3);

    // A slot no light fills falls back to the driver's default light (at the origin, in the quad's plane, so
    // it adds nothing): the next frame draws without the green lamp.
    driver->clearDynamicLights();
    driver->addDynamicLight(sun);
    clear();
    driver->draw(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    EXPECT_EQ(pixelAt(48, 31), kRed);
    driver->setMaterial(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ES2, GLES2DriverTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace

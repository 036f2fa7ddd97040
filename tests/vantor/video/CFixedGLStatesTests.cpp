/*
 * Checks the cache that stands between the shader states and OpenGL ES 1.1, by reading state back
 * from a real context and by counting the calls that get through. Shader states, parameters and
 * transforms are applied through the cache; applying the same value again should send nothing,
 * except for values that OpenGL transforms on arrival and for texture matrices. Later tests cover
 * the matrices pushed around a draw for quantised positions and integer normals, which must be
 * popped with the mask that the push returned. Direct OpenGL calls in the tests bypass the cache,
 * so the cached and the real state can differ until a resend. On a machine without a display the
 * tests are skipped.
 */
#include "vantor/video/CFixedGLStates.h"

#include "tests/support/GLCallLayer.h"
#include "tests/support/GLTestContext.h"
#include "vantor/core/quantizeVertexStreams.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using Environment = SFixedGLTextureEnvironment;
using VertexState = SFixedGLShaderVertexState;

// OpenGL ES 1.1 names read back.
constexpr GLenum kLighting = 0x0B50, kLight0 = 0x4000, kNormalize = 0x0BA1, kShadeModel = 0x0B54, kFlat = 0x1D00;
constexpr GLenum kFog = 0x0B60, kFogMode = 0x0B65, kLinear = 0x2601, kColorMaterial = 0x0B57;
constexpr GLenum kTexture2D = 0x0DE1, kTextureEnv = 0x2300, kTextureEnvMode = 0x2200, kCombine = 0x8570;
constexpr GLenum kCombineRGB = 0x8571, kAddSigned = 0x8574, kSource1RGB = 0x8581, kPrimaryColor = 0x8577;
constexpr GLenum kRGBScale = 0x8573, kAlphaTest = 0x0BC0, kClipPlane0 = 0x3000;
// Texture units, lights and clip planes have consecutive names, so adding an index to the first
// one gives the others, as in kTexture0 + 1.
constexpr GLenum kTexture0 = 0x84C0, kTextureCoordArray = 0x8078, kNormalArray = 0x8075;
constexpr GLenum kVertexArray = 0x8074, kModelViewMatrix = 0x0BA6, kTextureMatrix = 0x0BA8, kMatrixMode = 0x0BA0;
constexpr GLenum kModelView = 0x1700, kProjection = 0x1701;

class CFixedGLStatesTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the bodies may use states without
    // a null check. The 6 among the limits is the ceiling for clip planes that the initialisation
    // test compares with.
    void SetUp() override {
        context = tests::GLTestContext::create(EAGLRenderingAPI::OpenGLES1);
        if (context == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        states = std::make_unique<CFixedGLStates>(gl());
        states->setLimits(2, 6, 8);
    }
    detail::SGLFunctions& gl() { return detail::CFixedGLFunctionPointerSet::functions(); }
    bool enabled(GLenum capability) { return gl().isEnabled(capability) == GL_TRUE; }
    GLint integer(GLenum name) {
        GLint value = 0;
        gl().getIntegerv(name, &value);
        return value;
    }
    // Selects the unit directly in OpenGL without telling the cache, and leaves it selected. Keep
    // that in mind when a test applies more states after reading an environment.
    GLint environment(uint32_t unit, GLenum name) {
        gl().activeTexture(kTexture0 + unit);
        GLint value = 0;
        gl().getTexEnviv(kTextureEnv, name, &value);
        return value;
    }

    // Declared before states so that it is destroyed after it: the context still exists while the
    // state cache goes away.
    std::unique_ptr<tests::GLTestContext> context;
    std::unique_ptr<CFixedGLStates> states;
};

TEST_F(CFixedGLStatesTest, VertexStatesReachOpenGLOnceAndOnlyWhenTheyChange) {
    VertexState state;
    state.setLightCount(3);
    state.setColorMaterialEnable(true);
    state.setNormalizeEnable(true);
    state.setShadeModel(VertexState::ESM_FLAT);
    state.setFogMode(VertexState::EFM_LINEAR);
    state.setTexGen(1, VertexState::ETGM_SPHERE_MAP);
    state.setColorGen(VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT);
    states->applyVertexState(state);
    EXPECT_TRUE(enabled(kLighting));
    // A count of three switches on lights 0 to 2, so light 3 is the first that must be off.
    EXPECT_TRUE(enabled(kLight0 + 2));
    EXPECT_FALSE(enabled(kLight0 + 3));
    EXPECT_TRUE(enabled(kColorMaterial));
    EXPECT_TRUE(enabled(kNormalize));
    EXPECT_EQ(integer(kShadeModel), static_cast<GLint>(kFlat));
    EXPECT_TRUE(enabled(kFog));
    EXPECT_EQ(integer(kFogMode), static_cast<GLint>(kLinear));
    // One bit per texture unit: 0x2 is 1 << 1, the unit with the sphere map, whose texture matrix
    // has been set to the identity.
    EXPECT_EQ(states->getIdentityTextureMatrices(), 0x2);
    // The generation modes are checked in the cache alone, not read back from OpenGL.
    EXPECT_EQ(states->getCache().units[1].texGenMode, VertexState::ETGM_SPHERE_MAP);
    EXPECT_EQ(states->getCache().colorGenMode, VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT);
    // The point light colour mode leaves opaque black as the constant colour.
    EXPECT_EQ(states->getCache().colorGenConstant, SColor(0, 0, 0, 255));

    {
        // The layer counts the calls and still passes them on, as the checks after this block read
        // the changed state from OpenGL. The braces end the counting before those reads.
        tests::GLCallLayer calls(gl(), true);
        states->applyVertexState(state);
        EXPECT_TRUE(calls.counts().empty()) << "the same state again sends nothing";

        // One light fewer, no lighting-related change else; fog off.
        VertexState fewer = state;
        fewer.setLightCount(2);
        fewer.setFogMode(VertexState::EFM_NONE);
        states->applyVertexState(fewer);
        // Exactly two: light 2, because the count fell from three to two, and fog. The lights that
        // stay on aren't sent again.
        EXPECT_EQ(calls.count("glDisable"), 2);
        EXPECT_EQ(calls.count("glEnable"), 0);
        EXPECT_EQ(calls.count("glLoadIdentity"), 0) << "the texture matrix is still the identity";
    }
    EXPECT_FALSE(enabled(kLight0 + 2));
    EXPECT_FALSE(enabled(kFog));

    // Switching colour material off puts the cached material colours back.
    VertexState unlit;
    // With no lights just the lighting switch goes off. Colour material, normalisation and the
    // like have no effect then and stay as they were, which saves calls when lighting returns.
    states->applyVertexState(unlit);
    EXPECT_FALSE(enabled(kLighting));
    EXPECT_TRUE(enabled(kColorMaterial)) << "without lights the rest of the lighting block stays";
    tests::GLCallLayer calls(gl(), true);
    states->setColorMaterialEnabled(false);
    // While colour material is on, OpenGL ES overwrites the ambient and diffuse material colours
    // with the vertex colour. Switching it off leaves the last vertex colour in both, so these two
    // must be sent again from the cache.
    EXPECT_EQ(calls.count("glMaterialfv"), 2);
    EXPECT_FALSE(enabled(kColorMaterial));
}

// The vertex and the fragment half are compared separately, so a change in one sends nothing for
// the other.
TEST_F(CFixedGLStatesTest, ShaderStatesAreAppliedOnlyForAnotherRecord) {
    VertexState lit, unlit;
    lit.setLightCount(2);
    SFixedGLShaderFragmentState textured;
    textured.setActiveUnitCount(1);
    states->applyShaderStates(lit, textured);
    EXPECT_TRUE(enabled(kLighting));
    tests::GLCallLayer calls(gl(), true);
    states->applyShaderStates(lit, textured);
    EXPECT_TRUE(calls.counts().empty()) << "the same records again";
    states->applyShaderStates(unlit, textured);
    // A single call also means that lights 0 and 1 aren't switched off one by one; without
    // lighting they have no effect.
    EXPECT_EQ(calls.count("glDisable"), 1) << "only the vertex half changed: lighting off";
    EXPECT_EQ(calls.count("glActiveTexture"), 0);
}

TEST_F(CFixedGLStatesTest, FragmentStatesSetUnitsCombinersAlphaTestAndClipPlanes) {
    SFixedGLShaderFragmentState state;
    state.setActiveUnitCount(2);
    state.units[0].setEnvMode(Environment::EM_COMBINE);
    state.units[0].setRGBMode(Environment::ECF_ADD_SIGNED);
    state.units[0].setRGBSource(1, Environment::ES_PRIMARY_COLOR);
    // The scale is a plain float member beside the packed modes, so it is compared and sent
    // separately from them.
    state.units[0].rgbScale = 2.0f;
    state.setAlphaTestEnable(true);
    state.setClipPlaneEnable(1, true);
    states->applyFragmentState(state);
    EXPECT_EQ(environment(0, kTextureEnvMode), static_cast<GLint>(kCombine));
    EXPECT_EQ(environment(0, kCombineRGB), static_cast<GLint>(kAddSigned));
    EXPECT_EQ(environment(0, kSource1RGB), static_cast<GLint>(kPrimaryColor));
    GLfloat scale = 0;
    gl().activeTexture(kTexture0);
    gl().getTexEnvfv(kTextureEnv, kRGBScale, &scale);
    EXPECT_EQ(scale, 2.0f);
    for (uint32_t unit : {0u, 1u}) {
        gl().activeTexture(kTexture0 + unit);
        EXPECT_TRUE(enabled(kTexture2D)) << unit;
    }
    EXPECT_TRUE(enabled(kAlphaTest));
    EXPECT_TRUE(enabled(kClipPlane0 + 1));
    // Clip planes are switched by individual bits, not by a count as lights are: plane 1 can be on
    // while plane 0 is off.
    EXPECT_FALSE(enabled(kClipPlane0));
    EXPECT_EQ(states->getCache().units[0].environment, state.units[0]);

    {
        tests::GLCallLayer calls(gl(), true);
        states->applyFragmentState(state);
        EXPECT_TRUE(calls.counts().empty()) << "the same state again sends nothing";
    }
    SFixedGLShaderFragmentState one;
    one.setActiveUnitCount(1);
    // Takes over the environment of unit 0, so what differs from the previous state is unit 1, the
    // alpha test and the clip plane.
    one.units[0] = state.units[0];
    states->applyFragmentState(one);
    // OpenGL answers the texture switch for the active unit, so unit 1 has to be selected before
    // asking.
    gl().activeTexture(kTexture0 + 1);
    EXPECT_FALSE(enabled(kTexture2D));
    EXPECT_FALSE(enabled(kAlphaTest));
    EXPECT_FALSE(enabled(kClipPlane0 + 1));
    EXPECT_EQ(states->getCache().activeUnitCount, 1u);
}

TEST_F(CFixedGLStatesTest, DroppedArraysAreDisabledAndResendRestoresTheCache) {
    // The arrays are enabled directly, and enabledArrays below describes them to the function
    // under test. The selected client unit stays 1, which the later query for the coordinate array
    // depends on.
    gl().clientActiveTexture(kTexture0 + 1);
    gl().enableClientState(kTextureCoordArray);
    gl().enableClientState(kNormalArray);
    uint32_t enabledArrays =
        CFixedGLStates::kPositionArray | CFixedGLStates::texCoordArray(1) | CFixedGLStates::kNormalArray;
    // Colour was used by the previous draw but isn't in the enabled set, so it has nothing to
    // disable. Coordinate set 1 and the normals are both enabled and no longer needed, so they are
    // switched off and their bits cleared, leaving the position bit.
    const uint32_t previous = enabledArrays | CFixedGLStates::kColorArray;
    states->disableUnusedArrays(previous, CFixedGLStates::kPositionArray, enabledArrays);
    EXPECT_EQ(enabledArrays, CFixedGLStates::kPositionArray);
    EXPECT_FALSE(enabled(kTextureCoordArray));
    EXPECT_FALSE(enabled(kNormalArray));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(states->getCache().clientActiveUnit, 1u);

    VertexState lit;
    lit.setLightCount(1);
    states->applyVertexState(lit);
    SFixedGLShaderFragmentState textured;
    textured.setActiveUnitCount(1);
    states->applyFragmentState(textured);
    // Code outside the driver switches things off.
    gl().disable(kLighting);
    gl().disable(kLight0);
    gl().activeTexture(kTexture0);
    gl().disable(kTexture2D);
    states->resend();
    EXPECT_TRUE(enabled(kLighting));
    EXPECT_TRUE(enabled(kLight0));
    // Selects unit 0 again before asking, since the answer depends on the active unit and resend
    // may have moved it.
    gl().activeTexture(kTexture0);
    EXPECT_TRUE(enabled(kTexture2D));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CFixedGLStatesTest, InitialisationAndTransforms) {
    states->initialise();
    // The smaller of what the device offers and the limit of 6 given in SetUp: a device with 8
    // planes gives 6, one with 1 gives 1.
    EXPECT_EQ(states->getClipPlaneCount(),
              static_cast<uint32_t>(std::min(integer(0x0D32 /* GL_MAX_CLIP_PLANES */), 6)));
    EXPECT_TRUE(enabled(kVertexArray));
    GLfloat ambient[4] = {1, 1, 1, 1};
    gl().getFloatv(0x0B53 /* GL_LIGHT_MODEL_AMBIENT */, ambient);
    // OpenGL starts with 0.2 for the colours and 1 for alpha, so zeros show that the ambient light
    // really was sent. The array is filled with ones so that a read that writes nothing fails too.
    EXPECT_EQ(ambient[0], 0.0f);
    EXPECT_EQ(ambient[3], 0.0f);
    EXPECT_EQ(states->getChangedTransforms(), CFixedGLStates::kAllTransformsChanged);

    vantor::core::matrix4 view, world, projection;
    view.setTranslation({0, 0, -5});
    world.setTranslation({1, 2, 0});
    projection[0] = 0.5f;
    states->commitTransforms(view, world, projection);
    // A commit clears the change flags, so the next one sends nothing until something is marked
    // again.
    EXPECT_EQ(states->getChangedTransforms(), 0);
    GLfloat matrix[16];
    gl().getFloatv(kModelViewMatrix, matrix);
    // View and world share one OpenGL matrix, view times world: x is 0 + 1 = 1 from the world
    // translation, z is -5 + 0 = -5 from the view.
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], -5.0f);
    gl().getFloatv(0x0BA7 /* GL_PROJECTION_MATRIX */, matrix);
    EXPECT_EQ(matrix[0], 0.5f);
    EXPECT_EQ(integer(kMatrixMode), static_cast<GLint>(kModelView));

    {
        tests::GLCallLayer calls(gl(), true);
        states->commitTransforms(view, world, projection);
        EXPECT_TRUE(calls.counts().empty()) << "nothing changed";
        // New matrix values alone aren't noticed; the caller must mark what changed. Marking the
        // world reloads the model-view matrix once, and no mode switch is needed because that mode
        // is already selected.
        states->markTransformsChanged(CFixedGLStates::kWorldChanged);
        states->commitTransforms(view, world, projection);
        EXPECT_EQ(calls.count("glLoadMatrixf"), 1);
        EXPECT_EQ(calls.count("glMatrixMode"), 0);
    }
    // OpenGL transforms light positions by the current model-view matrix, so the view is loaded
    // there without the world. That overwrites the combined matrix, hence the world is marked as
    // changed and the next commit restores it.
    states->loadViewForLights(view);
    EXPECT_EQ(states->getChangedTransforms(), CFixedGLStates::kWorldChanged);
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CFixedGLStatesTest, ParametersAreSentOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        std::function<void(CFixedGLStates&)> set;
        const char* call;
        // Calls when set the first time and when set again with the same value.
        int first, again;
    };
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float plane[4] = {1, 0, 0, 0.5f};
    const float position[4] = {0, 0, 1, 0};
    vantor::core::matrix4 scroll;
    // Element 8 is the start of the third row, where a two-dimensional texture transform keeps its
    // translation. OpenGL expects it at element 12, which is checked after the loop.
    scroll[8] = 0.25f;
    // Attenuation sends two values and not three because the constant factor 1.0 is already the
    // OpenGL default. Light positions and clip planes are sent every time, since OpenGL transforms
    // them by the model-view matrix of that moment and an equal value can mean another place.
    const Case cases[] = {
        {"material diffuse", [](auto& s) { s.setMaterialColor(CFixedGLStates::EMC_DIFFUSE, SColor(255, 0, 0, 255)); },
         "glMaterialfv", 1, 0},
        {"shininess", [](auto& s) { s.setShininess(8.0f); }, "glMaterialf", 1, 0},
        {"alpha function", [](auto& s) { s.setAlphaFunction(4, 0.5f); }, "glAlphaFunc", 1, 0},
        {"environment colour", [](auto& s) { s.setTextureEnvironmentColor(1, SColor(1, 2, 3, 4)); }, "glTexEnvfv", 1,
         0},
        {"scene ambient", [&](auto& s) { s.setSceneAmbient(ambient); }, "glLightModelfv", 1, 0},
        {"fog colour", [](auto& s) { s.setFogColor(SColor(9, 9, 9, 255)); }, "glFogfv", 1, 0},
        {"fog range", [](auto& s) { s.setFogRange(10.0f, 50.0f); }, "glFogf", 2, 0},
        {"attenuation", [](auto& s) { s.setLightAttenuation(2, 1.0f, 0.5f, 0.25f); }, "glLightf", 2, 0},
        {"spot", [](auto& s) { s.setLightSpot(0, 4.0f, 30.0f); }, "glLightf", 2, 0},
        {"light position, every time", [&](auto& s) { s.setLightPosition(0, position); }, "glLightfv", 1, 1},
        {"clip plane, every time", [&](auto& s) { s.setClipPlane(3, plane); }, "glClipPlanef", 1, 1},
        {"LOD bias", [](auto& s) { s.setTextureLodBias(1, -0.5f); }, "glTexEnvf", 1, 0},
        {"texture matrix, every time", [&](auto& s) { s.loadTextureMatrix(0, scroll); }, "glLoadMatrixf", 1, 1},
    };
    for (const Case& c : cases) {
        // All cases share one cache, so two rows must not set the same parameter to the same
        // value, or the second would find it already sent.
        tests::GLCallLayer calls(gl(), true);
        c.set(*states);
        EXPECT_EQ(calls.count(c.call), c.first) << c.name;
        calls.resetCounts();
        c.set(*states);
        EXPECT_EQ(calls.count(c.call), c.again) << c.name;
    }
    // Ends the run of parameter calls; the matrix mode must be model-view again afterwards,
    // although a texture matrix was loaded last. The check below reads it.
    states->endParameterCommit();

    GLfloat values[4] = {};
    gl().getMaterialfv(GL_FRONT, 0x1201 /* GL_DIFFUSE */, values);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.0f);
    gl().getFloatv(0x0BC2 /* GL_ALPHA_TEST_REF */, values);
    EXPECT_EQ(values[0], 0.5f);
    // The function number 4 passed above arrives in OpenGL as GL_GREATER.
    EXPECT_EQ(integer(0x0BC1 /* GL_ALPHA_TEST_FUNC */), static_cast<GLint>(GL_GREATER));
    gl().getLightfv(kLight0 + 2, 0x1208 /* GL_LINEAR_ATTENUATION */, values);
    EXPECT_EQ(values[0], 0.5f);
    gl().getFloatv(0x0B64 /* GL_FOG_END */, values);
    EXPECT_EQ(values[0], 50.0f);
    gl().getClipPlanef(kClipPlane0 + 3, values);
    EXPECT_EQ(values[3], 0.5f);
    EXPECT_EQ(integer(kMatrixMode), static_cast<GLint>(kModelView));
    gl().activeTexture(kTexture0);
    GLfloat matrix[16];
    gl().getFloatv(kTextureMatrix, matrix);
    // The translation 0.25 moved from element 8 to element 12, and element 8 itself is cleared.
    EXPECT_EQ(matrix[12], 0.25f) << "the parameter's translation row goes to the texture translation";
    EXPECT_EQ(matrix[8], 0.0f);

    // Components are cut off and not rounded: 0.5 x 255 = 127.5 becomes 127, and 0.999 x 255 =
    // 254.745 becomes 254.
    EXPECT_EQ(CFixedGLStates::toColor(std::array<float, 4>{1.0f, 0.5f, 0.999f, 0.0f}.data()), SColor(255, 127, 254, 0));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CFixedGLStatesTest, QuantisedPositionsDrawTheSamePixelsAsFloats) {
    const int size = context->width();
    gl().viewport(0, 0, size, size);
    gl().matrixMode(kProjection);
    gl().loadIdentity();
    gl().matrixMode(kModelView);
    gl().loadIdentity();
    gl().enableClientState(kVertexArray);
    gl().color4f(1, 1, 1, 1);

    // Two triangles with edges at awkward slopes.
    std::vector<float> positions = {-0.83f, -0.71f, 0.1f, 0.77f, -0.52f, 0.4f, 0.05f, 0.91f, -0.3f,
                                    -0.95f, 0.2f,   0.0f, -0.1f, 0.95f,  0.0f, -0.6f, 0.3f,  0.9f};
    vantor::Ptr<CNullDriver> driver(new CNullDriver(nullptr, {size, size}));
    // Six vertices of three floats: 6 x 12 = 72 bytes, with the stride of 12 given to the stream
    // below.
    vantor::Ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 72, positions.data(), false);
    vantor::Ptr<CVertexStreams> source = CVertexStreams::allocate(1u << EVA_POSITION);
    source->setVertexCount(6);
    const SVertexStreamData data = {buffer, 0, EVAVT_FLOAT, 3, 12};
    source->setStreams(&data, 1u << EVA_POSITION, false);
    vantor::core::SQuantizeInfo info;
    info.positionType = EVAVT_SHORT;
    vantor::Ptr<CVertexStreams> quantized = vantor::core::quantizeVertexStreams(*source, info, *driver);
    ASSERT_NE(quantized, nullptr);

    // Draws one set of streams on a cleared target and returns the pushed mask with the pixels.
    // The pop must come after the draw, or shorts would be drawn without their matrix, and before
    // the next call, or that matrix would pile up.
    const auto draw = [&](const CVertexStreams& streams) {
        gl().clear(GL_COLOR_BUFFER_BIT);
        uint8_t attributeMap[EVA_COUNT];
        // 255 marks an attribute without a stream; just the position is mapped, to stream 0.
        std::memset(attributeMap, 255, sizeof attributeMap);
        attributeMap[EVA_POSITION] = 0;
        const uint32_t pushed = states->pushStreamMatrices(streams, attributeMap, nullptr, 0, {});
        const SVertexStream& stream = streams[0];
        gl().vertexPointer(3, stream.componentType == EVAVT_FLOAT ? GL_FLOAT : GL_SHORT, stream.stride,
                           stream.buffer->getClientData() + stream.offset);
        gl().drawArrays(GL_TRIANGLES, 0, 6);
        states->popMatrices(pushed);
        std::vector<uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
        gl().readPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return std::pair{pushed, pixels};
    };
    const auto [floatPushed, floatPixels] = draw(*source);
    const auto [shortPushed, shortPixels] = draw(*quantized);
    EXPECT_EQ(floatPushed, 0u);
    // Bit 0 is the position: shorts need a matrix that maps them back to the original range, while
    // floats are used as they are and push nothing.
    EXPECT_EQ(shortPushed, 1u);
    int covered = 0, different = 0;
    // Steps over four bytes per pixel and looks at the red byte alone, which is enough for white
    // triangles on a black background.
    for (std::size_t i = 0; i < floatPixels.size(); i += 4) {
        covered += floatPixels[i] != 0;
        different += floatPixels[i] != shortPixels[i];
    }
    // Guards against two empty images, which would agree in every pixel and pass the comparison.
    EXPECT_GT(covered, size * size / 4);
    EXPECT_LE(different, 2) << "pixels on an edge may flip, no more";
    GLint mode = 0;
    gl().getIntegerv(kMatrixMode, &mode);
    EXPECT_EQ(mode, static_cast<GLint>(kModelView));
    GLfloat modelView[16];
    gl().getFloatv(kModelViewMatrix, modelView);
    EXPECT_EQ(modelView[0], 1.0f) << "the dequantisation matrix was popped";
}

TEST_F(CFixedGLStatesTest, SphereMappedUnitsTakeTheNormalMatrixAndIntegerNormalsTheirScale) {
    vantor::Ptr<CNullDriver> driver(new CNullDriver(nullptr, {64, 64}));
    // The values don't matter, as this test draws nothing and looks at the matrices alone.
    int8_t normals[6] = {};
    vantor::Ptr<CVertexStreams> streams = CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_NORMAL));
    const SVertexStreamData data[2] = {
        {driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 24, new float[6](), true), 0, EVAVT_FLOAT, 3, 12},
        {driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 6, normals, false), 0, EVAVT_BYTE, 3, 3}};
    streams->setStreams(data, streams->getAttributeMask(), false);
    uint8_t attributeMap[EVA_COUNT];
    std::memset(attributeMap, 255, sizeof attributeMap);
    attributeMap[EVA_POSITION] = 0;
    attributeMap[EVA_NORMAL] = 1;

    VertexState state;
    state.setTexGen(1, VertexState::ETGM_SIMPLE_SPHERE_MAP);
    states->applyVertexState(state);
    vantor::core::matrix4 modelView;
    // The x axis turns to y and the y axis to -x. A normal (0, -1, 0) therefore becomes (1, 0, 0),
    // the case used after the loop.
    modelView[0] = 0, modelView[1] = 1, modelView[4] = -1, modelView[5] = 0; // a quarter turn about z
    const uint8_t units[] = {1};

    // Changes just the declared type of the normal stream. The buffer still holds bytes, which is
    // harmless because no draw reads it.
    for (const uint32_t type : {EVAVT_BYTE, EVAVT_SHORT, EVAVT_FLOAT}) {
        (*streams)[1].componentType = static_cast<uint16_t>(type);
        const uint32_t pushed = states->pushStreamMatrices(*streams, attributeMap, units, 1, modelView);
        vantor::core::matrix4 expected = CFixedGLStates::makeSphereMapTextureMatrix(modelView);
        if (type != EVAVT_FLOAT) {
            // Raw integers have to be brought into the range -1 to 1 before the sphere mapping, so
            // the scaling matrix stands on the right.
            expected = expected * CFixedGLStates::makeIntegerNormalMatrix(type);
        }
        gl().activeTexture(kTexture0 + 1);
        GLfloat matrix[16];
        gl().getFloatv(kTextureMatrix, matrix);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(matrix[i], expected[i], 1e-7f) << type << " element " << i;
        }
        // Float normals load a new texture matrix too, but report no bit; the bit of the unit is
        // returned when the integer scaling was added.
        EXPECT_EQ(pushed, type == EVAVT_FLOAT ? 0u : CFixedGLStates::texCoordArray(1)) << type;
        states->popMatrices(pushed);
        EXPECT_EQ(states->getIdentityTextureMatrices(), 0) << "the generated identity is replaced";
    }
    // A normal n' = (1, 0, 0) after the turn maps to s = 1, t = 0.5.
    const vantor::core::matrix4 sphere = CFixedGLStates::makeSphereMapTextureMatrix(modelView);
    // The mapping halves the turned normal and adds one half: s = 1 x 0.5 + 0.5 = 1 and t = 0 x
    // 0.5 + 0.5 = 0.5.
    const vantor::core::vector3df st = sphere.transformVect({0, -1, 0});
    EXPECT_FLOAT_EQ(st.X, 1.0f);
    EXPECT_FLOAT_EQ(st.Y, 0.5f);
    // Byte -128 and 127 map onto -1 and 1.
    const vantor::core::matrix4 bytes = CFixedGLStates::makeIntegerNormalMatrix(EVAVT_BYTE);
    // The byte range has no symmetric centre. Mapping c to (2c + 1) / 255 reaches both ends: -128
    // gives -255 / 255 = -1 and 127 gives 255 / 255 = 1.
    EXPECT_FLOAT_EQ(bytes.transformVect({-128, 127, 0}).X, -1.0f);
    EXPECT_FLOAT_EQ(bytes.transformVect({-128, 127, 0}).Y, 1.0f);
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

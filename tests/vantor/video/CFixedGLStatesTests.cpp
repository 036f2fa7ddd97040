#include "vantor/video/CFixedGLStates.h"

#include "tests/support/GLCallLayer.h"
#include "tests/support/GLTestContext.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <gtest/gtest.h>

#include <memory>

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
constexpr GLenum kTexture0 = 0x84C0, kTextureCoordArray = 0x8078, kNormalArray = 0x8075;

class CFixedGLStatesTest : public ::testing::Test {
protected:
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
    GLint environment(uint32_t unit, GLenum name) {
        gl().activeTexture(kTexture0 + unit);
        GLint value = 0;
        gl().getTexEnviv(kTextureEnv, name, &value);
        return value;
    }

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
    EXPECT_TRUE(enabled(kLight0 + 2));
    EXPECT_FALSE(enabled(kLight0 + 3));
    EXPECT_TRUE(enabled(kColorMaterial));
    EXPECT_TRUE(enabled(kNormalize));
    EXPECT_EQ(integer(kShadeModel), static_cast<GLint>(kFlat));
    EXPECT_TRUE(enabled(kFog));
    EXPECT_EQ(integer(kFogMode), static_cast<GLint>(kLinear));
    EXPECT_EQ(states->getIdentityTextureMatrices(), 0x2);
    EXPECT_EQ(states->getCache().units[1].texGenMode, VertexState::ETGM_SPHERE_MAP);
    EXPECT_EQ(states->getCache().colorGenMode, VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT);
    EXPECT_EQ(states->getCache().colorGenConstant, SColor(0, 0, 0, 255));

    {
        tests::GLCallLayer calls(gl(), true);
        states->applyVertexState(state);
        EXPECT_TRUE(calls.counts().empty()) << "the same state again sends nothing";

        // One light fewer, no lighting-related change else; fog off.
        VertexState fewer = state;
        fewer.setLightCount(2);
        fewer.setFogMode(VertexState::EFM_NONE);
        states->applyVertexState(fewer);
        EXPECT_EQ(calls.count("glDisable"), 2);
        EXPECT_EQ(calls.count("glEnable"), 0);
        EXPECT_EQ(calls.count("glLoadIdentity"), 0) << "the texture matrix is still the identity";
    }
    EXPECT_FALSE(enabled(kLight0 + 2));
    EXPECT_FALSE(enabled(kFog));

    // Switching colour material off puts the cached material colours back.
    VertexState unlit;
    states->applyVertexState(unlit);
    EXPECT_FALSE(enabled(kLighting));
    EXPECT_TRUE(enabled(kColorMaterial)) << "without lights the rest of the lighting block stays";
    tests::GLCallLayer calls(gl(), true);
    states->setColorMaterialEnabled(false);
    EXPECT_EQ(calls.count("glMaterialfv"), 2);
    EXPECT_FALSE(enabled(kColorMaterial));
}

TEST_F(CFixedGLStatesTest, FragmentStatesSetUnitsCombinersAlphaTestAndClipPlanes) {
    SFixedGLShaderFragmentState state;
    state.setActiveUnitCount(2);
    state.units[0].setEnvMode(Environment::EM_COMBINE);
    state.units[0].setRGBMode(Environment::ECF_ADD_SIGNED);
    state.units[0].setRGBSource(1, Environment::ES_PRIMARY_COLOR);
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
    EXPECT_FALSE(enabled(kClipPlane0));
    EXPECT_EQ(states->getCache().units[0].environment, state.units[0]);

    {
        tests::GLCallLayer calls(gl(), true);
        states->applyFragmentState(state);
        EXPECT_TRUE(calls.counts().empty()) << "the same state again sends nothing";
    }
    SFixedGLShaderFragmentState one;
    one.setActiveUnitCount(1);
    one.units[0] = state.units[0];
    states->applyFragmentState(one);
    gl().activeTexture(kTexture0 + 1);
    EXPECT_FALSE(enabled(kTexture2D));
    EXPECT_FALSE(enabled(kAlphaTest));
    EXPECT_FALSE(enabled(kClipPlane0 + 1));
    EXPECT_EQ(states->getCache().activeUnitCount, 1u);
}

TEST_F(CFixedGLStatesTest, DroppedArraysAreDisabledAndResendRestoresTheCache) {
    gl().clientActiveTexture(kTexture0 + 1);
    gl().enableClientState(kTextureCoordArray);
    gl().enableClientState(kNormalArray);
    uint32_t enabledArrays =
        CFixedGLStates::kPositionArray | CFixedGLStates::texCoordArray(1) | CFixedGLStates::kNormalArray;
    const uint32_t previous = enabledArrays | CFixedGLStates::kColorArray;
    states->disableUnusedArrays(previous, CFixedGLStates::kPositionArray | CFixedGLStates::kNormalArray, enabledArrays);
    EXPECT_EQ(enabledArrays, CFixedGLStates::kPositionArray | CFixedGLStates::kNormalArray);
    EXPECT_FALSE(enabled(kTextureCoordArray));
    EXPECT_TRUE(enabled(kNormalArray));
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
    gl().activeTexture(kTexture0);
    EXPECT_TRUE(enabled(kTexture2D));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

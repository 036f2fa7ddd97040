/*
 * Checks how a fixed-function shader derives its attributes, parameters and texture unit order
 * from a vertex and a fragment state, and how the manager shares such shaders. The first tests
 * build shaders directly from two state records, with or without a driver, and compare the
 * resulting name lists in order. The manager tests then follow states through lookup by value,
 * lookup by name, and writing to and reading from an attribute list. They compare addresses as
 * well as values, because the manager keeps shared state records that a shader must not alter when
 * it reads new ones.
 */
#include "vantor/video/CFixedGLShader.h"
#include "vantor/video/CFixedGLShaderManager.h"

#include "vantor/core/startup.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using Vertex = SFixedGLShaderVertexState;
using Fragment = SFixedGLShaderFragmentState;

// Keeps the shader's order, so comparing the lists checks the position of each attribute and not
// just its presence.
std::vector<std::string> attributeNamesOf(const IShader& shader) {
    std::vector<std::string> names;
    for (uint8_t i = 0; i < shader.getAttributeCount(); ++i) {
        names.emplace_back(shader.getAttributes()[i].name.c_str());
    }
    return names;
}

// Lists the parameters of index 0, the one these shaders fill; index 1 is checked to be empty
// further down.
std::vector<std::string> parameterNamesOf(const IShader& shader) {
    std::vector<std::string> names;
    for (uint16_t i = 0; i < shader.getParameterCount(0); ++i) {
        names.emplace_back(shader.getParameters(0)[i].getName());
    }
    return names;
}

// Parameter and attribute names live in the engine's shared-string pool, which exists while the engine runs.
class CFixedGLShaderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Shaders and managers are locals of
    // the bodies, so they are gone before TearDown shuts the engine down.
    void SetUp() override { ASSERT_TRUE(core::startup()); }
    void TearDown() override { EXPECT_TRUE(core::shutdown()); }
};
using CFixedGLShaderManagerTest = CFixedGLShaderTest;

Fragment texturedFragment(uint32_t units) {
    Fragment fragment;
    fragment.setActiveUnitCount(units);
    return fragment;
}

TEST_F(CFixedGLShaderTest, AttributesAndParametersFollowTheStates) {
    Vertex lit;
    lit.setLightCount(2);
    Vertex sphere;
    sphere.setTexGen(0, Vertex::ETGM_SPHERE_MAP);
    Vertex fog;
    fog.setFogMode(Vertex::EFM_LINEAR);
    fog.setColorGen(Vertex::ECGM_CONSTANT);
    Fragment alpha;
    alpha.setAlphaTestEnable(true);
    alpha.setClipPlaneEnable(2, true);
    // Names are compared letter for letter, so the spelling here has to match what the shader
    // registers. These six come first, then eight for each light: 6 + 2 x 8 = 22 for two lights.
    std::vector<std::string> litParameters = {"Diffuse Color",   "Ambient Color", "Specular Color",
                                              "Emsission Color", "Shininess",     "Scene Ambient Light"};
    // All eight parameters of light 0 come before those of light 1, each with its light number in
    // brackets.
    for (int light = 0; light < 2; ++light) {
        for (const char* name :
             {"Light Position", "Light Direction", "Light Attenuation", "Light Ambient Color", "Light Diffuse Color",
              "Light Specular Color", "Light Spot Exponent", "Light Spot Cutoff"}) {
            litParameters.push_back(std::string(name) + " [" + std::to_string(light) + "]");
        }
    }
    const struct {
        const char* what;
        Vertex vertex;
        Fragment fragment;
        std::vector<std::string> attributes;
        std::vector<std::string> parameters;
    } cases[] = {
        {"nothing", Vertex{}, Fragment{}, {"Position", "Color0"}, {"Diffuse Color"}},
        {"two lights", lit, Fragment{}, {"Position", "Normal"}, litParameters},
        // Unit 0 maps from the sphere (no attribute, no matrix), unit 1 reads the first coordinate set.
        {"sphere map",
         sphere,
         texturedFragment(2),
         {"Position", "TexCoord0", "Normal", "Color0"},
         {"Diffuse Color", "Texture0", "Texture1", "Texture Matrix1"}},
        // Any generation field set (colour generation included) asks for the normal.
        {"fog and constant colour",
         fog,
         alpha,
         {"Position", "Normal"},
         {"Diffuse Color", "Alpha Ref", "Clip Plane2", "Fog Start End0", "Fog Color0", "ColorGen Constant Color"}},
    };
    for (const auto& test : cases) {
        // Without a driver no light limit applies, so two lights in the state give two full sets
        // of light parameters.
        const CFixedGLShader shader(3, "s", &test.vertex, &test.fragment, nullptr);
        EXPECT_EQ(attributeNamesOf(shader), test.attributes) << test.what;
        EXPECT_EQ(parameterNamesOf(shader), test.parameters) << test.what;
        EXPECT_EQ(shader.getAutomaticParameterCount(0), 0) << test.what;
        EXPECT_EQ(shader.getParameterCount(1), 0) << test.what;
    }
}

TEST_F(CFixedGLShaderTest, UnitsAreOrderedAttributeFedFirstAndLinkTheirMatrix) {
    Vertex vertex;
    vertex.setTexGen(0, Vertex::ETGM_SPHERE_MAP);
    // A simple sphere map counts as attribute-fed, unlike the sphere map of unit 0. That is why
    // unit 2 is listed after unit 1 below, and unit 0 alone is listed as generated.
    vertex.setTexGen(2, Vertex::ETGM_SIMPLE_SPHERE_MAP);
    const Fragment fragment = texturedFragment(3);
    const CFixedGLShader shader(0, "s", &vertex, &fragment, nullptr);
    ASSERT_EQ(shader.getAttributeUnitCount(), 2u);
    EXPECT_EQ(shader.getAttributeUnits()[0], 1);
    EXPECT_EQ(shader.getAttributeUnits()[1], 2);
    ASSERT_EQ(shader.getGeneratedUnitCount(), 1u);
    EXPECT_EQ(shader.getGeneratedUnits()[0], 0);
    // The mask has a coordinate array bit for all three units, the generated unit 0 included.
    EXPECT_EQ(shader.getUnitInputMask(), CFixedGLStates::kPositionArray | CFixedGLStates::texCoordArray(0) |
                                             CFixedGLStates::texCoordArray(1) | CFixedGLStates::texCoordArray(2) |
                                             CFixedGLStates::kNormalArray | CFixedGLStates::kColorArray);
    // The coordinate set of unit 1 links the unit's texture matrix.
    const SShaderVertexAttributeDef& texCoord = shader.getAttributes()[1];
    ASSERT_EQ(texCoord.attribute, EVA_TEXCOORD0);
    // 0xFFFF means that no parameter is linked, and it must be ruled out before the link serves as
    // an index.
    ASSERT_NE(texCoord.parameterLink, 0xFFFF);
    EXPECT_STREQ(shader.getParameters(0)[texCoord.parameterLink].getName(), "Texture Matrix1");
    EXPECT_EQ(shader.getParameters(0)[texCoord.parameterLink].subId, 1);
    // The dependency table lists that matrix for the coordinate set alone (batching transforms by it).
    const uint16_t* dependencies = shader.getAttributeDependencies();
    ASSERT_NE(dependencies, nullptr);
    for (uint32_t input = 0; input < shader.getAttributeCount(); ++input) {
        // The table starts with offsets into itself: the list of input i runs from dependencies[i]
        // up to, but not including, dependencies[i + 1]. Equal neighbours mean an empty list. If
        // four inputs had the offsets 5, 5, 6, 6, 6, the one entry at index 5 would belong to
        // input 1.
        const uint32_t listed = dependencies[input + 1] - dependencies[input];
        EXPECT_EQ(listed, input == 1 ? 1u : 0u) << input;
    }
    EXPECT_EQ(dependencies[dependencies[1]], texCoord.parameterLink);
}

TEST_F(CFixedGLShaderTest, TheDriversLightLimitCapsTheLightParameters) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {16, 16}));
    Vertex vertex;
    vertex.setLightCount(3);
    vertex.setColorMaterialEnable(true);
    const Fragment fragment;
    const CFixedGLShader shader(0, "s", &vertex, &fragment, driver.get());
    // One device light; colour material keeps the colour attribute and drops "Ambient Color".
    EXPECT_EQ(shader.getParameterCount(0), 5 + 8);
    EXPECT_EQ(attributeNamesOf(shader), (std::vector<std::string>{"Position", "Normal", "Color0"}));
}

TEST_F(CFixedGLShaderManagerTest, EqualStatesShareOneShaderAndNamesFindTheirs) {
    CFixedGLShaderManager manager;
    Vertex vertex;
    vertex.setLightCount(1);
    Fragment fragment = texturedFragment(1);
    const Ptr<IShader> first = manager.getShader("", vertex, fragment);
    // An empty name and a null name both mean unnamed. The states are passed as copies, so the
    // match has to come from their values and not their addresses.
    const Ptr<IShader> second = manager.getShader(nullptr, Vertex(vertex), Fragment(fragment));
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager.getShaderCount(), 1);
    EXPECT_EQ(first->getName(),
              SFixedGLShaderStateSets::makeShaderName(static_cast<const CFixedGLShader&>(*first).getVertexState(),
                                                      static_cast<const CFixedGLShader&>(*first).getFragmentState())
                  .c_str());

    // A scale alone makes another fragment record and so another shader, registered under the caller's name.
    fragment.units[0].rgbScale = 2.0f;
    const Ptr<IShader> scaled = manager.getShader("scaled", vertex, fragment);
    EXPECT_NE(scaled, first);
    // Addresses are compared here: the fragment records must be two objects, while the equal
    // vertex states must share one.
    EXPECT_NE(&static_cast<const CFixedGLShader&>(*scaled).getFragmentState(),
              &static_cast<const CFixedGLShader&>(*first).getFragmentState());
    EXPECT_EQ(&static_cast<const CFixedGLShader&>(*scaled).getVertexState(),
              &static_cast<const CFixedGLShader&>(*first).getVertexState());
    // The name answers its shader whatever the states.
    EXPECT_EQ(manager.getShader("scaled", Vertex{}, Fragment{}), scaled);
    // The shader is entered twice, under its own name and then under the caller's, so the second
    // id is one higher.
    EXPECT_EQ(manager.getShaderID("scaled"), manager.getShaderID(scaled->getName().c_str()) + 1);
    // Still one vertex record: the default Vertex passed along with the known name "scaled" was
    // never stored, because the name was found first.
    EXPECT_EQ(manager.getStateSets().vertexStates.size(), 1u);
}

TEST_F(CFixedGLShaderManagerTest, ReadersFillAnEmptyShaderWithoutTouchingInternedStates) {
    CFixedGLShaderManager manager;
    Vertex vertex;
    vertex.setFogMode(Vertex::EFM_EXP);
    vertex.setLightCount(2);
    Fragment fragment = texturedFragment(2);
    fragment.setAlphaTestEnable(true);
    const Ptr<IShader> built = manager.getShader("", vertex, fragment);
    io::CAttributes dump;
    built->serializeAttributes(&dump);

    const Ptr<IShader> empty = manager.createShader("read");
    // The new shader carries the next free id, yet that id is still free afterwards: createShader
    // doesn't register it.
    EXPECT_EQ(empty->getId(), manager.getNextFreeId());
    const auto& read = static_cast<const CFixedGLShader&>(*empty);
    EXPECT_EQ(read.getVertexState().bits, 0u);
    empty->deserializeAttributes(&dump);
    EXPECT_EQ(read.getVertexState(), vertex);
    EXPECT_EQ(read.getFragmentState(), fragment);
    // Reading the states also renames the shader; "read" gives way to the name of the shader that
    // was dumped.
    EXPECT_EQ(empty->getName(), built->getName());

    // Reading other states into the built shader gives it copies; the interned record stays as it was.
    io::CAttributes other;
    const Vertex plain;
    const Fragment plainFragment;
    const CFixedGLShader plainShader(0, "plain", &plain, &plainFragment, nullptr);
    plainShader.serializeAttributes(&other);
    // A reference to the shared record, taken before the read. Afterwards the shader answers with
    // another object, so both the old record and the new state can be checked.
    const auto& interned = static_cast<const CFixedGLShader&>(*built).getVertexState();
    built->deserializeAttributes(&other);
    EXPECT_EQ(interned, vertex);
    EXPECT_EQ(static_cast<const CFixedGLShader&>(*built).getVertexState(), plain);
}

} // namespace

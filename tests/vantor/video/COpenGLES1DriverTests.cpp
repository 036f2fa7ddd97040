/*
 * Draws small meshes through the OpenGL ES 1.1 fixed-function driver and checks the resulting
 * pixels, bindings and GL state. A vertex state and a fragment state select a fixed shader;
 * applying it sets up the pipeline, parameters or textures follow, and a draw makes the result
 * readable. Later tests go the longer way, through a material renderer with techniques and passes
 * and a material whose parameters the driver commits itself. Order matters throughout: shader
 * first, then its values, then the draw, and the current material is cleared before its local
 * owner goes away.
 */
#include "vantor/video/COpenGLES1Driver.h"

#include "tests/vantor/video/FixedGLTestObjects.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Named, so that its helpers do not meet those of the other OpenGL ES 1.1 tests in a unity build.
namespace opengles1_driver_tests {
namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using vantor::testing::GLDrawTest;
using Vertex = SFixedGLShaderVertexState;
using Fragment = SFixedGLShaderFragmentState;

using COpenGLES1DriverTest = GLDrawTest;

// A full-screen triangle strip of positions (x, y, z) and normals, in client memory; the left half's normals
// lean towards -x and the right half's towards +x.
struct SNormalQuad {
    // The vertex buffer borrows this storage, so the vector must not grow once the buffer exists,
    // and the struct must outlive every draw from its streams. A copy of the struct would still
    // point at the original's floats.
    std::vector<float> floats;
    Ptr<CVertexStreams> streams;

    explicit SNormalQuad(IVideoDriver& driver) {
        const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        // Two strips share no vertex: 0-3 left half, 4-7 right half.
        for (int half = 0; half < 2; ++half) {
            // Each half is one unit wide. A corner x of -1 to 1 is mapped to 0 to 1 and added to
            // the left edge, giving -1 to 0 for the first half and 0 to 1 for the second.
            const float left = half == 0 ? -1.0f : 0.0f;
            // Together with z = 0.8 this gives a unit normal, as 0.36 + 0.64 = 1, so the lighting
            // and reflection numbers need no normalising.
            const float nx = half == 0 ? -0.6f : 0.6f;
            for (const auto& corner : corners) {
                const float x = left + (corner[0] + 1) * 0.5f;
                floats.insert(floats.end(), {x, corner[1], 0, nx, 0, 0.8f});
            }
        }
        // Created only after all eight vertices are in place, because it keeps the vector's data
        // pointer. The size is 8 vertices of 6 floats of 4 bytes, 192 bytes.
        Ptr<IBuffer> buffer = driver.createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY,
                                                  static_cast<uint32_t>(floats.size() * 4), floats.data(), false);
        // Position and normal are interleaved: six floats make the 24-byte stride, and the normal
        // starts after three of them, at byte 12.
        const uint32_t mask = (1u << EVA_POSITION) | (1u << EVA_NORMAL);
        streams = CVertexStreams::allocate(mask);
        (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, 24};
        (*streams)[1] = {buffer, 12, EVA_NORMAL, EVAVT_FLOAT, 3, 24};
        streams->setVertexCount(8);
    }
};

CPrimitiveStream strip(uint32_t first) {
    CPrimitiveStream primitives;
    primitives.primitiveType = EPT_TRIANGLE_STRIP;
    primitives.firstVertex = first;
    primitives.count = 4;
    // One past the last vertex: strip(4) covers vertices 4 to 7 and ends at 8.
    primitives.endVertex = first + 4;
    return primitives;
}

TEST_P(COpenGLES1DriverTest, TheDeviceMakesTheFixedFunctionDriverWithTheDevicesLimits) {
    auto* es1 = dynamic_cast<COpenGLES1Driver*>(driver);
    ASSERT_NE(es1, nullptr);
    EXPECT_EQ(es1->getProfileMask(), uint32_t{EDP_FIXED_FUNCTION});
    GLint planes = 0;
    GLint lights = 0;
    // The limits are read from the running GL instead of being written down, so the expectations
    // hold on devices with different numbers of planes and lights.
    functions().getIntegerv(0x0D32 /* GL_MAX_CLIP_PLANES */, &planes);
    functions().getIntegerv(0x0D31 /* GL_MAX_LIGHTS */, &lights);
    // The driver reports at most six planes, so a device offering 8 gives 6 and one offering 4
    // gives 4.
    EXPECT_EQ(es1->getDriverStatus(), std::min(planes, 6));
    EXPECT_EQ(es1->getDeviceLightLimit(), lights);
    EXPECT_NE(dynamic_cast<CFixedGLShaderManager*>(es1->getShaderManager()), nullptr);
    EXPECT_TRUE(functions().isEnabled(0x8074 /* GL_VERTEX_ARRAY */));
}

TEST_P(COpenGLES1DriverTest, ColoursComeFromTheFallbackOrTheShadersConstant) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    const Ptr<IBuffer> quad = makeVertexBuffer({-1, 1, -1, -1, 1, 1, 1, -1});
    const Ptr<CVertexStreams> streams = makeStreams(quad, false);

    // Unlit, no colour stream: every vertex takes the fallback colour.
    Ptr<IShader> unlit = es1.getFixedShaderManager()->getShader("", Vertex{}, Fragment{});
    es1.applyShaderStates(static_cast<CFixedGLShader*>(unlit.get()));
    // With no colour stream and no lighting, this single value decides the colour of the whole
    // quad.
    es1.setFallbackVertexColor(SColor(0, 255, 0, 255));
    es1.drawImpl(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    EXPECT_EQ(pixelAt(32, 32), kGreen);

    // Colour generation mode 7: the pass's constant colour.
    Vertex constant;
    constant.setColorGen(Vertex::ECGM_CONSTANT);
    Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", constant, Fragment{});
    es1.applyShaderStates(static_cast<CFixedGLShader*>(shader.get()));
    // The fallback is still green from the first draw, so a red pixel can only come from the
    // constant.
    es1.getFixedStates().setColorGenConstant(SColor(255, 0, 0, 255));
    // Wipes the green quad, so that the red read below must come from the second draw.
    clear();
    es1.drawImpl(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    EXPECT_EQ(pixelAt(32, 32), kRed);
    EXPECT_EQ(es1.getCurrentFixedShader(), shader.get());
}

TEST_P(COpenGLES1DriverTest, SphereMappedUnitsSampleWhereTheReflectionPoints) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 2;
    description.height = 1;
    Ptr<ITexture> texture = es1.createTexture("halves", description);
    ASSERT_NE(texture, nullptr);
    auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
    ASSERT_NE(texels, nullptr);
    texels[0] = kRed;
    texels[1] = kBlue;
    texture->unlock();
    // Nearest filtering with clamped edges gives a hard border at s = 0.5: everything below it is
    // pure red and everything above pure blue, with no blend to allow for.
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
    texture->setWrap(0, ETW_CLAMP_TO_EDGE);
    texture->setWrap(1, ETW_CLAMP_TO_EDGE);

    Vertex vertex;
    vertex.setTexGen(0, Vertex::ETGM_SPHERE_MAP);
    Fragment fragment;
    fragment.setActiveUnitCount(1);
    // Replace mode passes the texel through unchanged, so the vertex colour cannot tint the
    // result.
    fragment.units[0].setEnvMode(SFixedGLTextureEnvironment::EM_REPLACE);
    Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", vertex, fragment);
    es1.applyShaderStates(static_cast<CFixedGLShader*>(shader.get()));
    ASSERT_TRUE(es1.setTexture(0, texture.get(), ETT_2D));

    // The eye far along +z: the eye vector is (0, 0, -1) and a normal (±0.6, 0, 0.8) reflects to s = 0.5 ± 0.3.
    core::matrix4 view;
    view.setTranslation({0, 0, -1000});
    core::matrix4 projection;
    // The view moves the mesh to z = -1000, and this factor brings it to -0.5, inside the clip
    // range of -1 to 1. Without it the quad would be clipped away.
    projection[10] = 0.0005f;
    projection[14] = 0.0f;
    es1.setTransform(ETS_VIEW, view);
    es1.setTransform(ETS_PROJECTION, projection);
    SNormalQuad mesh(es1);
    // Each half drawn from its own first vertex: the generated coordinates are read through a biased pointer.
    es1.drawImpl(mesh.streams.get(), strip(0), nullptr);
    es1.drawImpl(mesh.streams.get(), strip(4), nullptr);
    // For the left normal (-0.6, 0, 0.8) the eye vector reflects to (-0.96, 0, 0.28). The sphere
    // map divides x by 2 * sqrt(0.96² + 1.28²) = 3.2 and adds 0.5, which gives s = 0.2, the red
    // texel. The right half mirrors this to 0.8, the blue one.
    EXPECT_EQ(pixelAt(16, 32), kRed);
    EXPECT_EQ(pixelAt(48, 32), kBlue);
}

// Commits every stage 0 parameter of the shader as a material would: colours and numbers as values, the light
// parameters from a "Light" value.
void commitAll(COpenGLES1Driver& es1, const IShader& shader, SColor diffuse, CLight* light) {
    const SColor black(0, 0, 0, 255);
    const float noAmbient[4] = {0, 0, 0, 1};
    const float zero = 0;
    for (uint16_t i = 0; i < shader.getParameterCount(0); ++i) {
        const SShaderParameterDef& parameter = shader.getParameters(0)[i];
        // Parameters that no case below handles are committed as opaque black, so they add no
        // light of their own.
        const void* value = &black;
        // A separate copy describes the source value, because a light parameter is fed from a
        // whole light while the target keeps its own semantic.
        SShaderParameterDef definition = parameter;
        switch (parameter.semantic) {
        case ESPS_DIFFUSE_COLOR:
            value = &diffuse;
            break;
        case ESPS_SHININESS:
            value = &zero;
            break;
        case ESPS_SCENE_AMBIENT_LIGHT:
            value = noAmbient;
            break;
        default:
            // Relies on the light semantics being numbered in one unbroken run from position to
            // spot cutoff; a value inserted between them would also be treated as a light.
            if (parameter.semantic >= ESPS_LIGHT_POSITION && parameter.semantic <= ESPS_LIGHT_SPOT_CUTOFF) {
                definition.semantic = ESPS_LIGHT;
                definition.valueType = ESPVT_LIGHT;
                // Passes the address of the pointer, not the light itself. It points at this
                // function's parameter, so it is valid only until the function returns.
                value = &light;
            }
            break;
        }
        es1.commitParameter(definition, value, parameter);
    }
    // Closes the commit after the last parameter and before the caller draws.
    es1.endParameterCommit();
}

TEST_P(COpenGLES1DriverTest, MaterialParametersLightAndColourTheFixedPipeline) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    SNormalQuad mesh(es1);
    Ptr<CLight> light = vantor::testing::makeWhiteDirectionalLight();

    // One directional light along +z on normals (±0.6, 0, 0.8): the diffuse colour times 0.8.
    Vertex lit;
    lit.setLightCount(1);
    Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", lit, Fragment{});
    es1.applyShaderStates(static_cast<CFixedGLShader*>(shader.get()));
    commitAll(es1, *shader, SColor(255, 0, 0, 255), light.get());
    es1.drawImpl(mesh.streams.get(), strip(0), nullptr);
    const uint32_t litPixel = pixelAt(16, 32);
    // The light's direction and the normal have a dot product of 0.8, so full red becomes 255 *
    // 0.8 = 204. The tolerance of 2 allows for rounding in the pipeline.
    EXPECT_NEAR(channel(litPixel, 0), 204, 2);
    EXPECT_EQ(channel(litPixel, 1), 0);

    // Unlit: "Diffuse Color" becomes the colour of every vertex.
    Ptr<IShader> unlit = es1.getFixedShaderManager()->getShader("", Vertex{}, Fragment{});
    es1.applyShaderStates(static_cast<CFixedGLShader*>(unlit.get()));
    // The light may be null because this shader was made without lights, and the diffuse colour
    // ends up in the driver's fallback vertex colour.
    commitAll(es1, *unlit, SColor(0, 0, 255, 255), nullptr);
    EXPECT_EQ(es1.getFallbackVertexColor(), SColor(0, 0, 255, 255));
    // Draws the right half only, which the lit draw did not touch, so the blue pixel belongs to
    // this draw alone.
    es1.drawImpl(mesh.streams.get(), strip(4), nullptr);
    EXPECT_EQ(pixelAt(48, 32), kBlue);
    // The lit shader ran first, so applying the unlit one has to switch lighting off again.
    EXPECT_FALSE(functions().isEnabled(0x0B50 /* GL_LIGHTING */));
}

TEST_P(COpenGLES1DriverTest, AMaterialDrawsThroughItsRenderersFixedShader) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    Vertex lit;
    lit.setLightCount(1);
    Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", lit, Fragment{});
    CMaterialRendererManager& renderers = *es1.getMaterialRendererManager();
    // The manager builds one renderer at a time: begin the renderer, begin a technique, add its
    // passes, end the technique, end the renderer. Ending it yields the id through which the
    // finished renderer is fetched.
    ASSERT_TRUE(renderers.beginMaterialRenderer("lit", true));
    ASSERT_TRUE(renderers.beginTechnique("main", true));
    ASSERT_TRUE(renderers.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
    ASSERT_NE(renderers.endTechnique(true, 1), nullptr);
    const Ptr<CMaterialRenderer> renderer = renderers.getMaterialRenderer(renderers.endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);

    Ptr<CMaterial> material = CMaterial::allocate(renderer, "red");
    Ptr<CLight> light = CLight::allocate();
    light->setType(ELT_DIRECTIONAL);
    light->setDiffuseColor(SColorf(1, 1, 1, 1));
    light->setIntensity(1.0f);
    const auto set = [&](uint8_t semantic, auto&& assign) {
        // Asking the renderer by semantic keeps the test independent of the order in which the
        // shader's parameters were merged.
        const uint16_t id = renderer->getParameterIDBySemantic(semantic);
        // A fatal failure returns only from this lambda, so the remaining parameters are still
        // set. The cast to int makes the message show a number, since a uint8_t would print as a
        // character.
        ASSERT_NE(id, 0xFFFF) << int(semantic);
        EXPECT_TRUE(assign(id)) << int(semantic);
    };
    set(ESPS_DIFFUSE_COLOR, [&](uint16_t id) { return material->setParameterColor(id, 0, SColor(255, 0, 0, 255)); });
    set(ESPS_AMBIENT_COLOR, [&](uint16_t id) { return material->setParameterColor(id, 0, SColor(0, 0, 0, 255)); });
    set(ESPS_LIGHT, [&](uint16_t id) { return material->setParameterLight(id, 0, light.get()); });

    es1.setMaterial(material.get(), nullptr);
    // The pass's render state is requested by hand and then committed, so the current shader can
    // be checked before any draw takes place.
    es1.setRequestedPassState(renderer->getPass(0, 0)->renderState);
    es1.commitCurrentPass();
    EXPECT_EQ(es1.getCurrentFixedShader(), shader.get());
    SNormalQuad mesh(es1);
    es1.drawImpl(mesh.streams.get(), strip(0), nullptr);
    const uint32_t pixel = pixelAt(16, 32);
    EXPECT_NEAR(channel(pixel, 0), 204, 2) << "the diffuse colour lit at 0.8";
    EXPECT_EQ(channel(pixel, 1), 0);
    // Detaches the material from the driver before the material and the light declared here go out
    // of scope.
    es1.setMaterial(nullptr, nullptr);
}

// The fixed states switch texture units through the driver's own record, so a texture bound after a shader change
// lands on the unit asked for.
TEST_P(COpenGLES1DriverTest, TexturesBindToTheirUnitAfterAShaderSwitchedUnits) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    if (es1.getTextureUnitCount() < 2) {
        GTEST_SKIP() << "one texture unit";
    }
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 1;
    description.height = 1;
    Ptr<ITexture> first = es1.createTexture("first", description);
    Ptr<ITexture> second = es1.createTexture("second", description);
    ASSERT_NE(second, nullptr);
    // Both uploaded on unit 0 first; the second stays bound there.
    ASSERT_TRUE(es1.setTexture(0, first.get(), ETT_2D));
    ASSERT_TRUE(es1.setTexture(0, second.get(), ETT_2D));
    // Setting up two units leaves the second one active. If the driver still believed unit 0 was
    // active, it would skip the switch and the next texture would land on unit 1.
    Fragment twoUnits;
    twoUnits.setActiveUnitCount(2);
    Ptr<IShader> shader = es1.getFixedShaderManager()->getShader("", Vertex{}, twoUnits);
    es1.applyShaderStates(static_cast<CFixedGLShader*>(shader.get()));
    // Unit 0 currently holds the second texture, so this is a real change of binding and cannot be
    // skipped as redundant.
    ASSERT_TRUE(es1.setTexture(0, first.get(), ETT_2D));
    // Starting at -1 makes a query that writes nothing fail the unit 1 check, which expects 0.
    GLint bound[2] = {-1, -1};
    for (GLenum unit : {0u, 1u}) {
        // Switches units directly in GL, behind the driver's record, so no driver call that relies
        // on the active unit may follow in this test.
        functions().activeTexture(GL_TEXTURE0 + unit);
        functions().getIntegerv(GL_TEXTURE_BINDING_2D, &bound[unit]);
    }
    EXPECT_NE(bound[0], 0);
    EXPECT_EQ(bound[1], 0) << "the shader's last unit took the texture";
}

// A renderer of one technique per shader, each of one pass.
Ptr<CMaterialRenderer> makeRenderer(COpenGLES1Driver& es1, const char* name,
                                    const std::vector<std::pair<Vertex, Fragment>>& techniques) {
    CMaterialRendererManager& renderers = *es1.getMaterialRendererManager();
    // The checks here are non-fatal because GoogleTest's ASSERT macros need a function returning
    // void; callers test the returned renderer where they need it.
    EXPECT_TRUE(renderers.beginMaterialRenderer(name, true));
    for (std::size_t index = 0; index < techniques.size(); ++index) {
        Ptr<IShader> shader =
            es1.getFixedShaderManager()->getShader("", techniques[index].first, techniques[index].second);
        // Techniques are named t0, t1 and so on, and their indices follow the order of the vector.
        EXPECT_TRUE(renderers.beginTechnique(("t" + std::to_string(index)).c_str(), true));
        EXPECT_TRUE(renderers.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
        EXPECT_NE(renderers.endTechnique(true, 1), nullptr);
    }
    return renderers.getMaterialRenderer(renderers.endMaterialRenderer());
}

// A sampler without a texture shows the manager's pink "not found" texture, one whose texture failed to reach
// the device its green "bind failed" texture.
TEST_P(COpenGLES1DriverTest, SamplersWithoutAUsableTextureShowTheManagersDefaults) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    Fragment replace;
    replace.setActiveUnitCount(1);
    replace.units[0].setEnvMode(1 /* Replace */);
    const Ptr<CMaterialRenderer> renderer = makeRenderer(es1, "sampled", {{Vertex{}, replace}});
    ASSERT_NE(renderer, nullptr);
    Ptr<CMaterial> material = CMaterial::allocate(renderer, "sampled");
    const uint16_t sampler = renderer->getParameterIDBySemantic(ESPS_TEXTURE);
    ASSERT_NE(sampler, 0xFFFF);
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 1;
    description.height = 1;
    Ptr<ITexture> failed = es1.createTexture("failed", description);
    {
        const auto calls = layer();
        calls->failCall("glTexImage2D");
        // The upload happens on first use, so this call is the one that meets the failing
        // glTexImage2D. Its result is not checked; the failed flag asserted below records the
        // outcome.
        es1.setTexture(0, failed.get(), ETT_2D);
    }
    ASSERT_TRUE(failed->hasFlag(ITexture::EF_FAILED));

    // Each vertex is x, y, u, v, and the true passed to makeStreams adds the texture coordinates
    // that the sampler needs.
    const Ptr<IBuffer> quad = makeVertexBuffer({-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0});
    const Ptr<CVertexStreams> streams = makeStreams(quad, true);
    const struct {
        ITexture* texture;
        uint32_t expected;
    } cases[] = {{nullptr, vantor::testing::rgb(255, 0, 128)}, {failed.get(), vantor::testing::rgb(55, 215, 55)}};
    for (const auto& entry : cases) {
        // The same material is reused, so the null case must come out pink and the failed texture
        // green purely through this parameter.
        material->setParameterTexture(sampler, 0, entry.texture);
        es1.setMaterial(material.get(), nullptr);
        // No explicit commit comes first: setting the material and drawing must be enough to bring
        // the pass and the substitute texture into force.
        es1.drawImpl(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
        EXPECT_EQ(pixelAt(32, 32), entry.expected) << (entry.texture != nullptr ? "failed" : "missing");
        es1.setMaterial(nullptr, nullptr);
    }
}

// The pass comes from the technique the driver was given, which need not be the material's own.
TEST_P(COpenGLES1DriverTest, ThePassFollowsTheTechniqueTheDriverWasGiven) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    Vertex lit;
    lit.setLightCount(1);
    // The techniques differ in their light count, one unlit and one with a single light, so the
    // current shader reveals which technique was used.
    const Ptr<CMaterialRenderer> renderer = makeRenderer(es1, "two", {{Vertex{}, Fragment{}}, {lit, Fragment{}}});
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->getTechniqueCount(), 2u);
    Ptr<CMaterial> material = CMaterial::allocate(renderer, "two");
    ASSERT_EQ(material->getTechnique(), 0);
    // The material itself stays on technique 0 while the driver is told to use 1, so a driver that
    // asked the material would pick the wrong shader.
    es1.setMaterialImpl(material.get(), 1, nullptr);
    EXPECT_EQ(es1.getCurrentFixedShader(), renderer->getPass(1, 0)->shader.get());
    // Same material, other technique: the driver must not take an unchanged material as a reason
    // to keep the current pass.
    es1.setMaterialImpl(material.get(), 0, nullptr);
    EXPECT_EQ(es1.getCurrentFixedShader(), renderer->getPass(0, 0)->shader.get());
    es1.setMaterial(nullptr, nullptr);
}

TEST_P(COpenGLES1DriverTest, ThePassesPointSizeReachesOpenGL) {
    auto& es1 = dynamic_cast<COpenGLES1Driver&>(*driver);
    // Starts from a copy of the state already requested, so only the point size differs.
    detail::renderpass::SRenderState pass = es1.getRequestedPassState();
    pass.values[detail::renderpass::SRenderState::EV_POINT_SIZE] = 4.0f;
    es1.setRequestedPassState(pass);
    const Ptr<IBuffer> quad = makeVertexBuffer({-1, 1, -1, -1, 1, 1, 1, -1});
    const Ptr<CVertexStreams> streams = makeStreams(quad, false);
    // The draw carries the requested state to GL, and the point size is sent even though a
    // triangle strip does not use it.
    es1.drawImpl(streams.get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    GLfloat size = 0;
    functions().getFloatv(0x0B11 /* GL_POINT_SIZE */, &size);
    EXPECT_EQ(size, 4.0f);
}

// Runs the suite on OpenGL ES 1.1 alone. On another API the reference casts to COpenGLES1Driver
// would throw std::bad_cast.
INSTANTIATE_TEST_SUITE_P(ES1, COpenGLES1DriverTest, ::testing::Values(EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
} // namespace opengles1_driver_tests

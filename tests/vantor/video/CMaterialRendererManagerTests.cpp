/*
 * Checks how shaders, techniques and parameter declarations become finished material renderers.
 * Building follows a fixed order: begin a renderer, begin a technique, add its passes, end the
 * technique, declare and bind parameters, then end the renderer, which binds what is still open
 * and returns the id. The manager holds the renderer under construction between these calls, so
 * two cannot be built at once. A null driver stands behind the tests, and a capturing log sink
 * lets them check the message that goes with a refusal or a fallback. The later tests use finished
 * renderers: copies, transparency flags, parameter transfer, instances, removal and the built-in
 * effects.
 */
#include "vantor/video/CMaterialRendererManager.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/video/MaterialTestShader.h"
#include "vantor/core/startup.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/IShaderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::MaterialTestShader;
using vantor::testing::shaderParameter;
using RenderState = detail::renderpass::SRenderState;

class MaterialRendererManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::startup());
        driver = new CNullDriver(nullptr, {64, 64});
        // The manager is reached through the driver and kept as a raw pointer, so it must not be
        // used once TearDown has dropped the driver.
        manager = driver->getMaterialRendererManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        driver = nullptr;
        EXPECT_TRUE(core::shutdown());
    }

    // A lit, textured shader: an automatic matrix, then a colour, a texture with its size, a light position and
    // a clip plane in stage 0; a shininess in stage 1.
    Ptr<IShader> litShader() {
        // The tests name these parameters by position within their stage: in stage 0 the colour is
        // 1, the texture 2, its size 3, the light position 4 and the clip plane 5, and in stage 1
        // the shininess is 0. The matrix at 0 is not bindable, so a pass's binding table begins
        // with the colour.
        return Ptr<IShader>(new MaterialTestShader(
            driver.get(), "lit",
            {shaderParameter("WorldViewProjectionMatrix", ESPS_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4),
             shaderParameter("DiffuseColor", ESPS_DIFFUSE_COLOR, ESPVT_COLORF),
             shaderParameter("texture0", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0),
             shaderParameter("texture0_size", ESPS_TEXTURE_SIZE, ESPVT_FLOAT2, 1, 0),
             shaderParameter("Light0Position", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, 0),
             shaderParameter("ClipPlane0", ESPS_CLIP_PLANE, ESPVT_FLOAT4, 1, 0)},
            1, {shaderParameter("Shininess", ESPS_SHININESS, ESPVT_FLOAT)}));
    }

    // The sink is not emptied between steps, so a message logged earlier in the same test also
    // satisfies this.
    bool logged(const std::string& text) const { return sink->contains(text); }

    // Exists before SetUp creates the driver, so messages from the driver's own start are captured
    // too.
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<CNullDriver> driver;
    CMaterialRendererManager* manager = nullptr;
};

TEST_F(MaterialRendererManagerTest, BuildsARendererWithExplicitBindingsGroupedByKind) {
    const Ptr<IShader> shader = litShader();
    const uint16_t fog =
        driver->getGlobalMaterialParameterManager()->addParameter("SceneShininess", ESPS_SHININESS, ESPVT_FLOAT, 1).id;
    ASSERT_TRUE(manager->beginMaterialRenderer("lit effect", true));
    ASSERT_TRUE(manager->beginTechnique("main", true));
    ASSERT_TRUE(manager->addRenderPass(shader.get(), RenderState()));
    // With false the shader's parameters stay open for the explicit bindings below; whatever is
    // still unbound is dealt with when the renderer ends.
    auto* technique = manager->endTechnique(false, 0);
    ASSERT_NE(technique, nullptr);
    auto* color = manager->addParameter("color", ESPS_DIFFUSE_COLOR, ESPVT_COLORF, 1, true);
    auto* texture = manager->addParameter("diffuseMap", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, true);
    // The texture is bound before the colour, yet the finished pass lists the colour first: the
    // order there comes from the grouping, not from the calls.
    ASSERT_TRUE(manager->bindParameter(texture, ESPS_TEXTURE, technique, 0, 2, 0));
    ASSERT_TRUE(manager->bindParameter(color, ESPS_DIFFUSE_COLOR, technique, 0, 1, 0));
    // The last three arguments are pass, shader parameter and stage, so this feeds the shininess
    // of stage 1 from the global.
    ASSERT_TRUE(manager->bindGlobalParameter(fog, technique, 0, 0, 1));
    const uint16_t id = manager->endMaterialRenderer();

    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(id);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getID(), id);
    EXPECT_EQ(manager->getMaterialRendererID("lit effect"), id);
    EXPECT_STREQ(renderer->getName(), "lit effect");
    // Declaration order, packed back to back.
    ASSERT_EQ(renderer->getParameterCount(), 2);
    EXPECT_STREQ(renderer->getParameter(0).getName(), "color");
    // A float colour takes 4 × 4 = 16 bytes, so the texture pointer starts at 16 and the whole
    // block measures 16 plus one pointer.
    EXPECT_EQ(renderer->getParameter(1).offset, 16u);
    EXPECT_EQ(renderer->getParameter(1).subId, 0); // taken from the shader parameter
    EXPECT_EQ(renderer->getValueBlockSize(), 16u + sizeof(void*));

    const SRenderPass& pass = *renderer->getPass(0, 0);
    // Bindable: 5 of stage 0, 1 of stage 1. The texture size follows the texture of its unit.
    const uint16_t expectedTable[6] = {0, 1, 1, 0xFFFF, 0xFFFF, uint16_t(0x8000 | fog)};
    // The colour reads parameter 0, while the texture and its size both read parameter 1. The
    // light position and the clip plane have no source here, marked 0xFFFF, and the shininess
    // carries the global's id with the high bit set to tell it from a material parameter.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pass.bindingTable[i], expectedTable[i]) << i;
    }
    // The bindings array runs in three groups: material values, then resources, then globals, here
    // 1 + 2 + 1 entries. The texture size sits among the resources because its value is taken from
    // the texture.
    ASSERT_EQ(pass.materialBindingCount, 1);
    ASSERT_EQ(pass.resourceBindingCount, 2);
    EXPECT_EQ(pass.getGlobalBindingCount(), 1);
    EXPECT_EQ(pass.bindings[0].value, SShaderParameterBinding::make(1, 0, 0).value);
    EXPECT_EQ(pass.bindings[1].value, SShaderParameterBinding::make(2, 0, 1).value);
    EXPECT_EQ(pass.bindings[2].value, SShaderParameterBinding::make(3, 0, 1).value);
    // Here the global's id stands without the high bit that the binding table adds: its place in
    // the last group already says what it is.
    EXPECT_EQ(pass.bindings[3].value, SShaderParameterBinding::make(0, 1, fog).value);
    // The automatic matrix, then the light position and clip plane the driver supplies.
    ASSERT_EQ(pass.automaticCount, 3);
    EXPECT_EQ(pass.automaticParameters[0], 0);
    EXPECT_EQ(pass.automaticParameters[1], 4);
    EXPECT_EQ(pass.automaticParameters[2], 5);
    EXPECT_EQ(driver->getGlobalMaterialParameterManager()->getParameterReferenceCount(fog), 2u);

    // With the last argument true, the search settles for the texture, parameter 1, although its
    // semantic is not the one asked for.
    EXPECT_EQ(renderer->findParameterBindingBySemantic(0, 0, 0, 2, ESPS_FRAMEBUFFER_COLOR, true), 1);
    EXPECT_EQ(renderer->findParameterBindingBySemantic(0, 0, 1, 2, ESPS_SHININESS, false), 0x8000 | fog);
    // The pass does bind a diffuse colour, but in stage 0, which this search leaves out.
    EXPECT_EQ(renderer->findParameterBindingBySemantic(0, 0, 1, 2, ESPS_DIFFUSE_COLOR, false), 0xFFFF);
}

TEST_F(MaterialRendererManagerTest, DeducesOpenPropertiesAndDropsUnusedParameters) {
    const Ptr<IShader> shader = litShader();
    ASSERT_TRUE(manager->beginMaterialRenderer("deduced", true));
    ASSERT_TRUE(manager->beginTechnique("main", true));
    ASSERT_TRUE(manager->addRenderPass(shader.get(), RenderState()));
    auto* technique = manager->endTechnique(false, 0);
    // No semantic, no value type and an array size of 0xFFFF leave all three open. They are filled
    // in from the shader parameter it ends up bound to, here a diffuse colour of type colorf with
    // one element.
    auto* open = manager->addParameter("open", ESPS_NONE, ESPVT_NONE, 0xFFFF, true);
    // Nothing binds this one, so ending the renderer drops it with a message, and its name no
    // longer resolves.
    manager->addParameter("spare", ESPS_COLOR, ESPVT_FLOAT4, 1, true);
    // Rule: a parameter of unknown semantic binds only under an unknown semantic.
    EXPECT_FALSE(manager->bindParameter(open, ESPS_DIFFUSE_COLOR, technique, 0, 1, 0));
    EXPECT_TRUE(logged("deduced/main: binding parameter \"open\": type 'Diffuse Color' is not a subtype of 'unknown'"));
    EXPECT_TRUE(manager->bindParameter(open, ESPS_NONE, technique, 0, 1, 0));
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());

    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(logged("finalizing renderer deduced: unused parameter: spare"));
    // The unbound texture, its size and the shininess were bound automatically, with a warning each.
    EXPECT_TRUE(logged("finalizing renderer deduced: unbound parameter \"texture0\" for shader \"lit\" in technique "
                       "\"main\""));
    // The clip plane stays unbound without a warning, because the driver supplies it.
    EXPECT_FALSE(logged("finalizing renderer deduced: unbound parameter \"ClipPlane0\" for shader \"lit\" in "
                        "technique \"main\""));
    const uint16_t index = renderer->getParameterID("open");
    ASSERT_NE(index, 0xFFFF);
    EXPECT_EQ(renderer->getParameter(index).semantic, ESPS_DIFFUSE_COLOR);
    EXPECT_EQ(renderer->getParameter(index).valueType, ESPVT_COLORF);
    EXPECT_EQ(renderer->getParameter(index).arraySize, 1);
    // Automatic binding declares a missing parameter under the shader parameter's own name and
    // with its type.
    const uint16_t texture = renderer->getParameterID("texture0");
    ASSERT_NE(texture, 0xFFFF);
    EXPECT_EQ(renderer->getParameter(texture).valueType, ESPVT_SAMPLER2D);
    EXPECT_EQ(renderer->getParameterID("spare"), 0xFFFF);
}

TEST_F(MaterialRendererManagerTest, BindingRulesRefuseMismatchesWithTheirMessages) {
    const Ptr<IShader> shader = litShader();
    ASSERT_TRUE(manager->beginMaterialRenderer("rules", true));
    ASSERT_TRUE(manager->beginTechnique("t", true));
    ASSERT_TRUE(manager->addRenderPass(shader.get(), RenderState()));
    auto* technique = manager->endTechnique(false, 0);
    auto* light = manager->addParameter("light0", ESPS_LIGHT, ESPVT_LIGHT, 0xFFFF, true);
    auto* color = manager->addParameter("tint", ESPS_DIFFUSE_COLOR, ESPVT_FLOAT3, 2, true);
    auto* map = manager->addParameter("map", ESPS_NONE, ESPVT_NONE, 0xFFFF, true);

    // A parameter holding a whole light may feed a single property of it, so the semantics need
    // not be identical.
    EXPECT_TRUE(manager->bindParameter(light, ESPS_LIGHT_POSITION, technique, 0, 4, 0));
    // The semantic fits this time; the value type does not, and that is enough to refuse.
    EXPECT_FALSE(manager->bindParameter(color, ESPS_DIFFUSE_COLOR, technique, 0, 1, 0));
    EXPECT_TRUE(logged("rules/t: binding parameter \"tint\": value type 'float3' mismatches shader parameter "
                       "\"DiffuseColor\"'s value type ('colorf')"));
    EXPECT_FALSE(manager->bindParameter(color, ESPS_DIFFUSE_COLOR, technique, 0, 9, 0));
    EXPECT_TRUE(logged("rules/t: binding parameter \"tint\": invalid shader parameter id (9)"));
    // The size follows the texture bound to its unit and so cannot be bound by itself.
    EXPECT_FALSE(manager->bindParameter(map, ESPS_NONE, technique, 0, 3, 0));
    EXPECT_TRUE(logged("rules/t: binding parameter \"map\": shader parameter \"texture0_size\" is not bindable (type "
                       "is 'Texture Size')"));
    // The technique has a single pass, so pass 3 does not exist.
    EXPECT_FALSE(manager->bindParameter(color, ESPS_DIFFUSE_COLOR, technique, 3, 1, 0));
    EXPECT_TRUE(logged("invalid pass"));
    EXPECT_FALSE(manager->bindGlobalParameter(0x7000, technique, 0, 0, 1));
    EXPECT_TRUE(logged("invalid global parameter"));

    // Materials may not declare what the driver computes.
    EXPECT_EQ(manager->addParameter("p", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, true), nullptr);
    EXPECT_EQ(manager->addParameter("w", ESPS_MODEL_MATRIX, ESPVT_FLOAT4X4, 1, true), nullptr);
    EXPECT_EQ(manager->addParameter("s", ESPS_TEXTURE_SIZE, ESPVT_FLOAT2, 1, true), nullptr);
    // This semantic is open to materials, but the value type has to be a sampler and not a float4.
    EXPECT_EQ(manager->addParameter("t", ESPS_TEXTURE, ESPVT_FLOAT4, 1, true), nullptr);
    EXPECT_EQ(manager->addParameter("tint", ESPS_DIFFUSE_COLOR, ESPVT_FLOAT3, 2, true), nullptr);
    EXPECT_TRUE(logged("Duplicate parameter name : tint"));
    // With false as the last argument a taken name is no error: the parameter declared earlier
    // comes back, and callers can share it.
    EXPECT_EQ(manager->addParameter("tint", ESPS_DIFFUSE_COLOR, ESPVT_FLOAT3, 2, false), color);
    // The refused calls leave the construction intact, and it still ends in a valid id.
    EXPECT_NE(manager->endMaterialRenderer(), 0xFFFF);
}

TEST_F(MaterialRendererManagerTest, TechniqueNamesAreMadeUniqueAndLimited) {
    const Ptr<IShader> shader = litShader();
    ASSERT_TRUE(manager->beginMaterialRenderer("many", true));
    ASSERT_TRUE(manager->beginTechnique("pass", false));
    manager->addRenderPass(shader.get(), RenderState());
    manager->endTechnique(true, 0);
    // With false a repeated name gets a suffix, so this technique becomes "passA"; with true, as
    // below, the repeat is refused.
    ASSERT_TRUE(manager->beginTechnique("pass", false));
    manager->addRenderPass(shader.get(), RenderState());
    manager->endTechnique(true, 0);
    EXPECT_FALSE(manager->beginTechnique("pass", true));
    EXPECT_TRUE(logged("Technique name exists already in material renderer under construction"));
    // Two techniques exist already, so counting from 2 to 63 adds 62 more and reaches the limit of
    // 64 exactly.
    for (int i = 2; i < 64; ++i) {
        ASSERT_TRUE(manager->beginTechnique("t", false));
        manager->addRenderPass(shader.get(), RenderState());
        manager->endTechnique(true, 0);
    }
    EXPECT_FALSE(manager->beginTechnique("extra", false));
    EXPECT_TRUE(logged("creating material renderer many: can not add technique extra, maximum number of techniques "
                       "reached (64)"));
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getTechniqueCount(), 64);
    // Ids follow the order in which the techniques were begun.
    EXPECT_EQ(renderer->getTechniqueID("pass"), 0);
    EXPECT_EQ(renderer->getTechniqueID("passA"), 1);
    EXPECT_EQ(renderer->getTechniqueID("missing"), CMaterialRenderer::kNoTechnique);
    EXPECT_EQ(renderer->getTotalPassCount(), 64u);
}

TEST_F(MaterialRendererManagerTest, MisuseOfTheBuildingOrderIsRefused) {
    // Each call is tried without the step it needs before it, or while another construction is
    // open. It answers false or null and logs, and the construction that is open carries on.
    EXPECT_FALSE(manager->beginTechnique("t", true));
    EXPECT_TRUE(logged("Trying to create a technique with no renderer in construction"));
    EXPECT_EQ(manager->addParameter("p", ESPS_COLOR, ESPVT_FLOAT4, 1, true), nullptr);
    // A null name is accepted when the name need not be exact; the manager makes one up.
    ASSERT_TRUE(manager->beginMaterialRenderer(nullptr, false));
    EXPECT_FALSE(manager->beginMaterialRenderer("other", true));
    EXPECT_TRUE(logged("Trying to create a newly material renderer while already creating one"));
    EXPECT_FALSE(manager->addRenderPass(litShader().get(), RenderState()));
    EXPECT_TRUE(logged("Adding a renderpass outside of technique definition"));
    EXPECT_EQ(manager->endTechnique(false, 0), nullptr);
    EXPECT_TRUE(logged("Ending a technique when none is begun"));
    ASSERT_TRUE(manager->beginTechnique("empty", true));
    EXPECT_EQ(manager->endTechnique(false, 0), nullptr); // no pass: dropped
    const uint16_t id = manager->endMaterialRenderer();
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(id);
    ASSERT_NE(renderer, nullptr);
    // Searching backwards from position 0 can match nowhere but at the front, so a result of 0
    // means that the name starts with this prefix.
    EXPECT_EQ(std::string(renderer->getName()).rfind("MaterialRenderer", 0), 0u);
    // A renderer without technique gets the pink one.
    EXPECT_TRUE(logged("finalizing renderer " + std::string(renderer->getName()) + ": empty technique list"));
    ASSERT_EQ(renderer->getTechniqueCount(), 1);
    EXPECT_EQ(renderer->getTechniqueID("**invalid**"), 0);
    EXPECT_STREQ(renderer->getPass(0, 0)->shader->getName().c_str(), "Pink Bad Shader");
}

TEST_F(MaterialRendererManagerTest, MissingShaderGivesThePinkPass) {
    ASSERT_TRUE(manager->beginMaterialRenderer("broken", true));
    ASSERT_TRUE(manager->beginTechnique("t", true));
    // The call answers false and adds a pass all the same, one that uses the pink shader. The
    // technique is therefore not empty and is kept when it ends.
    EXPECT_FALSE(manager->addRenderPass(nullptr, RenderState()));
    EXPECT_TRUE(logged("Could not find shader, using pink wireframe..."));
    ASSERT_NE(manager->endTechnique(true, 0), nullptr);
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    const SRenderPass& pass = *renderer->getPass(0, 0);
    EXPECT_STREQ(pass.shader->getName().c_str(), "Pink Bad Shader");
    const RenderState pink = pass.renderState;
    // The packed words and the float values are all pinned exactly, so a change to the pink state
    // has to be made here as well.
    EXPECT_EQ(pink.words[0], 0xFF000101u);
    EXPECT_EQ(pink.words[1], 0xC2800EC0u);
    EXPECT_EQ(pink.words[2], 0u);
    EXPECT_EQ(pink.words[3], 0u);
    const float values[5] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pink.values[i], values[i]);
    }
}

TEST_F(MaterialRendererManagerTest, ATakenExplicitNameAnswersTheExistingRenderer) {
    const Ptr<CMaterialRenderer> first = manager->createPinkWireFrameRenderer("Material PinkWireFrame");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->createPinkWireFrameRenderer("Material PinkWireFrame"), first);
    EXPECT_FALSE(manager->beginMaterialRenderer("Material PinkWireFrame", true));
    // A refused begin on a taken name still lets the end call answer with the id of the renderer
    // that has the name, so the caller ends up with a usable id.
    EXPECT_EQ(manager->endMaterialRenderer(), first->getID());
    // A generated name avoids the taken one.
    ASSERT_TRUE(manager->beginMaterialRenderer("Material PinkWireFrame", false));
    const Ptr<CMaterialRenderer> second = manager->getMaterialRenderer(manager->endMaterialRenderer());
    EXPECT_STREQ(second->getName(), "Material PinkWireFrameA");
    // Four requests were made for the same name, and two renderers exist: the exact requests share
    // the first, and the one that allowed a new name got the second.
    EXPECT_EQ(manager->getMaterialRendererCount(), 2);
}

TEST_F(MaterialRendererManagerTest, AutomaticBindingNamesLightsAndFindsGlobals) {
    const Ptr<IShader> shader(
        new MaterialTestShader(driver.get(), "auto",
                               {shaderParameter("light0_position", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, 0),
                                shaderParameter("Light0Color", ESPS_LIGHT_DIFFUSE_COLOR, ESPVT_COLORF, 1, 0),
                                shaderParameter("Light1Position", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, 1),
                                shaderParameter("global_Wind", ESPS_CONSTANT, ESPVT_FLOAT3),
                                shaderParameter("Gloss", ESPS_SHININESS, ESPVT_FLOAT)}));
    ASSERT_TRUE(manager->beginMaterialRenderer("auto", true));
    ASSERT_TRUE(manager->beginTechnique("t", true));
    manager->addRenderPass(shader.get(), RenderState());
    // The 1 lets the material own one light. With 0, as in the tests that use the lit shader, even
    // the first light position is left to the driver.
    manager->endTechnique(true, 1);
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);

    // The first light is the material's own; the second is left to the driver (no dynamic lights here).
    ASSERT_EQ(renderer->getParameterCount(), 2);
    // Both shader parameters of light 0 read from this one parameter, although their names are
    // written differently.
    EXPECT_STREQ(renderer->getParameter(0).getName(), "light0");
    EXPECT_EQ(renderer->getParameter(0).valueType, ESPVT_LIGHT);
    EXPECT_STREQ(renderer->getParameter(1).getName(), "Gloss");
    EXPECT_EQ(renderer->getPassLightCount(0, 0), 1u);
    // The prefix global_ is cut off to find the global. The test did not register Wind itself, so
    // the automatic binding added it.
    const uint16_t wind = driver->getGlobalMaterialParameterManager()->getParameterID("Wind");
    ASSERT_NE(wind, 0xFFFF);
    const SRenderPass& pass = *renderer->getPass(0, 0);
    // This shader has no leading automatic matrix, so entry 3 is simply its fourth parameter,
    // global_Wind.
    EXPECT_EQ(pass.bindingTable[3], 0x8000 | wind);
    // The two resources are the position and colour taken from light0; the single automatic
    // parameter is the position of light 1.
    EXPECT_EQ(pass.resourceBindingCount, 2);
    EXPECT_EQ(pass.automaticCount, 1);
}

TEST_F(MaterialRendererManagerTest, SingleTechniqueCopyRebindsTheFirstPass) {
    const Ptr<IShader> shader = litShader();
    ASSERT_TRUE(manager->beginMaterialRenderer("source", true));
    ASSERT_TRUE(manager->beginTechnique("a", true));
    manager->addRenderPass(shader.get(), RenderState());
    manager->endTechnique(true, 0);
    ASSERT_TRUE(manager->beginTechnique("b", true));
    RenderState blended;
    // Blending sets the second technique apart from the first, so the copy's render state shows
    // which of the two was taken.
    blended.set(RenderState::kBlendEnable, 1);
    manager->addRenderPass(shader.get(), blended);
    manager->endTechnique(true, 0);
    const Ptr<CMaterialRenderer> source = manager->getMaterialRenderer(manager->endMaterialRenderer());

    const uint16_t id = manager->createSingleTechniqueRenderer(source, 1, manager->makeUniqueName("copy").c_str());
    const Ptr<CMaterialRenderer> copy = manager->getMaterialRenderer(id);
    ASSERT_NE(copy, nullptr);
    // Fifteen characters: the four of "copy" and eleven that makeUniqueName appends. Their content
    // is left open.
    EXPECT_EQ(std::string(copy->getName()).size(), 4u + 1 + 10);
    ASSERT_EQ(copy->getTechniqueCount(), 1);
    EXPECT_EQ(copy->getTechniqueID("ZeTechnique"), 0);
    const SRenderPass& pass = *copy->getPass(0, 0);
    EXPECT_TRUE(pass.renderState == blended);
    EXPECT_EQ(pass.shader, shader);
    EXPECT_EQ(copy->getParameterCount(), source->getParameterCount());
    const SRenderPass& original = *source->getPass(1, 0);
    // Table entries are parameter ids, so equal tables mean that the copy numbers its parameters
    // as the source does.
    for (uint16_t i = 0; i < original.getBindableCount(); ++i) {
        EXPECT_EQ(pass.bindingTable[i], original.bindingTable[i]) << i;
    }
}

// A technique whose first pass blends is transparent for the scene's registration, whatever flags it was given;
// one that does not blend keeps its own flags, and blending in a later pass alone does not count.
TEST_F(MaterialRendererManagerTest, ATechniqueWhoseFirstPassBlendsIsTransparent) {
    const Ptr<IShader> shader = litShader();
    RenderState blended;
    blended.set(RenderState::kBlendEnable, 1);
    ASSERT_TRUE(manager->beginMaterialRenderer("blends", true));
    const struct {
        const char* name;
        std::vector<RenderState> passes;
    } techniques[] = {{"opaque", {RenderState()}}, {"blended", {blended}}, {"blended later", {RenderState(), blended}}};
    // The position in this list becomes the technique id used below: 0 is opaque, 1 blends in its
    // first pass, 2 blends in its second.
    for (const auto& [name, passes] : techniques) {
        ASSERT_TRUE(manager->beginTechnique(name, true));
        for (const RenderState& state : passes) {
            manager->addRenderPass(shader.get(), state);
        }
        manager->endTechnique(true, 0);
    }
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getTechniqueFlags(0), 0u);
    EXPECT_EQ(renderer->getTechniqueFlags(1), CMaterialRenderer::ETF_TRANSPARENT);
    EXPECT_EQ(renderer->getTechniqueFlags(2), 0u);
    renderer->setTechniqueFlags(0, CMaterialRenderer::ETF_SECOND_SOLID);
    renderer->setTechniqueFlags(1, CMaterialRenderer::ETF_SECOND_SOLID);
    EXPECT_EQ(renderer->getTechniqueFlags(0), CMaterialRenderer::ETF_SECOND_SOLID);
    // Setting other flags does not take the transparency away; it is added to whatever the caller
    // sets.
    EXPECT_EQ(renderer->getTechniqueFlags(1), CMaterialRenderer::ETF_SECOND_SOLID | CMaterialRenderer::ETF_TRANSPARENT);
    EXPECT_EQ(renderer->getTechniqueFlags(3), 0u) << "a technique the renderer lacks";
}

// Two renderers on one shader declare their parameters in opposite orders; the pass copy follows the shader
// parameters, not the parameter ids.
TEST_F(MaterialRendererManagerTest, PassParametersCopyThroughTheShaderBindings) {
    const Ptr<IShader> shader = litShader();
    // Declaration order decides the ids: gloss is 0 and colour 1 when glossFirst is set, and the
    // other way round otherwise. The bindings are the same in both cases, so both renderers feed
    // the same shader parameters.
    const auto build = [&](const char* name, bool glossFirst) {
        EXPECT_TRUE(manager->beginMaterialRenderer(name, true));
        EXPECT_TRUE(manager->beginTechnique("main", true));
        manager->addRenderPass(shader.get(), RenderState());
        auto* technique = manager->endTechnique(false, 0);
        auto* gloss = glossFirst ? manager->addParameter("gloss", ESPS_SHININESS, ESPVT_FLOAT, 1, true) : nullptr;
        auto* color = manager->addParameter("color", ESPS_DIFFUSE_COLOR, ESPVT_COLORF, 1, true);
        if (!glossFirst) {
            gloss = manager->addParameter("gloss", ESPS_SHININESS, ESPVT_FLOAT, 1, true);
        }
        EXPECT_TRUE(manager->bindParameter(color, ESPS_DIFFUSE_COLOR, technique, 0, 1, 0));
        EXPECT_TRUE(manager->bindParameter(gloss, ESPS_SHININESS, technique, 0, 0, 1));
        return CMaterial::allocate(manager->getMaterialRenderer(manager->endMaterialRenderer()), name);
    };
    const Ptr<CMaterial> source = build("source", false);
    const Ptr<CMaterial> target = build("target", true);
    ASSERT_TRUE(source && target);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float gloss = 12.0f;
    // In the source, parameter 0 is the colour and parameter 1 the gloss.
    ASSERT_TRUE(source->setParameterRaw(0, ESPVT_COLORF, color, 0));
    ASSERT_TRUE(source->setParameterRaw(1, ESPVT_FLOAT, &gloss, 0));

    // The shader's shininess reads parameter 1 in the source and parameter 0 in the target, so
    // 12.0 moves from 1 to 0. Copying by id would pair a float with a colour.
    CMaterial::copyPassParameters(*target, *source);
    float copiedGloss = 0.0f;
    ASSERT_TRUE(target->getParameterFloat(0, 0, copiedGloss));
    EXPECT_EQ(copiedGloss, 12.0f);
    EXPECT_TRUE(CMaterial::isParameterEqual(*target, 1, *source, 0));
}

TEST_F(MaterialRendererManagerTest, InstancesAndRemovalFollowTheHolders) {
    const Ptr<IShader> shader = litShader();
    ASSERT_TRUE(manager->beginMaterialRenderer("pink", true));
    ASSERT_TRUE(manager->beginTechnique("t", true));
    manager->addRenderPass(shader.get(), RenderState());
    manager->endTechnique(true, 0);
    const uint16_t id = manager->endMaterialRenderer();
    const Ptr<CMaterialRenderer> renderer = manager->getMaterialRenderer(id);
    const uint16_t diffuse = renderer->getParameterID("DiffuseColor");
    // Changes the renderer's default before an instance is first requested, so the instance begins
    // with this colour and can later be told apart from one that kept its own.
    ASSERT_TRUE(renderer->setParameterCvtColor(diffuse, 0, SColor(204, 76, 127, 255)));
    const Ptr<CMaterial> instance = manager->getMaterialInstance(id, false);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->setParameterCvtColor(diffuse, 0, SColor(1, 2, 3, 4)));
    // A renderer has one shared instance, and asking again returns the same object. Values written
    // through it do not outlast these two requests, so a holder cannot count on finding them
    // unchanged.
    EXPECT_EQ(manager->getMaterialInstance(id, false), instance);
    EXPECT_EQ(manager->getMaterialInstance(id, true), instance);
    SColor color;
    ASSERT_TRUE(instance->getParameterCvtColor(diffuse, 0, color));
    EXPECT_EQ(color, SColor(204, 76, 127, 255)); // reset to the default
    EXPECT_EQ(manager->getMaterialInstance(0xFFFF, false), nullptr);

    // Held by its instance (and here), the renderer stays.
    EXPECT_FALSE(manager->removeMaterialRenderer(id, false));
    manager->releaseUnusedInstances(); // the test still holds the instance
    EXPECT_FALSE(manager->removeMaterialRenderer(id, false));
    // With true the renderer is removed in spite of its holders. The pointers held here keep the
    // object itself alive, but neither id nor name leads to it any more.
    EXPECT_TRUE(manager->removeMaterialRenderer(id, true));
    EXPECT_EQ(manager->getMaterialRenderer(id), nullptr);
    EXPECT_EQ(manager->getMaterialRendererID("pink"), 0xFFFF);
}

TEST(MaterialRendererManager, MakesRenderStatesFromPassDescriptions) {
    uint32_t description[15] = {};
    description[0] = 0x12345678;
    description[2] = 0x3FFFu << 18;
    description[3] = 7u << 12 | 0x1FFu << 15 | 0x3Fu << 25;
    description[4] = 1;
    description[5] = 0xAABBCCDD;
    const float values[5] = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    // The five floats fill the end of the description, entries 10 to 14, and are copied as bits,
    // without conversion to integers.
    std::memcpy(description + 10, values, sizeof values);
    const RenderState state = CMaterialRendererManager::makeRenderState(description);
    EXPECT_EQ(state.words[0], 0x12345678u);
    // The input sets 14 bits in entry 2, 3 + 9 + 6 in entry 3 and one in entry 4, 33 together. The
    // result has 26 here and 7 in the next word, so packing closes the gaps between the fields
    // without losing a bit.
    EXPECT_EQ(state.words[1], 0xFFFFFFC0u);
    EXPECT_EQ(state.words[2], 0x7Fu);
    EXPECT_EQ(state.words[3], 0xAABBCCDDu);
    EXPECT_EQ(std::memcmp(state.values, values, sizeof values), 0);
}

} // namespace

namespace {

using namespace vantor;
using namespace vantor::video;

// The null driver draws nothing: every effect, found or not, yields its one renderer "NULL".
TEST(MaterialRendererManagerBuiltIns, MissingEffectsFileLoadsEveryBuiltInAsTheNullDriversRenderer) {
    ASSERT_TRUE(core::startup());
    {
        // The inner scope ends the materials, the driver and the sink before shutdown() is called,
        // much as the fixture's TearDown does for the other tests.
        vantor::testing::ScopedCapturingLogSink sink;
        const Ptr<CNullDriver> driver(new CNullDriver(nullptr, {64, 64}));
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        const uint16_t id = manager.getDefaultRendererID(3, nullptr);
        ASSERT_NE(id, 0xFFFF);
        EXPECT_TRUE(sink->contains(
            "Effect \"Unlit Non Textured No Depth\" not found in databease \"\", using pink wireframe."));
        EXPECT_STREQ(manager.getMaterialRenderer(id)->getName(), "NULL");
        // All 18 were asked for by the first call.
        EXPECT_TRUE(
            sink->contains("Effect \"Force Commit Texture\" not found in databease \"\", using pink wireframe."));
        // All the built-ins fell back to the same renderer, so the last number, 17, gives the id
        // that 3 gave.
        EXPECT_EQ(manager.getDefaultRendererID(17, nullptr), id);
        const Ptr<CMaterial> material = manager.createDefaultMaterial(0, nullptr);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getMaterialRenderer()->getID(), id);
        // The built-ins are numbered 0 to 17, which makes 18 the first number out of range; it
        // yields 0xFFFF instead of a fallback renderer.
        EXPECT_EQ(manager.getDefaultRendererID(18, nullptr), 0xFFFF);
    }
    EXPECT_TRUE(core::shutdown());
}

} // namespace

// The post effects' own behaviour: animated parameters and their checkpoint bytes, the values the effects write
// into their materials, the DOF's focus, the flash's frozen image and the HUD model's techniques.
#include "Render/PostEffects/CPostEffect.h"

#include "Data/CDataStream.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectDOF.h"
#include "Render/PostEffects/CPostEffectFilter.h"
#include "Render/PostEffects/CPostEffectFlash.h"
#include "Render/PostEffects/CPostEffectHeightFog.h"
#include "Render/PostEffects/CPostEffectHudModel.h"

#include "tests/src/Render/PostEffectTestDriver.h"

#include "vantor/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::video::ESPVT_FLOAT;
using vantor::video::ESPVT_FLOAT3;
using vantor::video::ESPVT_FLOAT4X4;
using vantor::video::ESPVT_SAMPLER2D;
using vesk::test::floatParameter;
using vesk::test::makeParameterMaterial;
using vesk::test::vector3Parameter;
using Manager = CPostEffectManager;

// Passed as the start value, it makes an animation begin at whatever value the parameter holds at
// that moment, so the caller need not read it first.
constexpr float kFromHere = CPostEffect::kFromCurrentValue;

// A base effect on a material with "FogTop" (id 0) and "FogBottom" (id 1).
struct AnimatedEffect {
    // The constructor body runs after the members are built, so the effect and the material both
    // exist when they are joined.
    AnimatedEffect() { effect.SetMaterial(material); }
    // No test on this fixture expects -1, so a reading that falls back to the default cannot pass
    // for an animated value.
    float fogTop() const { return effect.GetAnimatedValue(0, -1.0f); }

    // Declared first so that it is built before the material and the effect and destroyed after
    // both of them.
    vesk::test::ScopedFrameEngine engine;
    Ptr<vantor::video::CMaterial> material =
        makeParameterMaterial({{"FogTop", ESPVT_FLOAT}, {"FogBottom", ESPVT_FLOAT}});
    CPostEffect effect;
};

TEST(PostEffectAnimation, AValueRunsFromWhereItIsToItsTargetAndHoldsIt) {
    AnimatedEffect fx;
    fx.effect.SetEnabled(true);
    // A duration of 0 needs no Update: the value is 4 at once, which gives the next animation a
    // known start.
    fx.effect.AnimateParameter("FogTop", 4.0f, 4.0f, 0.0f);
    EXPECT_EQ(fx.fogTop(), 4.0f);
    fx.effect.AnimateParameter("FogTop", kFromHere, 10.0f, 2.0f);
    // Halfway through the two seconds the value is 4 + (10 - 4) * 1 / 2 = 7.
    fx.effect.Update(1.0f);
    EXPECT_FLOAT_EQ(fx.fogTop(), 7.0f);
    // The total is now 2.5 s against a duration of 2 s. The overshoot is cut off, and the entry
    // folds into a resting state: the end value moves into from, and both times return to 0.
    fx.effect.Update(1.5f);
    const sVarAnim& entry = fx.effect.GetAnimations().at(0);
    EXPECT_EQ(entry.from, 10.0f) << "the animation ends holding its end value";
    EXPECT_EQ(entry.duration, 0.0f);
    EXPECT_EQ(entry.elapsed, 0.0f);

    // Zero seconds sets the value at once, and the next ApplyParameters writes it.
    fx.effect.AnimateParameter("FogBottom", 1.0f, 3.0f, 0.0f);
    // Resting entries are written too: FogTop finished its run earlier, yet its 10 reaches the
    // material along with the new FogBottom.
    fx.effect.ApplyParameters();
    EXPECT_EQ(floatParameter(*fx.material, "FogBottom"), 3.0f);
    EXPECT_EQ(floatParameter(*fx.material, "FogTop"), 10.0f);
}

TEST(PostEffectAnimation, ANegativeStepRunsBackNoFurtherThanTheStartAndADisabledEffectHolds) {
    AnimatedEffect fx;
    fx.effect.SetEnabled(true);
    fx.effect.AnimateParameter("FogTop", 0.0f, 8.0f, 4.0f);
    fx.effect.Update(1.0f);
    // Elapsed time would go from 1 to -2 here, but it stops at 0. The duration stays 4, which
    // tells an entry that was wound back from one that has finished, whose duration is 0.
    fx.effect.Update(-3.0f);
    const sVarAnim& entry = fx.effect.GetAnimations().at(0);
    EXPECT_EQ(entry.elapsed, 0.0f);
    EXPECT_EQ(entry.duration, 4.0f) << "still running";
    // Counting from 0, two of four seconds give 8 * 2 / 4 = 4. Had the clock kept its -2, the
    // value would only be back at 0 now.
    fx.effect.Update(2.0f);
    EXPECT_FLOAT_EQ(fx.fogTop(), 4.0f);
    fx.effect.SetEnabled(false);
    // With the effect enabled, these two seconds would complete the four and bring the value to 8.
    fx.effect.Update(2.0f);
    EXPECT_FLOAT_EQ(fx.fogTop(), 4.0f) << "a disabled effect freezes its animations";
}

TEST(PostEffectAnimation, OnlyKnownNamesAndTheBlurStepAnimateAndPrivateKeysStayOutOfTheMaterial) {
    vesk::test::ScopedFrameEngine engine;
    CPostEffect effect;
    effect.SetMaterial(makeParameterMaterial({{"FogTop", ESPVT_FLOAT}}));
    // The material has no parameter of this name, so no entry is made. The blur step below is
    // missing from the material as well but is accepted, and it is stored under its own reserved
    // key instead of a parameter id.
    effect.AnimateParameter("Unknown", 1.0f, 2.0f, 0.0f);
    effect.AnimateParameter("fBlurStep", 0.0f, 5.0f, 0.0f);
    ASSERT_EQ(effect.GetAnimations().size(), 1u);
    EXPECT_EQ(effect.GetAnimatedValue(CPostEffect::kBlurStepKey, -1.0f), 5.0f);

    // A material whose parameter 1001 would take the blur step if it reached the material.
    std::vector<std::string> names;
    // The upper bound matters: 1002 names run from p0 to p1001, and the last one is the parameter
    // the check at the end reads. A shorter list would leave nothing for a stray blur step to land
    // on.
    for (int i = 0; i < 1002; ++i) {
        names.push_back("p" + std::to_string(i));
    }
    // The definitions are built in a second pass, when names no longer grows. Growing that vector
    // moves its strings, and for short strings this would invalidate pointers already taken with
    // c_str().
    std::vector<vantor::video::SShaderParameterDef> definitions;
    for (const std::string& name : names) {
        definitions.emplace_back(name.c_str(), vantor::video::ESPS_NONE, ESPVT_FLOAT, 1, 0xFFFFFFFF);
    }
    const Ptr<vantor::video::CMaterialRenderer> renderer(new vantor::video::CMaterialRenderer(
        "wide", definitions,
        {vantor::video::CMaterialRenderer::STechnique(vantor::core::SSharedString("t"), 0, nullptr)}));
    const Ptr<vantor::video::CMaterial> wide = vantor::video::CMaterial::allocate(renderer, "wide");
    CPostEffect other;
    other.SetMaterial(wide);
    other.AnimateParameter("fBlurStep", 0.0f, 5.0f, 0.0f);
    other.ApplyParameters();
    // The parameter still holds 0 and not the 5 that was animated, so ApplyParameters passed over
    // the reserved key.
    EXPECT_EQ(floatParameter(*wide, "p1001"), 0.0f);
}

TEST(PostEffectSave, OnlyPersistentEffectsWriteTheirStateAndAnEmptyMapKeepsTheCurrentOne) {
    vesk::test::ScopedFrameEngine engine;
    {
        AnimatedEffect fx;
        fx.effect.AnimateParameter("FogTop", 3.0f, 3.0f, 0.0f);
        CDataStream stream(16);
        // The base effect is not persistent, so its whole record is a single 0 byte, although it
        // holds an animated value.
        fx.effect.Save(stream);
        ASSERT_EQ(stream.GetSize(), 1);
        EXPECT_EQ(stream.GetData()[0], 0);
        CDataStream reading(stream.GetData(), 1, false);
        // The effect was disabled when it was saved. Enabling it before the load makes a change
        // visible: a Load that restored state from this record would switch it off again.
        fx.effect.SetEnabled(true);
        EXPECT_EQ(fx.effect.Load(reading), 1);
        EXPECT_TRUE(fx.effect.IsEnabled());
        EXPECT_EQ(fx.fogTop(), 3.0f);
    }
    {
        // A persistent effect saved with no entries: loading restores the enabled bit and keeps the map.
        CPostEffectDOF saved(nullptr);
        // Without a material there are no parameter entries, which leaves the blur step as the
        // only one in the record.
        saved.SetMaterial(nullptr);
        saved.SetEnabled(true);
        CDataStream stream(64);
        saved.Save(stream);
        // 1, enabled, one entry (the blur step).
        std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
        // Three leading bytes (persistent, enabled, entry count) and 20 bytes for the one entry
        // make 23.
        ASSERT_EQ(bytes.size(), 23u);
        // The record is edited by hand because the effect saves its blur step even without a
        // material. Setting the count to 0 and cutting the entry off leaves a valid record of
        // three bytes with an empty map.
        bytes[2] = 0;
        bytes.resize(3);
        CPostEffectDOF loaded(nullptr);
        loaded.SetMaterial(nullptr);
        // This gives the map a value to lose: if loading an empty map cleared the current one, the
        // read below would return the default of -1 and not 2.5.
        loaded.AnimateParameter("fBlurStep", 0.0f, 2.5f, 0.0f);
        CDataStream reading(reinterpret_cast<char*>(bytes.data()), 3, false);
        loaded.Load(reading);
        EXPECT_TRUE(loaded.IsEnabled());
        EXPECT_EQ(loaded.GetAnimatedValue(CPostEffect::kBlurStepKey, -1.0f), 2.5f);
    }
}

TEST(PostEffectValues, TheFilterScalesItsWeights) {
    vesk::test::ScopedFrameEngine engine;
    CPostEffectFilter filter;
    const Ptr<vantor::video::CMaterial> material =
        makeParameterMaterial({{"weight0", ESPVT_FLOAT3}, {"weight1", ESPVT_FLOAT3}, {"offset", ESPVT_FLOAT}});
    filter.SetMaterial(material);
    filter.scale = 2.0f;
    filter.offset = 0.25f;
    filter.ApplyParameters();
    const uint16_t weight1 = material->getMaterialRenderer()->getParameterID("weight1");
    // The weight is multiplied by the scale, so a y component of 1 becomes 2, while the offset is
    // written as it is and stays 0.25.
    EXPECT_EQ(vector3Parameter(*material, weight1), vector3df(0, 2, 0));
    EXPECT_EQ(floatParameter(*material, "offset"), 0.25f);
}

// The game scene manager on the recording driver, with a camera 0.5 to 1000 deep at the origin.
struct CameraScene {
    // No frame is run here to refresh the scene, so the constructor updates the camera's absolute
    // transform itself once the camera is in the tree.
    CameraScene() {
        camera = new vantor::scene::CCameraSceneNode(2, {0, 0, 0}, {0, 0, 1});
        camera->setZNear(0.5f);
        camera->setZFar(1000.0f);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        camera->updateAbsolutePositionTree(false);
    }
    // The body runs before any member is destroyed, so the camera and the nodes are detached while
    // the manager and the driver still exist.
    ~CameraScene() {
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
    // A copy would share the manager, and its destructor would empty the scene that the original
    // is still using.
    CameraScene(const CameraScene&) = delete;
    CameraScene& operator=(const CameraScene&) = delete;

    // The node comes back attached and with its absolute position up to date. A test that moves it
    // later must call updateAbsolutePositionTree again before it updates an effect.
    Ptr<vesk::test::FrameTestNode> addNode(const vector3df& position) {
        Ptr<vesk::test::FrameTestNode> node(new vesk::test::FrameTestNode("node", nullptr, -1, position));
        manager->getRootSceneNode()->addChild(node);
        node->updateAbsolutePositionTree(false);
        return node;
    }

    vesk::test::ScopedFrameEngine engine;
    // The order of these members matters: the manager's initializer takes the driver, so the
    // driver must be declared before it.
    Ptr<vesk::test::RecordingPostDriver> driver{new vesk::test::RecordingPostDriver};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera;
};

TEST(PostEffectValues, HeightFogFollowsTheCameraAndKeepsItsLastPositionWithoutOne) {
    CameraScene scene;
    CPostEffectHeightFog fog(scene.manager.get());
    const Ptr<vantor::video::CMaterial> material =
        makeParameterMaterial({{"FogTop", ESPVT_FLOAT},
                               {"FogBottom", ESPVT_FLOAT},
                               {"vViewPosition", ESPVT_FLOAT3},
                               {"vFogColor", vantor::video::ESPVT_FLOAT4},
                               {"matCustomViewProjectionInverse", ESPVT_FLOAT4X4}});
    fog.SetMaterial(material);
    EXPECT_EQ(fog.GetAnimations().size(), 2u) << "no entry for a missing FogOpacity";
    fog.AnimateParameter("FogOpacity", 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(fog.GetAnimations().size(), 2u);
    EXPECT_EQ(fog.fogColor, CPostEffectHeightFog::kDefaultFogColor);

    fog.SetEnabled(true);
    scene.camera->setPosition({1, 2, 3});
    scene.camera->updateAbsolutePositionTree(false);
    fog.Update(0.016f);
    const uint16_t position = material->getMaterialRenderer()->getParameterID("vViewPosition");
    EXPECT_EQ(vector3Parameter(*material, position), vector3df(1, 2, 3));
    const auto color =
        vesk::test::vector4Parameter(*material, material->getMaterialRenderer()->getParameterID("vFogColor"));
    // The colour arrives in the material as fractions of 255, here about 0.604 for red and 0.745
    // for blue, hence the comparison with a tolerance.
    EXPECT_NEAR(color[0], 154.0f / 255.0f, 1e-5);
    EXPECT_NEAR(color[2], 190.0f / 255.0f, 1e-5);

    scene.manager->setActiveCamera(nullptr);
    // Without an active camera there is no position to take, so the parameter keeps what the
    // previous update wrote.
    fog.Update(0.016f);
    EXPECT_EQ(vector3Parameter(*material, position), vector3df(1, 2, 3));
}

TEST(PostEffectValues, TheDofFocusIsTheNodesDistanceOverTheFarValue) {
    CameraScene scene;
    CPostEffectDOF dof(scene.manager.get());
    const Ptr<vantor::video::CMaterial> material =
        makeParameterMaterial({{"fFocus", ESPVT_FLOAT}, {"fRange", ESPVT_FLOAT}, {"fFactor", ESPVT_FLOAT}});
    dof.SetMaterial(material);
    EXPECT_TRUE(dof.IsPersistent());
    EXPECT_EQ(dof.GetAnimatedValue(1, -1.0f), 6.0f) << "fRange starts at 6";
    dof.SetEnabled(true);
    // The camera stands at the origin with a far value of 1000, so a node 50 away gives a focus of
    // 50 / 1000 = 0.05.
    const Ptr<vesk::test::FrameTestNode> node = scene.addNode({0, 0, 50});
    dof.SetFocusNode(node);
    // On its own this animation would put the focus at 0.45 after half a second. The focus node
    // overrides it, and the result is 0.05.
    dof.AnimateParameter("fFocus", 0.0f, 0.9f, 1.0f);
    dof.Update(0.5f);
    EXPECT_NEAR(dof.GetAnimatedValue(0, -1.0f), 0.05f, 1e-5) << "whatever animation runs on it";

    // A node on the camera, a camera without depth range, or no camera keep the focus as it was.
    const struct {
        const char* what;
        vector3df nodePosition;
        float far;
        bool camera;
    } keeps[] = {{"at distance 0", {0, 0, 0}, 1000.0f, true},
                 {"near equals far", {0, 0, 20}, 0.5f, true},
                 {"no camera", {0, 0, 20}, 1000.0f, false}};
    // Each case would show a different number if the focus were recomputed: 0 / 1000 = 0, 20 / 0.5
    // = 40 and 20 / 1000 = 0.02. The earlier animation must not resume either, as it would give
    // about 0.46 in the first round.
    for (const auto& k : keeps) {
        node->setPosition(k.nodePosition);
        node->updateAbsolutePositionTree(false);
        scene.camera->setZFar(k.far);
        scene.manager->setActiveCamera(k.camera ? scene.camera : nullptr);
        dof.Update(0.016f);
        EXPECT_NEAR(dof.GetAnimatedValue(0, -1.0f), 0.05f, 1e-5) << k.what;
    }

    // Disabling an enabled DOF drops its focus node; disabling it again keeps a new one.
    dof.SetEnabled(false);
    // The node itself lives on, held by the local pointer and the scene; only the effect's
    // reference is gone.
    EXPECT_FALSE(dof.GetFocusNode());
    dof.SetFocusNode(node);
    dof.SetEnabled(false);
    EXPECT_TRUE(dof.GetFocusNode());
}

TEST(PostEffectValues, TheFlashOverlaysItsFrozenImageBlendedAndPutsTheBlendSwitchBack) {
    CameraScene scene;
    Manager postEffects;
    postEffects.Setup(scene.manager.get(), 64, 64);
    auto* flash = static_cast<CPostEffectFlash*>(postEffects.GetEffect(Manager::EPE_FLASH));
    ASSERT_NE(flash, nullptr);
    // The material's name is what the driver writes in its log, so the overlay can be told apart
    // from the other draws.
    flash->SetMaterial(makeParameterMaterial({{"texture0", ESPVT_SAMPLER2D}}, 1, "flash"));
    postEffects.EnableEffect(Manager::EPE_FLASH);
    // A second effect ahead of the flash gives the chain a picture to freeze, and shows where that
    // effect draws once the flash needs no input.
    postEffects.EnableEffect(13);
    using PassState = vantor::video::detail::renderpass::SRenderState;
    // Both records are cleared first, so a call reports one frame only. The log is returned by
    // value, which lets the first frame's list survive the later calls.
    const auto frame = [&] {
        scene.driver->log.clear();
        scene.driver->draws.clear();
        postEffects.BeginFrame();
        postEffects.RunChain(Manager::kWholeChain);
        return scene.driver->log;
    };
    // The capturing frame takes the long way: the gray draw goes to a full-size target, a plain
    // draw copies that into the small one, and the flash then draws the small one to the screen.
    const std::vector<std::string> first = frame();
    EXPECT_EQ(first, (std::vector<std::string>{"push Post_RTT_0", "clear 6", "pop Post_RTT_0", "push Post_RTT_1",
                                               "draw Gray into Post_RTT_1", "pop Post_RTT_1", "push Post_RTT_Small_1",
                                               "draw Null into Post_RTT_Small_1", "pop Post_RTT_Small_1",
                                               "draw flash Post_RTT_Small_1 into screen"}));
    EXPECT_TRUE(flash->IsCaptured());
    ASSERT_EQ(scene.driver->draws.size(), 3u);
    // The recorder keeps the blend state of each draw, so this looks at the moment of the overlay
    // (the third draw), while the next check looks at the state left behind after the frame.
    EXPECT_TRUE(scene.driver->draws[2].blend) << "the overlay blends";
    EXPECT_FALSE(scene.driver->getRequestedPassState().get(PassState::kBlendEnable)) << "and the switch is back";

    // Captured, the flash binds no input: the effect before it draws to the screen, and the frozen image over it.
    EXPECT_EQ(frame(), (std::vector<std::string>{"push Post_RTT_0", "clear 6", "pop Post_RTT_0",
                                                 "draw Gray into screen", "draw flash Post_RTT_Small_1 into screen"}));
    // Switched off and on, it captures again.
    postEffects.DisableEffect(Manager::EPE_FLASH);
    // The captured flag is already down before the next frame runs. That frame then logs ten lines
    // again, where a frame with a captured image logs five.
    postEffects.EnableEffect(Manager::EPE_FLASH);
    EXPECT_FALSE(flash->IsCaptured());
    EXPECT_EQ(frame().size(), first.size());
}

// A mesh node ("daem") of one material, drawn in the solid pass.
class HudMeshNode : public vesk::test::FrameTestNode {
public:
    // The material member belongs to the base class, so it is assigned in the body and cannot
    // stand in the initializer list.
    HudMeshNode(std::vector<std::string>* drawLog, const Ptr<vantor::video::CMaterial>& meshMaterial)
        : FrameTestNode("hud", drawLog, 4, {0, 0, 5}) {
        material = meshMaterial;
    }
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'm'); }
    uint32_t getMaterialCount() const override { return 1; }
    Ptr<vantor::video::CMaterial> getMaterial(uint32_t /*index*/) override { return material; }
};

// The level's side: it makes the HUD objects and keeps them.
struct HudHost : ISceneFrameHost {
    // The host registers itself for the whole program and must therefore exist before
    // SetupHudEffects asks for the models. The destructor unregisters it, so no pointer to a dead
    // host remains.
    explicit HudHost(uint8_t materialTechniques) : techniques(materialTechniques) { SetSceneFrameHost(this); }
    ~HudHost() override { SetSceneFrameHost(nullptr); }
    // Destroying a copy would clear the registration while the original is still in use.
    HudHost(const HudHost&) = delete;
    HudHost& operator=(const HudHost&) = delete;
    // Each call makes a node with a material of its own, so a technique chosen for one model does
    // not show on another. The nodes are kept in order of creation, and the test relies on that
    // order to find them.
    SHudObject CreateHudObject(int32_t templateId) override {
        const Ptr<HudMeshNode> node(
            new HudMeshNode(&drawn, makeParameterMaterial({{"ScreenTexture", ESPVT_SAMPLER2D}}, techniques, "hud")));
        node->updateAbsolutePositionTree(false);
        nodes.push_back(node);
        return {static_cast<uint64_t>(templateId), node};
    }
    uint8_t techniques;
    // The nodes write into this list through a pointer, so it is declared before them and outlives
    // the references held here.
    std::vector<std::string> drawn;
    std::vector<Ptr<HudMeshNode>> nodes;
};

// The HUD model's technique: the orientation's (1 or 2) on the device, 0 on the external display, 3 for a second
// draw in a frame; a technique the material lacks keeps the one it has.
TEST(PostEffectValues, HudModelsPickTheirTechniqueByDrawCountDisplayAndOrientation) {
    // The fields first and second are the techniques expected on the two models after one frame.
    // With four techniques all of 0 to 3 exist. With two, the wanted 2 and 3 do not, so the models
    // keep the 0 and 1 they had before the frame.
    const struct {
        const char* what;
        int orientation;
        bool externalDisplay;
        uint8_t techniques;
        uint8_t first;
        uint8_t second;
    } cases[] = {
        {"device, orientation 1", 1, false, 4, 1, 3},
        {"device, another orientation", 3, false, 4, 2, 3},
        {"external display", 1, true, 4, 0, 3},
        {"a material of two techniques", 3, false, 2, 0, 1},
    };
    for (const auto& c : cases) {
        // The scene, the host and the manager of the effects are made anew for each case, so no
        // technique, display or draw count carries over. They are destroyed in reverse order, the
        // effects before the host and the scene.
        CameraScene scene;
        HudHost host(c.techniques);
        Manager postEffects;
        postEffects.Setup(scene.manager.get(), 64, 64);
        postEffects.SetupHudEffects(scene.camera);
        // Setup creates all three models at once, before any effect is enabled. The first belongs
        // to the slow motion effect and the second to the repel effect.
        ASSERT_EQ(host.nodes.size(), 3u);
        auto* slowMotion = static_cast<CPostEffectHudModel*>(postEffects.GetEffect(Manager::EPE_HUD_SLOW_MOTION));
        ASSERT_EQ(slowMotion->GetMaterials().size(), 1u);
        EXPECT_FALSE(host.nodes[0]->isVisible());
        // Techniques the material lacks are not taken: the two-technique material starts and stays at 0 and 1.
        host.nodes[1]->material->setTechnique(1);
        scene.driver->setOrientation(c.orientation);
        if (c.externalDisplay) {
            // Attaching the screen is not enough: the scene must also begin on it, so that the
            // driver is drawing to screen 1 when the technique is chosen.
            ASSERT_TRUE(scene.driver->attachScreen(1, {640, 480}));
            scene.driver->beginScene(1);
        }
        // Two HUD effects run in the same frame, so the slow motion model is the first draw and
        // the repel model the second, which is the one that asks for technique 3.
        postEffects.EnableEffect(Manager::EPE_HUD_SLOW_MOTION);
        postEffects.EnableEffect(Manager::EPE_HUD_REPEL);
        postEffects.BeginFrame();
        postEffects.RunChain(Manager::kWholeChain);
        EXPECT_EQ(host.nodes[0]->material->getTechnique(), c.first) << c.what;
        EXPECT_EQ(host.nodes[1]->material->getTechnique(), c.second) << c.what;
        EXPECT_EQ(postEffects.GetHudDrawCount(), 2) << c.what;
        EXPECT_EQ(host.drawn, (std::vector<std::string>{"hud:4", "hud:4"})) << c.what << ": each model once";
        EXPECT_FALSE(host.nodes[0]->isVisible()) << c.what << ": hidden again";
        // Drawing the models must leave the scene's own camera active for whatever is drawn next.
        EXPECT_EQ(scene.manager->getActiveCamera(), scene.camera) << c.what;
    }
}

} // namespace

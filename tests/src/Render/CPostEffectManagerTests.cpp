// The post-processing chain on a recording null driver: which targets it pushes, clears and draws into, the
// targets' sizes and formats, the process-wide instance with its keep flag, and the checkpoint block.
#include "Render/CPostEffectManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Render/PostEffects/CPostEffectBlend2.h"
#include "Render/PostEffects/CPostEffectColorCorrection.h"
#include "Render/PostEffects/CPostEffectDOF.h"
#include "Render/PostEffects/CPostEffectHudModel.h"
#include "Render/PostEffects/CPostEffectRadialBlur.h"
#include "Render/PostEffects/CPostEffectShockWave.h"

#include "tests/src/Render/PostEffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vesk::test::makeParameterMaterial;
using vesk::test::RecordingPostDriver;
using vesk::test::RecordingRenderTarget;
using Manager = CPostEffectManager;
using Log = std::vector<std::string>;

// The game scene manager on the recording driver and a manager set up on it (the null driver's materials have
// no parameters, so the chain's effects get materials named after their id with a "texture0" to show inputs).
struct PostScene {
    explicit PostScene(int32_t width = 64, int32_t height = 48) {
        // Setup comes first because it creates the effects and their materials; the loop then
        // swaps the material where there is one. Effects that have none keep none, which other
        // tests check.
        postEffects.Setup(manager.get(), width, height);
        for (int32_t id = 0; id < Manager::kEffectCount; ++id) {
            CPostEffect* effect = postEffects.GetEffect(id);
            if (effect != nullptr && effect->GetMaterial()) {
                const std::string name = "fx" + std::to_string(id);
                effect->SetMaterial(
                    makeParameterMaterial({{"texture0", vantor::video::ESPVT_SAMPLER2D}}, 1, name.c_str()));
            }
        }
        // Drops what the setup itself logged, so a test sees just the calls it causes.
        driver->log.clear();
    }
    // Runs one frame: BeginFrame, then RunChain for each id of the second list. The effects stay
    // enabled afterwards, so a second call on the same scene adds to them unless the test switches
    // them off.
    Log run(std::initializer_list<int32_t> enabled, std::initializer_list<int32_t> until) {
        for (const int32_t id : enabled) {
            postEffects.EnableEffect(id);
        }
        driver->log.clear();
        postEffects.BeginFrame();
        for (const int32_t id : until) {
            postEffects.RunChain(id);
        }
        return driver->log;
    }
    // The chain's own draws: without the DOF's blur passes into the small targets.
    static Log withoutSmallTargets(const Log& log) {
        Log kept;
        // Set from the push of a small target until its pop. Both of these entries are dropped
        // together with the draws between them, so what remains reads as if the blur passes did
        // not exist.
        bool inSmall = false;
        for (const std::string& entry : log) {
            if (entry.starts_with("push Post_RTT_Small")) {
                inSmall = true;
            } else if (entry.starts_with("pop Post_RTT_Small")) {
                inSmall = false;
            } else if (!inSmall) {
                kept.push_back(entry);
            }
        }
        return kept;
    }

    // Members are destroyed in reverse order: the post effects first, then the scene manager they
    // were set up on, then the driver, and the engine last.
    vesk::test::ScopedFrameEngine engine;
    Ptr<RecordingPostDriver> driver{new RecordingPostDriver};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    Manager postEffects;
};

TEST(PostEffectChain, EachChainEffectRunsOnceAloneAndIsLeftAsItWas) {
    // Set before the scene is built, since Setup chooses the depth format by it. Without shadows
    // the targets are cleared with 2, the flag counted below, instead of 6.
    DeviceOptions options;
    options.shadows = false;
    PostScene scene;
    scene.postEffects.RunEachEffectOnce();
    const Log& log = scene.driver->log;
    // Compares whole log entries, so the count for fx1 does not take in those of fx13.
    const auto drawsOf = [&log](int32_t id) {
        const std::string prefix = "draw fx" + std::to_string(id) + " Post_RTT_0 into screen";
        return std::count(log.begin(), log.end(), prefix);
    };
    // One chain (its input target bound and cleared) per effect up to the flash; the simple ones draw their
    // input to the screen once, the HUD models and the grading blend never.
    int32_t chainEffects = 0;
    for (int32_t id = 0; id < Manager::kEffectCount; ++id) {
        if (scene.postEffects.GetEffect(id) == nullptr) {
            continue;
        }
        if (id <= Manager::EPE_FLASH) {
            ++chainEffects;
            // At most one and not exactly one, because some effects up to the flash do not log
            // this very entry, for instance those without a material of their own.
            EXPECT_LE(drawsOf(id), 1) << id;
        } else {
            EXPECT_EQ(drawsOf(id), 0) << id;
        }
    }
    // A chain clears its input target once, so the number of clears is the number of chains that
    // were run.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("clear 2")), chainEffects);
    for (const int32_t id : {int32_t{0}, int32_t{1}, int32_t{Manager::EPE_DEPTH_OF_FIELD}, int32_t{Manager::EPE_DOF},
                             int32_t{Manager::EPE_COLOR_CORRECTION}}) {
        EXPECT_EQ(drawsOf(id), 1) << id;
    }
    // Running the effects one by one must leave none switched on, and the screen as the sole
    // render target on the stack.
    EXPECT_EQ(scene.postEffects.CountEnabled(), 0);
    EXPECT_EQ(scene.driver->getRenderTargetCount(), 1u);
    EXPECT_EQ(scene.postEffects.GetCurrentEffect(), Manager::kNoEffect);
}

TEST(PostEffectChain, EffectsRunInIdOrderAcrossTheTwoFullSizeTargets) {
    DeviceOptions options;
    options.shadows = false;
    // The ping-pong value starts at 0 and flips with each effect run: one effect leaves 1, two
    // leave 0 and three leave 1. The last effect of a whole chain draws to the screen instead of
    // the other target, but it flips the value as well.
    const struct {
        const char* what;
        std::vector<int32_t> enabled;
        std::vector<int32_t> until;
        Log log;
        int32_t pingPong;
    } cases[] = {
        {"nothing enabled pushes nothing", {}, {0, Manager::kWholeChain}, {}, 0},
        {"the screen copy alone: effect 0 copies target 0 into 1 and stops",
         {0, 1},
         {0},
         {"push Post_RTT_0", "clear 2", "pop Post_RTT_0", "push Post_RTT_1", "draw fx0 Post_RTT_0 into Post_RTT_1"},
         1},
        {"then effect 1 brings target 1 to the screen",
         {0, 1},
         {0, Manager::kWholeChain},
         {"push Post_RTT_0", "clear 2", "pop Post_RTT_0", "push Post_RTT_1", "draw fx0 Post_RTT_0 into Post_RTT_1",
          "pop Post_RTT_1", "draw fx1 Post_RTT_1 into screen"},
         0},
        {"RunChain(0) does not stop after a first effect other than 0",
         {9, 13},
         {0},
         {"push Post_RTT_0", "clear 2", "pop Post_RTT_0", "push Post_RTT_1", "draw fx9 Post_RTT_0 into Post_RTT_1",
          "pop Post_RTT_1", "draw fx13 Post_RTT_1 into screen"},
         0},
        {"the third effect reads target 0",
         {2, 13, 15},
         {Manager::kWholeChain},
         {"push Post_RTT_0", "clear 2", "pop Post_RTT_0", "push Post_RTT_1", "draw fx2 Post_RTT_0 into Post_RTT_1",
          "pop Post_RTT_1", "push Post_RTT_0", "draw fx13 Post_RTT_1 into Post_RTT_0", "pop Post_RTT_0",
          "draw fx15 Post_RTT_0 into screen"},
         1},
    };
    for (const auto& c : cases) {
        // A new scene per case, so that neither enabled effects nor the ping-pong value carry
        // over.
        PostScene scene;
        for (const int32_t id : c.enabled) {
            scene.postEffects.EnableEffect(id);
        }
        scene.postEffects.BeginFrame();
        for (const int32_t id : c.until) {
            scene.postEffects.RunChain(id);
        }
        // Effect 9 is the DOF, whose blur passes have a test of their own; without them its
        // entries look like those of a simple effect.
        EXPECT_EQ(PostScene::withoutSmallTargets(scene.driver->log), c.log) << c.what;
        EXPECT_EQ(scene.postEffects.GetPingPong(), c.pingPong) << c.what;
        // Run to the end: then the stack is back to the screen, and a further call does nothing.
        scene.postEffects.RunChain(Manager::kWholeChain);
        // Matters most for the case that stopped after effect 0: Post_RTT_1 was still pushed
        // there, and the rest of the chain has to pop it.
        EXPECT_EQ(scene.driver->getRenderTargetCount(), 1u) << c.what;
        EXPECT_EQ(scene.postEffects.GetCurrentEffect(), Manager::kNoEffect) << c.what;
        // Emptied so that the comparison below covers the extra call alone.
        scene.driver->log.clear();
        scene.postEffects.RunChain(Manager::kWholeChain);
        EXPECT_EQ(scene.driver->log, Log{}) << c.what;
    }
}

TEST(PostEffectChain, TheDofBlursASmallCopyThroughTheSmallTargetsFirst) {
    PostScene scene;
    scene.postEffects.EnableEffect(Manager::EPE_DOF);
    scene.postEffects.BeginFrame();
    scene.postEffects.RunChain(Manager::kWholeChain);
    // The scene is copied to small target 1 and blurred from there into 2 and then into 3, and
    // only then does the DOF draw to the screen. The copy and blur entries name no input because
    // the scene replaced the effects' own materials, not these two. No options are set here, and
    // the clear is the 6 that goes with depth and stencil.
    const Log expected = {"push Post_RTT_0",
                          "clear 6",
                          "pop Post_RTT_0",
                          "push Post_RTT_Small_1",
                          "draw Null into Post_RTT_Small_1",
                          "pop Post_RTT_Small_1",
                          "push Post_RTT_Small_2",
                          "draw Blur into Post_RTT_Small_2",
                          "pop Post_RTT_Small_2",
                          "push Post_RTT_Small_3",
                          "draw Blur into Post_RTT_Small_3",
                          "pop Post_RTT_Small_3",
                          "draw fx9 Post_RTT_0 into screen"};
    EXPECT_EQ(scene.driver->log, expected);
    // Every pass is one four-vertex strip drawn without depth writes.
    ASSERT_EQ(scene.driver->draws.size(), 4u);
    for (const RecordingPostDriver::SDraw& draw : scene.driver->draws) {
        EXPECT_EQ(draw.vertices, 4u);
        EXPECT_FALSE(draw.depthWrite);
    }
    EXPECT_TRUE(
        scene.driver->getRequestedPassState().get(vantor::video::detail::renderpass::SRenderState::kDepthWriteEnable))
        << "the depth-write switch is back after the passes";
}

TEST(PostEffectChain, ColorGradingBlendsOnlyWhileCorrectionIsOnAndTheFactorIsAboveZero) {
    PostScene scene;
    // GetEffect returns the base class, and the factor is a member of the blend effect itself,
    // hence the cast.
    auto* blend = static_cast<CPostEffectBlend2*>(scene.postEffects.GetEffect(Manager::EPE_BLEND2));
    ASSERT_NE(blend, nullptr);
    // The first two cases each lack one of the two conditions: a factor of 0 with the correction
    // on, and a factor of 0.5 with it off.
    const struct {
        bool correction;
        float factor;
        bool drawn;
    } cases[] = {{true, 0.0f, false}, {false, 0.5f, false}, {true, 0.5f, true}};
    for (const auto& c : cases) {
        // The cases share one scene, so the correction switched on by the one before has to go
        // first.
        scene.postEffects.DisableAll();
        if (c.correction) {
            scene.postEffects.EnableEffect(Manager::EPE_COLOR_CORRECTION);
        }
        blend->factor = c.factor;
        scene.driver->log.clear();
        // The blend is drawn by this call alone, outside BeginFrame and RunChain, into a target of
        // its own that it pushes and pops again. That is why the log has no other target in it.
        scene.postEffects.PrepareColorGrading();
        const Log expected = c.drawn ? Log{"push Post_RTT_ColorGrading", "draw fx23 into Post_RTT_ColorGrading",
                                           "pop Post_RTT_ColorGrading"}
                                     : Log{};
        EXPECT_EQ(scene.driver->log, expected) << c.correction << " " << c.factor;
    }
    // The scene is 64 x 48, so both sides of the viewport are cut down here.
    const vantor::video::IRenderTarget* grading =
        scene.postEffects.GetTarget(Manager::ET_COLOR_GRADING).renderTarget.get();
    EXPECT_EQ(grading->getViewport(), vantor::core::rect<int>(0, 0, 32, 32)) << "the viewport is clamped to 32 x 32";
}

TEST(PostEffectChain, ProfileBitsGateTheEffectsAndTheirTargets) {
    DeviceOptions options;
    // Clears three bits and leaves all others set. This has to happen before the scene is built,
    // because Setup reads the mask to decide which effects and targets to create.
    options.postEffects = ~(1u << Manager::EPE_DOF | 1u << Manager::EPE_FLASH | 1u << 13u);
    PostScene scene;
    EXPECT_EQ(scene.postEffects.GetEffect(Manager::EPE_DOF), nullptr);
    EXPECT_EQ(scene.postEffects.GetEffect(13), nullptr);
    EXPECT_NE(scene.postEffects.GetEffect(Manager::EPE_HUD_REPEL), nullptr) << "the HUD models always exist";
    EXPECT_NE(scene.postEffects.GetEffect(Manager::EPE_BLEND2), nullptr);
    // The small targets serve the DOF's blur, so without the DOF's bit they are not created
    // either.
    EXPECT_FALSE(scene.postEffects.GetTarget(Manager::ET_SMALL_1).renderTarget);
    EXPECT_TRUE(scene.postEffects.GetBlurMaterial()) << "the radial blur's bit alone still allows the blur";
    EXPECT_TRUE(scene.postEffects.GetCopyMaterial());

    // The mask governs switching even the effects that always exist.
    options.postEffects &= ~(1u << Manager::EPE_HUD_REPEL);
    // The effect exists, but the mask is asked again when it is switched on, so the call has no
    // effect once the bit is gone.
    scene.postEffects.EnableEffect(Manager::EPE_HUD_REPEL);
    EXPECT_FALSE(scene.postEffects.IsEffectEnabled(Manager::EPE_HUD_REPEL));
    scene.postEffects.EnableEffect(Manager::EPE_HUD_SLOW_MOTION);
    EXPECT_NE(scene.postEffects.GetEnabledEffect(Manager::EPE_HUD_SLOW_MOTION), nullptr);
    // Taking the bit away after the effect was enabled does not clear its own flag.
    // GetEnabledEffect asks for the bit at every call and returns null from now on.
    options.postEffects &= ~(1u << Manager::EPE_HUD_SLOW_MOTION);
    EXPECT_EQ(scene.postEffects.GetEnabledEffect(Manager::EPE_HUD_SLOW_MOTION), nullptr);
    EXPECT_TRUE(scene.postEffects.IsEffectEnabled(Manager::EPE_HUD_SLOW_MOTION)) << "IsEffectEnabled asks no mask";
    // The ids just outside the range, one on either side: they must be ignored on switching and
    // answered with false or null on asking.
    for (const int32_t id : {-1, Manager::kEffectCount}) {
        scene.postEffects.EnableEffect(id);
        EXPECT_FALSE(scene.postEffects.IsEffectEnabled(id));
        EXPECT_EQ(scene.postEffects.GetEnabledEffect(id), nullptr);
    }
    // The slow-motion effect still counts although its bit is gone: the count goes by the flags,
    // not by the mask.
    EXPECT_EQ(scene.postEffects.CountEnabled(), 1);
    scene.postEffects.DisableAll();
    EXPECT_EQ(scene.postEffects.CountEnabled(), 0);
}

TEST(PostEffectChain, SetupGivesTheEffectsTheirMaterialsAndStartingValues) {
    PostScene scene;
    Manager& postEffects = scene.postEffects;
    // The two classes each have a center member of their own and no common one, so the id decides
    // which cast is valid.
    for (const int32_t id : {Manager::EPE_RADIAL_BLUR, Manager::EPE_SHOCK_WAVE}) {
        const CPostEffect* effect = postEffects.GetEffect(id);
        const vantor::core::vector2df center = id == Manager::EPE_RADIAL_BLUR
                                                   ? static_cast<const CPostEffectRadialBlur*>(effect)->center
                                                   : static_cast<const CPostEffectShockWave*>(effect)->center;
        EXPECT_EQ(center, vantor::core::vector2df(0.5f, 0.5f)) << id;
    }
    // The scene's constructor replaces a material only where it finds one, so an empty one here
    // comes from Setup itself.
    for (const int32_t id : {21, 22, 24, 3}) {
        EXPECT_FALSE(postEffects.GetEffect(id)->GetMaterial()) << id << " draws with no material of its own";
    }
    EXPECT_TRUE(postEffects.GetEffect(Manager::EPE_DOF)->IsPersistent());
    // The -1 is what the call returns when there is no such entry; getting 1 proves that Setup
    // made the blur step and gave it this value.
    EXPECT_EQ(postEffects.GetEffect(Manager::EPE_DOF)->GetAnimatedValue(CPostEffect::kBlurStepKey, -1.0f), 1.0f);
    EXPECT_FALSE(postEffects.GetEffect(13)->IsPersistent());
    EXPECT_EQ(postEffects.CountEnabled(), 0) << "every effect starts switched off";
    // The correction reads the very texture that PrepareColorGrading draws into, not a copy, so a
    // new blend reaches it without another call.
    EXPECT_EQ(static_cast<const CPostEffectColorCorrection*>(postEffects.GetEffect(Manager::EPE_COLOR_CORRECTION))
                  ->GetGradingTexture(),
              postEffects.GetTarget(Manager::ET_COLOR_GRADING).colorTexture);
    EXPECT_EQ(postEffects.GetQuadStreams()->getVertexCount(), 4u);
    // Four vertices of 28 bytes make 112, and the third stream starts at byte 20 of a vertex.
    EXPECT_EQ((*postEffects.GetQuadStreams())[0].buffer->getSize(), 112u);
    EXPECT_EQ((*postEffects.GetQuadStreams())[2].offset, 20u);
}

// Setup makes the small targets half the size and Resize a quarter; the depth texture is DEPTH16 from Setup and
// DEPTH24 from Resize, or DEPTH24_STENCIL8 on both with "Shadows", and attached for depth or depth and stencil.
TEST(PostEffectTargets, SizesAndDepthFormatsFollowSetupResizeAndShadows) {
    using vantor::video::E_PIXEL_FORMAT;
    // The clear flags follow the attachment: 2 for a target with depth alone, 6 for one with depth
    // and stencil.
    const struct {
        bool shadows;
        E_PIXEL_FORMAT setupDepth;
        E_PIXEL_FORMAT resizedDepth;
        vantor::video::E_RENDER_TARGET_ATTACHMENT point;
        uint32_t clearFlags;
    } cases[] = {
        {false, vantor::video::EPF_DEPTH16, vantor::video::EPF_DEPTH24, vantor::video::ERTA_DEPTH, 2},
        {true, vantor::video::EPF_DEPTH24_STENCIL8, vantor::video::EPF_DEPTH24_STENCIL8,
         vantor::video::ERTA_DEPTH_STENCIL, 6},
    };
    for (const auto& c : cases) {
        DeviceOptions options;
        // Has to be set before the scene is built on the next line, as Setup picks the depth
        // format then.
        options.shadows = c.shadows;
        PostScene scene(1280, 720);
        Manager& postEffects = scene.postEffects;
        // Gives the size of the texture and that of its render target in one string, so a target
        // that was not remade together with its texture shows up as two different sizes.
        const auto sizeOf = [&](int32_t index) {
            const SPostRenderTarget& target = postEffects.GetTarget(index);
            return std::to_string(target.colorTexture->getWidth()) + "x" +
                   std::to_string(target.colorTexture->getHeight()) + "/" +
                   std::to_string(target.renderTarget->getWidth()) + "x" +
                   std::to_string(target.renderTarget->getHeight());
        };
        EXPECT_EQ(sizeOf(Manager::ET_FULL_0), "1280x720/1280x720");
        EXPECT_EQ(sizeOf(Manager::ET_SMALL_3), "640x360/640x360");
        EXPECT_EQ(sizeOf(Manager::ET_COLOR_GRADING), "32x32/32x32");
        EXPECT_EQ(postEffects.GetTarget(Manager::ET_FULL_0).colorTexture->getPixelFormat(), vantor::video::EPF_R5G6B5);
        EXPECT_EQ(postEffects.GetDepthTexture()->getPixelFormat(), c.setupDepth);
        for (const int32_t index : {Manager::ET_FULL_0, Manager::ET_FULL_1}) {
            // The recording driver creates the render targets, so this cast to its own class is
            // valid; it is needed to see the list of attachments.
            const auto& target = static_cast<RecordingRenderTarget&>(*postEffects.GetTarget(index).renderTarget);
            ASSERT_EQ(target.attachments.count(c.point), 1u);
            EXPECT_EQ(target.attachments.at(c.point), postEffects.GetDepthTexture());
        }
        // The one attachment is the colour texture.
        EXPECT_EQ(static_cast<RecordingRenderTarget&>(*postEffects.GetTarget(Manager::ET_SMALL_1).renderTarget)
                      .attachments.size(),
                  1u)
            << "small targets have no depth";

        // The same size as before, and still the targets are remade: the small ones go from 640 x
        // 360 to 320 x 180, and without shadows the depth format changes from 16 to 24 bits.
        postEffects.Resize(1280, 720);
        EXPECT_EQ(sizeOf(Manager::ET_FULL_1), "1280x720/1280x720");
        EXPECT_EQ(sizeOf(Manager::ET_SMALL_1), "320x180/320x180");
        // The colour-grading target keeps its fixed size whatever the screen is.
        EXPECT_EQ(sizeOf(Manager::ET_COLOR_GRADING), "32x32/32x32");
        EXPECT_EQ(postEffects.GetSmallWidth(), 320);
        EXPECT_EQ(postEffects.GetDepthTexture()->getPixelFormat(), c.resizedDepth);
        // The viewport must follow the new size; left at 640 x 360 it would reach beyond the
        // smaller target.
        EXPECT_EQ(postEffects.GetTarget(Manager::ET_SMALL_2).renderTarget->getViewport(),
                  vantor::core::rect<int>(0, 0, 320, 180));

        // With nothing enabled BeginFrame pushes and clears nothing, so some effect has to be on.
        // Which one does not matter to the entries checked.
        postEffects.EnableEffect(13);
        scene.driver->log.clear();
        postEffects.BeginFrame();
        EXPECT_EQ(scene.driver->log, (Log{"push Post_RTT_0", "clear " + std::to_string(c.clearFlags)}));
        // Finishes the frame, so that the target pushed by BeginFrame is popped before the scene
        // is destroyed.
        postEffects.RunChain(Manager::kWholeChain);
    }
}

// The HUD-model objects come from the frame host; the test host keeps them, as the level does.
class HudObjectHost : public ISceneFrameHost {
public:
    // The host is process-wide: the object registers itself and removes itself again, so it must
    // live as long as the HUD effects ask for objects. Copies are forbidden because a copy's
    // destructor would take away the registration of the original.
    HudObjectHost() { SetSceneFrameHost(this); }
    ~HudObjectHost() override { SetSceneFrameHost(nullptr); }
    HudObjectHost(const HudObjectHost&) = delete;
    HudObjectHost& operator=(const HudObjectHost&) = delete;

    SHudObject CreateHudObject(int32_t templateId) override {
        // Plays a level without this template. The empty object has no node and is not added to
        // the list, so the list counts just the objects that were made.
        if (templateId == missingTemplate) {
            return {};
        }
        Ptr<vantor::scene::ISceneNode> node(new vesk::test::FrameTestNode("hud", nullptr, -1));
        objects.push_back(node);
        // The handle is the template id itself, which lets a test see which template an effect
        // received.
        return {static_cast<uint64_t>(templateId), node};
    }

    // No template is refused unless a test sets this; the templates the tests ask for are not -1.
    int32_t missingTemplate = -1;
    // In order of creation, and over several setups: what a second SetupHudEffects makes comes
    // after the objects of the first. The references here keep the nodes alive when an effect lets
    // go of them.
    std::vector<Ptr<vantor::scene::ISceneNode>> objects;
};

// The chain's full-size and last two small targets may go undrawn in an unseen frame only while no later frame
// reads their pictures: not under the keep flag (the loading screen shows the last one), not while the flash or a
// HUD model draws over a target's earlier pixels. The flash's capture target and the colour-grading target keep
// their pictures over frames and are always drawn.
TEST(PostEffectTargets, TheChainsTargetsGoUndrawnInUnseenFramesOnlyWhileNoLaterFrameReadsThem) {
    // The last column is what the full-size targets and small targets 2 and 3 must report after
    // the frame. One effect that draws over earlier pixels is enough to hold all four: the flash
    // turns the answer to false although the iron sight beside it alone gives true.
    const struct {
        const char* name;
        std::initializer_list<int32_t> enabled;
        bool keep;
        bool withinFrame;
    } kCases[] = {
        {"the iron sight", {Manager::EPE_DEPTH_OF_FIELD}, false, true},
        {"the DOF and its small targets", {Manager::EPE_DOF, Manager::EPE_COLOR_CORRECTION}, false, true},
        {"the screen copy", {Manager::EPE_COPY, Manager::EPE_SCREEN_COPY}, false, true},
        {"the flash", {Manager::EPE_DEPTH_OF_FIELD, Manager::EPE_FLASH}, false, false},
        {"the slow-motion HUD", {Manager::EPE_HUD_SLOW_MOTION}, false, false},
        {"the repel HUD", {Manager::EPE_HUD_REPEL}, false, false},
        {"the damage HUD", {Manager::EPE_HUD_DAMAGE}, false, false},
        {"kept for the loading screen", {Manager::EPE_GRAY_LOADING}, true, false},
    };
    for (const auto& test : kCases) {
        PostScene scene;
        // Set before the frame, since BeginFrame decides about the targets.
        Manager::SetKeepFlag(test.keep);
        scene.run(test.enabled, {Manager::kWholeChain});
        // The flag is process-wide and would spill into the next case. Clearing it does not undo
        // what the frame decided, because this scene has a manager of its own and not the
        // process-wide one.
        Manager::SetKeepFlag(false);
        for (const int32_t index : {Manager::ET_FULL_0, Manager::ET_FULL_1, Manager::ET_SMALL_2, Manager::ET_SMALL_3}) {
            ASSERT_TRUE(scene.postEffects.GetTarget(index).renderTarget) << test.name << " target " << index;
            EXPECT_EQ(scene.postEffects.GetTarget(index).renderTarget->isReadWithinFrameOnly(), test.withinFrame)
                << test.name << " target " << index;
        }
        // Small target 1 and the colour-grading target must answer false in every case, even in
        // those where the other four answer true.
        for (const int32_t index : {Manager::ET_SMALL_1, Manager::ET_COLOR_GRADING}) {
            ASSERT_TRUE(scene.postEffects.GetTarget(index).renderTarget) << test.name << " target " << index;
            EXPECT_FALSE(scene.postEffects.GetTarget(index).renderTarget->isReadWithinFrameOnly())
                << test.name << " target " << index;
        }
    }

    // The flash switched off again: the next frame's chain reads only its own frame.
    PostScene scene;
    // A frame with the flash, so that the targets are held first. The run does not switch the
    // flash off again, hence the explicit call after it.
    scene.run({Manager::EPE_FLASH}, {Manager::kWholeChain});
    scene.postEffects.DisableEffect(Manager::EPE_FLASH);
    scene.run({Manager::EPE_DEPTH_OF_FIELD}, {Manager::kWholeChain});
    // The decision is made anew for each frame and does not stick to the target.
    EXPECT_TRUE(scene.postEffects.GetTarget(Manager::ET_FULL_0).renderTarget->isReadWithinFrameOnly());
}

// The keep flag set between frames holds the process-wide manager's targets at once: a frame drawn before the
// next BeginFrame (the rest of the level's frame) keeps its picture for the loading screen.
TEST(PostEffectTargets, TheKeepFlagHoldsTheTargetsPicturesFromTheMomentItIsSet) {
    vesk::test::ScopedFrameEngine engine;
    Ptr<RecordingPostDriver> driver(new RecordingPostDriver);
    Ptr<CVeskSceneManager> manager(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
    // This test needs the process-wide instance, since that is the one SetKeepFlag reaches; a
    // manager of the test's own would not react until its next BeginFrame.
    Manager* postEffects = Manager::GetInstance(manager.get());
    ASSERT_NE(postEffects, nullptr);
    postEffects->EnableEffect(Manager::EPE_DEPTH_OF_FIELD);
    postEffects->BeginFrame();
    // A reference into the manager, valid until Release below destroys it.
    const Ptr<vantor::video::IRenderTarget>& scene = postEffects->GetTarget(Manager::ET_FULL_0).renderTarget;
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->isReadWithinFrameOnly());
    // Set in the middle of a frame, between BeginFrame and RunChain: the target has to change its
    // answer without waiting for another BeginFrame.
    Manager::SetKeepFlag(true);
    EXPECT_FALSE(scene->isReadWithinFrameOnly());
    // Completes the frame, so the pushed target is off the stack before the manager goes.
    postEffects->RunChain(Manager::kWholeChain);
    // Must come before Release, which keeps the manager alive while the flag is set and would
    // leave it to the tests that follow.
    Manager::SetKeepFlag(false);
    Manager::Release();
    EXPECT_EQ(Manager::FindInstance(), nullptr);
}

TEST(PostEffectInstance, TheKeepFlagHoldsTheManagerForTheLoadingScreen) {
    vesk::test::ScopedFrameEngine engine;
    Ptr<RecordingPostDriver> driver(new RecordingPostDriver);
    Ptr<CVeskSceneManager> manager(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
    HudObjectHost host;
    // The repel template is the one the level cannot make, so its effect gets no object while the
    // others do.
    host.missingTemplate = Manager::kHudRepelTemplate;

    // With an external display attached the manager is made at 1280 x 720.
    ASSERT_TRUE(driver->attachScreen(1, {640, 480}));
    Manager* first = Manager::GetInstance(manager.get());
    ASSERT_NE(first, nullptr);
    // The size comes from the mere presence of the display, not from its 640 x 480. The small
    // targets are half of it, as after any Setup.
    EXPECT_EQ(first->GetSize(), vantor::core::dimension2d<int32_t>(1280, 720));
    EXPECT_EQ(first->GetSmallSize(), vantor::core::dimension2d<int32_t>(640, 360));
    EXPECT_EQ(Manager::GetInstance(manager.get()), first);
    first->SetupHudEffects(nullptr);
    auto* damage = static_cast<CPostEffectHudModel*>(first->GetEffect(Manager::EPE_HUD_DAMAGE));
    auto* repel = static_cast<CPostEffectHudModel*>(first->GetEffect(Manager::EPE_HUD_REPEL));
    EXPECT_TRUE(damage->HasHudObject());
    EXPECT_EQ(damage->GetHudObjectHandle(), static_cast<uint64_t>(Manager::kHudDamageTemplate));
    EXPECT_FALSE(repel->HasHudObject()) << "a template the level cannot make leaves the effect without an object";
    // Two nodes for the HUD effects other than repel. They hang under the scene root from the
    // start but stay hidden until their effect is used.
    ASSERT_EQ(host.objects.size(), 2u);
    EXPECT_EQ(host.objects[1]->getParent(), manager->GetGlobalRoot());
    EXPECT_FALSE(host.objects[1]->isVisible());

    // Left enabled on purpose: the check after Release shows that the manager kept its state and
    // was not made anew.
    first->EnableEffect(Manager::EPE_GRAY_LOADING);
    Manager::SetKeepFlag(true);
    // The loading screen runs the chain over the last image: a DOF in it leaves the keep flag alone.
    first->EnableEffect(Manager::EPE_DOF);
    first->BeginFrame();
    first->RunChain(Manager::kWholeChain);
    first->DisableEffect(Manager::EPE_DOF);
    EXPECT_TRUE(Manager::GetKeepFlag());
    Manager::Release();
    // With the flag set Release lets go of the HUD objects, which belong to the level that ends,
    // and leaves the rest of the manager standing.
    ASSERT_EQ(Manager::FindInstance(), first);
    EXPECT_TRUE(first->IsEffectEnabled(Manager::EPE_GRAY_LOADING));
    EXPECT_FALSE(damage->HasHudObject()) << "the HUD objects are forgotten";
    EXPECT_EQ(host.objects[1]->getParent(), manager->GetGlobalRoot()) << "and left to the level";

    // Fetching the manager again ends the loading phase: the same instance comes back and the flag
    // is cleared, so the next Release destroys it.
    EXPECT_EQ(Manager::GetInstance(manager.get()), first);
    EXPECT_FALSE(Manager::GetKeepFlag());
    // The effects forgot their objects, so the host makes new ones; the first of them is
    // objects[2], after the two of the earlier setup.
    first->SetupHudEffects(nullptr);
    Manager::Release();
    EXPECT_EQ(Manager::FindInstance(), nullptr);
    EXPECT_EQ(host.objects[2]->getParent(), nullptr) << "a destroyed effect takes its node out of the scene";
    // The one reference left is the host's own list.
    EXPECT_EQ(host.objects[2]->getReferenceCount(), 1) << "the object stays the level's";
}

// --- The checkpoint block ---------------------------------------------------------------------------

std::vector<uint8_t> bytesOf(CDataStream& stream) {
    // Copies everything from the start up to the stream's size, whatever the current position is.
    // The size is the number of bytes written, not the 64 or 256 the stream was created with.
    return {reinterpret_cast<const uint8_t*>(stream.GetData()),
            reinterpret_cast<const uint8_t*>(stream.GetData()) + stream.GetSize()};
}

// A DOF with "fFocus" (parameter id 0), enabled, whose focus animates from 2 to 4 over 1 s.
std::unique_ptr<CPostEffectDOF> makeSavedDof(float from) {
    // The material goes in before the animation, because the name "fFocus" is stored as the id the
    // material gives it, here 0.
    auto dof = std::make_unique<CPostEffectDOF>(nullptr);
    dof->SetMaterial(makeParameterMaterial({{"fFocus", vantor::video::ESPVT_FLOAT}}));
    dof->AnimateParameter("fFocus", from, 4.0f, 1.0f);
    dof->SetEnabled(true);
    return dof;
}

TEST(PostEffectCheckpoint, TheBlockHoldsALengthAndTheEffectsBytesPerSlot) {
    vesk::test::ScopedFrameEngine engine;
    Manager postEffects;
    // Slot 1 is left empty between two used ones, to show that a missing effect still takes up its
    // length word.
    postEffects.SetEffect(0, std::make_unique<CPostEffect>());
    postEffects.SetEffect(2, makeSavedDof(2.0f));
    CDataStream stream(64);
    EXPECT_EQ(postEffects.Save(stream), 1);
    // Slot 0: length 1, byte 0 (not persistent). Slot 1: no effect, length 0. Slot 2: length 3 + 2 x 20, the
    // persistent byte, enabled, two entries: fFocus (id 0) from 2 to 4 over 1 s, and the blur step (1001) at 1.
    std::vector<uint8_t> expected = {0,    0,    0,    1,    0, 0,    0,    0, 0, 0, 0, 0, 43, 1,    1,    2, 0, 0, 0,
                                     0,    0x40, 0,    0,    0, 0x40, 0x80, 0, 0, 0, 0, 0, 0,  0x3F, 0x80, 0, 0, 0, 0,
                                     0x03, 0xE9, 0x3F, 0x80, 0, 0,    0,    0, 0, 0, 0, 0, 0,  0,    0,    0, 0, 0};
    // The slots after the third are empty, and each adds a length of four zero bytes.
    expected.resize(expected.size() + 4 * (Manager::kEffectCount - 3), 0);
    EXPECT_EQ(bytesOf(stream), expected);
}

TEST(PostEffectCheckpoint, LoadSkipsBlocksByTheirLengthWhateverTheEffectRead) {
    vesk::test::ScopedFrameEngine engine;
    Manager saved;
    // The two effects start from different values, 2 and 3, so a block that ends up in the wrong
    // slot can be told from the right one.
    saved.SetEffect(Manager::EPE_DOF, makeSavedDof(2.0f));
    saved.SetEffect(13, makeSavedDof(3.0f));
    CDataStream stream(256);
    saved.Save(stream);
    const std::vector<uint8_t> block = bytesOf(stream);

    // Reads where the first animation starts, which is the focus. The -1 for a missing effect is
    // not among the values used here.
    const auto focusFrom = [](const Manager& manager, int32_t id) {
        const CPostEffect* effect = manager.GetEffect(id);
        return effect != nullptr ? effect->GetAnimations().at(0).from : -1.0f;
    };
    // The bytes are taken by value, so the stream reads from a copy that lives until Load has
    // returned. Load must return 1 even for the damaged blocks, and what was loaded therefore has
    // to be judged by the effects' values.
    const auto load = [](Manager& manager, std::vector<uint8_t> bytes) {
        CDataStream reading(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
        EXPECT_EQ(manager.Load(reading), 1);
    };
    {
        // Saved with the DOF, loaded where it does not exist: its block is skipped and slot 13 still loads.
        Manager here;
        // The 0.5 is in none of the saved blocks: finding it later means the slot was not loaded,
        // and finding 3 means it was.
        here.SetEffect(13, makeSavedDof(0.5f));
        load(here, block);
        EXPECT_EQ(focusFrom(here, 13), 3.0f);
        EXPECT_TRUE(here.IsEffectEnabled(13));
    }
    // Slot 9's length lies at 9 x 4; its block is 43 bytes.
    constexpr std::size_t kDofLength = 9 * 4;
    {
        // A block longer than what the effect reads: the next block is read from where the length says.
        std::vector<uint8_t> padded = block;
        // The length's lowest byte is its last one, so this makes it 46. The three extra bytes go
        // in after the 43 real ones, at 36 + 4 + 43 = 83, and slot 13 loads correctly only if they
        // are skipped.
        padded[kDofLength + 3] = 43 + 3;
        padded.insert(padded.begin() + kDofLength + 4 + 43, {7, 7, 7});
        Manager here;
        here.SetEffect(Manager::EPE_DOF, makeSavedDof(0.5f));
        here.SetEffect(13, makeSavedDof(0.5f));
        load(here, padded);
        EXPECT_EQ(focusFrom(here, Manager::EPE_DOF), 2.0f);
        EXPECT_EQ(focusFrom(here, 13), 3.0f);
    }
    {
        // A block cut short inside the DOF's entries changes nothing of it, and the load goes on.
        std::vector<uint8_t> shortened = block;
        // Ten bytes are the three leading ones and 7 of the first entry's 20. The other 33 are
        // taken out of the stream, so that the length and the data agree and the following slots
        // stay in step.
        shortened[kDofLength + 3] = 10;
        shortened.erase(shortened.begin() + kDofLength + 4 + 10, shortened.begin() + kDofLength + 4 + 43);
        Manager here;
        here.SetEffect(Manager::EPE_DOF, makeSavedDof(0.5f));
        here.SetEffect(13, makeSavedDof(0.5f));
        load(here, shortened);
        // The focus keeps its 0.5: the effect takes over nothing from entries it cannot read
        // completely, and it does not read on into the next slot's bytes.
        EXPECT_EQ(focusFrom(here, Manager::EPE_DOF), 0.5f);
        EXPECT_EQ(focusFrom(here, 13), 3.0f);
    }
    {
        // A length past the end of the stream stops the load: later effects are untouched.
        std::vector<uint8_t> overlong = block;
        // This is the highest byte of the length, so 43 becomes 0x7F00002B, far beyond the
        // stream's end. There is no telling where the next block starts, and slot 13 keeps its old
        // value although its own bytes are intact.
        overlong[kDofLength] = 0x7F;
        Manager here;
        here.SetEffect(Manager::EPE_DOF, makeSavedDof(0.5f));
        here.SetEffect(13, makeSavedDof(0.5f));
        load(here, overlong);
        EXPECT_EQ(focusFrom(here, Manager::EPE_DOF), 0.5f);
        EXPECT_EQ(focusFrom(here, 13), 0.5f);
    }
}

} // namespace

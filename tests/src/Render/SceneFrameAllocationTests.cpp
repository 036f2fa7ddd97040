// A steady frame of the game's scene manager allocates nothing: its lists keep their capacity from frame to
// frame, sorts work in place and the light parameters are filled without temporary storage; the post-effect
// chain reuses its targets, quad and materials.
//
// Allocations are counted at the engine's allocation hook (tests/support/AllocationCounter.h); builds that
// send every allocation to the system heap bypass that hook, and there the test is skipped.
#include "SceneFrameTestScene.h"
#include "tests/src/Render/PostEffectTestDriver.h"

#include "tests/support/AllocationCounter.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using vantor::Ptr;
using namespace vesk::test;

TEST(SceneFrameAllocation, ASteadyFrameAllocatesNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    ScopedFrameEngine engine;
    FrameScene scene;
    LoggingFrameHost host(scene.log);
    LoggingPostEffects postEffects(scene.log);
    host.postEffects = &postEffects;
    LoggingTrails trails(scene.log);
    scene.driver->lightLimit = 2;
    // Lit solid entries of two materials, transparent ones, foreground and screen-copy objects, ground layers
    // with a shadow plane, dynamic lights beyond the driver's limit and lights chosen per node.
    const Ptr<vantor::video::CMaterial> litA = makeLitMaterial();
    const Ptr<vantor::video::CMaterial> litB = makeLitMaterial();
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(i % 5) - 2.0f;
        scene.add("solid", 4, std::nullopt, {x, 0, 5.0f + i})->material = i % 2 == 0 ? litA : litB;
        scene.add("transparent", 9, std::nullopt, {x, 1, 5.0f + i})->sortKey = i % 3;
    }
    for (int i = 0; i < 4; ++i) {
        scene.add("dynamic light", 1, 0x10, {0, 0, 3.0f + i});
        const Ptr<vantor::scene::CLightSceneNode> light(
            new vantor::scene::CLightSceneNode(-1, {static_cast<float>(i), 2, 6}, {1, 1, 1, 1}, 3));
        scene.manager->GetGlobalRoot()->addChild(light);
    }
    scene.add("weapon", 4, 0x01)->material = litA;
    scene.add("distortion", 9, 0x22);
    for (int i = 0; i < 3; ++i) {
        scene.add("ground", 4, 0x80)->sortKey = 3 - i;
    }
    scene.add("plane", 4, 0x40);
    scene.manager->GetGlobalRoot()->updateAbsolutePositionTree(true);

    for (int frame = 0; frame < 3; ++frame) {
        scene.manager->DrawAll(nullptr, false);
    }
    scene.log.clear();
    scene.log.reserve(200);
    const std::uint64_t before = tests::CountedAllocations();
    scene.manager->DrawAll(nullptr, false);
    const std::uint64_t allocations = tests::CountedAllocations() - before;
    scene.log.clear();
    EXPECT_EQ(allocations, 0u);
}

// The chain of a frame allocates nothing either: three effects ping-pong between the full-size targets and the
// DOF blurs through the small ones.
TEST(SceneFrameAllocation, ASteadyPostEffectChainAllocatesNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    ScopedFrameEngine engine;
    const Ptr<RecordingPostDriver> driver(new RecordingPostDriver);
    driver->recording = false;
    const Ptr<CVeskSceneManager> manager(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
    CPostEffectManager postEffects;
    postEffects.Setup(manager.get(), 320, 240);
    for (const int32_t id : {0, 9, 13, 15}) {
        postEffects.EnableEffect(id);
    }
    const auto frame = [&postEffects] {
        postEffects.PrepareColorGrading();
        postEffects.BeginFrame();
        postEffects.RunChain(0);
        postEffects.RunChain(CPostEffectManager::kWholeChain);
        postEffects.Update(16);
    };
    frame();
    const std::uint64_t before = tests::CountedAllocations();
    frame();
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
}

} // namespace

// A level's teardown of the engine's particles: the shared quads go (made afresh when next asked for), and the
// systems alive beyond those older than the level are counted.
#include "Render/EngineParticles.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include "bkf/Globals.h"

#include <gtest/gtest.h>

namespace {

using vantor::collada::IParticleSystemSceneNode;
using vantor::ps::PSManager;

TEST(EngineParticlesTest, ALevelsTeardownDropsTheSharedQuadsAndCountsTheSystemsThatOutliveIt) {
    bkf::GetGlobals()->threadRegistry.InitMainThread();
    PSManager& manager = PSManager::getInstance();
    manager.resetForTests();
    IParticleSystemSceneNode::clearSharedRenderData();
    const vantor::Ptr<vantor::video::CNullDriver> driver = new vantor::video::CNullDriver(nullptr, {64, 64});
    constexpr uint32_t kMask = 1u << vantor::video::EVA_POSITION | 1u << vantor::video::EVA_COLOR0;

    // A system of an older scene (the front end's) is no concern of the level's.
    auto* older = manager.createPSystem(true, false);
    const std::size_t before = LiveEngineParticleSystems();
    EXPECT_EQ(before, 1u);
    const auto quad = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kMask);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(IParticleSystemSceneNode::getDefaultQuad(driver.get(), kMask), quad) << "shared";

    auto* gnps = manager.createGNPSSystem(true, false);
    auto* p = manager.createPSystem(true, false);
    EXPECT_EQ(ReleaseLevelEngineParticles(before), 2u);
    const auto remade = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kMask);
    EXPECT_NE(remade, quad) << "the shared quad was dropped and made again";

    manager.destroySystem(gnps);
    manager.destroySystem(p);
    EXPECT_EQ(ReleaseLevelEngineParticles(before), 0u);
    manager.destroySystem(older);
    EXPECT_EQ(LiveEngineParticleSystems(), 0u);
    IParticleSystemSceneNode::clearSharedRenderData();
    manager.resetForTests();
}

} // namespace

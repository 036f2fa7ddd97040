/*
 * Counts live engine particle systems, so a count from before a level can be compared with the one
 * after its teardown.
 */
#include "Render/EngineParticles.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"

#include "bkf/DebugOutput.h"

std::size_t LiveEngineParticleSystems() {
    const vantor::ps::PSManager& manager = vantor::ps::PSManager::getInstance();
    return manager.gnpsSystems().size() + manager.pSystems().size();
}

std::size_t ReleaseLevelEngineParticles(std::size_t before) {
    vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
    const std::size_t alive = LiveEngineParticleSystems();
    // The counts are unsigned: with 3 alive and 5 before, plain subtraction would wrap, so this
    // gives 0.
    const std::size_t outlived = alive > before ? alive - before : 0;
    if (outlived > 0) {
        bkf::Printf("[level] %zu engine particle systems outlived the level", outlived);
    }
    return outlived;
}

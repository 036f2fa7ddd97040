#include "vantor/video/IBatchDriver.h"

#include "vantor/video/IShaderManager.h"

namespace vantor::video {

namespace {

core::dimension2d<int> screenSizeOf(const IVideoDriver& driver) {
    const IFramebuffer* screen = driver.getScreenFramebuffer(0);
    return screen != nullptr ? screen->getSize() : core::dimension2d<int>();
}

} // namespace

IBatchDriver::IBatchDriver(IVideoDriver& parent)
    : CNullDriver(parent.getDevice(), screenSizeOf(parent)), m_parent(parent) {
    shareParentResources(parent);
    // Unlike the null driver, a batch driver draws immediate geometry and gathers batches of its own.
    createScratchObjects();
}

IBatchDriver::~IBatchDriver() {
    // The policies' batch materials tell this driver they go: they go while it is whole.
    releaseBatchingObjects();
    m_policies.clear();
}

Ptr<CBatchingPolicy> IBatchDriver::getBatchingPolicy(IShader& shader) {
    for (const SShaderPolicy& entry : m_policies) {
        if (entry.shader.get() == &shader) {
            return entry.policy;
        }
    }
    IShaderManager* manager = shader.getDriver() != nullptr ? shader.getDriver()->getShaderManager() : nullptr;
    Ptr<CBatchingPolicy> policy = manager != nullptr ? manager->createBatchInfo(shader) : nullptr;
    if (policy) {
        m_policies.push_back({Ptr<IShader>(&shader), policy});
    }
    return policy;
}

} // namespace vantor::video

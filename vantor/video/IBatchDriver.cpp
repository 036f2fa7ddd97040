#include "vantor/video/IBatchDriver.h"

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

IBatchDriver::~IBatchDriver() = default;

} // namespace vantor::video

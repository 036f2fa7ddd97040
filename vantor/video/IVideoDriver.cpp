#include "vantor/video/IVideoDriver.h"

#include "bkf/Clock.h"

#include <cmath>

namespace vantor::video {

bool IVideoDriver::beginScene(int screen) {
    if (screen < 0 || !hasScreen(screen)) {
        return false;
    }
    m_inScene = true;
    m_currentScreen = screen;
    return true;
}

bool IVideoDriver::endScene() {
    SFrameStatistics& statistics = m_statistics[m_currentScreen];
    const uint64_t now = bkf::GetMilliseconds();
    ++statistics.framesSinceSample;
    const auto elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(statistics.lastSampleTime);
    if (elapsed >= 1500) {
        const float inverse = 1.0f / static_cast<float>(elapsed);
        statistics.framesPerSecond =
            static_cast<uint32_t>(std::ceil(static_cast<float>(statistics.framesSinceSample * 1000) * inverse));
        statistics.framesSinceSample = 0;
        statistics.lastSampleTime = now;
    }
    m_inScene = false;
    return true;
}

void IVideoDriver::pushRenderTarget(const Ptr<IRenderTarget>& target) {
    if (target == nullptr) {
        return;
    }
    m_renderTargets.push_back(target);
    target->bind();
}

Ptr<IRenderTarget> IVideoDriver::popRenderTarget() {
    if (m_renderTargets.empty()) {
        return nullptr;
    }
    Ptr<IRenderTarget> top = m_renderTargets.back();
    if (m_renderTargets.size() >= 2) {
        top->unbind();
        m_renderTargets.pop_back();
        m_renderTargets.back()->bind();
    }
    return top;
}

IRenderTarget* IVideoDriver::getCurrentRenderTarget() const {
    return m_renderTargets.empty() ? nullptr : m_renderTargets.back().get();
}

void IVideoDriver::setScreenRenderTarget(const Ptr<IRenderTarget>& framebuffer) {
    if (m_renderTargets.empty() && framebuffer != nullptr) {
        m_renderTargets.push_back(framebuffer);
    }
}

bool IVideoDriver::attachScreen(int screen, int32_t width, int32_t height) {
    if (screen != 1 || width <= 0 || height <= 0 || hasScreen(1)) {
        return false;
    }
    m_externalScreen = {width, height};
    return true;
}

int IVideoDriver::detachScreen(int screen) {
    if (screen == 1) {
        m_externalScreen = {};
        m_statistics[1] = SFrameStatistics{};
        if (m_currentScreen == 1) {
            m_currentScreen = 0;
        }
    }
    return 0;
}

bool IVideoDriver::hasScreen(int screen) const {
    if (screen == 0) {
        return true;
    }
    return screen == 1 && m_externalScreen.width > 0 && m_externalScreen.height > 0;
}

uint32_t IVideoDriver::getFPS(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_statistics[screen].framesPerSecond : 0;
}

void IVideoDriver::setClearColor(uint32_t argb) {
    if (argb != m_clearColor) {
        m_clearColor = argb;
        m_clearStateDirty = true;
    }
}

uint32_t IVideoDriver::enableFeatures(uint32_t mask, bool enable) {
    const uint32_t before = m_features;
    m_features = enable ? m_features | (mask & m_supportedFeatures) : m_features & ~mask;
    return before ^ m_features;
}

} // namespace vantor::video

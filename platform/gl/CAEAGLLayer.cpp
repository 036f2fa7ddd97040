#include "platform/gl/CAEAGLLayer.h"

#include <cstdio>

namespace platform::gl {

CAEAGLLayer::CAEAGLLayer(float boundsWidth, float boundsHeight, float contentsScale)
    : m_boundsWidth(boundsWidth), m_boundsHeight(boundsHeight), m_contentsScale(contentsScale) {}

void CAEAGLLayer::setBounds(float width, float height) {
    m_boundsWidth = width;
    m_boundsHeight = height;
}

void CAEAGLLayer::setContentsScale(float scale) {
    m_contentsScale = scale;
}

int CAEAGLLayer::pixelWidth() const {
    return static_cast<int>(m_boundsWidth * m_contentsScale);
}

int CAEAGLLayer::pixelHeight() const {
    return static_cast<int>(m_boundsHeight * m_contentsScale);
}

void CAEAGLLayer::captureNextPresent(const std::string& pngPath) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_captureNext = pngPath;
}

void CAEAGLLayer::setFrameOutputDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_outputDirectory = directory;
}

std::string CAEAGLLayer::onPresent() {
    const int frame = m_presentedFrames.fetch_add(1, std::memory_order_acq_rel) + 1;
    std::lock_guard<std::mutex> hold(m_outputLock);
    if (!m_captureNext.empty()) {
        std::string path;
        path.swap(m_captureNext);
        return path;
    }
    if (!m_outputDirectory.empty()) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
        return m_outputDirectory + name;
    }
    return {};
}

void CAEAGLLayer::setFrameObserver(FrameObserver observer) {
    std::lock_guard<std::mutex> hold(m_observerLock);
    m_frameObserver = std::move(observer);
}

bool CAEAGLLayer::hasFrameObserver() const {
    std::lock_guard<std::mutex> hold(m_observerLock);
    return static_cast<bool>(m_frameObserver);
}

void CAEAGLLayer::deliverFrame(int width, int height, const std::vector<uint8_t>& bottomUpRgba) {
    std::lock_guard<std::mutex> hold(m_observerLock);
    if (m_frameObserver) {
        m_frameObserver(width, height, bottomUpRgba);
    }
}

} // namespace platform::gl

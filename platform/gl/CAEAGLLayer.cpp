/*
 * Counts presented frames and sends each one to the outputs that want it. A present takes two
 * steps: onPresent files the frame under a number and collects the files due, then the context
 * reads the pixels back and hands them to writeFrame, or calls frameUnreadable. writeFrame gives
 * the observer the frame as read, and only then makes the opaque, turned and overlaid image for
 * the PNG files. m_outputLock guards the counter, requests, folder and failure handler,
 * m_observerLock the observer and overlay; no method here takes one while holding the other.
 */
#include "platform/gl/CAEAGLLayer.h"

#include "platform/gl/FrameTurn.h"
#include "platform/gl/PngFrameWriter.h"

#include <algorithm>
#include <cinttypes>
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

// The cast drops the fraction: a width of 100.5 at a scale of 1.5 is 150.75, which gives 150
// pixels.
int CAEAGLLayer::pixelWidth() const {
    return static_cast<int>(m_boundsWidth * m_contentsScale);
}

int CAEAGLLayer::pixelHeight() const {
    return static_cast<int>(m_boundsHeight * m_contentsScale);
}

void CAEAGLLayer::setFrameCounter(FrameCounter counter) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_frameCounter = std::move(counter);
}

void CAEAGLLayer::requestPicture(const std::string& pngPath, uint64_t frame) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_pictures.push_back({pngPath, frame});
}

bool CAEAGLLayer::picturePending() const {
    std::lock_guard<std::mutex> hold(m_outputLock);
    return !m_pictures.empty();
}

std::vector<CAEAGLLayer::PendingPicture> CAEAGLLayer::pendingPictures() const {
    std::lock_guard<std::mutex> hold(m_outputLock);
    return m_pictures;
}

void CAEAGLLayer::setFrameOutputDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_outputDirectory = directory;
}

void CAEAGLLayer::setOutputFailureHandler(OutputFailureHandler handler) {
    std::lock_guard<std::mutex> hold(m_outputLock);
    m_failureHandler = std::move(handler);
}

CAEAGLLayer::PresentOutputs CAEAGLLayer::onPresent() {
    // fetch_add returns the count before this present, so without a counter the first frame is
    // filed under 0 and the second under 1.
    const int presentsBefore = m_presentedFrames.fetch_add(1, std::memory_order_acq_rel);
    PresentOutputs outputs;
    outputs.observed = hasFrameObserver();
    std::lock_guard<std::mutex> hold(m_outputLock);
    // The counter runs with m_outputLock held, so it must not call a method of this layer that
    // takes the same lock, such as picturePending.
    outputs.frame = m_frameCounter ? m_frameCounter() : static_cast<uint64_t>(presentsBefore);
    // Moves the requests that are due behind those still waiting, each part in the order of
    // asking. With requests for 5, 9 and 2 at frame 5, 9 stays in front and 5 and 2 are taken.
    const auto due = std::stable_partition(m_pictures.begin(), m_pictures.end(),
                                           [&](const PendingPicture& picture) { return picture.frame > outputs.frame; });
    for (auto picture = due; picture != m_pictures.end(); ++picture) {
        outputs.files.push_back(picture->path);
    }
    m_pictures.erase(due, m_pictures.end());
    if (!m_outputDirectory.empty()) {
        // Five digits are a minimum: frame 42 gives "/frame-00042.png", and even a 20-digit number
        // needs only 32 characters with the terminator.
        char name[40];
        std::snprintf(name, sizeof(name), "/frame-%05" PRIu64 ".png", outputs.frame);
        outputs.files.push_back(m_outputDirectory + name);
    }
    return outputs;
}

bool CAEAGLLayer::drawsComingFrame() const {
    if (m_drawsUnseenFrames.load(std::memory_order_acquire) || hasFrameObserver()) {
        return true;
    }
    // The same rule as onPresent's: the coming present is filed under the number the counter gives now.
    std::lock_guard<std::mutex> hold(m_outputLock);
    if (!m_outputDirectory.empty()) {
        return true;
    }
    const uint64_t frame =
        m_frameCounter ? m_frameCounter() : static_cast<uint64_t>(m_presentedFrames.load(std::memory_order_acquire));
    // The exact opposite of the partition test in onPresent. The two must change together, or a
    // frame could go undrawn and then be written to a picture.
    return std::any_of(m_pictures.begin(), m_pictures.end(),
                       [&](const PendingPicture& picture) { return picture.frame <= frame; });
}

CAEAGLLayer::FrameImage CAEAGLLayer::imageToWrite(FrameImage frame) const {
    // An opaque layer shows its colours whatever alpha the drawing left in the renderbuffer.
    if (m_opaque) {
        MakeOpaque(frame.bottomUpRgba);
    }
    const int orientation = shownOrientation();
    // Any other value, 1 included, leaves the frame as the buffer holds it.
    if (orientation == 2 || orientation == 3 || orientation == 4) {
        FrameImage turned;
        turned.bottomUpRgba =
            TurnFrame(frame.bottomUpRgba, frame.width, frame.height, orientation, false, turned.width, turned.height);
        return turned;
    }
    return frame;
}

void CAEAGLLayer::writeFrame(const PresentOutputs& outputs, FrameImage frame) {
    // The observer comes first because the frame is moved away below. deliverFrame looks for the
    // observer again, since it may have been removed after onPresent.
    if (outputs.observed) {
        deliverFrame(frame.width, frame.height, frame.bottomUpRgba);
    }
    if (outputs.files.empty()) {
        return;
    }
    FrameImage image = imageToWrite(std::move(frame));
    // The overlay is copied out and run without the lock, so it may itself call methods that take
    // m_observerLock.
    ImageOverlay overlay;
    {
        std::lock_guard<std::mutex> hold(m_observerLock);
        overlay = m_imageOverlay;
    }
    if (overlay) {
        overlay(image);
    }
    for (const std::string& file : outputs.files) {
        std::string reason;
        // A file that fails is reported and the loop goes on, so the other files still get the
        // frame.
        if (!WriteFramePng(file.c_str(), image.width, image.height, image.bottomUpRgba.data(), reason)) {
            reportFailure("the frame " + std::to_string(outputs.frame) + " cannot be written to " + file + ": " +
                          reason);
        }
    }
}

void CAEAGLLayer::frameUnreadable(const PresentOutputs& outputs) {
    for (const std::string& file : outputs.files) {
        reportFailure("the frame " + std::to_string(outputs.frame) + " cannot be written to " + file +
                      ": it cannot be read back");
    }
}

void CAEAGLLayer::reportFailure(const std::string& message) {
    // The handler is copied out and called unlocked, so it may call methods that take
    // m_outputLock.
    OutputFailureHandler handler;
    {
        std::lock_guard<std::mutex> hold(m_outputLock);
        handler = m_failureHandler;
    }
    if (handler) {
        handler(message);
    } else {
        std::fprintf(stderr, "platform/gl: %s\n", message.c_str());
    }
}

void CAEAGLLayer::setImageOverlay(ImageOverlay overlay) {
    std::lock_guard<std::mutex> hold(m_observerLock);
    m_imageOverlay = std::move(overlay);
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
    // The observer runs under the lock: once setFrameObserver returns, the previous observer is no
    // longer running. In return, the observer must not set or query observers or the overlay from
    // inside its call.
    std::lock_guard<std::mutex> hold(m_observerLock);
    if (m_frameObserver) {
        m_frameObserver(width, height, bottomUpRgba);
    }
}

} // namespace platform::gl

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gl {

// Stands for the drawable layer behind an OpenGL ES view. Its size in pixels is its bounds in points
// times its contents scale; a context gives the view's colour renderbuffer storage of that size.
// Presenting that renderbuffer counts a frame on the layer and can write the frame to a PNG file.
class CAEAGLLayer {
public:
    enum class ColorFormat { RGBA8, RGB565 };

    CAEAGLLayer(float boundsWidth, float boundsHeight, float contentsScale = 1.0f);

    void setBounds(float width, float height);
    void setContentsScale(float scale);
    float boundsWidth() const { return m_boundsWidth; }
    float boundsHeight() const { return m_boundsHeight; }
    float contentsScale() const { return m_contentsScale; }
    int pixelWidth() const;
    int pixelHeight() const;

    void setColorFormat(ColorFormat format) { m_colorFormat = format; }
    ColorFormat colorFormat() const { return m_colorFormat; }
    void setRetainedBacking(bool retained) { m_retainedBacking = retained; }
    bool retainedBacking() const { return m_retainedBacking; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isOpaque() const { return m_opaque; }

    int presentedFrameCount() const { return m_presentedFrames.load(std::memory_order_acquire); }

    // The next present writes its frame to this PNG file (the request is then used up).
    void captureNextPresent(const std::string& pngPath);
    // Every present writes its frame as "frame-NNNNN.png" into this directory; empty switches it off.
    void setFrameOutputDirectory(const std::string& directory);

    // Called by the context that presents this layer's renderbuffer: counts the frame and answers
    // the file the frame must be written to, or an empty text.
    std::string onPresent();

    // Hears every presented frame's pixels (RGBA, bottom row first), on the presenting thread: a desktop
    // window shows them. An empty function stops it. Safe from any thread.
    using FrameObserver = std::function<void(int width, int height, const std::vector<uint8_t>& bottomUpRgba)>;
    void setFrameObserver(FrameObserver observer);
    bool hasFrameObserver() const;
    void deliverFrame(int width, int height, const std::vector<uint8_t>& bottomUpRgba);

private:
    float m_boundsWidth;
    float m_boundsHeight;
    float m_contentsScale;
    ColorFormat m_colorFormat = ColorFormat::RGBA8;
    bool m_retainedBacking = false;
    bool m_opaque = true;
    std::atomic<int> m_presentedFrames{0};
    std::mutex m_outputLock;
    std::string m_captureNext;
    std::string m_outputDirectory;
    mutable std::mutex m_observerLock;
    FrameObserver m_frameObserver;
};

} // namespace platform::gl

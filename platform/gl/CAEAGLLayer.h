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
// Presenting that renderbuffer counts a frame on the layer and writes the frame to every output asked for:
// a picture of one frame and the numbered files of a frame folder, both PNG files, and a frame observer.
class CAEAGLLayer {
public:
    enum class ColorFormat { RGBA8, RGB565 };

    // What one present goes to: the number it is filed under, the files it is written to and whether an
    // observer hears it.
    struct PresentOutputs {
        uint64_t frame = 0;
        std::vector<std::string> files;
        bool observed = false;
        bool wanted() const { return observed || !files.empty(); }
    };

    // A frame as it is written: RGBA, 8 bits a channel, bottom row first.
    struct FrameImage {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bottomUpRgba;
    };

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

    // The number a present is filed under, asked at each present: the program's frames run before it. Without
    // one, the presents counted before it.
    using FrameCounter = std::function<uint64_t()>;
    void setFrameCounter(FrameCounter counter);
    // The first present filed under this frame number or a later one is written to this PNG file, once. Each
    // request stands on its own: a run may ask for the pictures of several frames.
    void requestPicture(const std::string& pngPath, uint64_t frame);
    // A picture asked for and not written yet: its file and its frame.
    struct PendingPicture {
        std::string path;
        uint64_t frame = 0;
    };
    // Whether a picture asked for is still to be written, and which ones are.
    bool picturePending() const;
    std::vector<PendingPicture> pendingPictures() const;
    // Every present is written as "frame-NNNNN.png" (the number it is filed under) into this folder; an empty
    // name switches it off.
    void setFrameOutputDirectory(const std::string& directory);
    // How the files show a frame: turned as the interface stands (1 portrait, as the buffer holds it; 2 upside
    // down; 3 and 4 the two landscapes, width and height swapped), as the user holding the device sees the screen.
    // The observer hears the frame unturned. Safe from any thread.
    void setShownOrientation(int orientation) { m_shownOrientation.store(orientation, std::memory_order_release); }
    int shownOrientation() const { return m_shownOrientation.load(std::memory_order_acquire); }
    // Hears a file that could not be written, with the reason, on the presenting thread.
    using OutputFailureHandler = std::function<void(const std::string& message)>;
    void setOutputFailureHandler(OutputFailureHandler handler);

    // A layer that does not draw unseen frames lets its contexts leave out the draws of a frame whose present
    // goes to no output (no picture due, no frame folder, no observer): the frame costs no rasterising, and
    // the frames that are written are drawn as ever. On by default.
    void setDrawsUnseenFrames(bool draws) { m_drawsUnseenFrames.store(draws, std::memory_order_release); }
    // True when the coming present goes to an output or the layer draws unseen frames.
    bool drawsComingFrame() const;

    // Called by the context that presents this layer's renderbuffer: counts the frame and answers what it
    // goes to. When that is wanted, the context reads the frame back and hands it to writeFrame, or reports
    // with frameUnreadable that it could not.
    PresentOutputs onPresent();
    void writeFrame(const PresentOutputs& outputs, FrameImage frame);
    void frameUnreadable(const PresentOutputs& outputs);

    // Hears every presented frame's pixels (RGBA, bottom row first), on the presenting thread: a desktop
    // window shows them. An empty function stops it. Safe from any thread.
    using FrameObserver = std::function<void(int width, int height, const std::vector<uint8_t>& bottomUpRgba)>;
    void setFrameObserver(FrameObserver observer);
    bool hasFrameObserver() const;
    void deliverFrame(int width, int height, const std::vector<uint8_t>& bottomUpRgba);

    // Paints over the image the files get, once it is upright (what the platform shows above the drawing, such as
    // an alert), on the presenting thread. An empty function paints nothing. Safe from any thread.
    using ImageOverlay = std::function<void(FrameImage& image)>;
    void setImageOverlay(ImageOverlay overlay);

private:
    // The read-back frame made into the image that the files get: opaque as the layer shows it, turned as the
    // interface stands.
    FrameImage imageToWrite(FrameImage frame) const;
    void reportFailure(const std::string& message);

    float m_boundsWidth;
    float m_boundsHeight;
    float m_contentsScale;
    ColorFormat m_colorFormat = ColorFormat::RGBA8;
    bool m_retainedBacking = false;
    bool m_opaque = true;
    std::atomic<int> m_presentedFrames{0};
    std::atomic<int> m_shownOrientation{1};
    std::atomic<bool> m_drawsUnseenFrames{true};
    mutable std::mutex m_outputLock;
    FrameCounter m_frameCounter;
    std::vector<PendingPicture> m_pictures;
    std::string m_outputDirectory;
    OutputFailureHandler m_failureHandler;
    mutable std::mutex m_observerLock;
    FrameObserver m_frameObserver;
    ImageOverlay m_imageOverlay;
};

} // namespace platform::gl

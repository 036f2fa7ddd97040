#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/IRenderTarget.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// Bits of a driver's profile mask. The three lowest are the fixed-function (OpenGL ES 1.1) profiles.
enum E_DRIVER_PROFILE : uint32_t {
    EDP_FIXED_FUNCTION_MASK = 0x7,
    EDP_PROGRAMMABLE = 0x8,
};

// Buffer bits of clearBuffers.
enum E_CLEAR_BUFFER : uint32_t {
    ECB_COLOR = 1,
    ECB_DEPTH = 2,
    ECB_STENCIL = 4,
};

// One screen's frame statistics, sampled at most every 1500 ms.
struct SFrameStatistics {
    uint64_t lastSampleTime = 0;
    uint32_t framesPerSecond = 60;
    uint32_t framesSinceSample = 0;
};

// The engine's video driver. So far: the screen orientation, the resize of the screen render target,
// the profile query, the frame brackets, the screens (0 the device's own, 1 an external display),
// the render-target stack and the clear colour.
class IVideoDriver : public virtual IReferenceCounted {
public:
    static constexpr int kScreenCount = 2;

    // Starts a frame on that screen: false for a negative screen and for a screen of 1 or more that
    // has no size (no display attached).
    virtual bool beginScene(int screen);
    // Ends the frame and updates the current screen's statistics.
    virtual bool endScene();
    virtual bool beginScene2D() { return true; }
    virtual bool endScene2D() { return true; }
    // Presents the screen's finished frame.
    virtual bool swapBuffers(int /*screen*/) { return true; }
    // E_CLEAR_BUFFER bits.
    virtual void clearBuffers(uint32_t /*mask*/) {}

    // Orientation index 0 to 3 of the screen's render target.
    virtual void setOrientation(int orientation) { m_orientation = orientation; }
    int getOrientation() const { return m_orientation; }

    // The screen render target takes the new size.
    virtual void onResize(int32_t width, int32_t height) {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    int32_t getScreenWidth() const { return m_screenWidth; }
    int32_t getScreenHeight() const { return m_screenHeight; }

    // The rendering profiles the driver supports (E_DRIVER_PROFILE bits).
    virtual uint32_t getProfileMask() const = 0;

    // The render-target stack: the bottom entry is the current screen's framebuffer, which popping never
    // removes. Pushing binds the new target; popping unbinds the top and binds the one below.
    virtual void pushRenderTarget(const Ptr<IRenderTarget>& target);
    // The top entry; null on an empty stack.
    virtual Ptr<IRenderTarget> popRenderTarget();
    IRenderTarget* getCurrentRenderTarget() const;
    std::size_t getRenderTargetCount() const { return m_renderTargets.size(); }

    // The external display: only screen 1, a non-empty size, and only while it is not attached.
    bool attachScreen(int screen, int32_t width, int32_t height);
    // Screen 1 loses its size and its statistics; always 0.
    int detachScreen(int screen);
    // True when the screen index has a size (screen 0 always has one once the driver exists).
    bool hasScreen(int screen) const;
    int getCurrentScreen() const { return m_currentScreen; }
    bool isInScene() const { return m_inScene; }

    // Frames per second of that screen; 0 for an unknown screen.
    uint32_t getFPS(int screen) const;

    // The GL_RENDERER text the driver read when it started; empty for a driver without a context.
    const char* getRendererName() const { return m_rendererName.c_str(); }
    // Set from the device profile when its "Shaders level" is above 1; the mesh loader reads it when it
    // sets up skinned meshes (software skinning then leaves tangents and binormals alone).
    void setShaderLevelFlag(bool set) { m_shaderLevelFlag = set; }
    bool getShaderLevelFlag() const { return m_shaderLevelFlag; }

    // ARGB clear colour; a change marks the clear state dirty for the next clear.
    void setClearColor(uint32_t argb);
    uint32_t getClearColor() const { return m_clearColor; }
    bool isClearStateDirty() const { return m_clearStateDirty; }
    void markClearStateApplied() { m_clearStateDirty = false; }

protected:
    IVideoDriver(int32_t width, int32_t height) : m_screenWidth(width), m_screenHeight(height) {}

    void setRendererName(const char* name) { m_rendererName = name != nullptr ? name : ""; }
    // Puts the screen framebuffer at the bottom of an empty stack.
    void setScreenRenderTarget(const Ptr<IRenderTarget>& framebuffer);

private:
    struct SScreenSize {
        int32_t width = 0;
        int32_t height = 0;
    };

    int m_orientation = 0;
    int32_t m_screenWidth;
    int32_t m_screenHeight;
    std::vector<Ptr<IRenderTarget>> m_renderTargets;
    SScreenSize m_externalScreen;
    SFrameStatistics m_statistics[kScreenCount];
    int m_currentScreen = 0;
    bool m_inScene = false;
    uint32_t m_clearColor = 0;
    bool m_clearStateDirty = false;
    core::stringc m_rendererName;
    bool m_shaderLevelFlag = false;
};

} // namespace vantor::video

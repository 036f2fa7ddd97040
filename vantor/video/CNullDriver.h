#pragma once

#include "vantor/video/IVideoDriver.h"

namespace vantor {
class CBkfDevice;
}

namespace vantor::video {

// The driver that draws nothing: the engine runs on it without any OpenGL ES context.
class CNullDriver : public IVideoDriver {
public:
    // The screen's render target: it has the screen's size and binds nothing.
    class CScreenTarget : public IRenderTarget {
    public:
        CScreenTarget(int32_t width, int32_t height) : IRenderTarget(width, height) {}
        void bind() override {}
        void unbind() override {}
    };

    CNullDriver(int32_t width, int32_t height) : IVideoDriver(width, height) {
        setScreenRenderTarget(new CScreenTarget(width, height));
    }

    uint32_t getProfileMask() const override { return 0; }
};

// Always succeeds; the screen takes the device's surface size.
void createNullDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);

} // namespace vantor::video

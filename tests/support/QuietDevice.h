#pragma once

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <utility>

namespace tests {

// An engine device without a platform window: every window and timing operation does nothing and the
// device keeps running. Test devices derive from it and add the driver and file system they need.
class QuietDevice : public vantor::CDevice {
public:
    QuietDevice() : CDevice(vantor::SDeviceCreationParameters{}) {}
    ~QuietDevice() override { releaseMembers(); }

    void yield() override {}
    void sleep(unsigned int, bool) override {}
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool getCreationFlag() const override { return true; }
    void closeDevice() override {}
    void minimizeWindow() override {}
    bool run() override { return true; }

    // Puts another video driver in (tests that record drawing); the previous one is returned.
    vantor::Ptr<vantor::video::IVideoDriver> SwapVideoDriver(vantor::Ptr<vantor::video::IVideoDriver> driver) {
        std::swap(m_videoDriver, driver);
        return driver;
    }
};

} // namespace tests

#pragma once

#include "bkf/App.h"
#include "bkf/input/Mouse.h"
#include "vantor/CDevice.h"
#include "vantor/core/vector2d.h"
#include "vantor/gui/ICursorControl.h"

#include <cstddef>
#include <cstdint>

namespace vantor {

// The framework's resize event, queued when the main screen changes size.
struct SDeviceResizeEvent {
    uint16_t type;
    uint16_t flags;
    int32_t oldWidth;
    int32_t oldHeight;
    int32_t newWidth;
    int32_t newHeight;
};
static_assert(sizeof(SDeviceResizeEvent) == 20, "the resize record is registered with 20 bytes");
static_assert(offsetof(SDeviceResizeEvent, oldWidth) == bkf::CoreEvent::kHeaderSize);

// The engine device on the framework application: the driver the application's creation settings ask
// for, the cursor on the framework mouse, window sizes forwarded to the driver and the event queue, and
// sleeping and yielding through the framework.
class CBkfDevice : public CDevice {
public:
    static constexpr const char* kResizeEventName = "vantor::CDeviceResizeEvent";
    static constexpr const char* kPlatformVersion = "macosx - BKF";

    // The cursor follows the framework mouse's cursor 0 only; setting a position does nothing.
    class CCursorControl : public gui::ICursorControl {
    public:
        // width and height: the surface in pixels, for the relative position.
        CCursorControl(const bkf::Mouse* mouse, CBkfDevice* device, int32_t width, int32_t height)
            : m_mouse(mouse), m_device(device), m_width(width), m_height(height) {}

        void setVisible(bool /*visible*/) override {}
        bool isVisible() const override { return m_visible; }
        void setPosition(const core::vector2d<float>& position) override { setPosition(position.X, position.Y); }
        void setPosition(float x, float y) override {
            setPosition(static_cast<int>(x * static_cast<float>(m_width)),
                        static_cast<int>(y * static_cast<float>(m_height)));
        }
        void setPosition(const core::vector2d<int>& position) override { setPosition(position.X, position.Y); }
        void setPosition(int /*x*/, int /*y*/) override {}
        core::vector2d<int> getPosition() override;
        core::vector2d<float> getRelativePosition() override;
        void setReferenceRect(const core::rect<int>* /*rectangle*/) override {}

        CBkfDevice* getDevice() const { return m_device; }

    private:
        const bkf::Mouse* m_mouse;
        CBkfDevice* m_device;
        int32_t m_width;
        int32_t m_height;
        bool m_visible = true;
    };

    CBkfDevice(bkf::App& application, const SDeviceCreationParameters& parameters);
    ~CBkfDevice() override;

    void yield() override;
    void sleep(unsigned int milliseconds, bool pauseTimer) override;
    void setWindowCaption(const wchar_t* /*text*/) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool getCreationFlag() const override { return m_application.GetCreationSettings().creationFlag; }
    void closeDevice() override {}
    void minimizeWindow() override {}
    // The window-size check; always true.
    bool run() override;

    bkf::App& getApplication() const { return m_application; }
    const bkf::PlatformInfo& getPlatformInfo() const { return m_application.GetPlatformInfo(); }

    // The framework event id of the resize event; 0 before a device registered it.
    static int getResizeEventId();

private:
    void createDriver(uint32_t driverMask);

    bkf::App& m_application;
};

// The engine device for the application, or null when no video driver could be made.
Ptr<CDevice> createDevice(bkf::App& application);
Ptr<CDevice> createBkfDevice(bkf::App& application, const SDeviceCreationParameters& parameters);

} // namespace vantor

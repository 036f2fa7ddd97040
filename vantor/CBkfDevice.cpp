/*
 * Puts the engine device on a framework application and passes changes of the main window's size
 * on to the engine. The constructor builds the file system and cursor first, then the video
 * driver, and after it the 2D driver, scene manager and GUI environment, which are handed that
 * driver. If no driver results, construction ends early and createBkfDevice answers null. Later,
 * step calls run, which compares the window size with the last accepted one, tells the driver and
 * queues a resize event. That size and the event id are shared process-wide.
 */
#include "vantor/CBkfDevice.h"

#include "bkf/Thread.h"
#include "vantor/CObjectFactory.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/C2DDriver.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/CNullDriver.h"

#include <cstring>

namespace vantor {

namespace {

int g_resizeEventId = 0;

// The last main-screen size the device saw. A new device starts from 0 by 0, so its first check resizes.
int32_t g_lastWidth = 0;
int32_t g_lastHeight = 0;

// The framework's key and mouse events, which the GUI environment takes.
constexpr int kGUIEventTypes[] = {
    bkf::CoreEvent::IET_KEY_PRESSED,  bkf::CoreEvent::IET_KEY_RELEASED, bkf::CoreEvent::IET_MOUSE_BTN_DOWN,
    bkf::CoreEvent::IET_MOUSE_BTN_UP, bkf::CoreEvent::IET_MOUSE_MOVED,  bkf::CoreEvent::IET_MOUSE_WHEEL,
};
constexpr int kGUIEventPriority = 200;

// The framework orientation code as the driver's orientation index.
int driverOrientation(int32_t orientation) {
    switch (orientation) {
    case 8:
        return 1;
    case 4:
        return 3;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// The id is process-wide; an application whose event manager does not know it yet (a new application
// object) registers the type again.
void registerResizeEvent(bkf::EventManager& events) {
    // The id alone proves nothing, since another event manager may have given the same number to a
    // different type; so the name is compared too.
    const bkf::EventManager::TypeInfo* known = events.GetTypeInfo(g_resizeEventId);
    if (known == nullptr || known->name != CBkfDevice::kResizeEventName) {
        g_resizeEventId = 0;
        events.RegisterEventType(&g_resizeEventId, CBkfDevice::kResizeEventName, sizeof(SDeviceResizeEvent));
    }
}

} // namespace

// Without a mouse or a cursor 0 the answer is (0, 0), which a caller cannot tell from the real
// top-left corner.
core::vector2d<int> CBkfDevice::CCursorControl::getPosition() {
    const bkf::Cursor* cursor = m_mouse != nullptr ? m_mouse->GetCursors().At(0) : nullptr;
    if (cursor == nullptr) {
        return {0, 0};
    }
    return {cursor->current.x, cursor->current.y};
}

// Divides by the size given at construction, as floats to keep the fraction: x 512 on a width of
// 1024 gives 0.5.
core::vector2d<float> CBkfDevice::CCursorControl::getRelativePosition() {
    const core::vector2d<int> position = getPosition();
    return {static_cast<float>(position.X) / static_cast<float>(m_width),
            static_cast<float>(position.Y) / static_cast<float>(m_height)};
}

CBkfDevice::CBkfDevice(bkf::App& application, const SDeviceCreationParameters& parameters)
    : CDevice(parameters), m_application(application) {
    registerResizeEvent(application.GetEventManager());
    g_lastWidth = 0;
    g_lastHeight = 0;

    const bkf::CreationSettings& settings = application.GetCreationSettings();
    m_systemInfo = new CSystemInfo(kPlatformVersion);
    CObjectFactory* factory = getObjectFactory();
    factory->createFileSystem(application.GetFs(), m_fileSystem);
    m_cursorControl =
        new CCursorControl(application.GetInputManager().GetMouse(0), this, settings.width, settings.height);

    createDriver(settings.driverMask);
    // Everything below dereferences the driver. The destructor copes with the half-built device,
    // because it tests the GUI environment before using it.
    if (m_videoDriver == nullptr) {
        return;
    }
    m_videoDriver->setOrientation(driverOrientation(settings.initialOrientation));
    m_2dDriver = new video::C2DDriver(m_videoDriver.get());
    factory->createSceneManager(m_videoDriver.get(), m_fileSystem.get(), m_sceneManager);
    factory->createGUIEnvironment(m_fileSystem.get(), m_videoDriver.get(), m_systemInfo.get(), m_guiEnvironment);
    if (m_guiEnvironment != nullptr) {
        application.GetEventManager().AddEventReceiver(m_guiEnvironment.get(), kGUIEventPriority, kGUIEventTypes);
    }
    // The resource file manager was made in the base constructor, before any driver existed, so it
    // learns the driver's kind only here.
    m_resFileManager->setFixedFunctionDriver((m_videoDriver->getProfileMask() & video::EDP_FIXED_FUNCTION_MASK) != 0);
}

CBkfDevice::~CBkfDevice() {
    // The GUI environment must leave the event manager before releaseMembers drops it, or events
    // could still go to a destroyed receiver. The base destructor calls releaseMembers again and
    // finds the members already null.
    if (m_guiEnvironment != nullptr) {
        m_application.GetEventManager().RemoveEventReceiver(m_guiEnvironment.get());
    }
    releaseMembers();
}

// Leaves m_videoDriver null on failure, which the constructor checks. Bit 0x2 wins over 0x1, and
// 0x1 over 0x1C: mask 3 gives 2.0, mask 5 gives 1.1 and mask 4 gives 2.0.
void CBkfDevice::createDriver(uint32_t mask) {
    // Bit 0x2 asks for OpenGL ES 2.0 and 0x1 for OpenGL ES 1.1; without either, any of 0x1C still means 2.0.
    const bool programmable = (mask & 2) != 0 || ((mask & 1) == 0 && (mask & 0x1C) != 0);
    if (programmable) {
        video::createProgrammableGLDriver(m_videoDriver, this);
        if (m_videoDriver == nullptr) {
            os::Printer::log("Could not create OpenGL|ES 2.0 driver.", ELL_ERROR);
        }
    } else if ((mask & 1) != 0) {
        video::createOpenGLESDriver(m_videoDriver, this);
        if (m_videoDriver == nullptr) {
            os::Printer::log("Could not create OpenGL|ES 1.1 driver.", ELL_ERROR);
        }
    } else if (mask == 64) {
        // 64 and 32 are compared as whole masks and only log. Mask 96, holding both, matches
        // neither and gets the null driver, as does mask 0.
        os::Printer::log("Unable to create video driver of unknown type or type not cimpiled in.", ELL_ERROR);
    } else if (mask == 32) {
        os::Printer::log("DIRECT3D9 Driver was not compiled into this dll. Try another one.", ELL_ERROR);
    } else {
        video::createNullDriver(m_videoDriver, this);
    }
}

void CBkfDevice::yield() {
    bkf::Thread::Yield();
}

void CBkfDevice::sleep(unsigned int milliseconds, bool pauseTimer) {
    // Remembers whether this call stops the timer, so that a clock already stopped by someone else
    // is not started again after the sleep.
    const bool pause = pauseTimer && m_timer != nullptr && !m_timer->isStopped();
    if (pause) {
        m_timer->stop();
    }
    bkf::Thread::SleepMs(milliseconds);
    if (pause) {
        m_timer->start();
    }
}

bool CBkfDevice::run() {
    int width = 0;
    int height = 0;
    m_application.GetWindowSize(width, height, 0);
    if (width == g_lastWidth && height == g_lastHeight) {
        return true;
    }
    // An ignored size is not recorded: going from 800 by 600 to 0 by 0 and back causes no resize
    // at all.
    if (width <= 1 || height <= 1) {
        os::Printer::logf(ELL_INFORMATION, "Ignoring resize operation to (%d %d)", width, height);
        return true;
    }
    os::Printer::logf(ELL_INFORMATION, "Resizing window (%d %d)", width, height);
    // The driver can be null here, because createBkfDevice steps a device once even when its
    // driver could not be made.
    if (m_videoDriver != nullptr) {
        m_videoDriver->onResize(core::dimension2d<int>(width, height));
    }
    // The order matches SDeviceResizeEvent after its header: 800 by 600 growing to 1024 by 768
    // sends 800, 600, 1024, 768. It must be filled before the last size is overwritten below.
    const int32_t sizes[4] = {g_lastWidth, g_lastHeight, width, height};
    bkf::CoreEvent::DataType event;
    event.type = static_cast<uint16_t>(g_resizeEventId);
    std::memcpy(event.payload.bytes, sizes, sizeof sizes);
    m_application.GetEventManager().PostEvent(event);
    g_lastWidth = width;
    g_lastHeight = height;
    return true;
}

int CBkfDevice::getResizeEventId() {
    return g_resizeEventId;
}

Ptr<CDevice> createBkfDevice(bkf::App& application, const SDeviceCreationParameters& parameters) {
    Ptr<CBkfDevice> device(new CBkfDevice(application, parameters));
    if (device->getVideoDriver() == nullptr) {
        device->closeDevice();
        device->step();
        return nullptr;
    }
    return device;
}

Ptr<CDevice> createDevice(bkf::App& application) {
    return createBkfDevice(application, SDeviceCreationParameters{});
}

} // namespace vantor

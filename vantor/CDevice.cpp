/*
 * Holds the platform-independent half of the device: engine start and stop, the order in which
 * services are released, and the per-frame step. The constructor makes what needs no platform; a
 * derived class fills in the drivers, file system, scene manager and GUI.
 */
#include "vantor/CDevice.h"

#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/core/startup.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/ICursorControl.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/video/C2DDriver.h"
#include "vantor/video/IVideoDriver.h"

#include <string>

namespace vantor {

CDevice::CDevice(const SDeviceCreationParameters& parameters)
    : m_creationParameters(parameters), m_taskHandler(new task::CTaskRunner) {
    core::startup();
    m_resFileManager.reset(new collada::CResFileManager(this));
    m_streamingManager.reset(new collada::CAnimationStreamingManager);
    m_timer = new CTimer;
    os::Timer::initTimer();
    m_logger = os::Printer::getLogger();
    os::Printer::log((std::string("Vantor Engine version ") + kEngineVersion).c_str(), ELL_INFORMATION);
}

CDevice::~CDevice() {
    // Does nothing new if a derived destructor has already released the members; either way they
    // are gone before the engine shuts down.
    releaseMembers();
    core::shutdown();
}

void CDevice::releaseMembers() {
    // The scene manager and GUI environment go before the video driver and file system they were
    // created with. Each member ends up null, so a second call is harmless.
    m_sceneManager = nullptr;
    m_resFileManager.reset();
    m_streamingManager.reset();
    m_guiEnvironment = nullptr;
    m_cursorControl = nullptr;
    m_2dDriver = nullptr;
    m_videoDriver = nullptr;
    m_systemInfo = nullptr;
    m_timer = nullptr;
    m_fileSystem = nullptr;
    m_taskHandler.reset();
    if (m_logger != nullptr) {
        // The process-wide logger holds one reference: when the device's is the only other one, the
        // logger goes with the device.
        if (os::Printer::getLogger() == m_logger.get() && m_logger->getReferenceCount() == 2) {
            os::Printer::setLogger(nullptr);
        }
        m_logger = nullptr;
    }
}

bool CDevice::step() {
    ++m_stepCount;
    // The clock advances first, so tasks and run already see this frame's time.
    if (m_timer != nullptr) {
        m_timer->tick();
    }
    if (m_taskHandler != nullptr) {
        m_taskHandler->run(false);
    }
    return run();
}

} // namespace vantor

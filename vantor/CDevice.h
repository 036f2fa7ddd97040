#pragma once

#include "vantor/CSystemInfo.h"
#include "vantor/CTimer.h"
#include "vantor/ILogSink.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/io/IFileSystem.h"

#include <cstdint>
#include <memory>

namespace vantor::video {
class IVideoDriver;
class C2DDriver;
} // namespace vantor::video
namespace vantor::scene {
class CSceneManager;
}
namespace vantor::gui {
class IGUIEnvironment;
class ICursorControl;
} // namespace vantor::gui
namespace vantor::collada {
class CResFileManager;
class CAnimationStreamingManager;
} // namespace vantor::collada
namespace vantor::task {
class CTaskRunner;
}

namespace vantor {

// The device's creation parameters: copied, not interpreted. Named by position.
struct SDeviceCreationParameters {
    uint32_t value0 = 0;
    uint32_t value1 = 262144;
    uint32_t value2 = 128;
    bool flag3a = false;
    bool flag3b = false;
    const char* versionText = "0.1.0.2";
    uint32_t value5 = 5242880;
    uint32_t value6 = 655360;
    uint32_t value7 = 32768;
    uint32_t value8 = 4096;
};

// The engine's root object: it owns the video driver, the 2D driver, the scene manager, the GUI
// environment, the cursor control, the timer, the file system and the engine's managers, and runs the
// engine's per-frame step. Creating it starts the engine; destroying it stops the engine.
class CDevice : public virtual IReferenceCounted {
public:
    static constexpr const char* kEngineVersion = "0.1.0.2";

    ~CDevice() override;

    virtual void yield() = 0;
    // Sleeps; with pauseTimer, a running engine timer stands still meanwhile.
    virtual void sleep(unsigned int milliseconds, bool pauseTimer) = 0;
    virtual void setWindowCaption(const wchar_t* text) = 0;
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    // The application's creation flag.
    virtual bool getCreationFlag() const = 0;
    virtual int getDeviceType() const { return 5; }
    virtual void closeDevice() = 0;
    virtual void minimizeWindow() = 0;
    virtual void restoreWindow() {}
    // The worker that runs the main task queue's work on the device's thread.
    virtual task::CTaskRunner* getTaskHandler() const { return m_taskHandler.get(); }
    virtual void* getWindowHandle() const { return nullptr; }
    // The platform's per-frame check; false ends the frame.
    virtual bool run() = 0;

    // One engine step per frame: the timer advances, the main queue's tasks run within their budget,
    // then run; answers what run answers.
    bool step();

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    video::C2DDriver* get2DDriver() const { return m_2dDriver.get(); }
    gui::IGUIEnvironment* getGUIEnvironment() const { return m_guiEnvironment.get(); }
    gui::ICursorControl* getCursorControl() const { return m_cursorControl.get(); }
    scene::CSceneManager* getSceneManager() const { return m_sceneManager.get(); }
    CTimer* getTimer() const { return m_timer.get(); }
    ILogSink* getLogger() const { return m_logger.get(); }
    CSystemInfo* getSystemInfo() const { return m_systemInfo.get(); }
    io::IFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    collada::CResFileManager* getResFileManager() const { return m_resFileManager.get(); }
    collada::CAnimationStreamingManager* getAnimationStreamingManager() const { return m_streamingManager.get(); }
    const SDeviceCreationParameters& getCreationParameters() const { return m_creationParameters; }
    uint32_t getStepCount() const { return m_stepCount; }
    // The byte sizes of each of a video driver's two batch buffers: vertices, then 16-bit indices. Read when the
    // driver makes its batch buffers.
    uint32_t getBatchVertexBytes() const { return m_batchVertexBytes; }
    uint32_t getBatchIndexBytes() const { return m_batchIndexBytes; }
    void setBatchBufferSizes(uint32_t vertexBytes, uint32_t indexBytes) {
        m_batchVertexBytes = vertexBytes;
        m_batchIndexBytes = indexBytes;
    }

protected:
    explicit CDevice(const SDeviceCreationParameters& parameters);

    // Releases the members in the device's order; the engine stops in the destructor afterwards.
    void releaseMembers();

    Ptr<video::IVideoDriver> m_videoDriver;
    Ptr<video::C2DDriver> m_2dDriver;
    Ptr<gui::IGUIEnvironment> m_guiEnvironment;
    Ptr<gui::ICursorControl> m_cursorControl;
    Ptr<scene::CSceneManager> m_sceneManager;
    Ptr<CTimer> m_timer;
    Ptr<ILogSink> m_logger;
    Ptr<CSystemInfo> m_systemInfo;
    Ptr<io::IFileSystem> m_fileSystem;
    std::unique_ptr<collada::CResFileManager> m_resFileManager;
    std::unique_ptr<collada::CAnimationStreamingManager> m_streamingManager;
    SDeviceCreationParameters m_creationParameters;
    std::unique_ptr<task::CTaskRunner> m_taskHandler;
    uint32_t m_stepCount = 0;
    uint32_t m_batchVertexBytes = 128 * 1024;
    uint32_t m_batchIndexBytes = 48 * 1024;
};

} // namespace vantor

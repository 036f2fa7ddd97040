#pragma once

#include "bkf/EventReceiver.h"
#include "vantor/CSystemInfo.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::io {
class IFileSystem;
}

namespace vantor::gui {

// The engine's GUI environment. So far it keeps what it is built with and takes the key and mouse
// events the engine device routes to it through its framework receiver part, passing them on.
class CGUIEnvironment : public virtual IReferenceCounted, public bkf::EventReceiver {
public:
    CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, CSystemInfo* systemInfo)
        : m_fileSystem(fileSystem), m_driver(driver), m_systemInfo(systemInfo) {}

    bool OnEvent(bkf::CoreEvent::DataType& /*event*/) override { return false; }

    io::IFileSystem* getFileSystem() const { return m_fileSystem; }
    video::IVideoDriver* getVideoDriver() const { return m_driver.get(); }
    CSystemInfo* getSystemInfo() const { return m_systemInfo.get(); }

private:
    io::IFileSystem* m_fileSystem; // the device's, which outlives this
    Ptr<video::IVideoDriver> m_driver;
    Ptr<CSystemInfo> m_systemInfo;
};

} // namespace vantor::gui

#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::io {
class IFileSystem;
}

namespace vantor::scene {

// The engine's scene manager. So far it keeps what it is built with: the driver, the file system and its
// own reference to the culler; the full constructor's two further objects are kept as given.
class CSceneManager : public virtual IReferenceCounted {
public:
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, CSceneGraphCuller* culler)
        : CSceneManager(driver, fileSystem, culler, nullptr, nullptr) {}
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, CSceneGraphCuller* culler,
                  IReferenceCounted* first, IReferenceCounted* second)
        : m_driver(driver), m_fileSystem(fileSystem), m_culler(culler), m_first(first), m_second(second) {}

    video::IVideoDriver* getVideoDriver() const { return m_driver.get(); }
    io::IFileSystem* getFileSystem() const { return m_fileSystem; }
    CSceneGraphCuller* getCuller() const { return m_culler.get(); }

private:
    Ptr<video::IVideoDriver> m_driver;
    io::IFileSystem* m_fileSystem; // the device's, which outlives this
    Ptr<CSceneGraphCuller> m_culler;
    Ptr<IReferenceCounted> m_first;
    Ptr<IReferenceCounted> m_second;
};

} // namespace vantor::scene

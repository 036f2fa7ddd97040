#pragma once

#include "vantor/CObjectFactory.h"

// The game's engine-object factory: the engine device built after it gets the game's file system and
// the game's scene manager. The application object makes the one instance.
class CCustomObjectFactory : public vantor::CObjectFactory {
public:
    // The game's file system (CGameFileSystem) over the framework's file service.
    void createFileSystem(bkf::Fs& fs, vantor::Ptr<vantor::io::IFileSystem>& fileSystem) override;
    // A CVeskSceneManager with a CVeskSceneGraphCuller.
    void createSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                            vantor::Ptr<vantor::scene::CSceneManager>& sceneManager) override;
    using vantor::CObjectFactory::createSceneManager;
};

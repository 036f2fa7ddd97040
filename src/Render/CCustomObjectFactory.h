#pragma once

#include "vantor/CObjectFactory.h"

// The game's engine-object factory: the engine device built after it gets the game's file system and
// the game's scene manager. The application object makes the one instance.
class CCustomObjectFactory : public vantor::CObjectFactory {
public:
    // The game's file system over the framework's file service. Null for now: the game file system is
    // built on the engine file system, which does not exist yet.
    void createFileSystem(bkf::Fs& fs, vantor::io::IFileSystem*& fileSystem) override;
    // A CVeskSceneManager with a CVeskSceneGraphCuller.
    void createSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                            vantor::Ptr<vantor::scene::CSceneManager>& sceneManager) override;
    using vantor::CObjectFactory::createSceneManager;
};

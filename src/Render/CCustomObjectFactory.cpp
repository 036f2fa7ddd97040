/*
 * Plugs the game's file system and scene manager into the engine by filling the caller's pointers
 * with new objects.
 */
#include "Render/CCustomObjectFactory.h"

#include "Data/CGameFileSystem.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

void CCustomObjectFactory::createFileSystem(bkf::Fs& fs, vantor::Ptr<vantor::io::IFileSystem>& fileSystem) {
    fileSystem = new CGameFileSystem(fs);
}

void CCustomObjectFactory::createSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                                              vantor::Ptr<vantor::scene::CSceneManager>& sceneManager) {
    // Held locally because the constructor takes a raw pointer; this reference ends when the
    // function returns.
    const vantor::Ptr<CVeskSceneGraphCuller> culler(new CVeskSceneGraphCuller);
    sceneManager = new CVeskSceneManager(driver, fileSystem, culler.get());
}

#include "Render/CCustomObjectFactory.h"

#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "vantor/io/CFileSystem.h"

void CCustomObjectFactory::createFileSystem(bkf::Fs& fs, vantor::Ptr<vantor::io::IFileSystem>& fileSystem) {
    fileSystem = new vantor::io::CFileSystem(fs);
}

void CCustomObjectFactory::createSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                                              vantor::Ptr<vantor::scene::CSceneManager>& sceneManager) {
    const vantor::Ptr<CVeskSceneGraphCuller> culler(new CVeskSceneGraphCuller);
    sceneManager = new CVeskSceneManager(driver, fileSystem, culler.get());
}

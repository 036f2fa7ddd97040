#include "Render/CVeskSceneManager.h"

#include "GameThread/GameThreadState.h"

#include "vantor/scene/CEmptySceneNode.h"

CVeskSceneManager::CVeskSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                                     vantor::scene::ICuller* culler)
    : CSceneManager(driver, fileSystem, culler), m_globalRoot(new vantor::scene::CEmptySceneNode(-1)) {
    m_globalRoot->setName("GlobalRoot");
    getRootSceneNode()->addChild(m_globalRoot);
}

namespace {

CVeskSceneManager* GetVeskSceneManager() {
    return dynamic_cast<CVeskSceneManager*>(GetSceneManager());
}

} // namespace

vantor::scene::ISceneNode* GetGlobalRootNode() {
    CVeskSceneManager* manager = GetVeskSceneManager();
    return manager != nullptr ? manager->GetGlobalRoot() : nullptr;
}

void AddToSceneRoot(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (!node) {
        return;
    }
    CVeskSceneManager* manager = GetVeskSceneManager();
    if (manager != nullptr) {
        manager->GetRootNode()->addChild(node);
    } else {
        node->remove();
    }
}

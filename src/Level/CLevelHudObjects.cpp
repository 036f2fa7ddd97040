// The level's post-effect manager and the objects of its HUD-model post effects.

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/CCameraSceneNode.h"

void CLevel::CreatePostEffects() {
    ILevelHost* host = GetLevelHost();
    if (host != nullptr && !host->IsPostProcessingAvailable()) {
        return;
    }
    const DeviceOptions* profile = DeviceOptions::GetInstance();
    if (GameMpManager::GetMultiplayerGame() != nullptr && (profile == nullptr || !profile->multiplayerPostEffects)) {
        return;
    }
    // A manager made before the level (by its host or a test) stays its maker's; one the previous level kept for
    // the in-place loading (with its last picture) passes to this level, which releases it in its turn.
    if (CPostEffectManager::FindInstance() != nullptr) {
        if (CPostEffectManager::GetKeepFlag()) {
            m_ownsPostEffects = CPostEffectManager::GetInstance(nullptr) != nullptr;
        }
        return;
    }
    // The effects draw through the game's scene manager; without it (no video) there is nothing to draw with.
    auto* scene = dynamic_cast<CVeskSceneManager*>(GetSceneManager());
    if (scene == nullptr || scene->getVideoDriver() == nullptr) {
        return;
    }
    m_ownsPostEffects = CPostEffectManager::GetInstance(scene) != nullptr;
}

void CLevel::ReleasePostEffects() {
    if (m_ownsPostEffects) {
        CPostEffectManager::Release();
        m_ownsPostEffects = false;
    }
    // A manager that outlives the level keeps only dead handles of its objects, whose nodes leave the scene.
    for (const std::unique_ptr<CGameObject>& object : m_hudObjects) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode()) {
            node->remove();
        }
    }
}

CPostEffectManager* CLevel::GetPostEffectManager() const {
    return CPostEffectManager::FindInstance();
}

SHudObject CLevel::CreateHudObject(int32_t templateId) {
    if (m_objectLibrary == nullptr || m_objectLibrary->GetTemplate(templateId) == nullptr) {
        return {};
    }
    std::unique_ptr<CGameObject> object(m_objectLibrary->CreateObject(templateId, nullptr, nullptr));
    if (object == nullptr) {
        return {};
    }
    object->Init(nullptr);
    object->LoadSceneNode();
    SHudObject made{object->GetHandle().ToNumber(), object->GetSceneNode()};
    if (!made.node) {
        return {};
    }
    m_hudObjects.push_back(std::move(object));
    return made;
}

void CLevel::SetupHudEffects() {
    if (CPostEffectManager* manager = GetPostEffectManager()) {
        manager->SetupHudEffects(vantor::Ptr<vantor::scene::ICameraSceneNode>(m_levelCamera));
    }
}

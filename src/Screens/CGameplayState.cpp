#include "Screens/CGameplayState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CDecalManager.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CTrailManager.h"

#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/IVideoDriver.h"

CGameplayState::CGameplayState(std::unique_ptr<CLevel> level)
    : m_level(level.release()), m_levelSerial(m_level != nullptr ? m_level->GetSerial() : 0) {}

CGameplayState::~CGameplayState() {
    EndLevel();
}

CLevel* CGameplayState::GetLevel() const {
    CLevel* running = ::GetLevel();
    return m_level != nullptr && running == m_level && running->GetSerial() == m_levelSerial ? running : nullptr;
}

void CGameplayState::EndLevel() {
    delete GetLevel();
    m_level = nullptr;
}

int CGameplayState::Enter() {
    CLevel* level = GetLevel();
    if (level != nullptr && !m_started) {
        m_started = true;
        level->Init();
    }
    if (level != nullptr) {
        level->RestorePlayerPlacement();
    }
    return 0;
}

void CGameplayState::Exit() {
    EndLevel();
}

void CGameplayState::Update() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    const CGame* game = GetGame();
    const int elapsedMs = game != nullptr ? game->GetFrameGameDelta() : 0;
    level->Update(elapsedMs);
    if (CDecalManager* decals = CDecalManager::Get()) {
        decals->Update(elapsedMs);
    }
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->Update();
    }
    if (CPhysicsWorld* physics = CPhysicsWorld::Get(); physics != nullptr && !physics->IsThreaded()) {
        physics->StepSimulation(elapsedMs);
    }
}

void CGameplayState::Paint() {
    const CLevel* level = GetLevel();
    vantor::scene::CSceneManager* scene = GetSceneManager();
    if (level == nullptr || scene == nullptr || scene->getActiveCamera() == nullptr) {
        return;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr && level->GetSkyBoxes().empty()) {
        driver->setClearColor(vantor::video::SColor(0xFF000000u));
        driver->clearBuffers(vantor::video::ECB_COLOR);
    }
    scene->onAnimate(vantor::scene::CSceneManager::kReadTimer, false);
    scene->drawAll(nullptr, false, true);
}

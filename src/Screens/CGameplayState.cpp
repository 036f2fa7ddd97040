#include "Screens/CGameplayState.h"

#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Physics/CPhysicsWorld.h"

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
    if (CPhysicsWorld* physics = CPhysicsWorld::Get(); physics != nullptr && !physics->IsThreaded()) {
        physics->StepSimulation(elapsedMs);
    }
}

#include "Screens/CGameplayState.h"

#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Physics/CPhysicsWorld.h"

CGameplayState::CGameplayState(std::unique_ptr<CLevel> level) : m_level(std::move(level)) {}

CGameplayState::~CGameplayState() = default;

void CGameplayState::Exit() {
    m_level.reset();
}

void CGameplayState::Update() {
    if (!m_level) {
        return;
    }
    const CGame* game = GetGame();
    const int elapsedMs = game != nullptr ? game->GetFrameGameDelta() : 0;
    m_level->Update(elapsedMs);
    if (CPhysicsWorld* physics = CPhysicsWorld::Get(); physics != nullptr && !physics->IsThreaded()) {
        physics->StepSimulation(elapsedMs);
    }
}

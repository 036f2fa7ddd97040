#include "AI/CAIController.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"

namespace {
CAIController* s_controller = nullptr;
}

CAIController* GetAIController() {
    return s_controller;
}

CAIController::CAIController() {
    s_controller = this;
}

CAIController::~CAIController() {
    if (s_controller == this) {
        s_controller = nullptr;
    }
}

void CAIController::AddActiveEnemy(CGameObject* enemy) {
    m_activeEnemies.insert(enemy);
}

void CAIController::RemoveActiveEnemy(CGameObject* enemy) {
    if (m_activeEnemies.erase(enemy) == 0 || !m_activeEnemies.empty()) {
        return;
    }
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->PostEvent(EvGeneric(EVENT_ALL_ENEMIES_DEAD));
    }
}

bool CAIController::IsActiveEnemy(const CGameObject* enemy) const {
    return m_activeEnemies.count(const_cast<CGameObject*>(enemy)) != 0;
}

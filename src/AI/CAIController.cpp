#include "AI/CAIController.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"

#include <algorithm>

namespace {
CAIController* s_controller = nullptr;
}

CAIController* GetAIController() {
    return s_controller;
}

CAIController::CAIController() : CAIController(nullptr) {}

CAIController::CAIController(const CComponentAIController* data) : m_data(data) {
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

int32_t CAIController::CountActiveEnemies(int32_t kindMask) const {
    const auto mask = static_cast<uint32_t>(kindMask);
    int32_t count = 0;
    for (const CGameObject* enemy : m_activeEnemies) {
        const uint32_t kind = enemy->GetTargetClass() & 0x7Fu;
        if (kind < 32 && (mask & (1u << kind)) != 0) {
            ++count;
        }
    }
    return count;
}

void CAIController::AddSpawner(CGameObject* spawner) {
    if (std::find(m_spawners.begin(), m_spawners.end(), spawner) == m_spawners.end()) {
        m_spawners.push_back(spawner);
    }
}

void CAIController::RemoveSpawner(CGameObject* spawner) {
    m_spawners.erase(std::remove(m_spawners.begin(), m_spawners.end(), spawner), m_spawners.end());
}

bool CAIController::IsPositionFree(const CGameObject* self, const vantor::core::vector3df& position,
                                   CGameObject** blocker) const {
    const float radius = self != nullptr ? self->GetCollisionRadius() : 0.0f;
    for (CGameObject* enemy : m_activeEnemies) {
        if (enemy == nullptr || enemy == self) {
            continue;
        }
        const float reach = radius + enemy->GetCollisionRadius();
        if (position.getDistanceFromSQ(enemy->GetPosition()) < reach * reach) {
            if (blocker != nullptr) {
                *blocker = enemy;
            }
            return false;
        }
    }
    return true;
}

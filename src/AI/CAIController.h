#pragma once

#include <cstddef>
#include <set>

class CGameObject;

// The AI director of a running level, reached through GetAIController (null between levels). So far
// it keeps the registry of active enemies.
class CAIController {
public:
    CAIController();
    CAIController(const CAIController&) = delete;
    CAIController& operator=(const CAIController&) = delete;
    ~CAIController();

    // A second call for the same object does nothing.
    void AddActiveEnemy(CGameObject* enemy);
    // When the registry runs empty, posts EvGeneric 46 ("AllEnemiesDead") to GlobalEventManager.
    void RemoveActiveEnemy(CGameObject* enemy);
    bool IsActiveEnemy(const CGameObject* enemy) const;
    std::size_t GetActiveEnemyCount() const { return m_activeEnemies.size(); }
    const std::set<CGameObject*>& GetActiveEnemies() const { return m_activeEnemies; }

private:
    std::set<CGameObject*> m_activeEnemies;
};

CAIController* GetAIController();

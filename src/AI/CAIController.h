#pragma once

#include "vantor/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class CComponentAIController;
class CGameObject;

// The AI director of a running level, reached through GetAIController (null between levels). So far
// it keeps the registry of active enemies, the spawners and the current pick.
class CAIController {
public:
    CAIController();
    // The level's controller with its settings (template 63's record, may be null; not owned).
    explicit CAIController(const CComponentAIController* data);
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
    // Active enemies whose kind (the low 7 bits of their target class) has its bit set in the mask;
    // kinds beyond the mask's 32 bits are not counted.
    int32_t CountActiveEnemies(int32_t kindMask) const;
    // True when no active enemy other than self stands on the position: one blocks when the position lies
    // closer to it than the sum of the two collision radii (exactly touching is free; a null self has radius
    // 0). The blocking enemy goes to blocker when one is given. Path ends and reserved points come with the AI.
    bool IsPositionFree(const CGameObject* self, const vantor::core::vector3df& position,
                        CGameObject** blocker = nullptr) const;

    // Objects that spawn enemies; a second add of the same object does nothing.
    void AddSpawner(CGameObject* spawner);
    void RemoveSpawner(CGameObject* spawner);
    const std::vector<CGameObject*>& GetSpawners() const { return m_spawners; }

    const CComponentAIController* GetData() const { return m_data; }

    // The object the AI singled out (a grenade to flee from), or null.
    CGameObject* GetCurrentPick() const { return m_currentPick; }
    void SetCurrentPick(CGameObject* pick) { m_currentPick = pick; }

private:
    const CComponentAIController* m_data = nullptr;
    std::set<CGameObject*> m_activeEnemies;
    std::vector<CGameObject*> m_spawners;
    CGameObject* m_currentPick = nullptr;
};

CAIController* GetAIController();

#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

struct TDamageInfo;

// The behaviour of component type id 17: the health of an object that can be hurt. So far it keeps
// the health and its maximum, subtracts damage, keeps its death listeners and the drop flag; reactions
// and events come with the damage road. It keeps running while its object is paralysed.
class CHealthComponent : public IComponent {
public:
    explicit CHealthComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_HEALTH; }
    bool HasNoSaveState() const override { return false; }

    float GetHealth() const { return m_health; }
    float GetMaxHealth() const { return m_maxHealth; }
    void SetHealth(float health) { m_health = health; }
    void SetMaxHealth(float health) { m_maxHealth = health; }
    // Health 0 or below.
    bool IsDead() const { return m_health <= 0.0f; }
    // Subtracts the amount; kill forces death (health -1 after the subtraction).
    void TakeDamage(const TDamageInfo* damage, bool kill, bool skipDown);

    // Death listeners hear message 14 on death and 15 when dead; at most one per component type, a
    // repeated add is ignored.
    static constexpr int kMessageDied = 14;
    static constexpr int kMessageDead = 15;
    void AddDeathListener(IComponent* component) { m_deathListeners.Add(component); }
    void RemoveDeathListener(IComponent* component) { m_deathListeners.Remove(component); }
    const CListenerSet& GetDeathListeners() const { return m_deathListeners; }

    // Whether the object may drop a random pick-up on death; Reset sets it.
    bool GetDropFlag() const { return m_dropFlag; }
    void SetDropFlag(bool drop) { m_dropFlag = drop; }
    void Reset() override { m_dropFlag = true; }

private:
    float m_health = 100.0f;
    float m_maxHealth = 100.0f;
    CListenerSet m_deathListeners;
    bool m_dropFlag = true;
};

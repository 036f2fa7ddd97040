#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 39: the enemy group an enemy fights in. So far it keeps the group
// value that spawners give their enemies; the group's tactics come with the soldier AI.
class CEnemyGroupComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 39;

    explicit CEnemyGroupComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    int32_t GetGroupValue() const { return m_groupValue; }
    void SetGroupValue(int32_t value) { m_groupValue = value; }

private:
    int32_t m_groupValue = 0;
};

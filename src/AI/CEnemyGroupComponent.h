#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CAIGroup;

// The behaviour of component type id 39: the AI group an enemy fights in. On initialisation it leaves
// its previous group and joins the group of its record's id, which it creates with the record's two
// flags when the AI director has none of that id (a negative id joins no group). It also keeps the group
// value that spawners give their enemies.
class CEnemyGroupComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 39;

    explicit CEnemyGroupComponent(CGameObject* owner) : IComponent(owner) {}
    // Leaves its group.
    ~CEnemyGroupComponent() override;

    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The group joined, looked up by id in the running AI director; null when none.
    CAIGroup* GetGroup() const;
    int32_t GetGroupValue() const { return m_groupValue; }
    void SetGroupValue(int32_t value) { m_groupValue = value; }
    // The id of the group joined, -1 for none.
    int32_t GetGroupId() const { return m_groupId; }

private:
    int32_t m_groupValue = 0;
    // The id of the group joined, -1 for none. The director owns its groups; a group is found again by
    // its id, so nothing dangles when the director is cleared.
    int32_t m_groupId = -1;
};

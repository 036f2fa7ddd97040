#pragma once

#include "Objects/IComponent.h"

#include <cstdint>
#include <optional>

class CAIGroup;

// The behaviour of component type id 39: the AI group an enemy fights in. At initialisation and whenever
// its owner's nodes change it leaves its previous group and joins the group of its id, which it creates
// with the record's two flags when the AI director has none of that id (a negative id joins no group).
//
// The id comes from the record until SetGroupId gives one (spawners put the enemies of a wave into the
// wave's group). The record is never written: it may be the template's, shared by every object of the
// template, and one pooled enemy's wave must not move the others.
class CEnemyGroupComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 39;

    explicit CEnemyGroupComponent(CGameObject* owner) : IComponent(owner) {}
    // Leaves its group, so that the group never lists an object that is gone.
    ~CEnemyGroupComponent() override;

    // Reads a private record; one cut short is refused with a log line, and the object then joins no
    // group (rather than group 0, which the zeros read past the end would name).
    void CreateData(CDataStream* stream) override;
    void Init() override { JoinGroup(); }
    void OnNodesChanged() override { JoinGroup(); }
    void Reset() override {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Leaves the group joined, then joins the group of the current id, finding or creating it; the object
    // is appended to its members, so joining the same group again moves it to the end of the list.
    void JoinGroup();
    // The id the next JoinGroup joins.
    void SetGroupId(int32_t id) { m_assignedId = id; }

    // The group joined, looked up by id in the running AI director; null when none.
    CAIGroup* GetGroup() const;
    // The id of the group joined, -1 for none.
    int32_t GetGroupId() const { return m_groupId; }

private:
    // The id to join: the assigned one, else the record's; -1 without a record.
    int32_t WantedGroupId() const;

    // Set by SetGroupId, or -1 when the private record was refused; unset while the record's id holds.
    std::optional<int32_t> m_assignedId;
    // The id of the group joined, -1 for none. The director owns its groups; a group is found again by
    // its id, so nothing dangles when the director is cleared.
    int32_t m_groupId = -1;
};

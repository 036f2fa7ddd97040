#pragma once

#include "Objects/CHandleTable.h"

#include <cstdint>
#include <vector>

class CGameObject;
class CNPCComponent;

// Enemies a designer placed together. The group knows its members, which of them are active enemies,
// and the kill targets a level script gave it as an objective: while the objective runs, members lock the
// kill targets, take the nearest one when they have none of their own and, when the group engages the
// player, one member is made to target the player as long as no member has a target. The AI controller
// creates, updates and deletes groups. Members and kill targets are held as handles, so a member or
// target that went back to its pool or was destroyed is skipped.
class CAIGroup {
public:
    enum EMemberFlag : uint32_t {
        MEMBER_ACTIVE = 0x1,   // the object is in the controller's active set
        MEMBER_ASSIGNED = 0x2, // the member has taken one of the kill targets
    };

    struct TGroupMember {
        CGameObject* key = nullptr; // compared only
        ObjectHandle object;
        uint32_t flags = 0;

        // The member's object while it exists, else null.
        CGameObject* Get() const;
        // The object's NPC behaviour (type 75), or null.
        CNPCComponent* GetNpc() const;
    };

    CAIGroup(int32_t id, bool engagePlayer, bool secondFlag);

    int32_t GetId() const { return m_id; }
    bool IsActive() const { return m_active; }
    bool EngagesPlayer() const { return m_engagePlayer; }
    bool GetSecondFlag() const { return m_secondFlag; }
    int32_t GetObjectiveState() const { return m_objectiveState; }
    const std::vector<TGroupMember>& GetMembers() const { return m_members; }

    // Appends the object (no duplicate test).
    void AddMember(CGameObject* object);
    // Erases the first member of the object; nothing when none matches.
    void RemoveMember(const CGameObject* object);
    // Sets the active bit of the first member of the object; the group becomes active either way.
    void ActivateMember(const CGameObject* object);
    // Every member of the object loses its active and assigned bits; the group stays active while any
    // member keeps its active bit.
    void DeactivateMember(const CGameObject* object);

    // Starts the objective with one more kill target and makes the living active members lock it.
    void AddKillTarget(CGameObject* target);
    bool HasLiveKillTarget() const;
    // The living kill target nearest to the object while the objective runs (ties keep the earlier one),
    // marking the object's last living member entry as assigned; null otherwise.
    CGameObject* GetNearestKillTarget(CGameObject* object);

    // Ends the objective when no kill target lives; otherwise, engaging the player, makes the eligible
    // member nearest to the player target it unless a member already has a target.
    void Update(int elapsedMs);

private:
    // The first living kill target in order, or null.
    CGameObject* FirstLiveKillTarget() const;

    int32_t m_id;
    bool m_active = false;
    bool m_engagePlayer;
    bool m_secondFlag;
    std::vector<TGroupMember> m_members;
    std::vector<ObjectHandle> m_killTargets;
    int32_t m_objectiveState = 0;
};

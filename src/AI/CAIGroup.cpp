/*
 * Keeps the members of one AI group and its list of kill targets, and steers members towards those
 * targets or the player. Members and targets are held as handles that are resolved again on each
 * use, so an object that is gone drops out of the searches without being removed first. Adding a
 * kill target starts the objective (state 1), and Update ends it (state 0) once no listed target
 * is alive. While it runs in an active group that engages the player, Update also sends one member
 * at the player whenever no member has a target.
 */
#include "AI/CAIGroup.h"

#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include <limits>

namespace {

constexpr uint8_t kGroupPlayerKind = 1;

bool IsAliveObject(const CGameObject* object) {
    return object != nullptr && !object->IsDead();
}

} // namespace

// The stored key is only compared, never dereferenced, so a stale one does no harm; a handle that
// resolves to anything else counts as a lost member.
CGameObject* CAIGroup::TGroupMember::Get() const {
    CGameObject* found = object.Get();
    return found == key ? found : nullptr;
}

CNPCComponent* CAIGroup::TGroupMember::GetNpc() const {
    const CGameObject* owner = Get();
    // The cast turns a null component into null too, so callers need just one check.
    return owner != nullptr ? dynamic_cast<CNPCComponent*>(owner->GetComponent(COMPONENT_NPC)) : nullptr;
}

CAIGroup::CAIGroup(int32_t id, bool engagePlayer, bool secondFlag)
    : m_id(id), m_engagePlayer(engagePlayer), m_secondFlag(secondFlag) {}

void CAIGroup::AddMember(CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    // Flags start at 0: a new member takes no part in target locking until ActivateMember sets its
    // bit.
    m_members.push_back(TGroupMember{object, object->GetHandle(), 0});
}

void CAIGroup::RemoveMember(const CGameObject* object) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->key == object) {
            m_members.erase(it);
            return;
        }
    }
}

void CAIGroup::ActivateMember(const CGameObject* object) {
    for (TGroupMember& member : m_members) {
        if (member.key == object) {
            member.flags |= MEMBER_ACTIVE;
            break;
        }
    }
    m_active = true;
}

void CAIGroup::DeactivateMember(const CGameObject* object) {
    // Recomputed from scratch, so the loop has to visit all members: with A and B active,
    // deactivating A leaves B's bit to set this true again.
    m_active = false;
    for (TGroupMember& member : m_members) {
        if (member.key == object) {
            member.flags &= ~(MEMBER_ACTIVE | MEMBER_ASSIGNED);
        }
        if ((member.flags & MEMBER_ACTIVE) != 0) {
            m_active = true;
        }
    }
}

void CAIGroup::AddKillTarget(CGameObject* target) {
    m_objectiveState = 1;
    // A null target still starts the objective, but its empty handle never counts as alive.
    m_killTargets.push_back(target != nullptr ? target->GetHandle() : ObjectHandle{});
    if (target == nullptr) {
        return;
    }
    for (const TGroupMember& member : m_members) {
        CGameObject* object = member.Get();
        if (!IsAliveObject(object) || (member.flags & MEMBER_ACTIVE) == 0) {
            continue;
        }
        if (auto* awareness = dynamic_cast<CAwarenessComponent*>(object->GetComponent(COMPONENT_AWARENESS))) {
            awareness->LockTarget(target, true);
        }
    }
}

CGameObject* CAIGroup::FirstLiveKillTarget() const {
    for (const ObjectHandle& handle : m_killTargets) {
        CGameObject* target = handle.Get();
        if (IsAliveObject(target)) {
            return target;
        }
    }
    return nullptr;
}

bool CAIGroup::HasLiveKillTarget() const {
    return m_objectiveState == 1 && FirstLiveKillTarget() != nullptr;
}

CGameObject* CAIGroup::GetNearestKillTarget(CGameObject* object) {
    if (m_objectiveState != 1 || m_killTargets.empty() || object == nullptr) {
        return nullptr;
    }
    CGameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const ObjectHandle& handle : m_killTargets) {
        CGameObject* target = handle.Get();
        if (!IsAliveObject(target)) {
            continue;
        }
        const float distance = object->GetPosition().getDistanceFromSQ(target->GetPosition());
        // Squared distances order the same as real ones; on a tie the target added earlier stays.
        if (distance < bestDistance) {
            best = target;
            bestDistance = distance;
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    TGroupMember* assigned = nullptr;
    for (TGroupMember& member : m_members) {
        if (member.key == object && IsAliveObject(member.Get())) {
            assigned = &member;
        }
    }
    // An object outside the group still gets its target, just without the assigned mark.
    if (assigned != nullptr) {
        assigned->flags |= MEMBER_ASSIGNED;
    }
    return best;
}

void CAIGroup::Update(int /*elapsedMs*/) {
    if (!m_active || m_objectiveState != 1) {
        return;
    }
    if (FirstLiveKillTarget() == nullptr) {
        // The target list is kept; a later AddKillTarget sets the state back to 1.
        m_objectiveState = 0;
        return;
    }
    const CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (!m_engagePlayer || !IsAliveObject(player)) {
        return;
    }
    CNPCComponent* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const TGroupMember& member : m_members) {
        const CGameObject* object = member.Get();
        CNPCComponent* npc = member.GetNpc();
        // The mask keeps the low 7 bits, so a class of 0x81 still compares as kind 1.
        if (!IsAliveObject(object) || (object->GetTargetClass() & 0x7F) == kGroupPlayerKind || npc == nullptr) {
            continue;
        }
        if (npc->GetTarget() != nullptr) {
            // One member with a target is enough: the player is pushed only onto a group that is
            // wholly idle.
            return;
        }
        const float distance = object->GetPosition().getDistanceFromSQ(player->GetPosition());
        // The null test lets the first candidate in, as no distance is below the initial 0.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = npc;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        nearest->ChangeTarget(player);
    }
}

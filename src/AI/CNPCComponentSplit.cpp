// The soldier's split: it hides while clones from the level's pools dash out to clear points around it and
// fight; when the split's time is up they dash back together and go back to their pools, and the soldier
// reappears there with their health. Clones are held as handles: one that died or went back to its pool early
// is dropped from the list, and when at most one is left the hidden soldier stops for good.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/CRandStream.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

#include <cmath>

namespace {

using vantor::core::vector3df;

// Sixteen directions match the 22.5 degree step in PickSplitPoints, and their tried marks fit its
// 32-bit mask.
constexpr int kSplitDirections = 16;
constexpr float kSplitReach = 4.0f;
constexpr float kSplitMinDistance = 1.5f;
constexpr float kSplitMaxRise = 1.0f;
constexpr float kSplitSpacing = 1.0f;
constexpr float kSplitRegroupMs = 200.0f;

// The first direction of a split follows the C library's rand order, in a stream of its own.
CRandStream g_splitDirectionDraws;

CNPCComponent* SplitNpcOf(CGameObject* object) {
    return object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
}

} // namespace

// Refused while a split is active or its cooldown is above zero. This only opens phase 1;
// UpdateSplit drives the rest. The current position is stored as the centre so that EndSplit has a
// place to put the soldier even when no clones are spawned.
bool CNPCComponent::StartSplit() {
    if (m_ai == nullptr || !m_ai->MaySplit() || m_splitActive || m_splitCooldown > 0.0f) {
        return false;
    }
    StopAttack();
    SetBehaviorState(STATE_SPLIT);
    m_splitActive = true;
    m_splitPhase = 1;
    m_splitShared = false;
    m_splitCentre = m_owner->GetPosition();
    return true;
}

// Adds one clear point per clone, taken from a ring of sixteen directions around the soldier. On
// false the vector may already hold some points, so the caller must discard it.
bool CNPCComponent::PickSplitPoints(std::vector<vector3df>& points) const {
    const int count = m_splitCloneCount;
    vector3df towards = GetTarget() != nullptr ? GetTarget()->GetPosition() - m_owner->GetPosition()
                                               : m_owner->GetForwardAxis();
    towards.Z = 0.0f;
    if (towards.getLengthSQ() > 0.0f) {
        towards.normalize();
    }
    // This is the target direction turned by a quarter, so direction 0 lies to the side and
    // direction 4, at 90 degrees, points straight at the target.
    const vector3df side(towards.Y, -towards.X, 0.0f);
    const vector3df& origin = m_owner->GetPosition();
    uint32_t tried = 0;
    int number = g_splitDirectionDraws.Next() % kSplitDirections;
    for (int clone = 0; clone < count; ++clone) {
        // Spreads the clones around the ring: with three clones the step is 16 / 3 = 5, so a draw
        // of 2 tries 7, 12 and then 1 first. A count of zero never gets here to divide.
        number = (number + kSplitDirections / count) % kSplitDirections;
        for (;;) {
            // Walks on to the next direction without a mark. The marks are shared by all clones
            // and never cleared, so each direction is tried once at most and the search must end;
            // sixteen marked ones in a row mean none is left.
            int untried = 0;
            while (untried < kSplitDirections && (tried & (1u << number)) != 0) {
                number = (number + 1) % kSplitDirections;
                ++untried;
            }
            if (untried == kSplitDirections) {
                return false;
            }
            tried |= 1u << number;
            const float angle = static_cast<float>(number) * 22.5f * 0.017453292f;
            const vector3df direction(side.X * std::cos(angle) - side.Y * std::sin(angle),
                                      side.X * std::sin(angle) + side.Y * std::cos(angle), 0.0f);
            vector3df point = origin + direction * kSplitReach;
            if (m_navigation != nullptr) {
                m_navigation->ProjectReachable(point, origin, m_owner->GetZone(), point);
            }
            // Tested after the projection, which may have moved the point: one that ends 1.2 from
            // the soldier is refused, one at 1.5 passes. The height limit refuses points more than
            // 1.0 above or below.
            bool clear = point.getDistanceFrom(origin) >= kSplitMinDistance &&
                         std::fabs(point.Z - origin.Z) <= kSplitMaxRise;
            for (const vector3df& other : points) {
                clear = clear && point.getDistanceFrom(other) > kSplitSpacing;
            }
            if (clear) {
                points.push_back(point);
                break;
            }
        }
    }
    return true;
}

// All or nothing: every clone is taken from the pool and every point found before anything is
// changed on the soldier, and a failure on the way returns the clones already taken.
bool CNPCComponent::SpawnSplitClones() {
    const CComponentNPC* data = GetNpcData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr || m_splitCloneCount <= 0) {
        return false;
    }
    std::vector<CGameObject*> taken;
    const auto giveBack = [&taken] {
        for (CGameObject* clone : taken) {
            clone->ReturnToPool();
        }
    };
    for (int i = 0; i < m_splitCloneCount; ++i) {
        CGameObject* clone = level->AcquireObject(data->cloneTemplate);
        if (clone == nullptr) {
            giveBack();
            return false;
        }
        taken.push_back(clone);
    }
    m_splitClones.clear();
    std::vector<vector3df> points;
    if (!PickSplitPoints(points)) {
        giveBack();
        return false;
    }
    // Set only after the last step that can fail, so a split that finds no clones or no room costs
    // no cooldown.
    m_splitTimer = data->splitDuration;
    m_splitCooldown = data->splitCooldown;
    StopMoving();
    const float health = m_owner->GetHealth();
    CGameObject* target = GetTarget();
    for (size_t i = 0; i < taken.size(); ++i) {
        CGameObject* clone = taken[i];
        clone->SetId(CGameObject::NewUniqueId());
        clone->SetZone(m_owner->GetZone());
        clone->SetPosition(m_owner->GetPosition());
        clone->StorePreviousPosition();
        // Clones start hidden at the soldier's own position; phase 3 shows them when it hides the
        // soldier.
        clone->SetNodeVisible(false);
        if (CNPCComponent* npc = SplitNpcOf(clone)) {
            if (target != nullptr) {
                // The clone's mind takes the soldier's target as the one asked for.
                npc->SetTarget(target);
                npc->ChangeTarget(target);
                npc->Face(target->GetPosition());
            }
            npc->StartSuperSpeedDash(points[i], true, false);
            npc->StopMoving();
            npc->StopAttack();
            npc->SetBehaviorState(STATE_SPLIT_CLONE);
        }
        // The health is divided evenly: 300 over three clones gives 100 each. The count was
        // checked to be above zero at the top.
        clone->SetHealth(health / static_cast<float>(taken.size()));
        m_splitClones.push_back(clone->GetHandle());
    }
    m_splitShared = true;
    m_splitRegroup = true;
    return true;
}

// Runs one phase per call. The cooldown falls only while no split is active, so its full length
// counts from the end of a split, not from its start.
void CNPCComponent::UpdateSplit(int elapsedMs) {
    const float elapsed = static_cast<float>(elapsedMs);
    if (!m_splitActive) {
        if (m_splitCooldown > 0.0f) {
            m_splitCooldown -= elapsed;
        }
        return;
    }
    switch (m_splitPhase) {
    case 1: {
        const CStatesSetComponent* states = States();
        const int32_t playing = states != nullptr ? states->GetCurrentState(0) : -1;
        // Waits until layer 0 no longer plays the split row. Without a state set the value is -1
        // and the split goes on at once.
        if (playing < 0 || playing != AnimRow(NPCAnim::SplitInit)) {
            m_splitPhase = 2;
        }
        break;
    }
    case 2:
        // A failed spawn skips to phase 5, where EndSplit restores the soldier with its health
        // untouched.
        m_splitPhase = SpawnSplitClones() ? 3 : 5;
        break;
    case 3:
        if (GetCoverPoint() != nullptr && (m_coverState == POSTURE_COVER || m_coverState == POSTURE_COVER_FIRE)) {
            ReleaseCoverPoint();
            StopMoving();
            RestoreUpperBodyIdle();
            SetCoverState(POSTURE_STAND);
            // Peers see the hidden soldier stand up out of its cover.
            SendNpcCommand(kNpcCommandCoverPosture, m_coverState, {});
        }
        // The swap from soldier to clones is made within one call, so no update ends with both
        // visible.
        m_owner->SetNodeVisible(false);
        for (const ObjectHandle& handle : m_splitClones) {
            if (CGameObject* clone = handle.Get()) {
                clone->SetNodeVisible(true);
            }
        }
        m_splitPhase = 4;
        break;
    case 4:
        UpdateSplitClones(elapsed);
        break;
    case 5:
        EndSplit();
        break;
    default:
        break;
    }
}

void CNPCComponent::UpdateSplitClones(float elapsed) {
    m_splitTimer -= elapsed;
    if (m_splitTimer > 0.0f) {
        // The dead and the pooled leave the list; with one left at most, the hidden soldier is done.
        std::erase_if(m_splitClones, [this](const ObjectHandle& handle) {
            const CGameObject* clone = handle.Get();
            const bool gone = clone == nullptr || clone->IsDead();
            m_splitCloneCount -= gone ? 1 : 0;
            return gone;
        });
        if (m_splitClones.size() <= 1) {
            m_owner->SetActive(false);
        }
        return;
    }
    // Done once per split, on the first update after the time is up. It returns without counting,
    // so the 200 ms for the dash start with the next update; at 33 ms each, the seventh one ends
    // them.
    if (m_splitRegroup) {
        m_splitRegroup = false;
        m_splitRegroupTimer = kSplitRegroupMs;
        vector3df centre;
        int counted = 0;
        for (const ObjectHandle& handle : m_splitClones) {
            if (const CGameObject* clone = handle.Get()) {
                centre = centre + clone->GetPosition();
                ++counted;
            }
        }
        // The average covers only handles that still resolve: clones at X 0 and 6 meet at 3. With
        // none left, the position stored by StartSplit stays the centre.
        if (counted > 0) {
            centre = centre * (1.0f / static_cast<float>(counted));
            // On success the projection writes the centre itself; without navigation or a mesh
            // point the plain average is used.
            if (m_navigation == nullptr || !m_navigation->ProjectOnNavMesh(centre, m_splitCentre)) {
                m_splitCentre = centre;
            }
        }
        for (const ObjectHandle& handle : m_splitClones) {
            if (CNPCComponent* npc = SplitNpcOf(handle.Get())) {
                npc->StartSuperSpeedDash(m_splitCentre, true, false);
            }
        }
        return;
    }
    m_splitRegroupTimer -= elapsed;
    if (m_splitRegroupTimer <= 0.0f) {
        m_splitPhase = 5;
    }
}

// Reached after the regroup and after a failed spawn alike. The soldier gets the sum of what its
// clones have left: 80 and 50 make 130, and a clone dropped earlier adds nothing.
void CNPCComponent::EndSplit() {
    float health = 0.0f;
    for (const ObjectHandle& handle : m_splitClones) {
        if (CGameObject* clone = handle.Get()) {
            health += clone->GetHealth();
            clone->ReturnToPool();
        }
    }
    m_splitClones.clear();
    m_owner->SetNodeVisible(true);
    // A split that never handed its health to clones keeps it.
    if (m_splitShared) {
        m_owner->SetHealth(health);
    }
    if (const CGameObject* target = GetTarget()) {
        Face(target->GetPosition());
    }
    PlaceAt(m_splitCentre);
    // From here UpdateSplit counts the cooldown down, and StartSplit can succeed again once it has
    // run out.
    m_splitActive = false;
}

// The soldier's script switches (message 18, the level script's "SendEvent"): a new target, a run to a
// waypoint, a scripted animation, and the switches of its behaviour. A name or id that names nothing leaves
// everything as it was.
#include "AI/CNPCComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Standing this close (squared) to the waypoint counts as being there.
constexpr float kAtWaypointSquared = 0.0025000002f;

void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
    flags = on ? (flags | flag) : (flags & ~flag);
}

} // namespace

void CNPCComponent::OnScriptCommand(const SScriptCommand& command) {
    const std::string_view name = command.name;
    const paramData none;
    const paramData& first = command.params.empty() ? none : command.params[0];
    CLevel* level = GetLevel();
    if (name == "set_target") {
        // 0 is the local player.
        CGameObject* target = level == nullptr      ? nullptr
                              : first.intValue == 0 ? level->GetPlayer()
                                                    : level->FindObject(first.intValue);
        if (target != nullptr) {
            ChangeTarget(target);
        }
    } else if (name == "use_machinegun_from_car") {
        CGameObject* gun = first.object;
        m_machineGunObject = gun != nullptr ? gun->GetHandle() : ObjectHandle{};
        if (gun != nullptr && gun->GetComponent(COMPONENT_MACHINE_GUN_AI) != nullptr) {
            TakeMachineGun();
        }
    } else if (name == "run") {
        const CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
        const CWayPointObject* waypoint = zones != nullptr ? zones->FindWaypoint(first.intValue) : nullptr;
        if (waypoint == nullptr) {
            return;
        }
        // Already there: nothing to run to, but a jump link from it is taken.
        if (waypoint->GetPosition().getDistanceFromSQ(m_owner->GetPosition()) <= kAtWaypointSquared &&
            waypoint->IsEnabled()) {
            if (const CWayPointObject* linked = waypoint->GetNextWaypoint()) {
                AddJumpToWaypoint(*linked, -1);
            }
            return;
        }
        const bool keepFacing = command.params.size() > 1 && command.params[1].flag;
        if (AddRunToWaypointObject(*waypoint, false, kPurposeScriptRun, -1) && keepFacing) {
            m_actionPool[m_actionQueue[0]].flags |= NPCAction::FLAG_STRAFE;
        }
    } else if (name == "jump") {
        const CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
        if (const CWayPointObject* waypoint = zones != nullptr ? zones->FindWaypoint(first.intValue) : nullptr) {
            JumpFromWaypoint(*waypoint);
        }
    } else if (name == "take_cover") {
        TakeCoverOnOrder();
    } else if (name == "set_state") {
        CStatesSetComponent* states = States();
        const int32_t row = states != nullptr && !first.text.empty() ? states->FindState(first.text.c_str()) : -1;
        if ((m_mode == MODE_CALM || m_mode == MODE_ENGAGED) && m_behaviorState == STATE_IDLE && row >= 0) {
            states->SetState(0, row, 0, -1);
            SetBehaviorState(STATE_SCRIPTED_ANIMATION);
        }
    } else if (name == "imobile") {
        SetImmobile(first.flag);
    } else if (name == "show_weapons") {
        ShowWeapons(first.flag);
    } else if (name == "hurt") {
        SetFlag(m_flags, FLAG_NO_HURT_REACTION, !first.flag);
    } else if (name == "invisible_behavior") {
        SetFlag(m_flags, FLAG_CAN_CLOAK, first.flag);
    } else if (name == "attack_invisible") {
        SetFlag(m_flags, FLAG_ATTACK_INVISIBLE, first.flag);
    } else if (name == "aggressive_behavior") {
        SetFlag(m_flags, FLAG_PASSIVE, !first.flag);
    } else if (name == "use_ranged_weapons") {
        SetFlag(m_flags, FLAG_USE_RANGED_WEAPONS, first.flag);
    } else if (name == "exit_area") {
        ExitArea();
    }
}

void CNPCComponent::ExitArea() {
    CZone* zone = m_owner->GetZone();
    const CNavPoints* points = zone != nullptr ? zone->GetNavPoints() : nullptr;
    if (points == nullptr || m_navigation == nullptr) {
        return;
    }
    // The enabled exits, nearest first (ties by id), and the first a path reaches.
    std::vector<const CNavPoints::SNavPoint*> exits;
    for (const CNavPoints::SNavPoint& point : points->GetPoints()) {
        if (point.flag) {
            exits.push_back(&point);
        }
    }
    const vantor::core::vector3df& here = m_owner->GetPosition();
    std::sort(exits.begin(), exits.end(), [&here](const CNavPoints::SNavPoint* a, const CNavPoints::SNavPoint* b) {
        const float da = a->position.getDistanceFromSQ(here);
        const float db = b->position.getDistanceFromSQ(here);
        return da != db ? da < db : a->id < b->id;
    });
    const auto reachable = std::find_if(exits.begin(), exits.end(), [this, zone](const CNavPoints::SNavPoint* exit) {
        return m_navigation->QueryPath(exit->position, zone);
    });
    if (reachable == exits.end()) {
        return;
    }
    const vantor::core::vector3df exit = (*reachable)->position;
    ClearActions(true);
    // Queued last, carried out first: the run off, then the NPC takes itself out of the level.
    PushAction(NPCAction::TYPE_AUTO_DISABLE);
    AddRunToWaypoint(exit, zone, kPurposeScriptRun, -1, {});
}

void CNPCComponent::JumpFromWaypoint(const CWayPointObject& waypoint) {
    const CWayPointObject* linked = waypoint.GetNextWaypoint();
    if (linked != nullptr) {
        AddJumpToWaypoint(*linked, -1);
    }
    // Queued in front of the jump: the way to its take-off point.
    if (waypoint.GetPosition().getDistanceFromSQ(m_owner->GetPosition()) > kAtWaypointSquared) {
        AddRunToWaypointObject(waypoint, false, kPurposeScriptJump, -1);
    }
}

void CNPCComponent::TakeCoverOnOrder() {
    if (!m_owner->IsSceneNodeLoaded() || IsInLowCover()) {
        return;
    }
    // Dropping the orders leaves it in its free state.
    ClearActions(false);
    TakeCover(nullptr);
}

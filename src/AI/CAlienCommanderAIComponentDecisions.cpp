// The alien commander's decisions: attack or move when it sees its target, the weighted choice of a movement,
// the run to a random point beside its line to the target, the chase that ends in a grab, the level script's
// queued commands, and the taunt it plays when it comes into the player's world.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/WeightedDraw.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Math/CRandStream.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"

#include "bkf/DebugOutput.h"

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

// The taunt's draws, in the order of the C library's rand.
CRandStream g_tauntDraws;

// A plain function, so it can be handed to PlaySpottedBark as its source of numbers; the stream
// behind it is shared by all commanders.
int DrawTaunt() {
    return g_tauntDraws.Next();
}

// How many times the movement choice draws, and its options.
constexpr int kMovementDraws = 5;
constexpr int kMovementOptions = 5;
// The values index both movementWeights and the enabled flags in ChooseMovement, so adding or
// moving an option means changing the weights' order and kMovementOptions with it.
enum EMovementOption { kMoveNone0 = 0, kMoveNone1 = 1, kMoveRun = 2, kMoveRunCloaked = 3, kMoveJump = 4 };

// The run's angle off the commander's facing: 10 to 39 degrees either way.
constexpr int kRunAngleMin = 10;
constexpr int kRunAngleMax = 40;
constexpr int kRunAngleFlip = 50;

// The first argument of a command as a whole number (a waypoint id): it must be a number, not a text.
bool CommanderIdArgument(const std::vector<paramData>& params, int32_t& id) {
    // The empty test comes first because the others read params[0]. A value of 12.0 stored with
    // the integer 12 passes; 12.5 stored with 12 fails, and id is left as it was.
    if (params.empty() || !params[0].text.empty() ||
        params[0].floatValue != static_cast<float>(params[0].intValue)) {
        return false;
    }
    id = params[0].intValue;
    return true;
}

} // namespace

void CAlienCommanderAIComponent::SeedTauntDraws(uint32_t seed) {
    g_tauntDraws.Seed(seed);
}

// Picks the next action from what the commander sees now: idle without a visible target, a strike
// when it is close, else an attack, else a movement. m_deciding is true for the whole choice and
// must be cleared on each way out.
void CAlienCommanderAIComponent::Decide() {
    m_deciding = true;
    FaceLastKnownPosition();
    if (!m_awareness->IsTargetVisible()) {
        Enter(ST_IDLE);
        m_deciding = false;
        return;
    }
    const CAIController* ai = GetAIController();
    // Without a controller nothing limits the attack; with one, a full target or a registered
    // melee attacker rules out both the strike and ChooseAttack, which leaves movement.
    const bool free = ai == nullptr || (!ai->IsTargetFull(GetTarget()) && !ai->HasMeleeAttacker());
    if (free && m_awareness->IsTargetClose()) {
        StartMeleeStrike();
    } else if (!free || !ChooseAttack()) {
        ChooseMovement();
    }
    m_deciding = false;
}

// Draws up to five times, striking out an option that did not work, and returns true once a run or
// a jump has begun. When no draw leads to one, the commander goes idle and the result is false.
bool CAlienCommanderAIComponent::ChooseMovement() {
    if (m_config->stationary) {
        Enter(ST_IDLE);
        return false;
    }
    const std::array<int32_t, 5>& weights = m_commanderData->movementWeights;
    std::array<bool, kMovementOptions> enabled{};
    enabled.fill(true);
    for (int draw = 0; draw < kMovementDraws; ++draw) {
        const int chosen = DrawWeightedOption(weights, enabled);
        switch (chosen) {
        case kMoveNone0:
        // These two do not mean standing still: the pick is struck out and the loop draws again.
        // Five draws for five options leave room to try each of them once.
        case kMoveNone1:
            enabled[static_cast<size_t>(chosen)] = false;
            break;
        case kMoveRun:
            enabled[kMoveRun] = false;
            if (RunToRandomPoint()) {
                return true;
            }
            break;
        case kMoveRunCloaked:
            // The cloak waits for the run: without a path it is not started, and this option is
            // struck out.
            if (RunToRandomPoint()) {
                StartCloak();
                return true;
            }
            enabled[kMoveRunCloaked] = false;
            break;
        case kMoveJump:
            enabled[kMoveJump] = false;
            if (TryJump()) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    Enter(ST_IDLE);
    return false;
}

// Tries a run to a point turned off the facing by a random angle. On true the commander is in
// ST_RUN with its motion started; on false this method has entered no state and has stopped any
// motion under way, so the caller chooses what comes next.
bool CAlienCommanderAIComponent::RunToRandomPoint() {
    // Both bounds lose their fraction in the cast, so 4.7 counts as 4.
    float distance = static_cast<float>(RandomRange(static_cast<int>(m_commanderData->runDistanceMin),
                                                    static_cast<int>(m_commanderData->runDistanceMax)));
    const CGameObject* target = GetTarget();
    const vector3df& here = m_owner->GetPosition();
    if (target != nullptr) {
        // The run is no longer than the way to the target: a draw of 12 with the target 8 away
        // becomes 8.
        distance = std::min(distance, here.getDistanceFrom(target->GetPosition()));
    }
    // The draws in this order: the angle, then its side.
    const int angle = RandomRange(kRunAngleMin, kRunAngleMax);
    // RandomInt(2) gives 0 or 1: at 0 the angle stands, at 1 it drops by 50, so 10 becomes -40 and
    // 39 becomes -11.
    const float degrees = static_cast<float>(angle - kRunAngleFlip * RandomInt(2));
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const vector3df& forward = m_owner->GetForwardAxis();
    // Turns the facing about the vertical axis and keeps its Z: forward (1, 0, 0) at 30 degrees
    // gives about (0.87, 0.5, 0).
    const vector3df direction(forward.X * std::cos(radians) - forward.Y * std::sin(radians),
                              forward.X * std::sin(radians) + forward.Y * std::cos(radians), forward.Z);
    const vector3df point = here + direction * distance;
    CZone* zone = target != nullptr ? target->GetZone() : m_owner->GetZone();
    if (!m_navigation->QueryPath(point, zone)) {
        if (m_navigation->IsMoving()) {
            m_navigation->Stop();
        }
        return false;
    }
    Enter(ST_RUN);
    m_navigation->MoveTo(point, zone);
    m_navigation->StartMotion();
    return true;
}

// Starts or renews the walk to where the target stands now. The chase flag is stored even if the
// call then gives up; it tells UpdateFollow whether to press on to a grab or to stop and think
// again.
void CAlienCommanderAIComponent::StartFollow(bool chase) {
    m_chaseForMelee = chase;
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    FacePoint(target->GetPosition());
    if (!m_navigation->QueryPath(target->GetPosition(), target->GetZone())) {
        if (m_navigation->IsMoving()) {
            m_navigation->Stop();
        }
        return;
    }
    Enter(ST_FOLLOW_PLAYER);
    m_navigation->MoveTo(target->GetPosition(), target->GetZone());
    m_navigation->StartMotion();
    // Reset only once a path was found: when a renewal during a chase fails, the timer stays past
    // its limit and UpdateFollow tries again at its next call.
    m_followTimer = 0;
}

void CAlienCommanderAIComponent::UpdateFollow(int elapsedMs) {
    m_followTimer += elapsedMs;
    // The comparison is strict: with followRepathMs at 500, a timer of 500 still waits and 501 is
    // due.
    const bool repath = m_followTimer > m_commanderData->followRepathMs;
    // The plain follow does nothing until the repath time has passed, then goes idle, grabs or
    // decides anew; the chase further down tests the distance at each call.
    if (!m_chaseForMelee) {
        if (!repath) {
            return;
        }
        if (!m_awareness->IsTargetVisible()) {
            Enter(ST_IDLE);
        } else {
            m_navigation->Stop();
            if (m_awareness->IsTargetClose()) {
                StartMeleeGrab();
            } else {
                Decide();
            }
        }
        m_followTimer = 0;
        return;
    }
    if (!m_awareness->IsTargetClose()) {
        if (repath) {
            StartFollow(true);
        }
        return;
    }
    const CAIController* ai = GetAIController();
    if (ai != nullptr && ai->IsMeleeExclusive() && ai->HasMeleeAttacker()) {
        Enter(ST_IDLE);
    } else {
        StartMeleeGrab();
    }
}

CZone* CAlienCommanderAIComponent::ZoneOf(const CWayPointObject& waypoint) const {
    return waypoint.GetZone() != nullptr ? waypoint.GetZone() : m_owner->GetZone();
}

// Takes at most one command off the queue. True means a command was removed, even one dropped for
// a bad id; false means a melee, throw or jump state is running, the queue is empty, or a run
// still lacks a path, and the caller goes on with its own behaviour.
bool CAlienCommanderAIComponent::ProcessScriptQueue() {
    if (IsMeleeState() || IsInState(ST_THROW_START) || IsInState(ST_THROW_MOVE_OBJ) || IsInState(ST_THROW_OBJ) ||
        IsInState(ST_START_JUMP) || IsInState(ST_JUMP)) {
        return false;
    }
    GlobalEventManager* global = GlobalEventManager::Get();
    if (m_scriptQueue.empty()) {
        // The event goes out on a later call than the one that took the last command: with one
        // "run" queued, the first call starts it, the second posts, the third is silent.
        if (m_queueDrained) {
            if (global != nullptr) {
                global->PostEvent(EvActionListEmpty(m_owner->GetId()));
            }
            m_queueDrained = false;
        }
        return false;
    }
    // A copy: what the command sets off (navigation stops, state changes) may reach this queue again.
    const TScriptCommand command = m_scriptQueue.front();
    CLevel* level = GetLevel();
    CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    CWayPointObject* waypoint = nullptr;
    if (command.name == "run" || command.name == "jump") {
        int32_t id = 0;
        if (!CommanderIdArgument(command.params, id)) {
            bkf::Printf("alien commander %d: \"%s\" needs a waypoint id; the command is dropped", m_owner->GetId(),
                        command.name.c_str());
        } else if (waypoint = zones != nullptr ? zones->FindWaypoint(id) : nullptr; waypoint == nullptr) {
            bkf::Printf("alien commander %d: \"%s\" names no waypoint %d; the command is dropped", m_owner->GetId(),
                        command.name.c_str(), id);
        } else if (command.name == "run" && !m_navigation->QueryPath(waypoint->GetPosition(), ZoneOf(*waypoint))) {
            // The command waits at the head of the queue until a path exists.
            if (m_navigation->IsMoving()) {
                m_navigation->Stop();
            }
            return false;
        }
    }
    // Removed before it is carried out, so a call that comes back here in the middle meets the
    // next command, not this one again.
    m_scriptQueue.erase(m_scriptQueue.begin());
    if (waypoint != nullptr && command.name == "run") {
        Enter(ST_RUN);
        m_navigation->MoveTo(waypoint->GetPosition(), ZoneOf(*waypoint));
        m_navigation->StartMotion();
    } else if (waypoint != nullptr) {
        // Only a jump gets here, as a waypoint is looked up for run and jump alone. SetJumpPoint
        // gives back the point held before, and TakeOff reads the new one when ST_START_JUMP ends.
        Enter(ST_START_JUMP);
        SetJumpPoint(waypoint);
    } else if (command.name == "decloack") {
        if (m_cloakState == CLOAK_INVISIBLE || m_cloakState == CLOAK_FADING_OUT) {
            StartDecloak();
        }
        Enter(ST_DECLOAK);
    } else if (command.name == "cloack") {
        StartCloak();
        Enter(ST_DECLOAK);
    } else if (command.name == "disable") {
        m_owner->SetActive(false);
        ReleaseAttackSlot();
        if (global != nullptr) {
            global->PostEvent(EvActionListEmpty(m_owner->GetId()));
        }
    }
    if (m_scriptQueue.empty()) {
        m_queueDrained = true;
    }
    return true;
}

// The taunt depends on the target being the level's player; with another target, or no level,
// nothing is played.
void CAlienCommanderAIComponent::PlayTaunt() {
    const CLevel* level = GetLevel();
    if (level == nullptr || GetTarget() != level->GetPlayer()) {
        return;
    }
    PlaySpottedBark(m_tauntSounds, m_owner->GetAbsolutePosition(), DrawTaunt);
}

// The cybertooth's life cycle, its modes and behaviour states (their entry checks, entries and exits), and the action
// layers it plays on.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CZone.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"

#include "bkf/DebugOutput.h"

using vantor::core::vector3df;

// Drives the creature through two linked machines: a mode says what it is after, a behaviour state
// what its body does now. SetMode picks the speed factor and sometimes forces a state;
// SetBehaviourState asks CanEnterState, then runs ExitState and EnterState, which start clips and
// navigation. Asking is not free of effects, because the check for a moving state already plans
// its path. Init has to succeed first, as it resolves the animation rows and layers that the rest
// plays on. Each Update then steps mode, state, awareness and jump cooldown in that order.
const char* const CCybertoothAiComponent::kRowNames[kRowCount] = {
    "None",          "RagdollPosture",     "Idle",               "RunFront",          "WalkFront",
    "AttackLeft",    "AttackRight",        "JumpStart",          "JumpAttackStart",   "JumpAir",
    "JumpLand",      "JumpAttackLand",     "JumpUpStart",        "JumpUpAir",         "JumpUpLand",
    "JumpDownStart", "JumpDownAir",        "JumpDownLand",       "JumpAirAttackLeft", "JumpAirAttackRight",
    "HurtBody",      "HurtFrontLeftLeg",   "HurtFrontRightLeg",  "TurnLeft45",        "TurnRight45",
    "TurnLeft90",    "TurnRight90",        "TurnLeft135",        "TurnRight135",      "TurnLeft180",
    "TurnRight180",  "GetUpAfterRepel",    "Death",              "DeathFlames"};

namespace {

constexpr int32_t kBlendMs = 250;
constexpr int32_t kIdleTimerMs = 1000;
constexpr int32_t kCircleTimerMs = 10000;
// The ground navigation may take jump links (link type 1) only.
constexpr uint32_t kNavigationLinks = 1u << 1;

// The time (s) of the strike event in the row's clip.
float StrikeEventTime(const CStatesSetComponent& states, int32_t row) {
    // Event times come in milliseconds and are kept in seconds: 400 becomes 0.4.
    return static_cast<float>(states.GetStateEventTime(row, 0, CCybertoothAiComponent::kEventStrike, nullptr)) *
           0.001f;
}

// FindTurnState reaches a turn row by adding an offset to ROW_TURN_LEFT_45, so the turn rows must
// stay one unbroken block as long as the shared turn table: rows 23 to 30, a span of 7 for 8
// turns. Only the length is checked here; the order inside the block must be kept by hand.
static_assert(CCybertoothAiComponent::ROW_TURN_RIGHT_180 - CCybertoothAiComponent::ROW_TURN_LEFT_45 ==
              kCreatureTurnCount - 1);

} // namespace

// --- Data and set-up ---------------------------------------------------------------------------------------

CCybertoothAiComponent::CCybertoothAiComponent(CGameObject* owner)
    : CCreatureAiComponent(owner, kTypeId, "cybertooth", {MODE_IDLE, MODE_PATROL, MODE_CHASE, MODE_SEARCH, MODE_RUN}) {
    m_rows.fill(-1);
}

CCybertoothAiComponent::~CCybertoothAiComponent() {
    // Asked again: the component may have gone before this one.
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        // Undoes the Add in Init; otherwise the listener list would go on holding a pointer to a
        // destroyed component.
        awareness->GetTargetListeners().Remove(this);
    }
}

void CCybertoothAiComponent::CreateData(CDataStream* stream) {
    // A failed read leaves null here, and Init then tries once more from m_data before it gives
    // up.
    m_cybertoothData = ReadOwnRecord(stream) ? ComponentDataCast<CComponentCybertoothAi>(m_data) : nullptr;
}

void CCybertoothAiComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    KeepConfiguration<CComponentCybertoothAi_Config>(config, owned);
}

void CCybertoothAiComponent::Init() {
    if (m_cybertoothData == nullptr) {
        m_cybertoothData = ComponentDataCast<CComponentCybertoothAi>(m_data);
    }
    // On failure Init ends here, with the rows still at -1 and no listener added by the lines
    // below.
    if (!FindSiblings(m_cybertoothData != nullptr)) {
        return;
    }
    m_awareness->GetTargetListeners().Add(this);
    if (m_navigation != nullptr) {
        // Jump links only; it lays itself on the ground and faces where it goes.
        m_navigation->AddListener(this);
        m_navigation->SetAllowedLinks(kNavigationLinks);
        m_navigation->SetAlignToGround(false);
        m_navigation->SetMoveMode(1);
        m_navigation->SetFaceMoveDirection(true);
    }
    if (auto* ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->AddListener(this);
    }
    for (int32_t row = 0; row < kRowCount; ++row) {
        // Row and name are paired by position alone, so a new ERow entry needs its name at the
        // same place in kRowNames.
        m_rows[static_cast<size_t>(row)] = m_states->FindState(kRowNames[row]);
    }
    m_layers.LookUp(*m_states);
    m_moveJump = m_states->FindTransitional("MoveJump");
    // Needs the rows filled by the loop above.
    m_strikeTimeLeft = StrikeEventTime(*m_states, m_rows[ROW_JUMP_AIR_ATTACK_LEFT]);
    m_strikeTimeRight = StrikeEventTime(*m_states, m_rows[ROW_JUMP_AIR_ATTACK_RIGHT]);
    m_speedFactor = m_cybertoothData->walkSpeedFactor;
    m_meleeSector = -1;
    m_enemyGroup = m_owner->GetEnemyGroup();
    // Neither -1 is a real mode or state. Idle is 0 in both enums, so a start value of 0 would
    // make the first SetMode or SetBehaviourState return as "already there", and idle would never
    // be entered.
    m_mode = -1;
    m_state = -1;
    CZone* zone = m_owner->GetZone();
    if (m_configPatrolPoint >= 0 && zone != nullptr && zone->FindPatrolPoint(m_configPatrolPoint) != nullptr) {
        m_patrolPointId = m_configPatrolPoint;
        // Patrol mode sets a speed but no state, so idle is entered by hand first; in the other
        // branch SetMode(MODE_IDLE) does that itself.
        SetBehaviourState(STATE_IDLE);
        SetMode(MODE_PATROL);
    } else {
        m_patrolPointId = -1;
        SetMode(MODE_IDLE);
    }
    m_moveZone = nullptr;
    m_modeFlag = false;
    m_jumpKind = -1;
    OnNodesChanged();
}

void CCybertoothAiComponent::OnNodesChanged() {
    // At zero, the first Update already looks for a target instead of waiting out an interval.
    m_awarenessTimer = 0;
    m_locomotion = SLocomotion{};
    m_jumpCooldown = 0;
}

void CCybertoothAiComponent::Update(int elapsedMs) {
    if (m_inert || !m_owner->IsActive()) {
        return;
    }
    UpdateMode(elapsedMs);
    UpdateState(elapsedMs);
    UpdateAwareness(elapsedMs);
    // Counts on below zero, so "run out" means zero or less, not exactly zero.
    m_jumpCooldown -= elapsedMs;
}

// --- Modes and states ----------------------------------------------------------------------------------------

void CCybertoothAiComponent::SetMode(int32_t mode) {
    if (mode == m_mode) {
        return;
    }
    const int32_t previous = m_mode;
    switch (mode) {
    case MODE_IDLE:
        // Entered while m_mode still holds the old mode. If the creature idles already, nothing
        // restarts, its idle timer included.
        SetBehaviourState(STATE_IDLE);
        break;
    case MODE_PATROL:
        m_speedFactor = m_cybertoothData->walkSpeedFactor;
        break;
    case MODE_SEARCH:
        m_searchTimer = 0;
        [[fallthrough]];
    case MODE_CHASE:
        m_speedFactor = m_cybertoothData->runSpeedFactor;
        // The path in hand leads to a patrol point. Dropping the query and zeroing the timer keeps
        // the creature from being bound to that leg now that it has a target.
        if (previous == MODE_PATROL && m_state == STATE_MOVE && m_navigation != nullptr) {
            m_navigation->ResetPathQuery();
            m_stateTimer = 0;
        }
        break;
    case MODE_RUN:
        m_speedFactor = m_cybertoothData->runSpeedFactor;
        break;
    case MODE_EXIT: {
        const CNavPoints::SNavPoint* exit = NearestExitNavPoint(*m_owner);
        if (exit == nullptr) {
            bkf::Printf("cybertooth %d: \"exit_area\" ignored, its zone has no exit point", m_owner->GetId());
            // Leaves before m_mode is written, so the previous mode simply carries on.
            return;
        }
        m_speedFactor = m_cybertoothData->runSpeedFactor;
        m_movePoint = exit->position;
        m_moveZone = m_owner->GetZone();
        if (m_state != STATE_MOVE) {
            // The mode must be set before the state is asked for: CanEnterState chooses the
            // destination by m_mode, and with the old mode still in place it would plan toward a
            // patrol point or the target instead of the exit.
            m_mode = mode;
            SetBehaviourState(STATE_MOVE);
        }
        break;
    }
    case MODE_DYING:
        // UpdateAwareness, which sets this flag from the target, skips its selection in this mode,
        // so it does not switch the flag back on.
        m_owner->SetKeepsZoneActive(false);
        break;
    default:
        break;
    }
    m_mode = mode;
    m_modeFlag = false;
}

void CCybertoothAiComponent::UpdateMode(int elapsedMs) {
    UpdateSharedModes(elapsedMs);
}

bool CCybertoothAiComponent::SetBehaviourState(int32_t state) {
    if (m_inert) {
        return false;
    }
    // Success without a second entry: clips and timers run on. That is why UpdateBite calls
    // EnterBite directly for the next bite instead of asking for STATE_BITE again.
    if (state == m_state) {
        return true;
    }
    // Asked before anything is left, so a refusal keeps the current state running, although the
    // navigation may already have been given a new destination.
    if (!CanEnterState(state)) {
        return false;
    }
    const int32_t previous = m_state;
    ExitState(previous);
    m_state = state;
    EnterState(state, previous);
    return true;
}

// Tries the states in order of preference and stops at the first accepted, the current one
// included. With {CIRCLE, MOVE, IDLE} and no target, circling is refused, moving depends on the
// mode, and idle catches the rest.
void CCybertoothAiComponent::Enter(std::initializer_list<int32_t> states) {
    for (const int32_t state : states) {
        if (SetBehaviourState(state)) {
            return;
        }
    }
}

// For moving and circling this also does the planning that EnterState builds on, so call it only
// when the state is really meant to be entered.
bool CCybertoothAiComponent::CanEnterState(int32_t state) {
    switch (state) {
    case STATE_MOVE: {
        if (m_navigation == nullptr) {
            return false;
        }
        switch (m_mode) {
        case MODE_PATROL: {
            CZone* zone = m_owner->GetZone();
            const CPatrolPointObject* point =
                zone != nullptr && m_patrolPointId >= 0 ? zone->FindPatrolPoint(m_patrolPointId) : nullptr;
            return point != nullptr && m_navigation->MoveTo(point->GetPosition(), zone);
        }
        case MODE_EXIT:
            return m_navigation->MoveTo(m_movePoint, m_moveZone);
        case MODE_RUN:
            if (!m_navigation->MoveTo(m_movePoint, m_moveZone)) {
                // Marks the run's point as refused by the navigation; the next change of mode
                // clears it.
                m_modeFlag = true;
                return false;
            }
            return true;
        default: {
            bool pathFound = false;
            // Taken by the modes without a case of their own, chase and search among them.
            // pathFound is not read, so having an approach point is enough to enter.
            return ApproachTarget(false, pathFound);
        }
        }
    }
    case STATE_CIRCLE:
        return m_target.Get() != nullptr && PlanRing();
    case STATE_BITE:
        // EnterBite uses the target without a null check and relies on this test having found one.
        return CanBite();
    case STATE_UNUSED:
        return false;
    default:
        return true;
    }
}

void CCybertoothAiComponent::EnterState(int32_t state, int32_t previous) {
    switch (state) {
    case STATE_IDLE:
        m_stateTimer = kIdleTimerMs;
        if (m_navigation != nullptr) {
            m_navigation->Stop();
        }
        PlayActionState(m_rows[ROW_IDLE], kBlendMs);
        break;
    case STATE_MOVE:
        m_turning = false;
        // Coming from circling, the creature is already in motion, so its heading and speed carry
        // over instead of starting afresh.
        StartLocomotion(previous == STATE_CIRCLE);
        m_stateTimer = 0;
        break;
    case STATE_CIRCLE:
        StartLocomotion(previous == STATE_MOVE);
        if (const CGameObject* target = m_target.Get()) {
            // True when the target is on the left: an offset of -3 along the right axis gives a
            // dot product of -3, below zero.
            m_circlingSide = (target->GetPosition() - m_owner->GetPosition()).dotProduct(m_owner->GetRightAxis()) < 0.0f;
        }
        m_stateTimer = kCircleTimerMs;
        break;
    case STATE_BITE:
        EnterBite();
        break;
    case STATE_JUMP_TO_POINT:
        EnterJumpToPoint();
        break;
    case STATE_JUMP_ATTACK:
        EnterJumpAttack();
        break;
    case STATE_DEATH:
        // Burning, it dies in flames where its state set has them; plainly otherwise.
        if (m_burning && m_rows[ROW_DEATH_FLAMES] >= 0) {
            PlayActionState(m_rows[ROW_DEATH_FLAMES], kBlendMs);
            if (m_navigation != nullptr) {
                m_navigation->SetMoveMode(2);
            }
        } else {
            // Without a death clip the "None" row is played, and since UpdateEndings waits for
            // just that row, the death still comes to its end.
            PlayActionState(m_rows[ROW_DEATH] >= 0 ? m_rows[ROW_DEATH] : m_rows[ROW_NONE], 0);
        }
        break;
    default:
        break;
    }
}

void CCybertoothAiComponent::ExitState(int32_t state) {
    if (state == STATE_RECOVER && m_layers.physicsRoot >= 0) {
        // Out of recovery the ragdoll pose no longer shows.
        m_states->SetTransitionWeight(m_layers.physicsRoot, 0.0f, 1);
    } else if ((state == STATE_JUMP_TO_POINT || state == STATE_JUMP_ATTACK) && m_navigation != nullptr) {
        m_jumpKind = -1;
        m_navigation->SetMoveMode(1);
        // The old state is left before the new one is entered, so this stop cannot cancel the
        // motion that StartLocomotion begins for a following move.
        m_navigation->Stop();
    }
}

void CCybertoothAiComponent::StartLocomotion(bool fromOtherMoveState) {
    // Locomotion shows the "Move" blender: at once when locomotion already shows, else faded in.
    if (m_moveJump >= 0) {
        if (m_states->GetTransitionProgress(m_layers.animRoot) >= 1.0f) {
            m_states->SetTransitionWeight(m_moveJump, 0.0f, 1);
        } else {
            // Direction -1 fades toward input 0, the same end that the weight 0.0 above sets at
            // once.
            m_states->StartTransition(m_moveJump, -1, kBlendMs, 1);
        }
    }
    m_states->StartTransition(m_layers.animRoot, 1, kBlendMs, 1);
    if (m_navigation == nullptr) {
        return;
    }
    // A fresh start begins straight ahead at walking speed and takes its direction from the path,
    // which CanEnterState has planned by now.
    if (!fromOtherMoveState) {
        m_navigation->SetMoveMode(1);
        m_navigation->UpdateMoveDirFromPath();
        m_locomotion.speed = m_cybertoothData->walkSpeedFactor;
        m_locomotion.heading = 0.0f;
    }
    m_navigation->StartMotion();
}

void CCybertoothAiComponent::UpdateState(int elapsedMs) {
    switch (m_state) {
    case STATE_IDLE:
        UpdateIdle(elapsedMs);
        break;
    case STATE_MOVE:
        UpdateMoveBlend(elapsedMs);
        UpdateMoving(elapsedMs);
        break;
    case STATE_CIRCLE:
        UpdateCircling(elapsedMs);
        break;
    case STATE_BITE:
        UpdateBite();
        break;
    case STATE_JUMP_TO_POINT:
        UpdateJumpToPoint(elapsedMs);
        break;
    case STATE_JUMP_ATTACK:
        UpdateJumpAttack(elapsedMs);
        break;
    case STATE_RECOVER:
    case STATE_DEATH:
        UpdateEndings();
        break;
    default:
        break;
    }
}

bool CCybertoothAiComponent::JumpToPoint(const vector3df& point) {
    // A point, not an object: the launch aims at the point itself.
    m_jumpTarget.Reset();
    // Stored before the state is asked for, because EnterJumpToPoint runs inside that call.
    m_jumpPoint = point;
    return SetBehaviourState(STATE_JUMP_TO_POINT);
}

void CCybertoothAiComponent::PlayActionState(int32_t row, int32_t fadeMs) {
    m_layers.PlayActionState(*m_states, row, fadeMs);
}

void CCybertoothAiComponent::ResetActionSpeeds() {
    for (const int32_t layer : {m_layers.action1, m_layers.action2}) {
        if (layer >= 0) {
            m_states->SetLayerSpeed(layer, 1.0f);
        }
    }
}

int32_t CCybertoothAiComponent::FindTurnState(const vector3df& direction) const {
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    const int32_t turn = FindCreatureTurn(rotation, direction);
    // A turn two places after TURN_LEFT_45 gives row 23 + 2 = 25, "TurnLeft90". A row whose clip
    // was not found also yields -1, so callers treat it like no turn at all.
    return turn < 0 ? -1 : m_rows[static_cast<size_t>(ROW_TURN_LEFT_45 + (turn - TURN_LEFT_45))];
}

void CCybertoothAiComponent::PlayNamedState(const char* name) {
    if (m_inert || name == nullptr) {
        return;
    }
    SetMode(MODE_IDLE);
    // SetMode does nothing when the mode is idle already, even if the state is another, so the
    // state is asked for separately. The named clip comes last because entering idle plays its own
    // row.
    SetBehaviourState(STATE_IDLE);
    PlayActionState(m_states->FindState(name), kBlendMs);
}

int32_t CCybertoothAiComponent::GetActionRow() const {
    return m_states != nullptr ? m_layers.CurrentActionRow(*m_states) : -1;
}

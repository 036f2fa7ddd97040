// The spider drone's life cycle and its two levels of state: the data and the set-up of its components, the modes
// chosen from perception and orders, the behaviour states that run its body, and the action layers it plays on.
#include "AI/CBigSpiderAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Navigation/WayPtNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentBigSpiderAi.h"
#include "Objects/Records/CComponentBigSpiderAi_Config.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

using vantor::core::vector3df;

// Init looks up each name and stores the result in m_rows at the same index, so the order must
// match the ROW_ constants. The eight turn names must stay in one run, because FindTurnState
// reaches them by offset from the first.
const char* const CBigSpiderAiComponent::kRowNames[kRowCount] = {
    "None",          "RagdollPose",        "Idle",                "Walk",
    "WalkFast",      "Attack",             "JumpStart",           "JumpAir",
    "JumpLand",      "JumpAirAttackLeft",  "JumpAIrAttackRight",  "JumpLandAttackLeft",
    "JumpLandAttackRight", "HurtBody",     "HurtFrontLeftLeg",    "HurtFrontRightLeg",
    "Climb",         "Descend",            "TurnLeft45",          "TurnRight45",
    "TurnLeft90",    "TurnRight90",        "TurnLeft135",         "TurnRight135",
    "TurnLeft180",   "TurnRight180",       "GetUpAfterRepel",     "Death"};

namespace {

constexpr int32_t kBlendMs = 250;
constexpr int32_t kTurnFadeMs = 20;
// Awareness re-selects a target at these intervals, with and without one.
constexpr int32_t kAwarenessWithTargetMs = 5000;
constexpr int32_t kAwarenessWithoutTargetMs = 100;
constexpr int32_t kChaseRepathMs = 500;
constexpr int32_t kCircleSeekMs = 1000;
constexpr int32_t kIdleTimerMs = 1000;
// Within this distance of a nav point an idle spider walks the nav-point graph.
constexpr float kNavPointReach = 3.0f;
// Squared distances: the attack state accepts a target within 4, and bites on within 6.
constexpr float kAttackEntryDistanceSq = 16.0f;
constexpr float kAttackDistanceSq = 36.0f;
// The waypoint navigation's crawl mode and goal shift, and the ground navigation's allowed links.
constexpr int32_t kWayNavigationMode = 3;
constexpr float kWayNavigationGoalShift = 1.7f;
constexpr uint32_t kGroundNavigationLinks = 1;

constexpr const char* kLodNodes[] = {"spider_drone_LOD0", "spider_drone_LOD1", "spider_drone_LOD2",
                                     "spider_drone_LODD"};
constexpr const char* kDebrisNodes[] = {"spider_drone_OBJ01", "spider_drone_OBJ02", "spider_drone_OBJ03",
                                        "spider_drone_OBJ04", "spider_drone_OBJ05", "Object001",
                                        "Object002",          "Object003",          "Object004",
                                        "Object005"};

constexpr ECreatureTurn kTurnRowsFirst = TURN_LEFT_45;
// This compares the length of the two runs, not their order. Reordering the turn constants or the
// turn rows alone would still compile and play the wrong turn.
static_assert(CBigSpiderAiComponent::ROW_TURN_RIGHT_180 - CBigSpiderAiComponent::ROW_TURN_LEFT_45 ==
              kCreatureTurnCount - 1);

} // namespace

CBigSpiderAiComponent::CBigSpiderAiComponent(CGameObject* owner)
    : CCreatureAiComponent(owner, kTypeId, "big spider", {MODE_IDLE, MODE_PATROL, MODE_CHASE, MODE_SEARCH, MODE_RUN}) {
    // Until Init has looked the names up, each row reads as -1, the value also used for "no
    // state".
    m_rows.fill(-1);
}

CBigSpiderAiComponent::~CBigSpiderAiComponent() {
    // Asked again: the component may have gone before this one.
    if (auto* way = static_cast<WayPtNavigationComponent*>(m_owner->GetComponent(WayPtNavigationComponent::kTypeId))) {
        way->RemoveListener(this);
    }
}

// --- Data and set-up ---------------------------------------------------------------------------------------

void CBigSpiderAiComponent::CreateData(CDataStream* stream) {
    m_spiderData = ReadOwnRecord(stream) ? ComponentDataCast<CComponentBigSpiderAi>(m_data) : nullptr;
}

void CBigSpiderAiComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    KeepConfiguration<CComponentBigSpiderAi_Config>(config, owned);
}

void CBigSpiderAiComponent::Init() {
    // Still null when CreateData did not run or got no usable record, so the cast is tried once
    // more on the record held now.
    if (m_spiderData == nullptr) {
        m_spiderData = ComponentDataCast<CComponentBigSpiderAi>(m_data);
    }
    m_wayNavigation = static_cast<WayPtNavigationComponent*>(m_owner->GetComponent(WayPtNavigationComponent::kTypeId));
    m_ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
    // A failure ends the set-up before any listener is added. Past this point m_states and
    // m_spiderData are used without a check, while the two navigations and the ragdoll may each be
    // absent.
    if (!FindSiblings(m_spiderData != nullptr)) {
        return;
    }
    if (m_wayNavigation != nullptr) {
        m_wayNavigation->AddListener(this);
        m_wayNavigation->SetMode(kWayNavigationMode);
        m_wayNavigation->SetGoalShift(kWayNavigationGoalShift);
    }
    if (m_navigation != nullptr) {
        m_navigation->AddListener(this);
        m_navigation->SetAllowedLinks(kGroundNavigationLinks);
        m_navigation->SetMoveMode(1);
        m_navigation->SetAlignToGround(true);
        m_navigation->SetFaceMoveDirection(true);
    }
    if (m_ragdoll != nullptr) {
        m_ragdoll->AddListener(this);
        m_ragdoll->SetForcedDeathMode(0);
    }
    for (int32_t row = 0; row < kRowCount; ++row) {
        m_rows[static_cast<size_t>(row)] = m_states->FindState(kRowNames[row]);
    }
    m_layers.LookUp(*m_states);
    // Times from the state set are scaled from milliseconds to seconds here: a length of 400
    // becomes 0.4.
    m_jumpAirDurationS = static_cast<float>(m_states->GetStateDuration(m_rows[ROW_JUMP_AIR], 0)) * 0.001f;
    m_strikeTimeLeft =
        static_cast<float>(m_states->GetStateEventTime(m_rows[ROW_JUMP_AIR_ATTACK_LEFT], 0, kEventStrike, nullptr)) *
        0.001f;
    m_strikeTimeRight =
        static_cast<float>(m_states->GetStateEventTime(m_rows[ROW_JUMP_AIR_ATTACK_RIGHT], 0, kEventStrike, nullptr)) *
        0.001f;
    m_speedFactor = kWalkSpeedFactor;
    m_meleeSector = -1;
    m_enemyGroup = m_owner->GetEnemyGroup();
    // SetMode and SetBehaviourState return early when the value does not change. Starting both at
    // -1 makes the first calls below take effect, including on a repeated Init.
    m_mode = -1;
    m_state = -1;
    CZone* zone = m_owner->GetZone();
    if (m_configPatrolPoint >= 0 && zone != nullptr && zone->FindPatrolPoint(m_configPatrolPoint) != nullptr) {
        m_patrolPointId = m_configPatrolPoint;
        // SetMode enters no state for MODE_PATROL, so the idle state is entered by hand first.
        // UpdateState then leaves it for the patrol path, as the mode is no longer idle. The other
        // branch needs no such call, since MODE_IDLE enters the idle state itself.
        SetBehaviourState(STATE_IDLE);
        SetMode(MODE_PATROL);
    } else {
        m_patrolPointId = -1;
        SetMode(MODE_IDLE);
    }
    m_moveZone = nullptr;
    m_modeFlag = false;
    m_soundIds.clear();
    if (const CSoundManager* sound = CSoundManager::Get()) {
        for (const CContainerSound_________& name : m_spiderData->spottedSounds) {
            // Names the sound manager does not know are left out, so the list holds playable ids
            // or is empty, which SetTarget checks before it draws one.
            if (const int32_t id = sound->GetSoundId(name.sound.c_str()); id >= 0) {
                m_soundIds.push_back(id);
            }
        }
    }
    OnNodesChanged();
}

void CBigSpiderAiComponent::OnNodesChanged() {
    // At zero the timer runs out on the next Update, so a target is looked for at once instead of
    // after the rest of an old interval.
    m_awarenessTimer = 0;
    m_speedValue = 0.0f;
    m_targetSpeedValue = 0.0f;
    m_heading = 0.0f;
    m_targetHeading = 0.0f;
    ShowBody(true);
}

void CBigSpiderAiComponent::ShowBody(bool alive) {
    // The whole body and the debris pieces are two sets of nodes shown in turn: alive shows the
    // first and hides the second, and STATE_DEATH swaps them. Nodes the model lacks are skipped.
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    if (root == nullptr) {
        return;
    }
    if (auto* lod = dynamic_cast<CColladaRootLODSceneNode*>(root)) {
        lod->SetLodEnabled(alive);
    }
    for (const char* name : kLodNodes) {
        if (const auto node = FindNodeByName(name, root)) {
            node->setVisible(alive);
        }
    }
    for (const char* name : kDebrisNodes) {
        if (const auto node = FindNodeByName(name, root)) {
            node->setVisible(!alive);
        }
    }
}

void CBigSpiderAiComponent::OnSceneNodeLoaded() {
    if (CAIController* ai = GetAIController()) {
        ai->AddActiveEnemy(m_owner);
    }
}

void CBigSpiderAiComponent::OnSceneNodeUnloaded() {
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(m_owner);
    }
    // The place claimed around the target is given back, so a spider without its scene node does
    // not keep it occupied.
    ReleaseMeleeSector(m_target, m_meleeSector);
}

void CBigSpiderAiComponent::Update(int elapsedMs) {
    if (m_inert || !m_owner->IsActive()) {
        return;
    }
    // Awareness comes last, so a target found in this update, and the switch to MODE_CHASE it
    // brings, is first acted on by UpdateState in the next one.
    UpdateMode(elapsedMs);
    UpdateState(elapsedMs);
    UpdateAwareness(elapsedMs);
}

// --- Small shared steps --------------------------------------------------------------------------------------

CGameObject* CBigSpiderAiComponent::LocalPlayer() const {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

vector3df CBigSpiderAiComponent::Position() const {
    return m_owner->GetPosition();
}

CPatrolPointObject* CBigSpiderAiComponent::PatrolPoint(int32_t id) const {
    CZone* zone = m_owner->GetZone();
    return id >= 0 && zone != nullptr ? zone->FindPatrolPoint(id) : nullptr;
}

int32_t CBigSpiderAiComponent::GetActionRow() const {
    // The result is an index into the state set, to be compared with an entry such as
    // m_rows[ROW_WALK] and not with the ROW_ constant itself.
    return m_states != nullptr ? m_layers.CurrentActionRow(*m_states) : -1;
}

void CBigSpiderAiComponent::PlayActionState(int32_t row, int32_t fadeMs) {
    m_layers.PlayActionState(*m_states, row, fadeMs);
}

int32_t CBigSpiderAiComponent::FindTurnState(const vector3df& direction) const {
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    const int32_t turn = FindCreatureTurn(rotation, direction);
    // The offset from the first turn is carried over to the rows: the third turn constant has
    // offset 2 and picks ROW_TURN_LEFT_45 + 2, the row of "TurnLeft90". The result -1 means no
    // turn is to be played, and the attack state then goes on to its other choices.
    return turn < 0 ? -1 : m_rows[static_cast<size_t>(ROW_TURN_LEFT_45 + (turn - kTurnRowsFirst))];
}

void CBigSpiderAiComponent::PlayNamedState(const char* name) {
    if (m_inert || name == nullptr) {
        return;
    }
    // SetMode does nothing when the mode is idle already, whatever the state, so the state is set
    // separately. The named action must come last, because entering STATE_IDLE plays the Idle row
    // and would replace it.
    SetMode(MODE_IDLE);
    SetBehaviourState(STATE_IDLE);
    PlayActionState(m_states->FindState(name), kBlendMs);
}

void CBigSpiderAiComponent::MoveOn() {
    // A refused state leaves the current one in place, so the calls can be tried in order of
    // preference. STATE_IDLE is not refused, and outside MODE_IDLE its update looks for a way to
    // move again.
    if (!SetBehaviourState(STATE_MOVE) && !SetBehaviourState(STATE_CIRCLE)) {
        SetBehaviourState(STATE_IDLE);
    }
}

void CBigSpiderAiComponent::StopKeepingZone() {
    m_owner->SetKeepsZoneActive(false);
}

bool CBigSpiderAiComponent::RefreshMeleeSectorPath() {
    CGameObject* target = m_target.Get();
    // The target and its targetable component are used unchecked below, so a successful
    // TakeMeleeSector has to imply that both exist and that m_meleeSector is valid.
    if (m_navigation == nullptr || !TakeMeleeSector()) {
        return false;
    }
    const auto* targetable = static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
    return m_navigation->ContinuePathTo(targetable->GetMeleeSectorPos(m_meleeSector), target->GetZone(), false);
}

void CBigSpiderAiComponent::StartMoving() {
    if (m_navigation == nullptr) {
        return;
    }
    // Set before the motion starts, so that the spider sets off the way it is facing and not in a
    // direction left from an earlier move.
    m_navigation->SetMoveDir(m_owner->GetForwardAxis());
    m_navigation->StartMotion();
}

void CBigSpiderAiComponent::FaceTarget() {
    if (const CGameObject* target = m_target.Get(); target != nullptr && m_navigation != nullptr) {
        vector3df direction = target->GetPosition() - Position();
        // Facing is kept horizontal. An offset of (3, 4, 2) becomes (3, 4, 0) and then (0.6, 0.8,
        // 0). A target straight above or below leaves no length to normalize, and the old
        // direction stays.
        direction.Z = 0.0f;
        if (direction.getLengthSQ() > 0.0f) {
            m_navigation->SetOverrideDir(direction.normalize());
        }
    }
}

// --- Modes -----------------------------------------------------------------------------------------------------

void CBigSpiderAiComponent::SetMode(int32_t mode) {
    // Callers may ask for the same mode at every update without restarting its timers. For a real
    // change m_mode is written after the switch, so code called from a case still sees the old
    // mode unless that case sets it first.
    if (mode == m_mode) {
        return;
    }
    const int32_t previous = m_mode;
    switch (mode) {
    case MODE_IDLE:
        SetBehaviourState(STATE_IDLE);
        break;
    case MODE_PATROL:
    case MODE_RUN:
        m_speedFactor = kWalkSpeedFactor;
        break;
    case MODE_SEARCH:
        m_searchTimer = 0;
        [[fallthrough]];
    case MODE_CHASE:
        m_speedFactor = kWalkSpeedFactor;
        // The path being walked still leads to a patrol point. It is dropped, and the zeroed timer
        // lets UpdateChasing plan towards the target at the next update instead of finishing a
        // running interval.
        if (previous == MODE_PATROL && m_state == STATE_MOVE && m_navigation != nullptr) {
            m_navigation->ResetPathQuery();
            m_stateTimer = 0;
        }
        break;
    case MODE_EXIT: {
        const CNavPoints::SNavPoint* best = NearestExitNavPoint(*m_owner);
        // Without an exit point the order is dropped and the present mode goes on, since this
        // returns before m_mode is written.
        if (best == nullptr) {
            bkf::Printf("big spider %d: \"exit_area\" ignored, its zone has no exit point", m_owner->GetId());
            return;
        }
        m_speedFactor = kExitSpeedFactor;
        m_exitPointId = best->id;
        m_movePoint = best->position;
        m_moveZone = m_owner->GetZone();
        if (m_state != STATE_WALK_NAV_POINTS && m_state != STATE_CLIMB && m_state != STATE_MOVE) {
            // MoveToGoal picks its goal by m_mode, so the new mode must be in place before
            // STATE_MOVE is asked for. With the old one it would head for a patrol point or a
            // melee sector.
            m_mode = mode;
            SetBehaviourState(STATE_MOVE);
        }
        break;
    }
    case MODE_DYING:
        StopKeepingZone();
        break;
    default:
        break;
    }
    m_mode = mode;
    // The flag belongs to the mode that raised it. Left standing, a failed run would make a
    // following MODE_JUMP_TO end at once.
    m_modeFlag = false;
}

void CBigSpiderAiComponent::UpdateMode(int elapsedMs) {
    // A raised flag ends the jump mode in MODE_SEARCH. If there is no target, UpdateAwareness
    // turns that into MODE_IDLE within the same Update.
    if (!UpdateSharedModes(elapsedMs) && m_mode == MODE_JUMP_TO && m_modeFlag) {
        SetMode(MODE_SEARCH);
    }
}

void CBigSpiderAiComponent::UpdateAwareness(int elapsedMs) {
    m_awarenessTimer -= elapsedMs;
    if (m_awarenessTimer <= 0 && m_state != STATE_JUMP && m_mode != MODE_DYING) {
        // The interval is chosen from the target held before the selection. A spider that finds
        // its first target therefore checks again after 100 ms, and only then goes over to 5000
        // ms. During a jump the timer keeps falling, so the selection takes place soon after
        // landing.
        m_awarenessTimer = m_target.Get() != nullptr ? kAwarenessWithTargetMs : kAwarenessWithoutTargetMs;
        m_awareness->SelectTarget(nullptr, m_enemyGroup, m_awareness->GetViewRange());
        SetTarget(m_awareness->GetTarget());
        CGameObject* target = m_target.Get();
        if (target != nullptr) {
            m_awareness->SetAlertState(true, false, target);
        }
        m_owner->SetKeepsZoneActive(target != nullptr);
    }
    // Checked at every update and not just after a selection, so a target gained or lost in
    // between also changes the mode. Run, exit, jump and dying modes are not touched, because
    // losing or finding a target must not cancel them.
    const bool hasTarget = m_target.Get() != nullptr;
    if (hasTarget && (m_mode == MODE_IDLE || m_mode == MODE_PATROL)) {
        SetMode(MODE_CHASE);
    } else if (!hasTarget && (m_mode == MODE_CHASE || m_mode == MODE_SEARCH)) {
        SetMode(MODE_IDLE);
    }
}

void CBigSpiderAiComponent::SetTarget(CGameObject* target) {
    CGameObject* current = m_target.Get();
    // The sector is claimed on the old target, so it has to be released while m_target still
    // refers to that one.
    if (target != current) {
        ReleaseMeleeSector(m_target, m_meleeSector);
    }
    CSoundManager* sound = CSoundManager::Get();
    // The spotting sound is for the local player newly becoming the target; a repeated selection
    // of the same target stays silent.
    if (target != nullptr && target != current && target == LocalPlayer() && !m_soundIds.empty() && sound != nullptr) {
        // One of these sounds already playing, whoever started it, keeps this spider quiet, so a
        // group does not bark in chorus.
        bool playing = false;
        for (const int32_t id : m_soundIds) {
            playing = playing || sound->IsSoundIdPlaying(id);
        }
        if (!playing) {
            const auto count = static_cast<int32_t>(m_soundIds.size());
            int32_t index = RandomInt(count);
            CAIController* ai = GetAIController();
            if (ai != nullptr && m_soundIds[static_cast<size_t>(index)] == ai->GetLastSpottedBark()) {
                // Steps past the sound heard last and wraps round: with three sounds, index 2
                // becomes 0. With a single sound the index stays 0 and it is repeated.
                index = (index + 1) % count;
            }
            const int32_t id = m_soundIds[static_cast<size_t>(index)];
            sound->PlaySound3D(id, m_owner->GetAbsolutePosition(), 0, 0);
            if (ai != nullptr) {
                ai->SetLastSpottedBark(id);
            }
        }
    }
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
    m_awareness->BecomeAware(target);
}

// --- Behaviour states ------------------------------------------------------------------------------------

bool CBigSpiderAiComponent::SetBehaviourState(int32_t state) {
    if (state == m_state) {
        return true;
    }
    // This is more than a question: for STATE_MOVE and STATE_CIRCLE it requests the path, and for
    // several states it switches the navigations. It should be called just when the state is
    // really wanted. On refusal the old state goes on without having been left, though the
    // navigations may have been switched.
    if (!CanEnterState(state)) {
        return false;
    }
    ExitState(m_state);
    const int32_t previous = m_state;
    m_state = state;
    // Coming back from a climb, CanEnterState leaves both navigations as they are and EnterState
    // is skipped, so the motion is not started anew. Just the walk action is put on, without a
    // fade.
    if (state == STATE_WALK_NAV_POINTS && previous == STATE_CLIMB) {
        if (GetActionRow() != m_rows[ROW_WALK]) {
            PlayActionState(m_rows[ROW_WALK], 0);
        }
        return true;
    }
    EnterState(state);
    return true;
}

bool CBigSpiderAiComponent::MoveToGoal() {
    if (m_navigation == nullptr) {
        return false;
    }
    // The two navigations take turns moving the body, so the waypoint one is switched off before
    // the ground one is switched on. CanEnterState does the reverse for STATE_WALK_NAV_POINTS.
    if (m_wayNavigation != nullptr) {
        m_wayNavigation->SetEnabled(false);
    }
    m_navigation->SetEnabled(true);
    switch (m_mode) {
    case MODE_PATROL: {
        auto* point = PatrolPoint(m_patrolPointId);
        return point != nullptr && m_navigation->MoveTo(point->GetPosition(), m_owner->GetZone());
    }
    case MODE_EXIT:
        return m_navigation->MoveTo(m_movePoint, m_moveZone);
    case MODE_RUN:
        if (!m_navigation->MoveTo(m_movePoint, m_moveZone)) {
            // Records that the run's goal cannot be reached, since the refusal alone would not
            // tell the mode logic why the state did not change.
            m_modeFlag = true;
            return false;
        }
        return true;
    default: {
        CGameObject* target = m_target.Get();
        auto* targetable =
            target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
        // No sector is claimed here; one must be held already. A chase that starts without one is
        // refused and falls back to circling, where UpdateCircling makes the claim.
        if (targetable == nullptr || m_meleeSector < 0) {
            return false;
        }
        const vector3df sector = targetable->GetMeleeSectorPos(m_meleeSector);
        if (!m_navigation->MoveTo(sector, target->GetZone())) {
            return false;
        }
        // Measured from the sector and not from where the spider stands now, so that it looks at
        // the target when it arrives.
        vector3df face = target->GetPosition() - sector;
        face.Z = 0.0f;
        if (face.getLengthSQ() > 0.0f) {
            m_navigation->SetOverrideDir(face.normalize());
        }
        return true;
    }
    }
}

bool CBigSpiderAiComponent::StartCircling() {
    CGameObject* target = m_target.Get();
    if (target == nullptr || m_navigation == nullptr) {
        return false;
    }
    const float radius = RandomFloatRange(m_spiderData->ringRadiusMin, m_spiderData->ringRadiusMax);
    CZone* zone = nullptr;
    vector3df point;
    // ChooseRepositionPoint fills in both zone and point. When it fails, MoveTo is not reached, so
    // the unset values are not used as a goal.
    if (!ChooseRepositionPoint(target->GetPosition(), radius, zone, point) || !m_navigation->MoveTo(point, zone)) {
        return false;
    }
    FaceTarget();
    return true;
}

bool CBigSpiderAiComponent::CanEnterState(int32_t state) {
    switch (state) {
    case STATE_WALK_NAV_POINTS:
        if (m_state == STATE_CLIMB) {
            return true;
        }
        if (m_wayNavigation == nullptr) {
            return false;
        }
        if (m_navigation != nullptr) {
            m_navigation->SetEnabled(false);
        }
        m_wayNavigation->SetEnabled(true);
        // An id of -1 means the waypoint navigation stands on no point of its graph. UpdateState
        // calls SetNearestWaypoint before asking for this state to give it one.
        return m_wayNavigation->GetCurrentPoint().id != -1;
    case STATE_MOVE:
        return MoveToGoal();
    case STATE_CIRCLE:
        return StartCircling();
    case STATE_ATTACK: {
        const CGameObject* target = m_target.Get();
        // A target at an offset of (3, 4, 0) has the squared distance 25. That is over 16, so no
        // attack begins, but under 36, so one already going on is repeated. The gap stops the
        // state from flickering at the edge. Without a target the entry is allowed, and
        // UpdateState moves on once the action ends.
        return target == nullptr || target->GetPosition().getDistanceFromSQ(Position()) <= kAttackEntryDistanceSq;
    }
    default:
        return true;
    }
}

void CBigSpiderAiComponent::EnterState(int32_t state) {
    switch (state) {
    case STATE_IDLE:
        m_stateTimer = kIdleTimerMs;
        if (m_navigation != nullptr) {
            m_navigation->Stop();
        }
        PlayActionState(m_rows[ROW_IDLE], kBlendMs);
        break;
    case STATE_WALK_NAV_POINTS:
        // The walk may be playing already, and starting it again would set it back to its first
        // frame.
        if (GetActionRow() != m_rows[ROW_WALK]) {
            PlayActionState(m_rows[ROW_WALK], kBlendMs);
        }
        if (m_navigation != nullptr) {
            m_navigation->SetEnabled(false);
        }
        m_wayNavigation->SetEnabled(true);
        m_wayNavigation->StartMotion();
        break;
    case STATE_MOVE:
    case STATE_CIRCLE: {
        m_states->StartTransition(m_layers.animRoot, 1, kBlendMs, 1);
        // No null check is needed: CanEnterState refuses both of these states when there is no
        // ground navigation. UpdateMoving and UpdateCircling rely on the same rule.
        m_navigation->SetMoveMode(1);
        StartMoving();
        // Zero makes the first chasing or circling update act at once, before the regular interval
        // sets in.
        m_stateTimer = 0;
        if (state == STATE_MOVE) {
            m_jumpCooldown = 0;
        } else if (const CGameObject* target = m_target.Get()) {
            // True when the target lies on the left. With the right axis (1, 0, 0) and an offset
            // of (-2, 5, 0) the product is -2, which is below zero.
            m_circlingSide = (target->GetPosition() - Position()).dotProduct(m_owner->GetRightAxis()) < 0.0f;
        }
        break;
    }
    case STATE_ATTACK: {
        const CGameObject* target = m_target.Get();
        // A target off to the side is turned to first. The bite then follows from UpdateState,
        // which chooses anew when the turn has ended.
        const int32_t turn = target != nullptr ? FindTurnState(target->GetPosition() - Position()) : -1;
        if (turn >= 0) {
            PlayActionState(turn, kTurnFadeMs);
        } else {
            PlayActionState(m_rows[ROW_ATTACK], kBlendMs);
        }
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(2);
        }
        break;
    }
    case STATE_JUMP:
        if (m_navigation != nullptr && m_navigation->IsEnabled()) {
            // Ground snapping would hold the body down during the leap. ExitState puts both
            // settings back under the same condition, so the ground navigation has to stay enabled
            // until the jump is left.
            m_navigation->SetMoveMode(3);
            m_navigation->SetGroundSnap(false);
        }
        m_airborne = false;
        m_struckThisJump = false;
        m_launchSpeed = kDefaultLaunchSpeed;
        m_gravity = kDefaultGravity;
        PlayActionState(m_rows[ROW_JUMP_START], kBlendMs);
        break;
    case STATE_DEATH:
        ShowBody(false);
        PlayActionState(m_rows[ROW_DEATH], 0);
        break;
    default:
        break;
    }
}

void CBigSpiderAiComponent::ExitState(int32_t state) {
    if (state == STATE_RECOVER) {
        // Takes the weight off the physics layer and clears its filter, so the animated pose
        // drives the body again after the recovery.
        m_states->SetTransitionWeight(m_layers.physicsRoot, 0.0f, 1);
        if (m_animation != nullptr) {
            m_animation->ResetLayerFilter(m_layers.physics);
        }
    } else if (state == STATE_JUMP && m_navigation != nullptr && m_navigation->IsEnabled()) {
        m_airborne = false;
        m_navigation->SetMoveMode(1);
        m_navigation->SetGroundSnap(true);
        m_navigation->Stop();
    }
}

void CBigSpiderAiComponent::UpdateState(int elapsedMs) {
    switch (m_state) {
    case STATE_IDLE: {
        if (m_mode == MODE_IDLE) {
            break;
        }
        // A nav point within reach is preferred to a ground path. If there is none, or the state
        // is refused, the choices below are tried in the same update.
        if (m_wayNavigation != nullptr && m_wayNavigation->SetNearestWaypoint(kNavPointReach) &&
            SetBehaviourState(STATE_WALK_NAV_POINTS)) {
            break;
        }
        // With no melee sector held, STATE_MOVE is refused and circling takes over. If that is
        // refused too, or no path is found, the spider stays idle and tries again at the next
        // update.
        if (m_mode == MODE_CHASE || m_mode == MODE_SEARCH) {
            const CGameObject* target = m_target.Get();
            if (target != nullptr && m_navigation != nullptr &&
                m_navigation->QueryPath(target->GetPosition(), target->GetZone()) && !SetBehaviourState(STATE_MOVE)) {
                SetBehaviourState(STATE_CIRCLE);
            }
        } else if (m_mode == MODE_PATROL || m_mode == MODE_RUN) {
            SetBehaviourState(STATE_MOVE);
        }
        break;
    }
    case STATE_WALK_NAV_POINTS:
    case STATE_CLIMB:
        UpdateMoveBlend(elapsedMs);
        break;
    case STATE_MOVE:
        UpdateMoveBlend(elapsedMs);
        UpdateMoving(elapsedMs);
        break;
    case STATE_CIRCLE:
        UpdateCircling(elapsedMs);
        break;
    case STATE_ATTACK: {
        // The action layer returns to ROW_NONE when a turn or bite has finished. Until then
        // nothing is decided, so an action is not cut short.
        if (GetActionRow() != m_rows[ROW_NONE]) {
            break;
        }
        const CGameObject* target = m_target.Get();
        const vector3df toTarget = target != nullptr ? target->GetPosition() - Position() : vector3df();
        const int32_t turn = target != nullptr ? FindTurnState(toTarget) : -1;
        if (turn >= 0) {
            PlayActionState(turn, kTurnFadeMs);
        } else if (target != nullptr && toTarget.getLengthSQ() < kAttackDistanceSq) {
            PlayActionState(m_rows[ROW_ATTACK], kBlendMs);
        } else {
            MoveOn();
        }
        break;
    }
    case STATE_JUMP:
        UpdateJump(elapsedMs);
        break;
    case STATE_RECOVER:
        // Reaching the Idle row marks the end of getting up. What follows depends on the mode
        // first, and then on which navigation was left enabled, so the spider resumes the kind of
        // movement it had.
        if (GetActionRow() != m_rows[ROW_IDLE]) {
            break;
        }
        if (m_mode == MODE_DYING) {
            SetBehaviourState(STATE_DEATH);
        } else if (m_navigation != nullptr && m_navigation->IsEnabled()) {
            MoveOn();
        } else if (m_wayNavigation != nullptr && m_wayNavigation->IsEnabled()) {
            SetBehaviourState(STATE_WALK_NAV_POINTS);
        }
        break;
    case STATE_DEATH:
        // The kill waits for the Death action to end, so the collapse is seen in full.
        if (GetActionRow() == m_rows[ROW_NONE]) {
            m_health->Kill();
        }
        break;
    default:
        break;
    }
}

void CBigSpiderAiComponent::UpdateMoving(int elapsedMs) {
    const bool arrived = !m_navigation->IsMoving();
    switch (m_mode) {
    case MODE_EXIT:
        break;
    case MODE_RUN:
        // With no waypoint left in the chain, the spider stays where it arrived.
        if (arrived && m_waypoint.Get() != nullptr) {
            ContinueWaypointChain(*m_navigation, *m_owner, m_waypoint, m_movePoint, m_moveZone);
        }
        break;
    case MODE_PATROL: {
        const CPatrolPointObject* point = PatrolPoint(m_patrolPointId);
        if (!arrived || point == nullptr) {
            break;
        }
        const auto* next = static_cast<const CPatrolPointObject*>(point->GetNext());
        if (next == nullptr) {
            // The end of the route: with -1 PatrolPoint gives null, so later updates stop at the
            // check above and the spider waits there, still in MODE_PATROL.
            m_patrolPointId = -1;
            break;
        }
        // Stored before the path is requested; if that fails, the id is cleared again and the
        // patrol ends.
        m_patrolPointId = next->GetId();
        if (m_navigation->ContinuePathTo(next->GetPosition(), m_owner->GetZone(), true)) {
            m_navigation->StartMotion();
        } else {
            m_patrolPointId = -1;
        }
        break;
    }
    default:
        UpdateChasing(elapsedMs);
        break;
    }
}

void CBigSpiderAiComponent::UpdateChasing(int elapsedMs) {
    // The cooldown runs down at every update, while the planning below waits for its timer.
    m_jumpCooldown -= elapsedMs;
    m_stateTimer -= elapsedMs;
    if (m_stateTimer > 0) {
        return;
    }
    // Set before the jump is tried, because TryJumpAttack may return from here in another state.
    // With 16 ms updates, the next planning comes 32 updates later, when 512 ms have passed.
    m_stateTimer = kChaseRepathMs;
    if (TryJumpAttack()) {
        return;
    }
    // The target moves, so the path to its sector is renewed each time. If the sector or the path
    // is lost, circling is the next choice and idling the last.
    if (RefreshMeleeSectorPath()) {
        FaceTarget();
        m_navigation->StartMotion();
    } else if (!SetBehaviourState(STATE_CIRCLE)) {
        SetBehaviourState(STATE_IDLE);
    }
}

void CBigSpiderAiComponent::UpdateCircling(int elapsedMs) {
    // A run order breaks off the circling. If its goal cannot be reached, the state stays and this
    // is tried again while the mode lasts.
    if (m_mode == MODE_RUN) {
        SetBehaviourState(STATE_MOVE);
        return;
    }
    UpdateMoveBlend(elapsedMs);
    CGameObject* target = m_target.Get();
    // At the end of each leg another point on the ring is chosen with a fresh radius, so the
    // spider keeps moving while it waits for a sector.
    if (!m_navigation->IsMoving() && target != nullptr) {
        const float radius = RandomFloatRange(m_spiderData->ringRadiusMin, m_spiderData->ringRadiusMax);
        CZone* zone = nullptr;
        vector3df point;
        if (ChooseRepositionPoint(target->GetPosition(), radius, zone, point) &&
            m_navigation->ContinuePathTo(point, zone, false)) {
            FaceTarget();
            m_navigation->StartMotion();
        }
    }
    m_stateTimer -= elapsedMs;
    // While no sector can be had, the timer is not set again and stays at or below zero, so the
    // claim is tried at every update. Once it succeeds, MoveToGoal has the sector it needs for
    // STATE_MOVE.
    if (m_stateTimer > 0 || !TakeMeleeSector()) {
        return;
    }
    m_stateTimer = kCircleSeekMs;
    if (!SetBehaviourState(STATE_MOVE)) {
        SetBehaviourState(STATE_IDLE);
    }
}

// The cybertooth's life cycle, its modes and the behaviour states built so far, and the action layers it plays on.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"

#include "bkf/DebugOutput.h"

using vantor::core::vector3df;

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

static_assert(CCybertoothAiComponent::ROW_TURN_RIGHT_180 - CCybertoothAiComponent::ROW_TURN_LEFT_45 ==
              kCreatureTurnCount - 1);

} // namespace

// --- Data and set-up ---------------------------------------------------------------------------------------

CCybertoothAiComponent::CCybertoothAiComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
    m_rows.fill(-1);
}

CCybertoothAiComponent::~CCybertoothAiComponent() {
    ReleaseMeleeSector(m_target, m_meleeSector);
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
        health->RemoveHitListener(this);
    }
    if (auto* ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->RemoveListener(this);
    }
}

void CCybertoothAiComponent::CreateData(CDataStream* stream) {
    if (stream != nullptr) {
        IComponentData* own = CreateComponentData(kTypeId, *stream);
        if (own == nullptr || stream->HasOverrun()) {
            bkf::Printf("cybertooth %d: its record is cut short; refused", m_owner->GetId());
            delete own;
            m_cybertoothData = nullptr;
            return;
        }
        SetData(own);
        m_ownsData = true;
    }
    m_cybertoothData = ComponentDataCast<CComponentCybertoothAi>(m_data);
}

void CCybertoothAiComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* own = ComponentDataCast<CComponentCybertoothAi_Config>(config);
    m_configPatrolPoint = own != nullptr ? own->patrolPointId : -1;
    if (owned) {
        m_ownConfig.reset(config);
    }
}

void CCybertoothAiComponent::Init() {
    if (m_cybertoothData == nullptr) {
        m_cybertoothData = ComponentDataCast<CComponentCybertoothAi>(m_data);
    }
    m_animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    m_health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    m_awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    m_navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    m_inert = m_cybertoothData == nullptr || m_animation == nullptr || m_states == nullptr || m_health == nullptr ||
              m_awareness == nullptr;
    if (m_inert) {
        bkf::Printf("cybertooth %d: its data, animation, state set, health or awareness is missing; it stays inert",
                    m_owner->GetId());
        return;
    }
    m_health->AddDeathListener(this);
    m_health->AddHitListener(this);
    if (auto* ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->AddListener(this);
    }
    for (int32_t row = 0; row < kRowCount; ++row) {
        m_rows[static_cast<size_t>(row)] = m_states->FindState(kRowNames[row]);
    }
    m_layers.LookUp(*m_states);
    m_speedFactor = m_cybertoothData->walkSpeedFactor;
    m_meleeSector = -1;
    m_mode = -1;
    m_state = -1;
    CZone* zone = m_owner->GetZone();
    if (m_configPatrolPoint >= 0 && zone != nullptr && zone->FindPatrolPoint(m_configPatrolPoint) != nullptr) {
        m_patrolPointId = m_configPatrolPoint;
        SetBehaviourState(STATE_IDLE);
        SetMode(MODE_PATROL);
    } else {
        m_patrolPointId = -1;
        SetMode(MODE_IDLE);
    }
    m_modeFlag = false;
    m_jumpKind = -1;
    OnNodesChanged();
}

void CCybertoothAiComponent::OnNodesChanged() {
    m_awarenessTimer = 0;
    m_locomotion = SLocomotion{};
    m_jumpCooldown = 0;
}

void CCybertoothAiComponent::Update(int elapsedMs) {
    if (m_inert || !m_owner->IsActive()) {
        return;
    }
    UpdateState(elapsedMs);
    UpdateAwareness(elapsedMs);
    m_jumpCooldown -= elapsedMs;
}

// --- Modes and states ----------------------------------------------------------------------------------------

void CCybertoothAiComponent::SetMode(int32_t mode) {
    if (mode == m_mode) {
        return;
    }
    switch (mode) {
    case MODE_IDLE:
        SetBehaviourState(STATE_IDLE);
        break;
    case MODE_PATROL:
        m_speedFactor = m_cybertoothData->walkSpeedFactor;
        break;
    case MODE_CHASE:
    case MODE_SEARCH:
    case MODE_RUN:
    case MODE_EXIT:
        m_speedFactor = m_cybertoothData->runSpeedFactor;
        break;
    case MODE_DYING:
        m_owner->SetKeepsZoneActive(false);
        break;
    default:
        break;
    }
    m_mode = mode;
    m_modeFlag = false;
}

bool CCybertoothAiComponent::SetBehaviourState(int32_t state) {
    if (m_inert) {
        return false;
    }
    if (m_state == STATE_RECOVER && state != STATE_RECOVER && m_layers.physicsRoot >= 0) {
        // Out of recovery the ragdoll pose no longer shows.
        m_states->SetTransitionWeight(m_layers.physicsRoot, 0.0f, 1);
    }
    switch (state) {
    case STATE_IDLE:
        m_stateTimer = kIdleTimerMs;
        PlayActionState(m_rows[ROW_IDLE], kBlendMs);
        break;
    case STATE_BITE:
        if (!CanBite()) {
            return false;
        }
        EnterBite();
        break;
    case STATE_JUMP_TO_POINT:
        EnterJumpToPoint();
        break;
    case STATE_RECOVER:
        break;
    case STATE_DEATH:
        // Burning, it dies in flames where its state set has them; plainly otherwise.
        if (m_burning && m_rows[ROW_DEATH_FLAMES] >= 0) {
            PlayActionState(m_rows[ROW_DEATH_FLAMES], kBlendMs);
            if (m_navigation != nullptr) {
                m_navigation->SetMoveMode(2);
            }
        } else {
            PlayActionState(m_rows[ROW_DEATH] >= 0 ? m_rows[ROW_DEATH] : m_rows[ROW_NONE], 0);
        }
        break;
    default:
        // The unused state, and the moving, biting and jumping states this build does not drive yet.
        return false;
    }
    if (m_state == STATE_JUMP_TO_POINT && state != STATE_JUMP_TO_POINT && m_navigation != nullptr) {
        m_navigation->SetMoveMode(1);
        m_navigation->Stop();
    }
    m_state = state;
    return true;
}

void CCybertoothAiComponent::UpdateState(int elapsedMs) {
    m_stateTimer -= elapsedMs;
    switch (m_state) {
    case STATE_BITE:
        UpdateBite();
        break;
    case STATE_JUMP_TO_POINT:
        UpdateJumpToPoint(elapsedMs);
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
    m_jumpPoint = point;
    return SetBehaviourState(STATE_JUMP_TO_POINT);
}

void CCybertoothAiComponent::PlayActionState(int32_t row, int32_t fadeMs) {
    m_layers.PlayActionState(*m_states, row, fadeMs);
}

int32_t CCybertoothAiComponent::FindTurnState(const vector3df& direction) const {
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    const int32_t turn = FindCreatureTurn(rotation, direction);
    return turn < 0 ? -1 : m_rows[static_cast<size_t>(ROW_TURN_LEFT_45 + (turn - TURN_LEFT_45))];
}

void CCybertoothAiComponent::PlayNamedState(const char* name) {
    if (m_inert || name == nullptr) {
        return;
    }
    SetMode(MODE_IDLE);
    SetBehaviourState(STATE_IDLE);
    PlayActionState(m_states->FindState(name), kBlendMs);
}

int32_t CCybertoothAiComponent::GetActionRow() const {
    return m_states != nullptr ? m_layers.CurrentActionRow(*m_states) : -1;
}

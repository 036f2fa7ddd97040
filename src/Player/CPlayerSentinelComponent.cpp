#include "Player/CPlayerSentinelComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"
#include "vantor/scene/ICameraSceneNode.h"

namespace {

// The layer of the creature's states set its idles and attacks play on.
constexpr int kSentinelLayer = 0;
// Hit, damage and death messages of the owner's health, passed on to the player component.
constexpr int kMessageHit = CHealthComponent::kMessageHit;
constexpr int kMessageDamage = 13;
constexpr int kMessageDied = CHealthComponent::kMessageDied;

CStatesSetComponent* SentinelStatesOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
}

} // namespace

CPlayerSentinelComponent::CPlayerSentinelComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    // Starts switched off and unsubscribed; with nothing remembered the switching off moves no camera.
    IComponent::SetEnabled(false);
    ResetInput();
    RegisterInputEvents(false);
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

CPlayerSentinelComponent::~CPlayerSentinelComponent() {
    // The creature outlives the player object: its state set must not call a behaviour that is gone.
    StopListening();
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
}

void CPlayerSentinelComponent::Init() {
    m_playerComponent = m_owner->GetComponent(kPlayerComponentTypeId);
    m_rememberedNode = nullptr;
    SetEnabled(false);
}

void CPlayerSentinelComponent::Reset() {
    m_playerComponent = nullptr;
    m_queuedRow = -1;
    SetEnabled(false);
}

void CPlayerSentinelComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerSentinelComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

CStatesSetComponent* CPlayerSentinelComponent::SentinelStates() const {
    return SentinelStatesOf(m_sentinel.Get());
}

void CPlayerSentinelComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    CGameCamera* camera = GetCamera();
    if (enabled) {
        if (camera != nullptr) {
            m_rememberedNode = camera->GetCameraNode();
            camera->BlendToCameraNode(m_cameraNode, kCameraModeAfterBlend, kCameraBlendMs);
        }
        IPlayerHost* host = GetPlayerHost();
        if (host != nullptr && host->HasLevelInterface()) {
            host->ShowControls(false);
            host->EnableShootControl(true);
        }
    } else if (camera != nullptr && m_rememberedNode) {
        camera->FollowNode(m_rememberedNode, true, true);
        camera->SwitchToPlayer();
    }
    ResetInput();
    RegisterInputEvents(enabled);
    IComponent::SetEnabled(enabled);
    const CGameObject* sentinel = m_sentinel.Get();
    bkf::Printf("[sentinel] %s %d\n", enabled ? "taken over" : "let go", sentinel != nullptr ? sentinel->GetId() : -1);
}

const char* CPlayerSentinelComponent::StateName(int row) const {
    for (int index = 0; index < kStateCount; ++index) {
        if (m_stateRows[static_cast<size_t>(index)] == row) {
            return kStateNames[index];
        }
    }
    return "?";
}

int CPlayerSentinelComponent::AttackAfter(int row) const {
    if (row < 0) {
        return -1;
    }
    // Idle and Attack lead to MC_Attack, and so on for the _1 and _2 sets.
    static constexpr std::array<std::array<EState, 3>, 3> kAttacks = {{
        {STATE_IDLE, STATE_ATTACK, STATE_MC_ATTACK},
        {STATE_IDLE_1, STATE_ATTACK_1, STATE_MC_ATTACK_1},
        {STATE_IDLE_2, STATE_ATTACK_2, STATE_MC_ATTACK_2},
    }};
    for (const auto& [idle, attack, next] : kAttacks) {
        if (row == m_stateRows[idle] || row == m_stateRows[attack]) {
            return m_stateRows[next];
        }
    }
    return -1;
}

void CPlayerSentinelComponent::Update(int elapsedMs) {
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
    UpdateInput(elapsedMs);
    if (!firePressed) {
        return;
    }
    firePressed = false;
    if (const CStatesSetComponent* states = SentinelStates()) {
        // A state that leads to no attack (an attack playing among them) leaves the queue as it is.
        if (const int attack = AttackAfter(states->GetCurrentState(kSentinelLayer)); attack >= 0) {
            m_queuedRow = attack;
        }
    }
}

void CPlayerSentinelComponent::OnMessage(int message, void* parameter) {
    if (message == kMessageHit || message == kMessageDamage || message == kMessageDied) {
        if (m_playerComponent != nullptr) {
            m_playerComponent->OnMessage(message, parameter);
        }
        return;
    }
    if (message == CStatesSetComponent::kMessageStateEnd) {
        if (CStatesSetComponent* states = SentinelStates(); states != nullptr && m_queuedRow >= 0) {
            states->SetState(kSentinelLayer, m_queuedRow, 0, -1);
            bkf::Printf("[sentinel] %d attacks (%s)\n", m_sentinel.Get()->GetId(), StateName(m_queuedRow));
        }
        m_queuedRow = -1;
    }
}

void CPlayerSentinelComponent::StopListening() {
    // A destroyed creature took its state set with it; a slot reused since holds another object, whose state
    // set ignores the removal of a listener it does not have.
    if (CStatesSetComponent* states = SentinelStatesOf(ObjectHandle::OfSlot(m_listenedSlot).Get())) {
        states->GetStateEndListeners().Remove(this);
    }
    m_listenedSlot = 0;
}

void CPlayerSentinelComponent::BindSentinel(CGameObject* sentinel) {
    CStatesSetComponent* states = SentinelStatesOf(sentinel);
    if (states == nullptr) {
        return;
    }
    StopListening();
    m_sentinel = sentinel->GetHandle();
    for (int i = 0; i < kStateCount; ++i) {
        m_stateRows[static_cast<size_t>(i)] = states->FindState(kStateNames[i]);
    }
    states->GetStateEndListeners().Add(this);
    m_listenedSlot = static_cast<uint32_t>(m_sentinel.ToNumber() & CHandleTable::kIndexMask);
    m_cameraNode = FindCameraNode(sentinel->GetSceneNode().get(), nullptr);
}

#include "Objects/CInteractiveComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"
#include "Sound/CSoundManager.h"

#include <string>

namespace {

// Flags of the state switch on entering and leaving range.
constexpr uint32_t kRangeSwitchFlags = 2;

} // namespace

CInteractiveComponent::CInteractiveComponent(CGameObject* owner) : IComponent(owner) {
    owner->AddMessageListener(this);
    Reset();
}

CInteractiveComponent::~CInteractiveComponent() {
    if (!m_configShared) {
        delete m_config;
    }
}

const CComponentInteractive* CInteractiveComponent::GetInteractiveData() const {
    return ComponentDataCast<CComponentInteractive>(GetData());
}

void CInteractiveComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* record = ComponentDataCast<CComponentInteractive_Global>(config);
    if (record == nullptr) {
        IComponent::SetConfiguration(config, owned, nullptr);
        return;
    }
    if (!m_configShared) {
        delete m_config;
    }
    m_config = record;
    m_configShared = !owned;
}

void CInteractiveComponent::Init() {
    OnNodesChanged();
    m_owner->AddReceiver(EVENT_MINIGAME, this);
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (m_states != nullptr) {
        m_idleState = m_states->FindState("Idle");
        m_enterRangeState = m_states->FindState("EnterRange");
        m_inRangeState = m_states->FindState("InRange");
        m_exitRangeState = m_states->FindState("ExitRange");
        m_interactState = m_states->FindState("Interact");
    }
}

SCapsule CInteractiveComponent::Transform(const SCapsule& local, const vantor::core::matrix4& matrix) {
    return SCapsule{matrix.transformVect(local.start), matrix.transformVect(local.end), local.radius};
}

void CInteractiveComponent::OnNodesChanged() {
    m_localCapsules.clear();
    m_worldCapsules.clear();
    m_capsuleNodes.clear();
    m_capsuleMatrices.clear();
    const NodePtr ownerNode = m_owner->GetSceneNode();
    if (m_config != nullptr) {
        for (const CContainerCapsule_& capsule : m_config->capsules) {
            // The segment runs along the capsule's own Z axis.
            const vantor::core::matrix4 rotation = RotationMatrixFromDegrees(capsule.rotation);
            const float half = capsule.length * 0.5f;
            const SCapsule local{rotation.transformVect({0.0f, 0.0f, -half}) + capsule.position,
                                 rotation.transformVect({0.0f, 0.0f, half}) + capsule.position, capsule.radius};
            NodePtr node = ownerNode;
            if (!capsule.node.empty()) {
                node = ownerNode ? ownerNode->getSceneNodeFromName(capsule.node.c_str()) : NodePtr();
            }
            const vantor::core::matrix4 matrix = node ? node->getAbsoluteTransformation() : vantor::core::matrix4();
            m_localCapsules.push_back(local);
            m_capsuleNodes.push_back(node);
            m_capsuleMatrices.push_back(matrix);
            m_worldCapsules.push_back(Transform(local, matrix));
        }
    }
    const CComponentInteractive* data = GetInteractiveData();
    SetEnabled(data != nullptr && data->enabledAtStart);

    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts != nullptr && data != nullptr) {
        if (!data->script.empty()) {
            scripts->LoadChunk(data->script.c_str(), data->script.size(), "interactive", true);
        }
        const std::string prefix = "Obj" + std::to_string(m_owner->GetId());
        m_onEnter = scripts->GetFunctionRef((prefix + "_OnEnter").c_str());
        m_onExit = scripts->GetFunctionRef((prefix + "_OnExit").c_str());
        m_onMinigameWin = scripts->GetFunctionRef((prefix + "_OnMinigameWin").c_str());
        m_onMinigameLose = scripts->GetFunctionRef((prefix + "_OnMinigameLose").c_str());
    }

    if (m_config != nullptr && !m_config->useNode.empty()) {
        m_useNode = FindNode(m_config->useNode.c_str());
        m_usePressedNode = FindNode(m_config->usePressedNode.c_str());
        m_usedNode = FindNode(m_config->usedNode.c_str());
        Show(m_useNode, false);
        Show(m_usePressedNode, false);
        Show(m_usedNode, false);
    }
    const size_t buttons = m_config != nullptr ? m_config->buttonNodes.size() : 0;
    m_buttonNodes.assign(buttons, NodePtr());
    m_buttonPressedNodes.assign(buttons, NodePtr());
    m_buttonTouches.assign(buttons, -1);
    for (size_t i = 0; i < buttons; ++i) {
        m_buttonNodes[i] = FindNode(m_config->buttonNodes[i].node.c_str());
        m_buttonPressedNodes[i] = FindNode(m_config->buttonNodes[i].pressedNode.c_str());
        Show(m_buttonNodes[i], false);
        Show(m_buttonPressedNodes[i], false);
    }
    m_enterArmed = true;
    m_winArmed = true;
    m_playersInRange = 0;
}

void CInteractiveComponent::Reset() {
    m_onEnter.Reset();
    m_onExit.Reset();
    m_useNode = NodePtr();
    m_usePressedNode = NodePtr();
    m_usedNode = NodePtr();
    m_useTouch = -1;
    m_buttonNodes.clear();
    m_buttonPressedNodes.clear();
    m_buttonTouches.clear();
    m_idleState = -1;
    m_enterRangeState = -1;
    m_inRangeState = -1;
    m_exitRangeState = -1;
    m_interactState = -1;
}

void CInteractiveComponent::Update(int /*elapsedMs*/) {
    // Capsules follow their nodes; a node that did not move costs one matrix comparison.
    for (size_t i = 0; i < m_capsuleNodes.size(); ++i) {
        if (!m_capsuleNodes[i]) {
            continue;
        }
        const vantor::core::matrix4& matrix = m_capsuleNodes[i]->getAbsoluteTransformation();
        if (!(matrix == m_capsuleMatrices[i])) {
            m_capsuleMatrices[i] = matrix;
            m_worldCapsules[i] = Transform(m_localCapsules[i], matrix);
        }
    }
}

bool CInteractiveComponent::ContainsCapsule(const SCapsule& capsule) const {
    for (const SCapsule& own : m_worldCapsules) {
        if (TestCapsuleCapsule(own, capsule)) {
            return true;
        }
    }
    return false;
}

void CInteractiveComponent::SetInRange(bool inRange, bool showUi) {
    const CComponentInteractive* data = GetInteractiveData();
    if (m_config == nullptr || data == nullptr) {
        return;
    }
    if (inRange && m_config->useOnEnter) {
        Interact();
        return;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        if (inRange) {
            m_playersInRange = m_playersInRange < 0 ? 1 : m_playersInRange + 1;
        } else if (--m_playersInRange >= 1) {
            // Other players remain in range: only the leaving device's interface goes.
            return;
        }
    }
    if (m_onEnter.IsFunction() && m_enterArmed && m_enabled && showUi) {
        PlaySoundAtOwner(inRange ? m_config->enterSound.c_str() : m_config->exitSound.c_str());
    }
    if (m_states != nullptr) {
        const int current = m_states->GetCurrentState(0);
        if (inRange && m_enterRangeState != -1 && (current == m_idleState || current == m_exitRangeState)) {
            SwitchState(m_enterRangeState, kRangeSwitchFlags);
        } else if (!inRange && m_exitRangeState != -1 && (current == m_inRangeState || current == m_enterRangeState)) {
            SwitchState(m_exitRangeState, kRangeSwitchFlags);
        }
    }
    if (inRange && !(m_onEnter.IsFunction() && m_enterArmed) &&
        !(data->minigame && m_onMinigameWin.IsFunction() && m_winArmed)) {
        return; // a used-up object offers nothing
    }
    if (m_useNode) {
        if (IsShown(m_usedNode)) {
            return;
        }
        Show(m_useNode, inRange);
        if (!inRange) {
            Show(m_usePressedNode, false);
        }
        m_useTouch = -1;
        return;
    }
    for (size_t i = 0; i < m_buttonNodes.size(); ++i) {
        if (!m_buttonNodes[i]) {
            continue;
        }
        if (inRange && !IsShown(m_buttonNodes[i])) {
            Show(m_buttonNodes[i], true);
            m_buttonTouches[i] = -1;
        } else if (!inRange && IsShown(m_buttonNodes[i])) {
            Show(m_buttonNodes[i], false);
            Show(m_buttonPressedNodes[i], false);
            m_buttonTouches[i] = -1;
        }
    }
}

void CInteractiveComponent::Interact() {
    const CComponentInteractive* data = GetInteractiveData();
    if (m_config == nullptr || data == nullptr) {
        return;
    }
    if (data->minigame) {
        CLevel* level = GetLevel();
        const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        if (player != nullptr && player->IsDead()) {
            return;
        }
    }
    PlaySoundAtOwner(m_config->useSound.c_str());
    if (!data->minigame && m_interactState != -1) {
        SwitchState(m_interactState, 0);
    }
    // Disarmed before the hook starts, so that a hook using the object again finds it used.
    const bool enter = m_onEnter.IsFunction() && m_enterArmed;
    if (!data->repeatable && !data->minigame) {
        m_enterArmed = false;
    }
    if (enter) {
        StartHook(m_onEnter, 0, 0);
    }
}

void CInteractiveComponent::OnRemoteUse() {
    const CComponentInteractive* data = GetInteractiveData();
    if (data != nullptr && m_useNode && m_usePressedNode && m_usedNode) {
        Show(m_useNode, false);
        Show(m_usePressedNode, false);
        Show(data->repeatable || data->minigame ? m_useNode : m_usedNode, true);
    }
    Interact();
}

void CInteractiveComponent::OnMessage(int message, void* /*parameter*/) {
    if (m_config == nullptr) {
        return;
    }
    if (message == kMessageRelease) {
        PlaySoundAtOwner(m_config->releaseSound.c_str());
        StartHook(m_onExit, 0, 0);
    } else if (message == kMessageUse && !m_config->toolUse && !m_config->stationUse) {
        Interact();
    }
}

void CInteractiveComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event->GetId() != EVENT_MINIGAME) {
        return;
    }
    const auto* result = static_cast<const EvMinigame*>(event);
    if (result->objectId != m_owner->GetId()) {
        return;
    }
    if (result->won != 0) {
        if (m_interactState != -1) {
            SwitchState(m_interactState, 0);
        }
        if (m_onMinigameWin.IsFunction() && m_winArmed) {
            m_winArmed = false;
            Show(m_useNode, false);
            Show(m_usedNode, true);
            StartHook(m_onMinigameWin, 0, 0);
        }
    } else {
        // Stays armed: the minigame can be tried again.
        StartHook(m_onMinigameLose, 0, 0);
    }
}

void CInteractiveComponent::SaveState(CDataStream& stream) {
    stream.WriteInt(m_states != nullptr ? m_states->GetCurrentState(0) : -1);
    stream.WriteByte(m_enterArmed ? 1 : 0);
    stream.WriteByte(m_winArmed ? 1 : 0);
}

void CInteractiveComponent::LoadState(CDataStream& stream) {
    const int row = stream.ReadInt();
    // A row the state set does not have switches nothing.
    if (m_states != nullptr) {
        m_states->SetState(0, row, 0, -1);
    }
    m_enterArmed = stream.ReadByte() != 0;
    m_winArmed = stream.ReadByte() != 0;
}

void CInteractiveComponent::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Show(m_useNode, false);
    Show(m_usePressedNode, false);
    Show(m_usedNode, false);
    for (size_t i = 0; i < m_buttonNodes.size(); ++i) {
        Show(m_buttonNodes[i], false);
        Show(m_buttonPressedNodes[i], false);
    }
    if (!enabled) {
        SetInRange(false, true);
    }
}

void CInteractiveComponent::PlayUseSound() const {
    if (m_config != nullptr) {
        PlaySoundAtOwner(m_config->useSound.c_str());
    }
}

bool CInteractiveComponent::UsesTool() const {
    return m_config != nullptr && m_config->toolUse;
}

bool CInteractiveComponent::GetStationFlag() const {
    return m_config != nullptr && m_config->stationFlag;
}

void CInteractiveComponent::PlaySoundAtOwner(const char* name) const {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && name[0] != '\0') {
        sound->PlaySound3DByName(name, m_owner->GetAbsolutePosition(), -1);
    }
}

void CInteractiveComponent::StartHook(const ScriptRef& hook, int argCount, int32_t argument) const {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (!hook.IsFunction() || scripts == nullptr) {
        return;
    }
    const ScriptArg arg = ScriptArg::Integer(argument);
    scripts->StartThread(hook.Get(), argCount, argCount > 0 ? &arg : nullptr, 0);
}

void CInteractiveComponent::SwitchState(int row, uint32_t flags) const {
    if (m_states != nullptr && row != -1) {
        m_states->SetState(0, row, flags, -1);
    }
}

CInteractiveComponent::NodePtr CInteractiveComponent::FindNode(const char* name) const {
    const NodePtr owner = m_owner->GetSceneNode();
    return owner && name[0] != '\0' ? owner->getSceneNodeFromName(name) : NodePtr();
}

void CInteractiveComponent::Show(const NodePtr& node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

bool CInteractiveComponent::IsShown(const NodePtr& node) {
    return node && node->isVisible();
}

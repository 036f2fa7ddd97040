#include "AI/CMachineGunAIComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Objects/SScriptCommand.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/quaternion.h"

#include <algorithm>

namespace {

constexpr float kGunDegreesToRadians = 0.017453292f;

// Into -180..180 by whole turns.
float WrapGunAngle(float degrees) {
    while (degrees > 180.0f) {
        degrees -= 360.0f;
    }
    while (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

} // namespace

CMachineGunAIComponent::CMachineGunAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CMachineGunAIComponent::~CMachineGunAIComponent() {
    m_owner->RemoveMessageListener(this);
}

const CComponentMachineGunAI* CMachineGunAIComponent::GetGunData() const {
    return dynamic_cast<const CComponentMachineGunAI*>(m_data);
}

void CMachineGunAIComponent::Init() {
    OnNodesChanged();
}

void CMachineGunAIComponent::OnNodesChanged() {
    if (const CComponentMachineGunAI* data = GetGunData()) {
        vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
        m_pivot = root != nullptr ? FindNodeByName(data->PivotNode.c_str(), root) : nullptr;
        m_muzzle = root != nullptr ? FindNodeByName(data->MuzzleNode.c_str(), root) : nullptr;
        m_extra = root != nullptr ? FindNodeByName(data->ExtraNode.c_str(), root) : nullptr;
        SetLimits(data->YawLimit, data->PitchMin, data->PitchMax);
    }
    m_yaw = 0.0f;
    m_pitch = 0.0f;
    m_user = ObjectHandle{};
    m_taken = false;
    ApplyAim();
}

void CMachineGunAIComponent::SetUser(CGameObject* user) {
    m_user = user != nullptr ? user->GetHandle() : ObjectHandle{};
    m_taken = user != nullptr;
}

void CMachineGunAIComponent::Occupy(CGameObject* user) {
    CGameObject* previous = m_user.Get();
    if (m_taken && previous != nullptr && previous != user) {
        SScriptCommand command;
        command.name = kTakenCommand;
        previous->SendMessage(SScriptCommand::kMessage, &command);
    }
    SetUser(user);
    if (IComponent* interactive = m_owner->GetComponent(kInteractiveTypeId)) {
        interactive->SetEnabled(false);
    }
}

void CMachineGunAIComponent::Release() {
    m_user = ObjectHandle{};
    m_taken = false;
    if (IComponent* interactive = m_owner->GetComponent(kInteractiveTypeId)) {
        interactive->SetEnabled(true);
    }
}

void CMachineGunAIComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kMessageReleased) {
        Release();
    }
}

void CMachineGunAIComponent::SetLimits(float yawLimit, float pitchMin, float pitchMax) {
    m_yawLimit = yawLimit;
    m_pitchMin = pitchMin;
    m_pitchMax = pitchMax;
}

void CMachineGunAIComponent::AddYaw(float degrees) {
    m_yaw = std::clamp(WrapGunAngle(m_yaw + degrees), -m_yawLimit, m_yawLimit);
    ApplyAim();
}

void CMachineGunAIComponent::AddPitch(float degrees) {
    m_pitch = std::clamp(WrapGunAngle(m_pitch + degrees), m_pitchMin, m_pitchMax);
    ApplyAim();
}

void CMachineGunAIComponent::SetPivotNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    m_pivot = node;
    ApplyAim();
}

void CMachineGunAIComponent::ApplyAim() {
    if (!m_pivot) {
        return;
    }
    // Pitch about the gun's own X axis first, then yaw about Z.
    m_pivot->setRotation(vantor::core::quaternion::fromEulerRadians(m_pitch * kGunDegreesToRadians, 0.0,
                                                                     m_yaw * kGunDegreesToRadians));
    m_pivot->updateAbsolutePosition();
}

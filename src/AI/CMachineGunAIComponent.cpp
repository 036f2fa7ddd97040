/*
 * Binds a mounted gun to its model's nodes, tracks who holds it and turns its yaw and pitch into
 * the rotation of the pivot node. Init registers for clip and state-row ends and then runs
 * OnNodesChanged, which loads nodes, limits and timers from the data and puts user, gun state and
 * aim back to their start. The end messages move the gun from stopping or its second attack into
 * the pause. Yaw and pitch are the master values: the aim methods clamp them to the limits, and
 * ApplyAim derives the pivot's rotation and the world aim direction from them.
 */
#include "AI/CMachineGunAIComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Objects/SScriptCommand.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/quaternion.h"

#include "Math/GameRandom.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kGunDegreesToRadians = 0.017453292f;
// The animation's message when a clip ended (the "StopFire" clip), and the state set's when a layer's row did.
constexpr int kMessageClipEnded = 0;
constexpr int kMessageLayerEnded = 17;

// Into -180..180 by whole turns (in one step, however far out the angle is).
float WrapGunAngle(float degrees) {
    // Rounds to the nearest whole turn: 190 becomes -170 and 725 becomes 5.
    return std::remainder(degrees, 360.0f);
}

// The named node under the gun's node; a name the model lacks is told once.
vantor::Ptr<vantor::scene::ISceneNode> GunNode(const CGameObject& gun, vantor::scene::ISceneNode* root,
                                               const vantor::core::stringc& name, const char* role) {
    vantor::Ptr<vantor::scene::ISceneNode> node =
        root != nullptr && name.size() > 0 ? FindNodeByName(name.c_str(), root) : nullptr;
    // An empty name means the data asks for no such node and stays silent; only a name that is
    // given but not found is reported.
    if (!node && root != nullptr && name.size() > 0) {
        bkf::Printf("machine gun %d: no %s node \"%s\"; the gun goes without it", gun.GetId(), role, name.c_str());
    }
    return node;
}

} // namespace

CMachineGunAIComponent::CMachineGunAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CMachineGunAIComponent::~CMachineGunAIComponent() {
    m_owner->RemoveMessageListener(this);
    ReturnMuzzleEffect();
    // Asked again: the state set and the animation may have gone before this component.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->RemoveEndListener(this);
    }
}

const CComponentMachineGunAI* CMachineGunAIComponent::GetGunData() const {
    return dynamic_cast<const CComponentMachineGunAI*>(m_data);
}

void CMachineGunAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (CLevel* level = GetLevel()) {
        level->AddObjectPoolRef(kMuzzleEffectTemplate);
    }
}

void CMachineGunAIComponent::Init() {
    ReturnMuzzleEffect();
    // The ends of the "StopFire" clip and of the second attack's row begin the pause.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetStateEndListeners().Add(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->AddEndListener(this);
    }
    OnNodesChanged();
}

void CMachineGunAIComponent::OnNodesChanged() {
    // Without data the earlier nodes, limits and timers stay as they are, while the resets below
    // still run.
    if (const CComponentMachineGunAI* data = GetGunData()) {
        vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
        m_pivot = GunNode(*m_owner, root, data->PivotNode, "pivot");
        m_muzzle = GunNode(*m_owner, root, data->MuzzleNode, "muzzle");
        m_extra = GunNode(*m_owner, root, data->ExtraNode, "extra");
        SetLimits(data->YawLimit, data->PitchMin, data->PitchMax);
        m_burstLeft = RandomRange(data->BurstMin, data->BurstMax);
        m_pauseLeft = RandomRange(data->PauseMin, data->PauseMax);
        m_secondAttackLeft = data->SecondAttackInterval;
    }
    m_yaw = 0.0f;
    m_pitch = 0.0f;
    m_user = ObjectHandle{};
    m_taken = false;
    m_aiManned = false;
    m_shotCooldown = 0;
    // Going through ChangeGunState lets the state being left end properly, which a plain
    // assignment would skip.
    if (m_gunState != GUN_IDLE) {
        ChangeGunState(GUN_IDLE);
    }
    m_target = ObjectHandle{};
    ApplyAim();
}

void CMachineGunAIComponent::SetUser(CGameObject* user) {
    m_user = user != nullptr ? user->GetHandle() : ObjectHandle{};
    // The flag does not follow the handle by itself: if the user's handle stops resolving, the gun
    // still counts as taken until it is released or given a new user.
    m_taken = user != nullptr;
}

void CMachineGunAIComponent::Occupy(CGameObject* user) {
    CGameObject* previous = m_user.Get();
    // The same user taking the gun again is not told. The message goes out before SetUser, so if
    // the previous user answers by releasing the gun, that release cannot undo the new claim or
    // switch the interactive behaviour back on afterwards.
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
    m_aiManned = false;
    if (m_gunState != GUN_IDLE) {
        ChangeGunState(GUN_IDLE);
    }
    if (IComponent* interactive = m_owner->GetComponent(kInteractiveTypeId)) {
        interactive->SetEnabled(true);
    }
}

void CMachineGunAIComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kMessageReleased) {
        Release();
        // The effect is only hidden here; the handle is kept, so the gun still holds it.
        if (CGameObject* effect = m_muzzleEffect.Get()) {
            effect->SetNodeVisible(false);
        }
    } else if (message == kMessageClipEnded && m_gunState == GUN_STOPPING) {
        ChangeGunState(GUN_PAUSING);
    } else if (message == kMessageLayerEnded && m_gunState == GUN_SECOND_ATTACK) {
        ChangeGunState(GUN_PAUSING);
    }
}

// The present aim is not clamped again; new limits act from the next turn on. std::clamp needs
// yawLimit to be at least 0 and pitchMin not above pitchMax.
void CMachineGunAIComponent::SetLimits(float yawLimit, float pitchMin, float pitchMax) {
    m_yawLimit = yawLimit;
    m_pitchMin = pitchMin;
    m_pitchMax = pitchMax;
}

void CMachineGunAIComponent::AddYaw(float degrees) {
    // Wrapping comes before the clamp so that a gun with a limit of 180 can turn all the way
    // round: 170 plus 20 gives -170 instead of sticking at 180. With a limit of 60, 50 plus 20
    // stops at 60.
    m_yaw = std::clamp(WrapGunAngle(m_yaw + degrees), -m_yawLimit, m_yawLimit);
    ApplyAim();
}

void CMachineGunAIComponent::AddPitch(float degrees) {
    m_pitch = std::clamp(WrapGunAngle(m_pitch + degrees), m_pitchMin, m_pitchMax);
    ApplyAim();
}

void CMachineGunAIComponent::SetAimPitch(float degrees) {
    m_pitch = std::clamp(WrapGunAngle(degrees), m_pitchMin, m_pitchMax);
    ApplyAim();
}

void CMachineGunAIComponent::SetPivotNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    m_pivot = node;
    ApplyAim();
}

void CMachineGunAIComponent::ApplyAim() {
    // Without a pivot the yaw and pitch are still kept, and SetPivotNode shows them as soon as a
    // node is set; until then the aim direction keeps its last value.
    if (!m_pivot) {
        return;
    }
    // Pitch about the gun's own X axis first, then yaw about Z.
    m_pivot->setRotation(vantor::core::quaternion::fromEulerRadians(m_pitch * kGunDegreesToRadians, 0.0,
                                                                     m_yaw * kGunDegreesToRadians));
    // The absolute transform must be renewed before the forward vector is rotated by it, or the
    // aim direction would lag behind the rotation just set.
    m_pivot->updateAbsolutePosition();
    m_aimDir = vector3df(0.0f, 1.0f, 0.0f);
    m_pivot->getAbsoluteTransformation().rotateVect(m_aimDir);
}

/*
 * Lets the player look around within a cinematic's view. Each Update advances the health timers,
 * runs the input step, and turns the handler's look fields into a yaw and a pitch that ApplyAngles
 * writes to the scene. Both angles are held twice: the published pair, each clamped to its own
 * limit and shared with the handler through the constructor's pointers, and the applied pair,
 * scaled into the ellipse and used for the view. SetCameraNode belongs before SetEnabled(true),
 * which hands the game camera whatever node is stored at that moment.
 */
#include "Player/CPlayerCinematicComponent.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPlayerCinematicComponent.h"
#include "Player/CGameCamera.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Render/CCustomColladaCameraSceneNode.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/core/quaternion.h"

#include <algorithm>
#include <cmath>

using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr char kCameraTargetName[] = "Camera001_Target";
// The turn rate's snap distance, and degrees per millisecond of one unit of rate.
constexpr float kRateSnap = 0.001f;
constexpr float kYawPerRateMs = -0.02f;

} // namespace

CPlayerCinematicComponent::CPlayerCinematicComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_publishedYaw, &m_publishedPitch) {
    // Starts switched off without running the switching off.
    IComponent::SetEnabled(false);
    m_playerBaseComponent = static_cast<PlayerBaseComponent*>(owner->GetComponent(PlayerBaseComponent::kTypeId));
}

const CComponentPlayerCinematicComponent* CPlayerCinematicComponent::GetCinematicData() const {
    return ComponentDataCast<CComponentPlayerCinematicComponent>(m_data);
}

void CPlayerCinematicComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerCinematicComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

void CPlayerCinematicComponent::Init() {
    m_playerComponent = m_owner->GetComponent(kPlayerComponentTypeId);
    // A second try, for an owner that had no player base component yet when this one was
    // constructed.
    if (m_playerBaseComponent == nullptr) {
        m_playerBaseComponent = static_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
    }
    OnNodesChanged();
    SetEnabled(false);
}

void CPlayerCinematicComponent::Reset() {
    m_playerComponent = nullptr;
    // Cleared before the switching off, which then goes back to the saved camera node instead of
    // folding the look into the owner's rotation.
    m_levelCameraMode = false;
    SetEnabled(false);
}

void CPlayerCinematicComponent::SetCameraNode(const Ptr<ISceneNode>& node) {
    m_cameraNode = node;
    // The target and the written position belong to the former node, so they go even when the new
    // node is null.
    m_cameraTarget = nullptr;
    m_targetWrittenValid = false;
    if (!node) {
        return;
    }
    if (auto* camera = dynamic_cast<CCustomColladaCameraSceneNode*>(node.get())) {
        camera->SetKeepUpVector(false);
    }
    // The target is searched for from the camera's parent, not under the camera. If none is found,
    // ApplyAngles turns the camera node itself.
    if (ISceneNode* parent = node->getParent()) {
        m_cameraTarget = parent->getSceneNodeFromName(kCameraTargetName);
    }
    if (m_cameraTarget) {
        m_targetBase = m_cameraTarget->getPosition();
    }
}

void CPlayerCinematicComponent::StartControl() {
    m_lookControl = true;
    ResetInput();
}

void CPlayerCinematicComponent::StopControl() {
    m_lookControl = false;
    // UpdateLook calls ApplyAngles even without look control, so zeroing the applied pair centres
    // the view on the next update.
    m_yaw = 0.0f;
    m_pitch = 0.0f;
}

void CPlayerCinematicComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    IComponent::SetEnabled(enabled);
    IPlayerHost* host = GetPlayerHost();
    const bool hasInterface = host != nullptr && host->HasLevelInterface();
    CGameCamera* camera = GetCamera();
    if (enabled) {
        // Each switch-on gives look control back, even after an earlier StopControl.
        m_lookControl = true;
        m_idleTimer = 0;
        m_yaw = m_pitch = m_publishedYaw = m_publishedPitch = 0.0f;
        if (camera != nullptr) {
            m_savedCameraNode = camera->GetCameraNode();
            camera->FollowNode(m_cameraNode, false, true);
        }
        if (hasInterface) {
            host->PushControlsState();
            m_controlsPushed = true;
            host->ShowControls(false);
            host->EnableRotateControl(true);
        }
        RegisterInputEvents(true);
        return;
    }
    if (m_levelCameraMode) {
        if (camera != nullptr) {
            const vector3df rotation = m_owner->GetRotation();
            const vector3df offset = camera->GetRotationOffset();
            // X holds the pitch and Z the yaw, as ApplyAngles wrote them. An owner at Z 90 with an
            // offset of 15 ends at 105; the offset is then zeroed, or the look would count twice.
            m_owner->SetRotation(rotation.X + offset.X, rotation.Y, rotation.Z + offset.Z);
            camera->SetRotationOffset(vector3df());
        }
        m_levelCameraMode = false;
    } else if (camera != nullptr && m_savedCameraNode) {
        camera->FollowNode(m_savedCameraNode, false, false);
    }
    // A state is given back only when this behaviour pushed it: a pop of another's state would unbalance
    // the interface's stack.
    if (hasInterface && m_controlsPushed) {
        host->PopControlsState();
    }
    m_controlsPushed = false;
    RegisterInputEvents(false);
}

void CPlayerCinematicComponent::OnMessage(int message, void* parameter) {
    if (message != kMessageHit && message != kMessageDamage && message != kMessageDied) {
        return;
    }
    // Between Reset and the next Init there is no player component: the notice is dropped.
    if (m_playerComponent != nullptr) {
        m_playerComponent->OnMessage(message, parameter);
    }
}

void CPlayerCinematicComponent::Update(int elapsedMs) {
    if (m_playerBaseComponent != nullptr) {
        m_playerBaseComponent->UpdateTimers(elapsedMs);
    }
    // The input step comes first, so the look works from this frame's input fields.
    UpdateInput(elapsedMs);
    UpdateLook(elapsedMs);
}

void CPlayerCinematicComponent::UpdateLook(int elapsedMs) {
    if (touchPressed) {
        m_idleTimer = kIdleRecentreMs;
    }
    m_idleTimer -= elapsedMs;
    // The timer is put back to 0, and the next frame's time takes it below 0 again, so the drift
    // continues each frame until a touch sets it to 2000. A 16 ms frame moves each angle by 16 *
    // 10 * 0.001 = 0.16 degrees.
    if (m_idleTimer < 0) {
        m_idleTimer = 0;
        const float step = static_cast<float>(elapsedMs) * kRecentreDegreesPerSecond * 0.001f;
        const auto towardZero = [step](float angle) {
            // The bound at 0 stops an angle from crossing the centre: 0.1 less a step of 0.16
            // gives 0, not -0.06.
            return angle > 0.0f ? std::max(angle - step, 0.0f) : std::min(angle + step, 0.0f);
        };
        m_yaw = towardZero(m_yaw);
        m_pitch = towardZero(m_pitch);
    }
    if (m_lookControl) {
        // A direct yaw target is used once; clearing the flag lets the rate below move the yaw
        // from there on.
        if (lookTargetsValid) {
            SetYaw(targetYaw);
            lookTargetsValid = false;
        }
        // A zero step could not reach the target, so the rate jumps to it.
        if (std::fabs(lookRateTarget - lookRate) <= kRateSnap || lookRateStep == 0.0f) {
            lookRate = lookRateTarget;
        } else {
            const float next = lookRate + lookRateStep;
            // True once the next value is beyond the target in the step's direction. From 0 with
            // step 0.5 and target 1.2 the rate goes 0.5, 1.0, then 1.5 has passed and becomes 1.2.
            // A step pointing away from the target also counts as passed and lands at once.
            const bool passed = (lookRateStep > 0.0f) == (next > lookRateTarget);
            lookRate = passed || std::fabs(lookRateTarget - next) <= kRateSnap ? lookRateTarget : next;
        }
        // A running pitch rate takes precedence over a move to a target pitch, which advances only
        // while the target still lies ahead in the step's direction.
        if (pitchRate != 0.0f) {
            SetPitch(m_pitch + pitchRate);
        } else if ((pitchStep < 0.0f && targetPitch < m_pitch) || (pitchStep > 0.0f && targetPitch > m_pitch)) {
            SetPitch(m_pitch + pitchStep);
            if ((pitchStep > 0.0f && m_pitch >= targetPitch) || (pitchStep < 0.0f && m_pitch <= targetPitch)) {
                // Land on the target after overshooting it; the zero step ends the move.
                SetPitch(targetPitch);
                pitchStep = 0.0f;
            }
        }
        // A positive rate lowers the yaw: rate 2 over 16 ms adds 16 * 2 * -0.02 = -0.64 degrees.
        SetYaw(m_yaw + static_cast<float>(elapsedMs) * lookRate * kYawPerRateMs);
    }
    ApplyAngles();
}

void CPlayerCinematicComponent::FitEllipse(float& set, float setLimit, float otherLimit, float& otherApplied) {
    // The other angle is taken as applied, not as published: the yaw is set again every frame, and measured
    // against the unscaled pitch the pair would shrink a little more each frame, sliding the view to centre
    // while the player holds it. A zero limit holds its angle at 0, which then takes no part in the fit.
    const float a = setLimit > 0.0f ? set / setLimit : 0.0f;
    const float b = otherLimit > 0.0f ? otherApplied / otherLimit : 0.0f;
    const float m = a * a + b * b;
    // Outside the ellipse both angles shrink by one factor, which keeps their proportion. With
    // limits 40 and 20, a yaw of 40 and a pitch of 20 give m = 2 and a scale of about 0.707, so
    // about 28.3 and 14.1 are applied.
    if (m > 1.0f) {
        const float scale = 1.0f / std::sqrt(m);
        set *= scale;
        otherApplied *= scale;
    }
}

void CPlayerCinematicComponent::GetLimits(float& yawLimit, float& pitchLimit) const {
    const CComponentPlayerCinematicComponent* data = GetCinematicData();
    // The sign is dropped because the setters clamp between minus and plus the limit, and
    // std::clamp needs the lower bound not to exceed the upper.
    yawLimit = data != nullptr ? std::fabs(data->yawLimit) : 0.0f;
    pitchLimit = data != nullptr ? std::fabs(data->pitchLimit) : 0.0f;
}

void CPlayerCinematicComponent::SetYaw(float value) {
    float yawLimit = 0.0f;
    float pitchLimit = 0.0f;
    GetLimits(yawLimit, pitchLimit);
    m_publishedYaw = std::clamp(value, -yawLimit, yawLimit);
    // The published value is stored before the fit and keeps the clamped angle; the fit may then
    // shrink both applied angles, including the pitch this call did not set.
    m_yaw = m_publishedYaw;
    FitEllipse(m_yaw, yawLimit, pitchLimit, m_pitch);
}

void CPlayerCinematicComponent::SetPitch(float value) {
    float yawLimit = 0.0f;
    float pitchLimit = 0.0f;
    GetLimits(yawLimit, pitchLimit);
    m_publishedPitch = std::clamp(value, -pitchLimit, pitchLimit);
    m_pitch = m_publishedPitch;
    FitEllipse(m_pitch, pitchLimit, yawLimit, m_yaw);
}

void CPlayerCinematicComponent::ApplyAngles() {
    if (m_levelCameraMode) {
        if (CGameCamera* camera = GetCamera()) {
            camera->SetRotationOffset(vector3df(m_pitch, 0.0f, m_yaw));
        }
        return;
    }
    if (!m_cameraNode) {
        return;
    }
    if (m_cameraTarget) {
        // The target hangs under the camera's parent: swing the animation's offset around the camera.
        const vector3df position = m_cameraTarget->getPosition();
        // A position other than the last one written is a new one from the animation and becomes
        // the base. Taking our own written position as the base would stack the turns: a held yaw
        // of 10 degrees would add 10 more each frame.
        if (!m_targetWrittenValid || position != m_targetWritten) {
            m_targetBase = position;
        }
        const vector3df c = m_cameraNode->getPosition();
        const vector3df d = m_targetBase - c;
        // Turning about X moves points at positive and negative Y in opposite vertical directions,
        // so the sign flips to keep one pitch tilting the view the same way on either side.
        const float pitch = d.Y > 0.0f ? m_pitch : -m_pitch;
        // Pitch is applied first, about X, and yaw second, about Z; in the other order the pitch
        // would act on an offset already turned sideways.
        const vector3df turned = RotationMatrixFromDegrees(vector3df(0.0f, 0.0f, m_yaw))
                                     .rotateVect(RotationMatrixFromDegrees(vector3df(pitch, 0.0f, 0.0f)).rotateVect(d));
        m_targetWritten = c + turned;
        m_targetWrittenValid = true;
        m_cameraTarget->setPosition(m_targetWritten);
        return;
    }
    vantor::core::quaternion rotation;
    // This replaces the node's rotation, so the angles count from zero rotation and are not added
    // to the one it had.
    m_cameraNode->setRotation(
        QuaternionFromMatrix(rotation, RotationMatrixFromDegrees(vector3df(m_pitch, m_yaw, 0.0f))));
}

// The mech's view: the look control's turn and pitch, scripted look-ats and the control modes.
#include "Physics/CPlayerMechComponent.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/QuaternionFromMatrix.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Degrees turned per ms and unit of turn rate.
constexpr float kTurnDegreesPerMs = -0.02f;
// A turn rate this close to its target takes it.
constexpr float kRateSnap = 0.001f;

} // namespace

// The basis is right-handed with forward as its second axis: for forward (0, 1, 0) and up (0, 0,
// 1), right is (1, 0, 0) and top is (0, 0, 1). A zero direction has no heading to build on and
// returns a default quaternion.
quaternion MakeLookRotation(const vector3df& direction, const vector3df& up) {
    vector3df forward = direction;
    if (forward.getLengthSQ() <= 0.0f) {
        return quaternion();
    }
    forward.normalize();
    vector3df right = forward.crossProduct(up);
    if (right.getLengthSQ() <= 0.0f) {
        // Looking along the up vector: any right axis at a right angle serves.
        right = vector3df(1.0f, 0.0f, 0.0f);
    }
    right.normalize();
    const vector3df top = right.crossProduct(forward);
    quaternion rotation;
    QuaternionFromMatrix(rotation, MatrixFromAxes(right, forward, top));
    return rotation;
}

// The look control turns the owner only while no scripted look-at is running, which a negative
// m_lookRemaining marks. The lines after the block run either way, so the rotation UpdateLookAt
// set earlier in the same frame also reaches the mech and the cockpit.
void CPlayerMechComponent::UpdateLook(int elapsedMs) {
    CPlayerControlHandler::UpdateInput(elapsedMs);
    if (m_lookRemaining < 0) {
        // A requested yaw is applied once, then the flag drops so the turn rate can move the owner
        // on from it. Pitch and roll are kept.
        if (lookTargetsValid) {
            const vector3df rotation = m_owner->GetRotation();
            m_owner->SetRotation(rotation.X, rotation.Y, targetYaw);
            lookTargetsValid = false;
        }
        // A zero step means no easing, so the rate jumps straight to its target.
        if (std::fabs(lookRateTarget - lookRate) <= kRateSnap) {
            lookRate = lookRateTarget;
        } else if (lookRateStep != 0.0f) {
            lookRate += lookRateStep;
        } else {
            lookRate = lookRateTarget;
        }
        // A positive rate turns towards negative Z angles: 16 ms at rate 1 gives -0.02 * 16 * 1 =
        // -0.32 degrees.
        m_owner->RotateZ(kTurnDegreesPerMs * static_cast<float>(elapsedMs) * lookRate);
        const float controlLimit = config != nullptr ? static_cast<float>(config->maxPitch) : kPitchLimit;
        float pitch = m_owner->GetRotation().X;
        // A held pitch rate wins over a pending step, which waits unchanged until the rate is zero
        // again. Only the rate is held to controlLimit.
        if (pitchRate != 0.0f) {
            pitch = std::clamp(pitch + pitchRate, -controlLimit, controlLimit);
        } else if (pitchStep != 0.0f) {
            pitch += pitchStep;
            // The step stops exactly on its target.
            if ((pitchStep > 0.0f && pitch >= targetPitch) || (pitchStep < 0.0f && pitch <= targetPitch)) {
                // With pitch 9, step 2 and target 10, the sum 11 has passed the target, so the
                // pitch becomes 10 and the step ends.
                pitch = targetPitch;
                pitchStep = 0.0f;
            }
        }
        // Whatever the control data allows, the cockpit view tilts no further than this.
        pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
        // Read again after RotateZ, so that writing the pitch keeps the turn made above.
        const vector3df rotation = m_owner->GetRotation();
        m_owner->SetRotation(pitch, rotation.Y, rotation.Z);
    }
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
    TurnMechAndCockpit();
}

// The owner's rotation is the source and the mech and cockpit are copies, so callers must turn the
// owner first. In a session the mech gets no roll.
void CPlayerMechComponent::TurnMechAndCockpit() {
    const vector3df angles = m_owner->GetRotation();
    if (CGameObject* mech = m_mech.Get()) {
        if (GameMpManager::IsMultiplayerGame()) {
            mech->SetRotation(angles.X, 0.0f, angles.Z);
            // The mech's tree must move even where hidden skips its updates.
            if (mech->GetSceneNode()) {
                // The flag is lifted just for the position update and set again afterwards,
                // whatever its state was before.
                ClearSubtreeNodeFlag(mech->GetSceneNode().get());
                mech->GetSceneNode()->updateAbsolutePositionTree(true);
                SetSubtreeNodeFlag(mech->GetSceneNode().get());
            }
        } else {
            mech->SetRotation(angles.X, angles.Y, angles.Z);
        }
    }
    if (m_cockpit != nullptr) {
        m_cockpit->SetRotation(angles.X, angles.Y, angles.Z);
        if (m_cockpit->GetSceneNode()) {
            m_cockpit->GetSceneNode()->updateAbsolutePositionTree(true);
        }
    }
}

// This only records the request; UpdateLookAt does the turning. A negative duration starts nothing
// and stops a look-at in progress, while 0 jumps to the target on the next update.
void CPlayerMechComponent::LookAt(const vector3df& point, int32_t durationMs) {
    m_lookTarget = point;
    m_lookRemaining = durationMs;
    m_lookTotal = durationMs;
    lookHold = 0;
    lookHoldReload = 0;
    m_lookStarted = false;
    m_lookRestore = true;
    if (durationMs < 0) {
        pitchStep = 0.0f;
    }
}

void CPlayerMechComponent::UpdateLookAt(int elapsedMs) {
    lookHold -= elapsedMs;
    if (m_lookRemaining < 0 || lookHold >= 1) {
        return;
    }
    // Start and end are taken on the first frame after any hold, so the turn begins from where the
    // owner stands and faces then, not from when LookAt was called.
    if (!m_lookStarted) {
        m_lookStarted = true;
        m_owner->GetRotationQuat(m_lookStart);
        const vector3df eye = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight());
        m_lookEnd = MakeLookRotation(m_lookTarget - eye, {0.0f, 0.0f, 1.0f});
        pitchStep = 0.0f;
    }
    m_lookRemaining -= elapsedMs;
    // Testing the total here also keeps the division below from dividing by zero.
    if (m_lookRemaining < 0 || m_lookTotal <= 0) {
        m_lookRemaining = -1;
        m_owner->SetRotationQuat(m_lookEnd);
        // Rates and steps left from before the look-at are dropped, otherwise UpdateLook would
        // pull the view off its target in this same frame.
        if (m_lookRestore) {
            lookTargetsValid = false;
            lookRateTarget = lookRate;
            pitchRate = 0.0f;
            pitchStep = 0.0f;
            lookIdleMs = 0;
            m_lookRestore = false;
        }
        return;
    }
    quaternion rotation;
    // The weight is the share of time left, so it runs from the start rotation at 1 to the end
    // rotation at 0: with 250 of 1000 ms left it is 0.25, three quarters of the way there.
    rotation.slerp(m_lookEnd, m_lookStart, static_cast<float>(m_lookRemaining) / static_cast<float>(m_lookTotal));
    m_owner->SetRotationQuat(rotation);
}

void CPlayerMechComponent::SetControlMode(int32_t mode) {
    // Setting the same mode again must not overwrite m_previousMode, or the mode to return to
    // would be lost.
    if (mode == m_controlMode) {
        return;
    }
    m_previousMode = m_controlMode;
    const bool leavingCutscene = m_controlMode == MODE_CUTSCENE;
    m_controlMode = mode;
    // The interface switches views with the cut-scene only where the cut-scene's start asked for it.
    CLevel* level = GetLevel();
    const bool switchViews = level != nullptr && level->GetCutsceneInterfaceFlag();
    if (leavingCutscene) {
        if (switchViews) {
            level->SetInterfaceMode(0);
        }
    } else if (mode == MODE_CUTSCENE) {
        ResetInput();
        if (switchViews) {
            level->SetInterfaceMode(1);
        }
    }
}

void CPlayerMechComponent::RestoreControlMode() {
    // SetControlMode stores the mode being left, so current and previous trade places here.
    SetControlMode(m_previousMode);
    ResetInput();
    RegisterInputEvents(true);
}

void CPlayerMechComponent::EnterCutsceneMode() {
    // A second call while the cut-scene runs leaves the input registration and state alone.
    if (m_controlMode == MODE_CUTSCENE) {
        return;
    }
    SetControlMode(MODE_CUTSCENE);
    RegisterInputEvents(false);
    ResetInput();
}

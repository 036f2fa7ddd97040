/*
 * Bends the upper body toward a look target by easing two angles and spreading them over the
 * bones. SetLookTarget and ReleaseLookTarget only change the state; Update then works out the
 * wanted angles, moves the current ones toward them and turns the bones. The bones must be bound
 * before a turn can show, and each turn is added to the rotation a bone has at that moment.
 */
#include "AI/BipedSkeleton.h"

#include "Objects/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kYawRate = 150.0f;
constexpr float kPitchRate = 120.0f;
constexpr float kMaxYaw = 45.0f;
constexpr float kMaxPitch = 90.0f;

// Moves the angle toward the target by at most step, stopping on it.
void Approach(float& angle, float target, float step) {
    if (angle < target) {
        angle = std::min(angle + step, target);
    } else if (angle > target) {
        angle = std::max(angle - step, target);
    }
}

// A yaw about +Z combined with a pitch about +X, for the share f of the aim.
quaternion AimRotation(float yaw, float pitch, float share) {
    // Quaternions take half angles; the four components are the product of the yaw and the pitch
    // rotation written out.
    const double a = static_cast<double>(yaw * share * kDegToRad) * 0.5;
    const double b = static_cast<double>(pitch * share * kDegToRad) * 0.5;
    quaternion e(static_cast<float>(std::sin(b) * std::cos(a)), static_cast<float>(std::sin(b) * std::sin(a)),
                 static_cast<float>(std::cos(b) * std::sin(a)), static_cast<float>(std::cos(b) * std::cos(a)));
    return e.normalize();
}

// The bone's rotation turned by e in the space of the parent of "Bip01", where parent is its parents' product.
quaternion TurnIn(const quaternion& parent, const quaternion& e, const quaternion& bone) {
    return parent.getConjugate() * e * parent * bone;
}

} // namespace

void BipedSkeleton::BindBones() { m_bones.Bind(m_owner->GetSceneNode()); }

void BipedSkeleton::UnbindBones() { m_bones.Unbind(); }

void BipedSkeleton::SetLookTarget(CGameObject* target, float heightOffset) {
    if (target == nullptr) {
        return;
    }
    m_heightOffset = heightOffset;
    // Angles left over from an earlier aim are cleared only from idle; a rig still easing back is
    // picked up where it is, without a jump.
    if (m_state == STATE_IDLE) {
        m_yaw = 0.0f;
        m_pitch = 0.0f;
    }
    m_state = STATE_AIMING;
    m_target = target->GetHandle();
}

void BipedSkeleton::ReleaseLookTarget(bool immediate) {
    if (m_state != STATE_IDLE) {
        // The target handle is kept, but TargetAngles ignores it outside the aiming state, so the
        // wanted angles become 0.
        m_state = immediate ? STATE_IDLE : STATE_RETURNING;
    }
}

void BipedSkeleton::TargetAngles(float& yaw, float& pitch) const {
    yaw = 0.0f;
    pitch = 0.0f;
    const CGameObject* target = m_target.Get();
    if (m_state != STATE_AIMING || target == nullptr) {
        return;
    }
    const vector3df& from = m_owner->GetPosition();
    const vector3df& to = target->GetPosition();
    vector3df n(to.X - from.X, to.Y - from.Y, 0.0f);
    const float horizontal = n.getLength();
    if (horizontal != 0.0f) {
        n = n / horizontal;
    }
    // The actor's eye height is its collision height.
    const float dz = (to.Z + m_heightOffset) - (from.Z + m_owner->GetCollisionHeight());
    pitch = std::clamp(std::copysign(std::atan2(std::fabs(dz), horizontal), dz) * kRadToDeg, -kMaxPitch, kMaxPitch);
    // Rounding can push the dot product slightly past 1, where acos gives no number. The angle
    // from acos has no sign, so the right axis supplies it: a target 90 degrees to the right gives
    // -90, which is then limited to -45.
    const float c = std::clamp(m_owner->GetForwardAxis().dotProduct(n), -1.0f, 1.0f);
    yaw = std::acos(c) * kRadToDeg;
    if (m_owner->GetRightAxis().dotProduct(n) > 0.0f) {
        yaw = -yaw;
    }
    yaw = std::clamp(yaw, -kMaxYaw, kMaxYaw);
}

void BipedSkeleton::Update(int elapsedMs) {
    if (m_state == STATE_IDLE) {
        return;
    }
    float targetYaw = 0.0f;
    float targetPitch = 0.0f;
    // When the target has gone while aiming, this yields 0 for both: the rig eases to rest but
    // stays in the aiming state.
    TargetAngles(targetYaw, targetPitch);
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    // A 16 ms frame moves the yaw by at most 2.4 degrees, so a full 45 degrees takes 300 ms.
    Approach(m_yaw, targetYaw, kYawRate * t);
    Approach(m_pitch, targetPitch, kPitchRate * t);
    if (m_state == STATE_RETURNING && std::fabs(m_yaw) < 0.001f && std::fabs(m_pitch) < 0.001f) {
        m_state = STATE_IDLE;
    }
    // Also runs in the update that goes idle, so the last pose written is the unbent one.
    RotateBones();
}

void BipedSkeleton::RotateBones() const {
    // A model without all six bones keeps its pose: the angles still move, no bone is touched.
    if (!m_bones.IsComplete()) {
        return;
    }
    const quaternion spineAim = AimRotation(m_yaw, m_pitch, 0.4f);
    const quaternion upperAim = AimRotation(m_yaw, m_pitch, 0.2f);
    // The current rotations serve as the base pose, so they must be fresh from the animation: a
    // pose that still held the last turn would be turned again.
    const quaternion r0 = m_bones[0]->getRotation();
    const quaternion r1 = TurnIn(r0, spineAim, m_bones[1]->getRotation());
    m_bones[1]->setRotation(r1);
    // Each product includes the bone just turned, so the work must go from the spine outward. The
    // shares add up along the chain: a yaw of 45 gives 18 at the spine, then 27, 36 at the neck
    // and the full 45 at the clavicles.
    quaternion parent = r0 * r1;
    const quaternion r2 = TurnIn(parent, upperAim, m_bones[2]->getRotation());
    m_bones[2]->setRotation(r2);
    parent = parent * r2;
    const quaternion r3 = TurnIn(parent, upperAim, m_bones[3]->getRotation());
    m_bones[3]->setRotation(r3);
    parent = parent * r3;
    m_bones[4]->setRotation(TurnIn(parent, upperAim, m_bones[4]->getRotation()));
    m_bones[5]->setRotation(TurnIn(parent, upperAim, m_bones[5]->getRotation()));
}

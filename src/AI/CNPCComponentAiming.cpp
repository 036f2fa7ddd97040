// The soldier's upper-body aim by cover posture: standing it drives the "PostureNormal" 2-D blender, crouched
// it turns its whole body, and over low cover (2) or behind high cover (4) it bends its spine, neck and
// clavicles by an aim yaw and pitch that follow the target at 200 degrees a second (yaw within -80 to 80) and
// return to neutral at 250 without one. The bones are the ones cached when the scene node loaded; a skeleton
// lacking one of them keeps its animated pose while the angles still move.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

constexpr float kAimRadToDeg = 57.29578f;
constexpr float kAimDegToRad = 0.0174533f;
// Degrees per millisecond: following the target, and back to neutral.
constexpr float kAimFollowRate = 0.2f;
constexpr float kAimReturnRate = 0.25f;
constexpr float kAimMaxYaw = 80.0f;

// Moves the angle toward the target by at most step; a difference of half a turn or more goes the other way
// round (at once when the step is a quarter turn or more).
void TurnAngle(float& angle, float target, float step) {
    const float difference = target - angle;
    if (std::fabs(difference) <= step) {
        angle = target;
    } else if (std::fabs(difference) >= 180.0f) {
        angle = step >= 90.0f ? target : WrapDegrees(angle - std::copysign(step, difference));
    } else {
        angle += std::copysign(step, difference);
    }
}

quaternion RotationZ(float degrees) {
    const float half = degrees * kAimDegToRad * 0.5f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

quaternion RotationX(float degrees) {
    const float half = degrees * kAimDegToRad * 0.5f;
    return {std::sin(half), 0.0f, 0.0f, std::cos(half)};
}

} // namespace

void CNPCComponent::BindAimBones() { m_aimBones.Bind(m_owner->GetSceneNode()); }

void CNPCComponent::UnbindAimBones() { m_aimBones.Unbind(); }

void CNPCComponent::UpdateAiming(int elapsedMs) {
    switch (m_coverState) {
    case POSTURE_STAND:
        AimInTheOpen(elapsedMs);
        break;
    case POSTURE_CROUCH:
        AimCrouched();
        break;
    case POSTURE_COVER:
    case POSTURE_COVER_FIRE:
    case POSTURE_HIGH_COVER:
        AimFromCover(elapsedMs);
        break;
    default:
        break;
    }
}

bool CNPCComponent::CoverAimAngles(float& yaw, float& pitch) const {
    const CGameObject* target = GetTarget();
    if (target == nullptr || m_coverState == POSTURE_COVER) {
        return false;
    }
    if (m_coverState == POSTURE_HIGH_COVER && RestsAimInHighCover()) {
        return false;
    }
    vector3df offset;
    GetTargetAimOffset(offset, false);
    const vector3df& position = m_owner->GetPosition();
    const vector3df aimPoint = target->GetPosition() + offset;
    vector3df direction(target->GetPosition().X - position.X, target->GetPosition().Y - position.Y, 0.0f);
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    const float dz = aimPoint.Z - (position.Z + m_owner->GetCollisionHeight());
    const float horizontal = vector3df(aimPoint.X - position.X, aimPoint.Y - position.Y, 0.0f).getLength();
    float angle = std::acos(std::clamp(m_owner->GetForwardAxis().dotProduct(direction), -1.0f, 1.0f)) * kAimRadToDeg;
    if (m_owner->GetRightAxis().dotProduct(direction) > 0.0f) {
        angle = -angle;
    }
    const float rise = std::atan2(dz, horizontal) * kAimRadToDeg;
    if (m_coverState == POSTURE_HIGH_COVER) {
        // Its back is to the cover: straight behind it is straight over the cover.
        yaw = WrapDegrees(angle + 180.0f);
        pitch = -rise;
    } else {
        yaw = angle;
        pitch = rise;
    }
    yaw = std::clamp(yaw, -kAimMaxYaw, kAimMaxYaw);
    return true;
}

void CNPCComponent::AimFromCover(int elapsedMs) {
    float yaw = 0.0f;
    float pitch = 0.0f;
    const bool aiming = CoverAimAngles(yaw, pitch);
    if (!aiming && m_aimYaw == 0.0f && m_aimPitch == 0.0f) {
        return;
    }
    const float step = static_cast<float>(elapsedMs) * (aiming ? kAimFollowRate : kAimReturnRate);
    TurnAngle(m_aimYaw, yaw, step);
    TurnAngle(m_aimPitch, pitch, step);
    BendSpine();
}

void CNPCComponent::BendSpine() {
    if (!m_aimBones.IsComplete()) {
        return;
    }
    const quaternion root = m_aimBones[BipedBones::ROOT]->getRotation();
    const quaternion spine = root.getConjugate() * RotationZ(m_aimYaw) * RotationX(0.4f * m_aimPitch) * root *
                             m_aimBones[BipedBones::SPINE]->getRotation();
    m_aimBones[BipedBones::SPINE]->setRotation(spine);
    if (std::fabs(m_aimPitch) < 0.001f) {
        return;
    }
    // The upper spine tilts a further fifth of the pitch; the neck and clavicles keep their place on it.
    const quaternion frame = root * spine;
    const quaternion oldSpine1 = m_aimBones[BipedBones::SPINE1]->getRotation();
    const quaternion spine1 = frame.getConjugate() * RotationX(0.2f * m_aimPitch) * frame * oldSpine1;
    m_aimBones[BipedBones::SPINE1]->setRotation(spine1);
    const quaternion oldNeck = m_aimBones[BipedBones::NECK]->getRotation();
    const quaternion neck = oldSpine1.getConjugate() * spine1 * oldNeck;
    m_aimBones[BipedBones::NECK]->setRotation(neck);
    const quaternion neckTurn = oldNeck.getConjugate() * neck;
    for (const int clavicle : {BipedBones::L_CLAVICLE, BipedBones::R_CLAVICLE}) {
        m_aimBones[clavicle]->setRotation(neckTurn * m_aimBones[clavicle]->getRotation());
    }
}

bool CNPCComponent::RestsAimInHighCover() const {
    // Its cover attack rests between two leans.
    if (m_ai == nullptr || !m_ai->IsHighCoverPhaseIdle()) {
        return false;
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session == nullptr || session->IsNetworkedNpc(m_owner);
}

vector3df CNPCComponent::AimedTargetPosition(const CGameObject& target) const {
    vector3df point = target.GetPosition();
    if (const CNPCWeaponComponent* weapon = m_npcClass == 3 ? GetCurrentWeapon() : nullptr) {
        weapon->GetAimPoint(point);
    }
    return point;
}

void CNPCComponent::AimCrouched() {
    if (m_navigation == nullptr) {
        return;
    }
    if (const CGameObject* target = GetTarget()) {
        m_navigation->FacePoint(AimedTargetPosition(*target), false, false);
    } else {
        m_navigation->CancelFacing();
    }
}

void CNPCComponent::AimInTheOpen(int elapsedMs) {
    const int32_t blender = m_anims.Layers().blendPostureNormal;
    CStatesSetComponent* states = States();
    if (blender < 0 || states == nullptr) {
        return;
    }
    const float k = elapsedMs < 100 ? 1.0f : static_cast<float>(elapsedMs / 100);
    std::array<float, 2> goal{};
    if (const CGameObject* target = GetTarget()) {
        vector3df offset;
        GetTargetAimOffset(offset, true);
        const vector3df aimPoint = AimedTargetPosition(*target) + offset;
        // The muzzle's height: the held weapon's hanging bone above the feet, else the collision height.
        float height = m_owner->GetCollisionHeight();
        if (m_currentWeapon < m_weapons.size() && m_weapons[m_currentWeapon].attachNode) {
            height = m_weapons[m_currentWeapon].attachNode->getAbsolutePosition().Z - m_owner->GetPosition().Z;
        }
        vector3df direction = aimPoint - (m_owner->GetPosition() + vector3df(0.0f, 0.0f, height));
        quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        RotateVectorByQuaternion(direction, rotation.getConjugate());
        vector3df euler;
        MakeRotationFromDirection(direction, euler);
        goal = {-euler.Z, euler.X};
    }
    m_posture[0] += (goal[0] - m_posture[0]) * k;
    m_posture[1] += (goal[1] - m_posture[1]) * k;
    const vantor::core::vector2df position(m_posture[0], m_posture[1]);
    states->SetBlend2DPosition(blender, &position);
}

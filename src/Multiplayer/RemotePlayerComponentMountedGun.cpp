// The avatar on a mounted gun: taking and leaving the gun, and the pose that follows the gun each frame (the
// gun's pitch from the player's aim, its posture and turning clips, and the seat swinging round the pivot).
#include "Multiplayer/RemotePlayerComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"

#include <cmath>

namespace {

constexpr float kMountedGunDegreesToRadians = 0.017453292f;
// The posture clip runs over 30 degrees of pitch, the turning clip over 30 degrees of yaw.
constexpr float kMountedGunClipDegrees = 30.0f;

// An id of 0 means no gun. The object is looked up by id on each use and no pointer is kept, so
// callers have to expect null.
CGameObject* FindMountedGunObject(int32_t gunObjectId) {
    const CLevel* level = gunObjectId != 0 ? GetLevel() : nullptr;
    return level != nullptr ? level->FindObject(gunObjectId) : nullptr;
}

// Takes null, so it can follow FindMountedGunObject directly; an object without the machine gun
// component gives null as well.
CMachineGunAIComponent* MountedGunOf(CGameObject* gun) {
    return gun != nullptr ? dynamic_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI))
                          : nullptr;
}

void EnableMountedGunInteraction(CGameObject* gun, bool enabled) {
    if (IComponent* interactive = gun != nullptr ? gun->GetComponent(COMPONENT_INTERACTIVE) : nullptr) {
        interactive->SetEnabled(enabled);
    }
}

// Corrects by one turn at most: 190 becomes -170, and both 180 and -180 are left alone.
float FoldMountedGunDegrees(float degrees) {
    if (degrees > 180.0f) {
        degrees -= 360.0f;
    } else if (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

} // namespace

// The angle from pivot to seat with its sign turned round: a seat at (0, 1) reads -90, one at (-1,
// 0) reads 180. UpdateMountedGunPose subtracts the heading, which turns the sign back.
float RemotePlayerComponent::GunSeatHeading(float dx, float dy) {
    float heading = -std::atan2(dy, dx) / kMountedGunDegreesToRadians;
    // Straight back reads 180, not -180.
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    // Negating an angle of 0 gives -0, which compares equal to 0 and is returned as plain 0.
    return heading == 0.0f ? 0.0f : heading;
}

// Seats the avatar and records what UpdateMountedGunPose builds on: the gun's rest rotation and
// the seat's distance and heading from the pivot. The id is kept even if the gun is not found. An
// id of 0 only clears the field; giving the gun back is the work of LeaveMountedGun.
void RemotePlayerComponent::UseMountedGun(int32_t gunObjectId) {
    m_mountedGunId = gunObjectId;
    if (gunObjectId == 0) {
        return;
    }
    if (TWeapon* current = CurrentWeapon()) {
        ShowWeaponObjects(*current, false);
    }
    CGameObject* gunObject = FindMountedGunObject(gunObjectId);
    CMachineGunAIComponent* gun = MountedGunOf(gunObject);
    if (gun == nullptr) {
        return;
    }
    gun->SetUser(m_owner);
    m_gunRotation = gunObject->GetRotation();
    const vantor::Ptr<vantor::scene::ISceneNode>& pivot = gun->GetPivotNode();
    const vantor::Ptr<vantor::scene::ISceneNode>& seat = gun->GetSeatNode();
    if (pivot && seat) {
        const vantor::core::vector3df a = pivot->getAbsolutePosition();
        const vantor::core::vector3df b = seat->getAbsolutePosition();
        const float dx = b.X - a.X;
        const float dy = b.Y - a.Y;
        // Distance and heading are measured in the horizontal plane only; the height is read from
        // the seat node on each update.
        m_gunSeatDistance = std::sqrt(dx * dx + dy * dy);
        m_gunSeatHeading = GunSeatHeading(dx, dy);
        m_owner->SetPositionKeepZone(b);
    }
    m_owner->SetRotation(m_gunRotation.X, m_gunRotation.Y, m_gunRotation.Z);
    if (m_states != nullptr && m_upperBodyBlend >= 0 && m_states->GetTransitionWeight(m_upperBodyBlend) < 1.0f) {
        m_states->StartTransition(m_upperBodyBlend, 1, -1, 0);
    }
    EnableMountedGunInteraction(gunObject, false);
}

// Undoes UseMountedGun: interaction, weapon, gun user and upper-body blend. If the gun can no
// longer be found, the weapon and the blend are still restored, since the helpers accept null. A
// second call returns at once.
void RemotePlayerComponent::LeaveMountedGun() {
    if (m_mountedGunId == 0) {
        return;
    }
    CGameObject* gunObject = FindMountedGunObject(m_mountedGunId);
    EnableMountedGunInteraction(gunObject, true);
    if (TWeapon* current = CurrentWeapon()) {
        ShowWeaponObjects(*current, true);
    }
    if (CMachineGunAIComponent* gun = MountedGunOf(gunObject)) {
        gun->Release();
    }
    // Cleared only after the gun has been looked up by this id.
    m_mountedGunId = 0;
    if (m_states != nullptr && m_upperBodyBlend >= 0 && m_states->GetTransitionWeight(m_upperBodyBlend) > 0.0f) {
        m_states->StartTransition(m_upperBodyBlend, -1, -1, 0);
    }
}

// Follows the gun once it is taken: the aim goes to the gun, the gun's yaw comes back, and clips,
// rotation and seat position are derived from the two.
void RemotePlayerComponent::UpdateMountedGunPose() {
    CGameObject* gunObject = FindMountedGunObject(m_mountedGunId);
    CMachineGunAIComponent* gun = MountedGunOf(gunObject);
    if (gun == nullptr) {
        return;
    }
    // The gun's aim is kept relative to its rest direction, which is its base pitch.
    const float pitch = FoldMountedGunDegrees(m_aimPitch);
    gun->SetAimPitch(pitch);

    auto* animation =
        m_states != nullptr ? dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED)) : nullptr;
    if (animation != nullptr && m_gunPostureLayer >= 0) {
        // The up and down clips each cover one sign of the pitch, with 0 counted as up. The last
        // step is duration - 1, so a full fraction stays inside the clip: with a duration of 1001,
        // a pitch of -15 seeks to 500 in the down clip.
        const int32_t posture = pitch >= 0.0f ? m_gunIdleUp : m_gunIdleDown;
        if (posture >= 0) {
            m_states->SetState(m_gunPostureLayer, posture, 0, -1);
            const int duration = m_states->GetStateDuration(posture, 0);
            animation->SeekLayer(m_gunPostureLayer,
                                 static_cast<int32_t>(static_cast<float>(duration - 1) * GunPostureFraction(pitch)),
                                 false);
        }
    }
    const float yaw = FoldMountedGunDegrees(gun->GetYaw());
    if (animation != nullptr && m_gunTurnLayer >= 0 && m_gunRotate >= 0) {
        m_states->SetState(m_gunTurnLayer, m_gunRotate, 0, -1);
        // The clip repeats every 30 degrees. fmod keeps the sign of the yaw, so a negative rest is
        // moved up by one: 45 gives 0.5, and -10 gives -0.33 and then 0.67.
        float turn = std::fmod(yaw, kMountedGunClipDegrees) / kMountedGunClipDegrees;
        if (turn < 0.0f) {
            turn += 1.0f;
        }
        const int duration = m_states->GetStateDuration(m_gunRotate, 0);
        animation->SeekLayer(m_gunTurnLayer, static_cast<int32_t>(static_cast<float>(duration) * turn), false);
        animation->Update(0);
    }

    // The yaw is added to the rotation saved on taking the gun and not to the present one, so it
    // does not build up from call to call.
    m_owner->SetRotation(m_gunRotation.X, m_gunRotation.Y, m_gunRotation.Z + yaw);
    const vantor::Ptr<vantor::scene::ISceneNode>& pivot = gun->GetPivotNode();
    const vantor::Ptr<vantor::scene::ISceneNode>& seat = gun->GetSeatNode();
    if (pivot && seat) {
        const vantor::core::vector3df a = pivot->getAbsolutePosition();
        // Swings the seat round the pivot by the yaw. A seat 2 units straight back has heading
        // 180: at yaw 0 the angle is -180 and the offset (-2, 0), at yaw 90 it is -90 and the
        // offset (0, -2).
        const float alpha = (yaw - m_gunSeatHeading) * kMountedGunDegreesToRadians;
        m_owner->SetPositionKeepZone({a.X + m_gunSeatDistance * std::cos(alpha),
                                      a.Y + m_gunSeatDistance * std::sin(alpha), seat->getAbsolutePosition().Z});
    }
}

// The bike's twin guns: one shot per tap from alternating muzzles at what lies under the screen centre.
#include "Physics/CPlayerBikeComponent.h"

#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CProjectileComponent.h"
#include "Player/THitRecord.h"
#include "Sound/CSoundManager.h"

#include "vantor/scene/ICameraSceneNode.h"

using vantor::core::vector3df;

namespace {

// The bullets' shot: damage kind 2, no weapon, their reach, no fire time, full damage.
constexpr int32_t kBikeShotDamageKind = 2;
constexpr int32_t kBikeShotWeaponId = -1;
constexpr float kBikeShotRange = 20000.0f;
constexpr int32_t kBikeShotFireTime = -1;
constexpr float kBikeShotDamageScale = 1.0f;
// The muzzle's line of sight: the level's static geometry (group 1) against every group but the characters.
constexpr uint16_t kBikeSightGroup = 0x0001;
constexpr uint16_t kBikeSightMask = 0x7EF7;

} // namespace

// Picks between the point under the screen centre and a point straight ahead of the muzzle. An
// obstacle hides the picked point only when it is strictly nearer to the muzzle: with the pick 100
// units away and a block at 60, 3600 < 10000, so the shot goes straight ahead and the result is
// false. With the block at 100 or beyond, the picked point stands.
bool CPlayerBikeComponent::ChooseAim(const vector3df& muzzle, const vector3df& facing, bool picked,
                                     const vector3df& pickedPoint, bool blocked, const vector3df& blockPoint,
                                     vector3df& aim) {
    const bool hidden = blocked && (blockPoint - muzzle).getLengthSQ() < (pickedPoint - muzzle).getLengthSQ();
    if (!picked || hidden) {
        aim = muzzle + facing * kShotReach;
        return false;
    }
    aim = pickedPoint;
    return true;
}

void CPlayerBikeComponent::Fire() {
    if (!tapShot) {
        return;
    }
    // The tap is used up before anything can return early, so it never carries over into a later
    // frame.
    tapShot = false;
    CLevel* level = GetLevel();
    if (level != nullptr && level->GetUi() != nullptr) {
        level->GetUi()->SetTutorialAction(ILevelUi::kActionFired);
    }
    // UpdateRide has just moved the owner and its model, so the absolute positions are refreshed
    // before a muzzle position is read from them.
    if (m_bikeNode) {
        m_bikeNode->updateAbsolutePositionTree(true);
    }
    // The reference is bound to one muzzle member here, so flipping the flag on the next line
    // changes only the following shot.
    const vantor::Ptr<vantor::scene::ISceneNode>& muzzle = m_leftMuzzleNext ? m_leftMuzzle : m_rightMuzzle;
    m_leftMuzzleNext = !m_leftMuzzleNext;
    m_shotStart = muzzle ? muzzle->getAbsolutePosition() : m_owner->GetPosition();
    PickTarget(m_shotStart);
    if (level == nullptr) {
        return;
    }
    if (CGameObject* bullet = level->AcquireObject(kBulletTemplate)) {
        auto* projectile = dynamic_cast<CProjectileComponent*>(bullet->GetComponent(COMPONENT_PROJECTILE));
        if (projectile != nullptr) {
            projectile->Fire(m_shotStart, m_aimPoint, kBikeShotDamageKind, m_owner, kBikeShotWeaponId, kBikeShotRange,
                             kBikeShotFireTime, kBikeShotDamageScale, 0, 0, 0);
        } else {
            // A pooled object without a projectile component cannot fly, so it goes straight back
            // instead of staying taken.
            bullet->ReturnToPool();
        }
    }
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_soundIds[1] >= 0) {
        sound->PlaySound(m_soundIds[1], -1);
    }
}

// Works in two steps: a ray from the camera finds what the player points at, then a ray from the
// muzzle checks that the gun can reach it. Leaves the result in m_aimPoint and m_shotTarget.
void CPlayerBikeComponent::PickTarget(const vector3df& muzzle) {
    const vector3df facing = m_owner->GetForwardAxis();
    m_shotTarget = ObjectHandle();
    const CLevel* level = GetLevel();
    const auto* camera = dynamic_cast<const vantor::scene::ICameraSceneNode*>(m_bikeCamera.get());
    THitRecord picked;
    bool found = false;
    if (level != nullptr && camera != nullptr) {
        const CLevel::SPickRay ray{camera->getAbsolutePosition(), camera->getTarget() - camera->getAbsolutePosition()};
        // A camera standing on its own target gives a zero direction, which counts as nothing
        // found.
        found = ray.direction.getLengthSQ() > 0.0f &&
                level->PickObjectOnRay(picked, &ray, CLevel::PICK_NEAREST, m_owner, 0xFFFFFFFFu);
    }
    bool blocked = false;
    vector3df blockPoint;
    if (found) {
        vector3df normal;
        // The picked object is ignored too, otherwise its own body could count as the obstacle in
        // front of it.
        CGameObject* const ignore[] = {m_owner, picked.object, nullptr};
        blocked =
            level->RayCast(muzzle, picked.point - muzzle, blockPoint, normal, kBikeSightGroup, kBikeSightMask, ignore);
    }
    // ChooseAim sets m_aimPoint either way; the handle cleared above is filled only when the
    // picked point was kept and belongs to an object.
    if (ChooseAim(muzzle, facing, found, picked.point, blocked, blockPoint, m_aimPoint) && picked.object != nullptr) {
        m_shotTarget = picked.object->GetHandle();
    }
}

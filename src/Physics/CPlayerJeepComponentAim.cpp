// The jeep gun's target pick: a view volume through the aim rectangle.
#include "Physics/CPlayerJeepComponent.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CWeaponComponent.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/ICameraSceneNode.h"

#include <cmath>

using vantor::core::line3df;
using vantor::core::vector3df;

namespace {

// The corners of the aim rectangle, in the order BuildPickVolume takes them.
enum EAimCorner { AIM_TOP_LEFT = 0, AIM_TOP_RIGHT = 1, AIM_BOTTOM_LEFT = 2, AIM_BOTTOM_RIGHT = 3 };

// The plane through the camera spanned by two corner rays, its normal turned away from the view direction.
bool AimSidePlane(const vector3df& camera, const vector3df& ahead, const line3df& a, const line3df& b, SPlane& plane) {
    vector3df normal = a.getVector().crossProduct(b.getVector());
    // Parallel or zero-length corner rays have a zero cross product and span no plane.
    if (normal.getLengthSQ() <= 0.0f) {
        return false;
    }
    normal.normalize();
    // The sign of the cross product depends on the order of the two rays. Turning the normal
    // against the view direction leaves the aimed side negative, whichever order the caller
    // passes.
    if (normal.dotProduct(ahead) > 0.0f) {
        normal = -normal;
    }
    plane = {normal, -normal.dotProduct(camera)};
    return true;
}

} // namespace

bool CPlayerJeepComponent::BuildPickVolume(const vector3df& camera, const vector3df& target, float range,
                                           float nearDistance, const line3df corners[4], SViewVolume& volume) {
    vector3df ahead = target - camera;
    const float toTarget = ahead.getLength();
    if (toTarget <= 0.0f) {
        return false;
    }
    ahead *= 1.0f / toTarget;
    volume = SViewVolume();
    volume.eye = camera;
    // Inside is the negative side of each plane. With the camera at the origin, a target 5 units
    // ahead, a range of 50 and a near distance of 1, the far plane stands at 55 and the near one
    // at 6. A point 40 ahead gives -15 and -34, while one 3 ahead gives +3 at the near plane.
    volume.planes[0] = {ahead, -ahead.dotProduct(camera + ahead * (toTarget + range))};
    volume.planes[1] = {-ahead, ahead.dotProduct(camera + ahead * (toTarget + nearDistance))};
    // The chain stops at the first pair that spans no plane, so on false the volume is only partly
    // filled and must not be used.
    return AimSidePlane(camera, ahead, corners[AIM_TOP_LEFT], corners[AIM_BOTTOM_LEFT], volume.planes[2]) &&
           AimSidePlane(camera, ahead, corners[AIM_TOP_RIGHT], corners[AIM_BOTTOM_RIGHT], volume.planes[3]) &&
           AimSidePlane(camera, ahead, corners[AIM_BOTTOM_LEFT], corners[AIM_BOTTOM_RIGHT], volume.planes[4]) &&
           AimSidePlane(camera, ahead, corners[AIM_TOP_LEFT], corners[AIM_TOP_RIGHT], volume.planes[5]);
}

void CPlayerJeepComponent::PickTarget() {
    // Cleared first, so a call that returns early or gets no volume keeps no object from the frame
    // before.
    m_pick = THitRecord();
    const CLevel* level = GetLevel();
    const CVehicleCarComponent* car = GetVehicle();
    vantor::Ptr<vantor::scene::ICameraSceneNode> camera(
        dynamic_cast<vantor::scene::ICameraSceneNode*>(m_cameraScene.get()));
    const CVeskSceneManager* scene = GetVeskSceneManager();
    if (level == nullptr || car == nullptr || !camera || scene == nullptr || !m_cameraTarget) {
        return;
    }
    const auto corner = [&](int32_t x, int32_t y) {
        line3df ray;
        scene->GetRayFromScreenPoint(ray, {x, y}, camera);
        return ray;
    };
    // The aim rectangle is read as left, top, right, bottom, and the corners follow the order of
    // EAimCorner.
    const line3df corners[4] = {corner(m_aimRect[0], m_aimRect[1]), corner(m_aimRect[2], m_aimRect[1]),
                                corner(m_aimRect[0], m_aimRect[3]), corner(m_aimRect[2], m_aimRect[3])};
    const CWeaponComponent* gun = car->GetGun();
    // The gun reaches whole units.
    const float range = gun != nullptr ? std::trunc(gun->GetRange()) : 0.0f;
    SViewVolume volume;
    if (BuildPickVolume(camera->getAbsolutePosition(), m_cameraTarget->getAbsolutePosition(), range,
                        m_owner->GetCollisionRadius(), corners, volume)) {
        level->PickObjectInVolume(m_pick, volume, car->GetOwner(), 0xFFFFFFFFu);
    }
}

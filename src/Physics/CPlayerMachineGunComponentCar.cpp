// A mounted gun carried by a car: the view rides the bounce and tilt of the car's body.
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CGameCamera.h"

#include "vantor/scene/ICameraSceneNode.h"

namespace {

// The body's height change moves the view ten times as far.
constexpr float kCarHeightScale = 10.0f;

} // namespace

CGameObject* CPlayerMachineGunComponent::CarUnder(const CGameObject* gun) {
    CGameObject* carrier = gun != nullptr ? gun->GetParentObject() : nullptr;
    return carrier != nullptr && carrier->GetComponent(CCarPhysicsComponent::kTypeId) != nullptr ? carrier : nullptr;
}

void CPlayerMachineGunComponent::FollowCarBody() {
    const CGameObject* car = m_carrier.Get();
    const auto* body = car != nullptr
                           ? dynamic_cast<const CCarPhysicsComponent*>(car->GetComponent(CCarPhysicsComponent::kTypeId))
                           : nullptr;
    const CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> view =
        camera != nullptr ? vantor::Ptr<vantor::scene::ISceneNode>(camera->GetCameraNode()) : nullptr;
    if (body == nullptr || !view) {
        return;
    }
    const float height = body->GetBodyHeight();
    view->setPosition({0.0f, kCarHeightScale * m_previousCarHeight - height, 0.0f});
    m_previousCarHeight = height;
    // The view turns against the body's change of tilt since the last frame (y and z of the change swapped as
    // the view's axes are), kept a unit rotation.
    const vantor::core::quaternion& previous = m_previousCarTilt;
    const vantor::core::quaternion tilt = body->GetBodyTilt(true, true);
    vantor::core::quaternion turn(previous.X - tilt.X, previous.Z - tilt.Z, previous.Y - tilt.Y, previous.W + tilt.W);
    turn = turn.getLengthSQ() > 0.0f ? turn.normalize() : vantor::core::quaternion();
    view->setRotation(turn);
    m_previousCarTilt = tilt;
}

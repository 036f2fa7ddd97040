// Leaving the jeep: the seats, the peers and the exit point.
#include "Physics/CPlayerJeepComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CVehicleCarComponent.h"
#include "Scene/NodeSearch.h"

using vantor::core::vector3df;

namespace {

constexpr const char* kJeepSideExits[] = {"dummy_exit_left", "dummy_exit_right", "dummy_exit_front"};
constexpr const char kJeepRearExit[] = "dummy_exit_rear";
// The rays between the car and an exit, and down from it, meet the level only.
constexpr uint16_t kJeepExitRayGroup = 1;
constexpr uint16_t kJeepExitRayMask = 2;
// The sweep of the player's size at the exit, and the rear's ground ray, meet everything.
constexpr uint16_t kJeepExitSweepGroup = 1025;
constexpr uint16_t kJeepExitSweepMask = 0xFFFF;
constexpr float kJeepExitRayLift = 1.0f;
constexpr float kJeepExitSkin = 0.05f;

} // namespace

void CPlayerJeepComponent::ExitVehicle(bool sendSeatMessage) {
    if (!IsEnabled()) {
        return;
    }
    const bool wasDriver = m_driver;
    CVehicleCarComponent* car = GetVehicle();
    SetEnabled(false);
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        const int32_t index = car != nullptr ? session->GetVehicleIndex(car->GetOwner()) : -1;
        if (index < 0) {
            // Not a networked vehicle: the player stays where it is, but its bodies come back.
            SetBodiesInWorld(true);
            return;
        }
        // The next simulation of the vehicle continues from the state the driver leaves it in. Without the seat
        // message (the session lets the player out itself) nothing goes out.
        if (wasDriver && car != nullptr && sendSeatMessage) {
            uint8_t state[CVehicleComponent::kKinematicStateSize];
            car->GetKinematicState(state);
            session->SendVehicleKinematicState(index, state);
        }
        if (sendSeatMessage) {
            session->MP_ExitVehicle(session->GetMyPlayerId(), index, true, GameMpManager::kNoCreditedPlayer);
        }
    } else if (car != nullptr) {
        car->SetGunner(nullptr);
        car->SetDriver(nullptr);
    }
    vector3df exit;
    if (FindExit(exit)) {
        m_owner->SetPosition(exit);
    }
    SetBodiesInWorld(true);
}

bool CPlayerJeepComponent::FindExit(vector3df& exit) const {
    const CVehicleCarComponent* car = GetVehicle();
    if (car == nullptr) {
        return false;
    }
    const CGameObject* carObject = car->GetOwner();
    vantor::scene::ISceneNode* carRoot = carObject->GetSceneNode().get();
    if (carRoot != nullptr) {
        carRoot->updateAbsolutePositionTree(true);
    }
    CPhysicsWorld* world = CPhysicsWorld::Get();
    const float radius = m_owner->GetCollisionRadius();
    const float height = m_owner->GetCollisionHeight();
    const vector3df rise(0.0f, 0.0f, kExitRise);
    const vector3df drop(0.0f, 0.0f, -kExitDrop);
    vector3df point;
    vector3df normal;
    bool haveFallback = false;
    vector3df fallback;
    for (const char* name : kJeepSideExits) {
        const auto node = FindNodeByName(name, carRoot);
        if (!node || world == nullptr) {
            continue;
        }
        const vector3df top = node->getAbsolutePosition() + rise;
        const vector3df carTop = carObject->GetPosition() + vector3df(0.0f, 0.0f, kJeepExitRayLift);
        if (world->RayTest(carTop, top, point, normal, kJeepExitRayGroup, kJeepExitRayMask)) {
            continue;
        }
        vector3df ground;
        if (!world->RayTest(top, top + drop, ground, normal, kJeepExitRayGroup, kJeepExitRayMask)) {
            continue;
        }
        fallback = ground;
        haveFallback = true;
        float fraction = 1.0f;
        CGameObject* hitObject = nullptr;
        const vector3df sweepTop = ground + vector3df(0.0f, 0.0f, height - radius - kJeepExitSkin);
        const vector3df sweepBottom = ground + vector3df(0.0f, 0.0f, radius + kJeepExitSkin);
        if (!world->SphereSweepTest(radius, sweepTop, sweepBottom, point, normal, fraction, hitObject,
                                    kJeepExitSweepGroup, kJeepExitSweepMask)) {
            exit = ground;
            return true;
        }
    }
    const auto rear = FindNodeByName(kJeepRearExit, carRoot);
    if (rear && world != nullptr) {
        const vector3df top = rear->getAbsolutePosition() + rise;
        if (world->RayTest(top, top + drop, point, normal, kJeepExitSweepGroup, kJeepExitSweepMask)) {
            exit = point;
            return true;
        }
    }
    if (haveFallback) {
        exit = fallback;
        return true;
    }
    if (rear) {
        exit = rear->getAbsolutePosition();
        return true;
    }
    return false;
}

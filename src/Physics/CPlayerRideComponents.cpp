/*
 * Stores the car and camera as handles, a null pointer clearing them, and resolves the camera
 * through a checked cast on each request.
 */
#include "Physics/CPlayerRideComponents.h"

#include "Objects/CGameObject.h"
#include "Player/CGameCamera.h"

void CPlayerCarComponent::EnterCar(CGameObject* car) {
    m_car = car != nullptr ? car->GetHandle() : ObjectHandle();
}

void CPlayerCarComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerCarComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

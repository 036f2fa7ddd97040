#include "Physics/CPlayerRideComponents.h"

#include "Objects/CGameObject.h"

void CPlayerCarComponent::EnterCar(CGameObject* car) {
    m_car = car != nullptr ? car->GetHandle() : ObjectHandle();
}

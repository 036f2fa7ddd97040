#include "Physics/CPlayerRideComponents.h"

#include "Objects/CGameObject.h"

void CPlayerCarComponent::EnterCar(CGameObject* car) {
    m_car = car != nullptr ? car->GetHandle() : ObjectHandle();
}

void CPlayerMechComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
}

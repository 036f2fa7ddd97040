#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Physics/CPlayerJeepComponent.h"

#include <cstdint>

class CGameCamera;

// The ways the local player rides besides the hover-bike: a car, a mounted machine gun, a mech and the jeep
// (CPlayerJeepComponent.h); the mech has its own file (CPlayerMechComponent.h).
// Scripts switch the player between them by enabling one player behaviour and disabling the others; so far
// each keeps the object it was given (as a handle: the object may go back to its pool while ridden).

// Component type id 50: the player driving a car.
class CPlayerCarComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 50;
    explicit CPlayerCarComponent(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    void EnterCar(CGameObject* car);
    CGameObject* GetCar() const { return m_car.Get(); }
    // The level's camera, given when the level makes the player.
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;

private:
    ObjectHandle m_car;
    ObjectHandle m_camera;
};

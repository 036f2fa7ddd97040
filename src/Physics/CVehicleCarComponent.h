#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

class CGameObject;

// The behaviour of component type id 150: a car. So far it holds its driver and its three attached
// objects.
class CVehicleCarComponent : public IComponent {
public:
    static constexpr int kAttachedObjectCount = 3;

    explicit CVehicleCarComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_VEHICLE_CAR; }

    CGameObject* GetDriver() const { return m_driver; }
    void SetDriver(CGameObject* driver) { m_driver = driver; }
    CGameObject* GetAttachedObject(int index) const { return m_attached[index]; }
    void SetAttachedObject(int index, CGameObject* object) { m_attached[index] = object; }

private:
    CGameObject* m_driver = nullptr;
    CGameObject* m_attached[kAttachedObjectCount] = {};
};

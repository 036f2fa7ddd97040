#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <cstdint>

class btDynamicsWorld;

// The wheel rays of a vehicle: the closest hit in the dynamics world among the level's meshes (filter group 1,
// mask 6). Whatever kind of object is hit is returned, with the hit point, the normalised hit normal and the hit
// fraction; null without a hit or without a world.
class CVehicleRaycaster : public btVehicleRaycaster {
public:
    static constexpr int16_t kRayGroup = 1;
    static constexpr int16_t kRayMask = 6;

    explicit CVehicleRaycaster(btDynamicsWorld* world) : m_world(world) {}
    ~CVehicleRaycaster() override = default;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    // The world the rays are cast in; null while the vehicle is out of every world.
    void SetWorld(btDynamicsWorld* world) { m_world = world; }
    btDynamicsWorld* GetWorld() const { return m_world; }

private:
    btDynamicsWorld* m_world = nullptr;
};

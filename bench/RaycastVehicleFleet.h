#pragma once

// Bullet raycast vehicles for the car benches: box bodies on four sprung wheels each (the front pair steers), built
// alike whichever ray caster their wheels cast through, restarted outside the timing.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace benchvehicles {

struct SVehicleLayout {
    float mass = 0.0f;
    btVector3 halfExtents;
    // Bullet's coordinate system of the vehicle: its right, up and forward axes (indices).
    int rightAxis = 0;
    int upAxis = 1;
    int forwardAxis = 2;
    // Where the first front wheel hangs; the second mirrors it along the right axis, the rear pair along the forward
    // axis.
    btVector3 firstWheel;
    btVector3 wheelDown;
    btVector3 wheelAxle;
    float restLength = 0.0f;
    float wheelRadius = 0.0f;
    float frictionSlip = 0.0f;
    float maxSuspensionTravelCm = 500.0f;
    // The bodies' collision filter; -1 for Bullet's default.
    int group = -1;
    int mask = -1;
    // The bodies keep their transforms in motion states.
    bool motionStates = false;
};

class RaycastVehicleFleet {
public:
    RaycastVehicleFleet(btDiscreteDynamicsWorld& world, btVehicleRaycaster& raycaster, const SVehicleLayout& layout,
                        int count)
        : m_world(world), m_chassisShape(layout.halfExtents), m_motionStates(layout.motionStates) {
        m_tuning.m_maxSuspensionTravelCm = layout.maxSuspensionTravelCm;
        for (int n = 0; n < count; ++n) {
            btVector3 inertia;
            m_chassisShape.calculateLocalInertia(layout.mass, inertia);
            m_states.push_back(layout.motionStates ? std::make_unique<btDefaultMotionState>() : nullptr);
            m_chassis.push_back(
                std::make_unique<btRigidBody>(layout.mass, m_states.back().get(), &m_chassisShape, inertia));
            m_chassis.back()->setActivationState(DISABLE_DEACTIVATION);
            if (layout.group == -1 && layout.mask == -1) {
                world.addRigidBody(m_chassis.back().get());
            } else {
                world.addRigidBody(m_chassis.back().get(), layout.group, layout.mask);
            }
            m_vehicles.push_back(std::make_unique<btRaycastVehicle>(m_tuning, m_chassis.back().get(), &raycaster));
            btRaycastVehicle& vehicle = *m_vehicles.back();
            vehicle.setCoordinateSystem(layout.rightAxis, layout.upAxis, layout.forwardAxis);
            for (int wheel = 0; wheel < 4; ++wheel) {
                const bool front = wheel < 2;
                btVector3 at = layout.firstWheel;
                at[layout.rightAxis] *= (wheel % 2) == 0 ? 1.0f : -1.0f;
                at[layout.forwardAxis] *= front ? 1.0f : -1.0f;
                btWheelInfo& info = vehicle.addWheel(at, layout.wheelDown, layout.wheelAxle, layout.restLength,
                                                     layout.wheelRadius, m_tuning, front);
                info.m_suspensionStiffness = 20.0f;
                info.m_wheelsDampingRelaxation = 2.3f;
                info.m_wheelsDampingCompression = 4.4f;
                info.m_frictionSlip = layout.frictionSlip;
                info.m_rollInfluence = 0.1f;
            }
            world.addAction(&vehicle);
        }
    }
    ~RaycastVehicleFleet() {
        for (size_t n = 0; n < m_vehicles.size(); ++n) {
            m_world.removeAction(m_vehicles[n].get());
            m_world.removeRigidBody(m_chassis[n].get());
        }
    }
    RaycastVehicleFleet(const RaycastVehicleFleet&) = delete;
    RaycastVehicleFleet& operator=(const RaycastVehicleFleet&) = delete;

    // A vehicle back at a place, standing, its engine force on every wheel and its front wheels steered.
    void Restart(int n, const btTransform& at, float engineForce, float frontSteering) {
        btRigidBody& body = *m_chassis[static_cast<size_t>(n)];
        body.setWorldTransform(at);
        if (m_motionStates) {
            m_states[static_cast<size_t>(n)]->setWorldTransform(at);
        }
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        btRaycastVehicle& vehicle = *m_vehicles[static_cast<size_t>(n)];
        vehicle.resetSuspension();
        for (int wheel = 0; wheel < 4; ++wheel) {
            vehicle.applyEngineForce(engineForce, wheel);
            vehicle.setSteeringValue(wheel < 2 ? frontSteering : 0.0f, wheel);
            vehicle.updateWheelTransform(wheel, true);
        }
    }

private:
    btDiscreteDynamicsWorld& m_world;
    btBoxShape m_chassisShape;
    bool m_motionStates;
    btRaycastVehicle::btVehicleTuning m_tuning;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_states;
    std::vector<std::unique_ptr<btRigidBody>> m_chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> m_vehicles;
};

} // namespace benchvehicles

#pragma once

#include "CarLevelFixture.h"

#include "Physics/CCarPhysicsComponent.h"
#include "Physics/RegisterVehicleComponents.h"

#include "tests/src/Objects/ZoneWorldFixture.h"

namespace tests {

// The zone world of a level with a floor 400 m wide around the origin (surface 3), on which cars of the test
// data drive.
class CarWorldTest : public ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        RegisterVehicleComponents();
        CCarCollisionWorld::Destroy();
        floor.Add(physics, {MakeFloorGroup("floor", 20000.0f, 0.0f, 3)});
    }
    void TearDown() override {
        floor.meshes.clear();
        ZoneWorldTest::TearDown();
        CCarCollisionWorld::Destroy();
    }

    // A car of the zone at a scene point, heading the degrees about the vertical (0: along +y), initialised.
    CCarPhysicsComponent& MakeCar(int32_t id, const vantor::core::vector3df& position, float headingDegrees = 0.0f) {
        CGameObject& object = AddZoneObject(id, 1, kTestCarModelBox);
        object.SetPosition(position);
        object.SetRotation(0.0f, 0.0f, headingDegrees);
        auto* car = AddComponent<CCarPhysicsComponent>(object, CCarPhysicsComponent::kTypeId, &Keep(MakeTestCarRecord()));
        car->Init();
        return *car;
    }
    // Frames of the object's enabled components, in order, of the milliseconds each.
    static void Run(CGameObject& object, int frames, int ms = 33) {
        for (int frame = 0; frame < frames; ++frame) {
            for (IComponent* component : object.GetComponents()) {
                if (component->IsEnabled()) {
                    component->Update(ms);
                }
            }
        }
    }

    CarLevelMeshes floor;
};

} // namespace tests

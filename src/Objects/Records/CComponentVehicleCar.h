#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A wheel of a car.
struct CContainerWheel {
    // The wheel object; its pool gets a reference
    int32_t templateId = 0;
    bool front = false;
    vantor::core::stringc node1;
    vantor::core::stringc node2;
    float radius = 0.0f;
    std::array<float, 5> values{};
    float suspensionRestLength = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerWheel;
        return RecordFields<&C::templateId, &C::front, &C::node1, &C::node2, &C::radius, &C::values,
                            &C::suspensionRestLength>();
    }
};

// A gear of a car.
struct CContainerGear_ {
    float value = 0.0f;
    std::array<int32_t, 3> values{};

    static constexpr auto Fields() { return RecordFields<&CContainerGear_::value, &CContainerGear_::values>(); }
};

// Type id 150: a car with its wheels and gears.
class CComponentVehicleCar : public TComponentData<CComponentVehicleCar, 150> {
public:
    // Objects the vehicle creates when it is set up
    std::array<int32_t, 3> templateIds{};
    // Of the car body
    float mass = 0.0f;
    std::array<float, 19> values{};
    int32_t value1 = 0;
    std::vector<CContainerWheel> wheels;
    std::vector<CContainerGear_> gears;
    float value2 = 0.0f;
    int32_t value3 = 0;
    int32_t value4 = 0;

    static constexpr auto Fields() {
        using C = CComponentVehicleCar;
        return RecordFields<&C::templateIds, &C::mass, &C::values, &C::value1, &C::wheels, &C::gears, &C::value2,
                            &C::value3, &C::value4>();
    }
};

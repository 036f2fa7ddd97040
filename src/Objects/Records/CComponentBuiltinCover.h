#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A cover point (28 bytes).
struct CContainerCoverPoint {
    // In the object's space
    vantor::core::vector3df position;
    // Angle in degrees
    float angle = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    std::array<bool, 4> flags{};

    static constexpr auto Fields() {
        return RecordFields<&CContainerCoverPoint::position, &CContainerCoverPoint::angle,
                            &CContainerCoverPoint::value1, &CContainerCoverPoint::value2,
                            &CContainerCoverPoint::flags>();
    }
};

// Type id 179: the cover points of an object.
class CComponentBuiltinCover : public TComponentData<CComponentBuiltinCover, 179> {
public:
    std::vector<CContainerCoverPoint> coverPoints;

    static constexpr auto Fields() { return RecordFields<&CComponentBuiltinCover::coverPoints>(); }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 155: a capture point.
class CComponentCapturePoint : public TComponentData<CComponentCapturePoint, 155> {
public:
    // Of the point's circle, in the horizontal plane (x and y)
    float radius = 0.0f;
    // Read and kept; the capture does not use it
    int32_t value2 = 0;
    // Percent per second
    float captureRate = 0.0f;
    // Percent: below it team 1 owns the point, above 100 minus it team 2
    int32_t ownershipThreshold = 0;
    // "A", "B" or "C"
    vantor::core::stringc letter;

    static constexpr auto Fields() {
        using C = CComponentCapturePoint;
        return RecordFields<&C::radius, &C::value2, &C::captureRate, &C::ownershipThreshold, &C::letter>();
    }
};

/*
 * Packs vehicle angles and steering into small integers for messages, and turns the steering byte
 * back.
 */
#include "Physics/VehicleNetEncoding.h"

#include <algorithm>
#include <cmath>

namespace vehicle_net {

uint16_t AngleToHundredths(float degrees) {
    if (!std::isfinite(degrees)) {
        return 0;
    }
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    // fmod of a tiny negative angle plus 360 may round to 360 itself.
    const auto value = static_cast<int32_t>(angle * 100.0f);
    return static_cast<uint16_t>(std::clamp(value, 0, 35999));
}

uint8_t SteeringToByte(float steering, float limit) {
    if (!std::isfinite(steering) || !(limit > 0.0f)) {
        return 127;
    }
    // With a limit of 30, steering 0 gives 127.5, cut to 127, which ByteToSteering returns as
    // about -0.12: straight ahead does not survive the trip exactly.
    const float share = (std::clamp(steering, -limit, limit) + limit) * 255.0f / (2.0f * limit);
    return static_cast<uint8_t>(std::clamp(share, 0.0f, 255.0f));
}

float ByteToSteering(uint8_t value, float limit) {
    return -limit + 2.0f * limit * static_cast<float>(value) / 255.0f;
}

} // namespace vehicle_net

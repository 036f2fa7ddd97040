#pragma once

#include <cstdint>

// The one-value encodings of the vehicle messages: angles in hundredths of a degree and the steering byte.
namespace vehicle_net {

// Message types and their whole sizes (type byte included), as the session's size table frames them.
inline constexpr uint8_t kMessageState = 89;
inline constexpr uint8_t kMessageFullState = 90;
inline constexpr uint8_t kMessageGun = 147;
inline constexpr int32_t kStateSize = 19;
inline constexpr int32_t kFullStateSize = 18;
inline constexpr int32_t kGunSize = 14;
// A player byte that names nobody.
inline constexpr uint8_t kNoPlayer = 255;

// The angle brought into [0, 360) times 100, truncated; a value that is not a number gives 0.
uint16_t AngleToHundredths(float degrees);
inline float HundredthsToAngle(uint16_t value) {
    return static_cast<float>(value) / 100.0f;
}
// [-limit, +limit] linearly onto 0..255 (outside values clamped), and back: 0 gives -limit and 255 +limit exactly.
uint8_t SteeringToByte(float steering, float limit);
float ByteToSteering(uint8_t value, float limit);

} // namespace vehicle_net

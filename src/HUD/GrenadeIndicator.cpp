// The grenade warning's place on its ring and its fade.
#include "HUD/GrenadeIndicator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

// The x, y part of the vector at unit length; zero stays zero.
void Normalise2D(float x, float y, float& outX, float& outY) {
    const float length = std::sqrt(x * x + y * y);
    outX = length > 0.0f ? x / length : 0.0f;
    outY = length > 0.0f ? y / length : 0.0f;
}

} // namespace

bool PlaceGrenadeMarker(const vantor::core::vector3df& player, const vantor::core::vector3df& facing,
                        const vantor::core::vector3df& grenade, int32_t radius, int32_t screenWidth,
                        int32_t screenHeight, SGrenadeMarker& out) {
    const float distanceSq = grenade.getDistanceFromSQ(player);
    const auto radiusSq = static_cast<float>(radius) * static_cast<float>(radius);
    if (!(distanceSq < radiusSq)) {
        return false;
    }
    const float fade = distanceSq * 255.0f / radiusSq;
    float bx = 0.0f;
    float by = 0.0f;
    Normalise2D(grenade.X - player.X, grenade.Y - player.Y, bx, by);
    float fx = 0.0f;
    float fy = 0.0f;
    Normalise2D(facing.X, facing.Y, fx, fy);
    // Rounding can carry the product of two unit vectors past 1, where acos has no answer.
    float degrees = std::acos(std::clamp(bx * fx + by * fy, -1.0f, 1.0f)) * kDegreesPerRadian;
    if (bx * fy - by * fx < 0.0f) {
        degrees = -degrees;
    }
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    out.x = static_cast<float>(screenWidth / 2) + static_cast<float>(std::sin(radians)) * SGrenadeMarker::kRingRadius;
    out.y = static_cast<float>(screenHeight / 2) - static_cast<float>(std::cos(radians)) * SGrenadeMarker::kRingRadius;
    out.alpha = static_cast<int32_t>(255.0f - fade);
    return true;
}

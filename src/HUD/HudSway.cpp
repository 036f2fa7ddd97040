/*
 * Turns the camera's frame-to-frame changes into a small lagging rotation and offset for the HUD.
 * Update compares the new direction and position with the stored ones, smooths the differences
 * into yaw, pitch and offset, and stores the new values last for the next call. The smoothing
 * weights apply per call, not per unit of time, so it is meant to run once a frame.
 */
#include "HUD/HudSway.h"

#include "Math/GameMath.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr double kSwayRadiansPerDegree = 0.01745329;
constexpr float kYawStepLimit = 1.5f;
constexpr float kPitchStepLimit = 0.9f;
constexpr float kMoveLimit = 4.0f;
// Vertical movement counts only while the horizontal one stays below this on both axes.
constexpr float kVerticalWindow = 0.5f;

} // namespace

SHeadingPitch HeadingAndPitch(const vector3df& direction) {
    float x = direction.X;
    float y = direction.Y;
    const float horizontal = std::sqrt(x * x + y * y);
    if (horizontal != 0.0f) {
        x /= horizontal;
        y /= horizontal;
    }
    SHeadingPitch result;
    // acos only yields 0 to 180, so the sign of y picks the side: (0, -1, 0) gives 90 and then
    // -90. The clamp guards against rounding past 1.
    result.heading = std::acos(std::clamp(x, -1.0f, 1.0f)) * kDegreesPerRadian;
    if (y < 0.0f) {
        result.heading = -result.heading;
    }
    result.pitch = std::atan2(std::fabs(direction.Z), horizontal) * kDegreesPerRadian;
    if (direction.Z < 0.0f) {
        result.pitch = -result.pitch;
    }
    return result;
}

void SHudSway::Update(const vector3df& position, const vector3df& direction) {
    const SHeadingPitch now = HeadingAndPitch(direction);
    const SHeadingPitch before = HeadingAndPitch(previousDirection);
    // Headings jump at 180 degrees: turning from 170 to -170 is a plain difference of -340, hence
    // the wrap.
    const float headingChange = WrapDegrees(now.heading - before.heading);
    const float pitchChange = WrapDegrees(now.pitch - before.pitch);
    // A steady turn of 3 degrees or more a frame takes yaw from 0 to 0.75, then 1.125, nearing
    // 1.5; with no turn it halves each call.
    yaw = (yaw + std::clamp(0.5f * headingChange, -kYawStepLimit, kYawStepLimit)) * 0.5f;
    pitch = (pitch + std::clamp(0.5f * pitchChange, -kPitchStepLimit, kPitchStepLimit)) * 0.5f;

    const double a = pitch * kSwayRadiansPerDegree / 2.0;
    const double b = yaw * kSwayRadiansPerDegree / 2.0;
    // The half angles combine a pitch about x with a yaw about z. The product already has unit
    // length up to rounding, which the division below evens out.
    rotation = vantor::core::quaternion(static_cast<float>(std::sin(a) * std::cos(b)),
                                        static_cast<float>(std::sin(a) * std::sin(b)),
                                        static_cast<float>(std::cos(a) * std::sin(b)),
                                        static_cast<float>(std::cos(a) * std::cos(b)));
    const float length = std::sqrt(rotation.X * rotation.X + rotation.Y * rotation.Y + rotation.Z * rotation.Z +
                                   rotation.W * rotation.W);
    if (length != 0.0f) {
        rotation = vantor::core::quaternion(rotation.X / length, rotation.Y / length, rotation.Z / length,
                                            rotation.W / length);
    }

    vector3df move = position - previousPosition;
    // Caps a sudden jump of the camera: a step of 10 counts as 4.
    move.X = std::clamp(move.X, -kMoveLimit, kMoveLimit);
    move.Y = std::clamp(move.Y, -kMoveLimit, kMoveLimit);
    move.Z = std::clamp(move.Z, -kMoveLimit, kMoveLimit);
    const bool smallStep = -kVerticalWindow < move.X && move.X < kVerticalWindow && -kVerticalWindow < move.Y &&
                           move.Y < kVerticalWindow;
    if (!smallStep) {
        move.Z = 0.0f;
    }
    // Rotates the movement so that the view's heading becomes +y. At heading 0 theta is 90
    // degrees, and a step of (1, 0) adds 0.3 to offset.Y.
    const double theta = (90.0 - now.heading) * kSwayRadiansPerDegree;
    const auto c = static_cast<float>(std::cos(theta));
    const auto s = static_cast<float>(std::sin(theta));
    offset.X = 0.7f * offset.X + 0.3f * (move.X * c - move.Y * s);
    offset.Y = 0.7f * offset.Y + 0.3f * (move.X * s + move.Y * c);
    offset.Z = 0.9f * offset.Z + 0.1f * move.Z;

    previousDirection = direction;
    previousPosition = position;
}

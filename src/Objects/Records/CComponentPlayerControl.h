#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 57: the player's control tuning (173 bytes), from template 15 in a single-player game, 1003 in a
// multiplayer game and 6001 in multiplayer game mode 7. The spare fields are read to keep the stream in
// step; the control code does not use them.
class CComponentPlayerControl : public TComponentData<CComponentPlayerControl, 57> {
public:
    // Pitch limit in degrees; also the pitch scale of the look stick (position mode) and of the dial.
    int32_t maxPitch = 0;
    // Look-stick turn per unit of deflection; the pitch scale in rate mode without curve.
    int32_t lookStickTurnScale = 0;
    // Movement-stick speeds per unit of deflection; the strafe scale also divides both movement axes.
    float moveStickStrafeScale = 0.0f;
    float moveStickForwardScale = 0.0f;
    float spareFloat1 = 0.0f;
    float spareFloat2 = 0.0f;
    int32_t spareInt1 = 0;
    // Accelerometer speeds per unit of lateral acceleration and of tilt.
    float tiltStrafeScale = 0.0f;
    float tiltForwardScale = 0.0f;
    // Speeds of the side buttons and of the forward button (also the sprint's minimum forward speed).
    float strafeButtonSpeed = 0.0f;
    float forwardButtonSpeed = 0.0f;
    // The movement stick uses the three-step curves below instead of the linear scales.
    bool moveStickCurve = false;
    float strafeThreshold1 = 0.0f;
    float strafeThreshold2 = 0.0f;
    float strafeTier1 = 0.0f;
    float strafeTier2 = 0.0f;
    float strafeTier3 = 0.0f;
    float forwardThreshold1 = 0.0f;
    float forwardThreshold2 = 0.0f;
    float forwardTier1 = 0.0f;
    float forwardTier2 = 0.0f;
    float forwardTier3 = 0.0f;
    // In rate mode the look stick's vertical deflection goes through the pitch curve.
    bool lookStickPitchCurve = false;
    // The look stick's vertical deflection is a pitch rate; otherwise an absolute pitch target.
    bool lookStickPitchAsRate = false;
    float pitchThreshold1 = 0.0f;
    float pitchThreshold2 = 0.0f;
    float pitchTier1 = 0.0f;
    float pitchTier2 = 0.0f;
    float pitchTier3 = 0.0f;
    bool spareFlag1 = false;
    std::array<float, 8> spareFloats1{};
    bool spareFlag2 = false;
    std::array<float, 5> spareFloats2{};
    // Pitch and turn per pixel of finger movement on a look-drag surface.
    float lookDragPitchScale = 0.0f;
    float lookDragTurnScale = 0.0f;
    // Look-sensitivity multiplier while the current target is of another team.
    float aimTargetFactor = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentPlayerControl;
        return RecordFields<&C::maxPitch, &C::lookStickTurnScale, &C::moveStickStrafeScale,
                            &C::moveStickForwardScale, &C::spareFloat1, &C::spareFloat2, &C::spareInt1,
                            &C::tiltStrafeScale, &C::tiltForwardScale, &C::strafeButtonSpeed,
                            &C::forwardButtonSpeed, &C::moveStickCurve, &C::strafeThreshold1, &C::strafeThreshold2,
                            &C::strafeTier1, &C::strafeTier2, &C::strafeTier3, &C::forwardThreshold1,
                            &C::forwardThreshold2, &C::forwardTier1, &C::forwardTier2, &C::forwardTier3,
                            &C::lookStickPitchCurve, &C::lookStickPitchAsRate, &C::pitchThreshold1,
                            &C::pitchThreshold2, &C::pitchTier1, &C::pitchTier2, &C::pitchTier3, &C::spareFlag1,
                            &C::spareFloats1, &C::spareFlag2, &C::spareFloats2, &C::lookDragPitchScale,
                            &C::lookDragTurnScale, &C::aimTargetFactor>();
    }
};

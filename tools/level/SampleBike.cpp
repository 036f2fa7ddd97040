#include "tools/level/SampleBike.h"

#include "tools/level/SampleLevel.h"

namespace tools {

CComponentPlayerBikeComponent SampleBikeSeat() {
    CComponentPlayerBikeComponent seat;
    // Steer units a millisecond: the full steer in 0.6 s on the ground, twice as long in the air.
    seat.steerRateGround = 0.001f;
    seat.steerRateAir = 0.0005f;
    seat.turnRateGround = 0.05f;
    seat.turnRateAir = 0.03f;
    // 0.432 / 36 = 0.012 units a millisecond.
    seat.maxSpeed = 0.432f;
    // Units a millisecond lost each second in the air: about 20 units a second squared.
    seat.gravity = 0.02f;
    seat.tiltRate = 1.0f;
    seat.hardTurnThreshold = 50;
    seat.hardTurnSlowdown = 1.0f;
    seat.hardTurnMinSpeed = 0.004f;
    return seat;
}

std::string WriteSampleBikeLevel() {
    return WriteSampleLevel(SampleLevelScript(false), nullptr, false, "sample_music", "sample_music", false,
                            "  SwitchToPlayerBike(0)\n", true);
}

} // namespace tools

#pragma once

#include <cstdint>

class CGameObject;

// The state rows and layers the seat models of a jeep-type vehicle play, found by name on each model's state set
// (-1 when the model has none or lacks the name).
struct SVehicleSeatRows {
    int driveIdle = -1;
    int driveTurnLeft = -1;
    int driveTurnRight = -1;
    int shootIdle = -1;
    int shootUp = -1;
    int shootDown = -1;
    int shootAttack = -1;
    int postureLayer = -1;
    int actionLayer = -1;

    void Find(const CGameObject* driverModel, const CGameObject* gunnerModel);
};

// Which row a pose plays and at which millisecond of it.
struct SSeatPose {
    enum ERow : int32_t { ROW_IDLE, ROW_TURN_LEFT, ROW_TURN_RIGHT, ROW_UP, ROW_DOWN };
    ERow row = ROW_IDLE;
    int32_t timeMs = 0;
};

// The driver's pose for the steering's share of full lock (positive to the left): idle straight ahead, else the turn
// row of that side, frozen at the share of its length (the last millisecond at full lock).
SSeatPose DriverPose(float steering, float maxSteering, int32_t clipLengthMs);
// The gunner's posture for the gun's pitch (degrees, either sign, normalised first): up from 0, else down, frozen at
// the pitch's share of 30 degrees of the row's length.
SSeatPose GunnerPose(float pitchDegrees, int32_t rowLengthMs);

// Plays the row of the model's state set on the layer with the flags; with `always` off, only when another row
// plays there. Nothing for a model without a state set, a row of -1 or a layer of -1.
void PlaySeatRow(CGameObject* model, int layer, int row, uint32_t flags, bool always);
// Puts the model's animation layer at the time, frozen there when asked.
void ScrubSeatLayer(CGameObject* model, int layer, int32_t timeMs, bool freeze);
// The length of the row's first clip on the model; -1 when it has none.
int32_t SeatRowLength(const CGameObject* model, int row);

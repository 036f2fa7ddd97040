#pragma once

// The device-motion (gyroscope) handling of the game thread. The motion manager is created and
// released by the main thread's life-cycle handlers and by the frame's pause handling, and read by
// the frame: every operation is serialised by one lock of its own.

// Creates the motion manager when there is none, sets the update intervals to 0.01 s and starts
// accelerometer updates (no gyroscope) or device-motion updates; the next sample is skipped.
void StartDeviceMotion();
// Stops every update and releases the motion manager (callers check that one exists).
void StopDeviceMotion();
// On the game thread, from the frame: hands the current attitude to the motion processor, unless the
// gyroscope is missing, device motion is not active, the game does not run, or the sample is the
// first one after a start.
void ReadDeviceMotion();
// StartDeviceMotion when on, else StopDeviceMotion.
void SetDeviceMotionEnabled(bool on);
bool IsGyroAvailable();
void SetGyroAvailable(bool available);
bool HasMotionManager();
bool IsDeviceMotionActive();
// True when the accelerometer, not device motion, is used (the device has no gyroscope).
bool IsAccelerometerOnly();
// The frame's pause handling: stops and releases a running motion manager and remembers that it did.
void StopDeviceMotionForPause();
// The frame's resume handling: restarts motion when a pause stopped it.
void RestartDeviceMotionAfterPause();
bool IsMotionStoppedByPause();
// The motion state back to its initial values; a motion manager is released (tests).
void ResetDeviceMotion();

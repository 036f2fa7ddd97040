/*
 * Runs the platform's motion manager and passes its attitude samples to CMotionProcessor. A start
 * creates the manager if needed and begins accelerometer or device-motion updates,
 * ReadDeviceMotion forwards at most one sample per call, and a stop destroys the manager. The
 * functions work on one shared MotionState under its lock. SetGyroAvailable has to come before the
 * start that creates the manager, because device motion is chosen at that moment.
 */
#include "Game/DeviceMotion.h"

#include "GameThread/GameThreadState.h"
#include "Sound/CMotionProcessor.h"

#include "platform/motion/CMMotionManager.h"

#include <memory>
#include <mutex>

namespace {

constexpr double kMotionUpdateInterval = 0.01;
constexpr double kHalfPi = 1.5707963267948966;

struct MotionState {
    // Recursive because RestartDeviceMotionAfterPause calls StartDeviceMotion while it already
    // holds the lock; one thread must not lock a plain mutex twice.
    std::recursive_mutex lock;
    std::unique_ptr<platform::motion::CMMotionManager> manager;
    bool motionStoppedByPause = false;
    bool gyroAvailable = false;
    // Turns false when a manager is created with a gyroscope present. ResetDeviceMotion turns it
    // back to true; a stop keeps the choice.
    bool accelerometerOnly = true;
    bool skipNextSample = false;
};

MotionState& Motion() {
    static MotionState state;
    return state;
}

// The caller must hold the lock. All three kinds of update are stopped whichever was started, and
// without a manager nothing changes.
void StopLocked(MotionState& state) {
    if (state.manager) {
        state.manager->stopAccelerometerUpdates();
        state.manager->stopGyroUpdates();
        state.manager->stopDeviceMotionUpdates();
    }
    state.manager.reset();
}

} // namespace

void StartDeviceMotion() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (!state.manager) {
        state.manager = std::make_unique<platform::motion::CMMotionManager>();
        if (state.gyroAvailable) {
            state.accelerometerOnly = false;
        }
    }
    state.manager->setAccelerometerUpdateInterval(kMotionUpdateInterval);
    state.manager->setGyroUpdateInterval(kMotionUpdateInterval);
    if (state.accelerometerOnly) {
        state.manager->startAccelerometerUpdates();
    } else {
        state.manager->startDeviceMotionUpdates();
    }
    // Set on a repeated start too, so a sample is dropped even when the manager was already there.
    state.skipNextSample = true;
}

void StopDeviceMotion() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    StopLocked(state);
}

void ReadDeviceMotion() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (!state.gyroAvailable || !state.manager || !state.manager->isDeviceMotionActive() || !IsGameRunning()) {
        return;
    }
    const auto motion = state.manager->deviceMotion();
    if (!motion) {
        return; // no sample since the start
    }
    // Reached with a real sample in hand, so an empty read does not use up the skip.
    if (state.skipNextSample) {
        state.skipNextSample = false;
        return;
    }
    if (CMotionProcessor* processor = CMotionProcessor::Get()) {
        const platform::motion::CMAttitude& attitude = motion->attitude;
        // Roll is shifted by a quarter turn: a roll of about 1.571 is passed on as 0, and a roll
        // of 0 as about -1.571.
        processor->OnMotion(0.0f, 0.0f, 0.0f, static_cast<float>(attitude.roll - kHalfPi),
                            static_cast<float>(attitude.yaw), static_cast<float>(attitude.pitch));
    }
}

void SetDeviceMotionEnabled(bool on) {
    if (on) {
        StartDeviceMotion();
    } else {
        StopDeviceMotion();
    }
}

bool IsGyroAvailable() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return state.gyroAvailable;
}

void SetGyroAvailable(bool available) {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    state.gyroAvailable = available;
}

bool HasMotionManager() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return state.manager != nullptr;
}

bool IsDeviceMotionActive() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return state.manager && state.manager->isDeviceMotionActive();
}

bool IsAccelerometerOnly() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return state.accelerometerOnly;
}

void StopDeviceMotionForPause() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    // The flag is raised when there was a manager to stop. A second pause call finds none and
    // leaves the flag standing for the restart.
    if (state.manager) {
        StopLocked(state);
        state.motionStoppedByPause = true;
    }
}

void RestartDeviceMotionAfterPause() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (state.motionStoppedByPause) {
        state.motionStoppedByPause = false;
        StartDeviceMotion();
    }
}

bool IsMotionStoppedByPause() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return state.motionStoppedByPause;
}

void ResetDeviceMotion() {
    MotionState& state = Motion();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    StopLocked(state);
    state.motionStoppedByPause = false;
    state.gyroAvailable = false;
    state.accelerometerOnly = true;
    state.skipNextSample = false;
}

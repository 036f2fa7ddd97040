#pragma once

#include "platform/motion/UIAccelerometer.h"

namespace bkf {

// Posts the accelerometer's samples for the phone controller of the current input platform part,
// while that part has the accelerometer switched on. Runs on the platform's main thread.
class AccelerometerDelegate : public platform::motion::UIAccelerometerDelegate {
public:
    void accelerometerDidAccelerate(platform::motion::UIAccelerometer& accelerometer,
                                    const platform::motion::UIAcceleration& acceleration) override;
};

} // namespace bkf

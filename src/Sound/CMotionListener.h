#pragma once

// Base of the sources that turn device-motion samples into game events. A listener becomes the device-motion
// processor's listener when it is made or activated; deactivating or destroying any listener leaves the
// processor without one (even when another listener held the place). Every SetActive also sends event 58 with
// a zero payload at once, so that receivers drop any motion aim in progress. Game thread only.
class CMotionListener {
public:
    CMotionListener();
    CMotionListener(const CMotionListener&) = delete;
    CMotionListener& operator=(const CMotionListener&) = delete;
    virtual ~CMotionListener();

    // The sample's three values, then the changes of yaw, of roll and of pitch since the previous sample.
    // Nothing in the base.
    virtual void OnSample(float /*x*/, float /*y*/, float /*z*/, float /*yawChange*/, float /*rollChange*/,
                          float /*pitchChange*/) {}
    virtual void SetActive(bool on);
};

#pragma once

// Base of the sources that turn tilt samples into game events. A listener becomes the game tilt processor's
// listener when it is made or activated; deactivating or destroying any listener leaves the processor without
// one (even when another listener held the place). The samples arrive from the accelerometer callback, outside
// the game's frame.
class CTiltListener {
public:
    CTiltListener();
    CTiltListener(const CTiltListener&) = delete;
    CTiltListener& operator=(const CTiltListener&) = delete;
    virtual ~CTiltListener();

    // The sample as the processor took it, then its three angles. Nothing in the base.
    virtual void OnSample(float /*x*/, float /*y*/, float /*z*/, float /*angleXY*/, float /*angleYZ*/,
                          float /*angleZX*/) {}
    virtual void SetActive(bool on);
};

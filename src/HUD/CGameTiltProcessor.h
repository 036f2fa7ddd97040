#pragma once

#include "HUD/CTiltProcessor.h"

// The game's one tilt processor, made at start-up: the platform's accelerometer axes point the other way from
// the game's, so every sample is negated before the base takes it. Its constructor publishes it through Get();
// destroying it clears that pointer.
class CGameTiltProcessor : public CTiltProcessor {
public:
    CGameTiltProcessor();
    ~CGameTiltProcessor() override;

    static CGameTiltProcessor* Get() { return s_instance; }

    void OnAcceleration(float x, float y, float z) override;

private:
    static CGameTiltProcessor* s_instance;
};

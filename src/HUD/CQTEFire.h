#pragma once

#include "HUD/CQTEStep.h"

// The quick-time event "fire": the player presses the shoot control of the normal scheme; the hint is animation 1.
class CQTEFire : public CQTEStep {
public:
    static constexpr int kHintAnimation = 1;

    explicit CQTEFire(CLevelUi& ui) : CQTEStep(ui) {}

    bool Setup() override;
    bool Check(int32_t elapsedMs) override;
};

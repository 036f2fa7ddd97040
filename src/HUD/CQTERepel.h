#pragma once

#include "HUD/CQTEStep.h"

// The quick-time event "repel": the player presses the powers control of the current scheme; the hint is
// animation 16.
class CQTERepel : public CQTEStep {
public:
    static constexpr int kHintAnimation = 16;

    explicit CQTERepel(CLevelUi& ui) : CQTEStep(ui) {}

    bool Setup() override;
    bool Check(int32_t elapsedMs) override;
};

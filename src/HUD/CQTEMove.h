#pragma once

#include "HUD/CQTEStep.h"

// The quick-time event "move": the player presses the move control of the normal scheme, which the test fetches
// anew every frame (a scheme change mid-event is followed); the hint is animation 0.
class CQTEMove : public CQTEStep {
public:
    static constexpr int kHintAnimation = 0;

    explicit CQTEMove(CLevelUi& ui) : CQTEStep(ui) {}

    bool Setup() override;
    bool Check(int32_t elapsedMs) override;
};

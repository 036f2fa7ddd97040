#pragma once

#include "HUD/CTutorialStepPopup.h"

// "StartGrenadeTutorial" (time limit, variant): the HUD's grenade button and the grenade selector on. Without
// the variant the button itself blinks until the player throws a grenade; with it the grenade arrows (HUD
// buttons 6 and 7) blink until the player sweeps to another grenade. The time limit ends it too.
class CGrenadeTutorial : public CTutorialStepPopup {
public:
    explicit CGrenadeTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_GRENADE, level) {}

    void Start(int32_t durationMs) override;
    void StartWithVariant(int32_t durationMs, int32_t variant) override;
    void Update(float elapsedMs) override;
    void Draw() override {}
    void OnTextFinished() override {}

private:
    bool m_active = false;
    bool m_blinkState = true;
    int32_t m_blinkTimerMs = -1;
    bool m_variant = false;
};

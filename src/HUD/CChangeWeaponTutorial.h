#pragma once

#include "HUD/CTutorialStepPopup.h"

// "StartChangeWeaponTutorial" (time limit): the weapon selector on, the arrows beside the HUD's weapons button
// (its buttons 4 and 5) blinking, until the player sweeps to another weapon or the time runs out.
class CChangeWeaponTutorial : public CTutorialStepPopup {
public:
    explicit CChangeWeaponTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_CHANGE_WEAPON, level) {}

    void Start(int32_t durationMs) override;
    void Update(float elapsedMs) override;
    void Draw() override {}
    void OnTextFinished() override {}
    void Stop() override;

    bool IsBlinkOn() const { return m_blinkState; }

private:
    void ReleaseArrows();

    bool m_active = false;
    int32_t m_blinkTimerMs = 0;
    bool m_blinkState = false;
};

#pragma once

#include "HUD/CTutorialStepPopup.h"

// "StartReloadTutorial" (time limit): the weapon selector on and the HUD's weapon display blinking. Once the
// player has reloaded (a tap on the weapon selector) the step ends as soon as the clip in hand is full; the
// time limit ends it either way.
class CReloadTutorial : public CTutorialStepPopup {
public:
    explicit CReloadTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_RELOAD, level) {}

    void Start(int32_t durationMs) override;
    void Update(float elapsedMs) override;
    void Draw() override { DrawText(); }
    void OnTextFinished() override {}
    void Stop() override;

private:
    bool IsClipFull() const;
    void ShowWeaponDisplay();

    bool m_active = false;
    int32_t m_blinkTimerMs = 0;
    bool m_blinkState = false;
};

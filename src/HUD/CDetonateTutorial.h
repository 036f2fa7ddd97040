#pragma once

#include "HUD/CActionTutorial.h"

// "StartDetonateTutorial" (no time limit): the hint on the normal interface's detonator button, drawn while the
// button is enabled, until the player detonates. A stop by the level only stops the page voice: the step stays
// the level's current popup and posts nothing.
class CDetonateTutorial : public CActionTutorial {
public:
    static constexpr int kHintAnimation = 17;

    explicit CDetonateTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_DETONATE, level) {}

    void Start(int32_t durationMs) override;
    void Stop() override { CPopup::Stop(); }

protected:
    bool HasActed() const override;
    bool IsHintShown() const override;
};

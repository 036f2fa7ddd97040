#pragma once

#include "HUD/CActionTutorial.h"

// "StartRushTutorial" (time limit): the player may rush, and the hint on the rush control shows at once; the
// step ends when the normal scheme's rush control is held.
class CRushTutorial : public CActionTutorial {
public:
    static constexpr int kHintAnimation = 18;

    explicit CRushTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_RUSH, level) {}

    void Start(int32_t durationMs) override;
    void OnTextFinished() override;

protected:
    bool HasActed() const override;
    void RestoreOnStop() override;
};

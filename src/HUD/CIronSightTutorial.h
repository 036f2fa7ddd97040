#pragma once

#include "HUD/CActionTutorial.h"

// "StartIronSightTutorial" (time limit): the hint takes the iron-sight control's place until the player
// toggles the iron sight.
class CIronSightTutorial : public CActionTutorial {
public:
    static constexpr int kHintAnimation = 14;

    explicit CIronSightTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_IRON_SIGHT, level) {}

    void Start(int32_t durationMs) override;

protected:
    bool HasActed() const override;
    void RestoreOnFinish() override;
    void RestoreOnStop() override;

private:
    CButton* Control() const;
};

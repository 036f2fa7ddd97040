#pragma once

#include "HUD/CActionTutorial.h"

class CSpecialPowersComponent;

// "StartSpecialPowerTutorial" (time limit, variant): the hint on the current scheme's powers selector shows at
// once. With the variant the step teaches the change of power: the selector stays visible and sweepable and the
// step waits for a change. Without it the step teaches the use of the selected power: the hint, chosen by that
// power, takes the selector's place, whose sweeping is off until the step ends, and the step waits for a use.
class CSpecialPowerTutorial : public CActionTutorial {
public:
    static constexpr int kChangeHintAnimation = 19;

    explicit CSpecialPowerTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_SPECIAL_POWER, level) {}

    void Start(int32_t durationMs) override;
    void StartWithVariant(int32_t durationMs, int32_t variant) override;
    void OnTextFinished() override;

    bool HasVariant() const { return m_variant; }
    // The animation of "controls.bsprite" that shows the use of the selected power: by the power's name, 0 for a
    // power of none of the named kinds (or without powers).
    static int UseHintAnimation(const CSpecialPowersComponent* powers);

protected:
    bool HasActed() const override;
    void RestoreOnFinish() override;

private:
    CButton* Control() const;

    bool m_variant = false;
};

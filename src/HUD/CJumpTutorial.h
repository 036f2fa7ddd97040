#pragma once

#include "HUD/CActionTutorial.h"

// "StartJumpTutorial" (time limit): the hint takes the jump control's place (on the side of the player's
// controls) until the player jumps. Its finish leaves the page voice playing; a stop by the level only stops
// that voice.
class CJumpTutorial : public CActionTutorial {
public:
    static constexpr int kHintAnimation = 4;
    static constexpr int kLeftHandedHintAnimation = 5;

    explicit CJumpTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_JUMP, level) {}

    void Start(int32_t durationMs) override;
    void Stop() override { CPopup::Stop(); }

protected:
    bool HasActed() const override;
    void RestoreOnFinish() override;
    bool StopsVoiceOnFinish() const override { return false; }

private:
    CButton* Control() const;
};

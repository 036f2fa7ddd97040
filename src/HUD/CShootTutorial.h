#pragma once

#include "HUD/CActionTutorial.h"
#include "Objects/CHandleTable.h"

#include <array>

// "StartShootTutorial" (time limit): the weapons, the weapon display and the shoot control come back, and the
// hint of "controls.bsprite" takes the shoot control's place (the screen's centre where the whole screen
// shoots, control kind 2) until the player fires. The step notes the tutorial's three target objects of the
// player's zone, those that exist.
class CShootTutorial : public CActionTutorial {
public:
    static constexpr int kHintAnimation = 6;
    // The control kind whose shoot control is the whole screen.
    static constexpr int32_t kTapToShootKind = 2;

    explicit CShootTutorial(CLevel* level) : CActionTutorial(CTutorialStep::KIND_SHOOT, level) {}

    void Start(int32_t durationMs) override;
    void OnTextFinished() override;

    const std::array<ObjectHandle, 3>& GetTargets() const { return m_targets; }

protected:
    bool HasActed() const override;
    void RestoreOnFinish() override;
    void RestoreOnStop() override;

private:
    CButton* Control() const;

    std::array<ObjectHandle, 3> m_targets;
};

/*
 * Starting clears the jump action before the hint replaces the control, so HasActed reports only a
 * later jump. Finishing shows the control again.
 */
#include "HUD/CJumpTutorial.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/HintAnimation.h"

CButton* CJumpTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetJumpControl() : nullptr;
}

void CJumpTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    ClearAction(CLevelInterfaceNormal::ACTION_JUMPED);
    // The side is read here at the start: left-hand controls take animation 5, others 4.
    SetHint(MakeHintAnimationOn("tutorial.bsprite", ControlsOnLeft() ? kLeftHandedHintAnimation : kHintAnimation,
                                Control()));
    HideUnderHint(Control());
}

bool CJumpTutorial::HasActed() const {
    return IsActionDone(CLevelInterfaceNormal::ACTION_JUMPED);
}

void CJumpTutorial::RestoreOnFinish() {
    ShowAgain(Control());
}

/*
 * Starting clears the iron-sight action and swaps the control for the hint; HasActed then reads
 * that same action, so an earlier toggle does not count. Either ending shows the control again.
 */
#include "HUD/CIronSightTutorial.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/HintAnimation.h"

CButton* CIronSightTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetIronSightControl() : nullptr;
}

void CIronSightTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    ClearAction(CLevelInterfaceNormal::ACTION_IRON_SIGHT);
    SetHint(MakeHintAnimationOn("tutorial.bsprite", kHintAnimation, Control()));
    HideUnderHint(Control());
}

bool CIronSightTutorial::HasActed() const {
    return IsActionDone(CLevelInterfaceNormal::ACTION_IRON_SIGHT);
}

void CIronSightTutorial::RestoreOnFinish() {
    ShowAgain(Control());
}

void CIronSightTutorial::RestoreOnStop() {
    ShowAgain(Control());
    // Stopping also enables the control again; without an active scheme there is none.
    if (CButton* control = Control()) {
        control->SetEnabled(true);
    }
}

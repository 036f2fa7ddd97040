/*
 * Swaps the scheme's control for its animated hint at the start and shows that control again at
 * the finish.
 */
#include "HUD/CVehicleShotTutorial.h"

#include "HUD/HintAnimation.h"

CButton* CVehicleShotTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetRoleControl(m_role) : nullptr;
}

void CVehicleShotTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    // A flag left over from an earlier shot would count as acting and end the lesson at once.
    ClearAction(m_action);
    CButton* control = Control();
    SetHint(MakeHintAnimationOn(CControlScheme::kSpriteFile, m_hintAnimation, control));
    HideUnderHint(control);
}

void CVehicleShotTutorial::RestoreOnFinish() {
    ShowAgain(Control());
}

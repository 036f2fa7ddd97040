/*
 * Runs the step that teaches rushing. Starting it goes straight to the set-up, which puts the hint
 * on the active scheme's rush control, while enabling that control and polling it go through the
 * normal scheme.
 */
#include "HUD/CRushTutorial.h"

#include "HUD/CControlScheme.h"
#include "HUD/HintAnimation.h"
#include "Level/CLevel.h"
#include "Player/PlayerComponent.h"

namespace {

void EnableRush(CControlScheme* scheme) {
    if (scheme != nullptr) {
        scheme->EnableRushControl(true);
    }
}

} // namespace

void CRushTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    if (CControlScheme* scheme = ActiveScheme()) {
        scheme->EnableRotateControl(true);
    }
    OnTextFinished();
}

void CRushTutorial::OnTextFinished() {
    const CControlScheme* active = ActiveScheme();
    SetHint(MakeHintAnimationOn("tutorial.bsprite", kHintAnimation, active != nullptr ? active->GetRushControl() : nullptr));
    EnableRush(NormalScheme());
    if (PlayerComponent* player = GetLevel() != nullptr ? GetLevel()->GetPlayerComponent() : nullptr) {
        player->SetSprintAllowed(true);
    }
}

// The player component's rush-held flag: the normal scheme's rush control held this frame.
bool CRushTutorial::HasActed() const {
    // Without a normal scheme or a rush control this stays false.
    const CControlScheme* scheme = NormalScheme();
    const CButton* rush = scheme != nullptr ? scheme->GetRushControl() : nullptr;
    return rush != nullptr && rush->IsHeld();
}

// Stopping leaves the rush control enabled, as the set-up does, and does not touch the sprint
// permission.
void CRushTutorial::RestoreOnStop() {
    EnableRush(NormalScheme());
}

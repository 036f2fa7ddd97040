/*
 * Ties the hint to the detonator button and answers for the base class whether the player has
 * detonated and whether the hint may be drawn.
 */
#include "HUD/CDetonateTutorial.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/HintAnimation.h"

void CDetonateTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    // An earlier detonation must not count for this step.
    ClearAction(CLevelInterfaceNormal::ACTION_DETONATION);
    const CLevelInterfaceNormal* view = NormalView();
    if (const CButtonSpr* detonator = view != nullptr ? view->GetDetonatorButton() : nullptr) {
        SetHint(MakeHintAnimationOn("tutorial.bsprite", kHintAnimation, detonator));
    }
}

bool CDetonateTutorial::HasActed() const {
    return IsActionDone(CLevelInterfaceNormal::ACTION_DETONATION);
}

bool CDetonateTutorial::IsHintShown() const {
    // Looked up afresh on each call; without a view or button the hint counts as not shown.
    const CLevelInterfaceNormal* view = NormalView();
    const CButtonSpr* detonator = view != nullptr ? view->GetDetonatorButton() : nullptr;
    return detonator != nullptr && detonator->IsEnabled();
}

/*
 * Ends a tutorial step in one of two ways, both through Finish with a restore callback: Update
 * passes RestoreOnFinish once the action is done or the time is up, Stop passes RestoreOnStop.
 */
#include "HUD/CActionTutorial.h"

#include "HUD/CButton.h"
#include "HUD/CSpriteAnimPlayer.h"

CActionTutorial::CActionTutorial(CTutorialStep::EKind kind, CLevel* level) : CTutorialStepPopup(kind, level) {}

CActionTutorial::~CActionTutorial() = default;

void CActionTutorial::SetHint(std::unique_ptr<CSpriteAnimPlayer> hint) {
    m_hint = std::move(hint);
}

void CActionTutorial::HideUnderHint(CButton* control) {
    if (control != nullptr) {
        control->SetEnabled(true);
        control->SetVisible(false);
    }
}

void CActionTutorial::ShowAgain(CButton* control) {
    if (control != nullptr) {
        control->SetVisible(true);
    }
}

void CActionTutorial::Update(float elapsedMs) {
    UpdateText();
    StepHint(m_hint.get());
    // Counted before the action is tested, so the limit also runs in the frame that ends the step.
    const bool timeUp = CountDownTimeLimit(elapsedMs);
    if (!HasActed() && !timeUp) {
        return;
    }
    if (StopsVoiceOnFinish()) {
        StopCurrentStream();
    }
    Finish([this] { RestoreOnFinish(); });
}

void CActionTutorial::Draw() {
    DrawText();
    if (IsHintShown()) {
        PaintHint(m_hint.get());
    }
}

void CActionTutorial::Stop() {
    // Stops the voice without asking StopsVoiceOnFinish.
    StopCurrentStream();
    Finish([this] { RestoreOnStop(); });
}

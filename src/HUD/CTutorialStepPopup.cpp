/*
 * Gives the tutorial steps their timers, their way to the level's interface and their finish. The
 * lookups form a chain that starts at the level and passes through Ui(); a missing link yields
 * null from there on, and the helpers built on it then do nothing or answer with a default, so
 * steps can call them without an interface.
 */
#include "HUD/CTutorialStepPopup.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "Level/CLevel.h"
#include "Screens/CGameSettings.h"

#include <cmath>

// True comes on a single call, the one that crosses zero, because a spent limit fails the first
// check afterwards. With 16.7 ms frames a limit of 20 becomes 3, then -13 and true. The dropped
// fraction makes the limit run slightly faster than the clock.
bool CTutorialStepPopup::CountDown(int32_t& durationMs, float elapsedMs) {
    if (durationMs < 1) {
        return false;
    }
    durationMs = static_cast<int32_t>(std::trunc(static_cast<float>(durationMs) - elapsedMs));
    return durationMs <= 0;
}

// A timer at 0 or less is stopped, so the caller starts the blink by setting a positive one.
// Overshoot is dropped: 10 ms left and 25 elapsed restart at the full kBlinkMs, with one flip.
bool CTutorialStepPopup::Blink(int32_t& timerMs, bool& state, float elapsedMs) {
    if (timerMs <= 0) {
        return false;
    }
    timerMs = static_cast<int32_t>(static_cast<float>(timerMs) - elapsedMs);
    if (timerMs > 0) {
        return false;
    }
    timerMs = kBlinkMs;
    state = !state;
    return true;
}

void CTutorialStepPopup::StepHint(CSpriteAnimPlayer* hint) {
    if (hint != nullptr) {
        hint->Update();
    }
}

void CTutorialStepPopup::PaintHint(CSpriteAnimPlayer* hint) {
    if (hint != nullptr) {
        hint->Paint(255);
    }
}

CLevelUi* CTutorialStepPopup::Ui() const {
    const CLevel* level = GetLevel();
    // An interface of another type gives null too, just like a level without one.
    return level != nullptr ? dynamic_cast<CLevelUi*>(level->GetUi()) : nullptr;
}

CLevelInterfaceNormal* CTutorialStepPopup::NormalView() const {
    const CLevelUi* ui = Ui();
    return ui != nullptr ? ui->GetNormalView() : nullptr;
}

CHud* CTutorialStepPopup::Hud() const {
    CLevelUi* ui = Ui();
    return ui != nullptr ? &ui->GetHud() : nullptr;
}

CControlScheme* CTutorialStepPopup::ActiveScheme() const {
    const CLevelUi* ui = Ui();
    const CLevelInterface* view = ui != nullptr ? ui->GetCurrentView() : nullptr;
    return view != nullptr ? view->GetControlScheme() : nullptr;
}

CControlScheme* CTutorialStepPopup::NormalScheme() const {
    const CLevelInterfaceNormal* view = NormalView();
    return view != nullptr ? view->GetControlScheme() : nullptr;
}

void CTutorialStepPopup::EnableWeaponSelector() const {
    const CLevelInterfaceNormal* view = NormalView();
    if (CHudSweepSelector* selector = view != nullptr ? view->GetWeaponSelector() : nullptr) {
        selector->SetEnabled(true);
    }
}

bool CTutorialStepPopup::IsActionDone(int32_t action) const {
    const CLevelInterfaceNormal* view = NormalView();
    return view != nullptr && view->GetTutorialFlag(action);
}

void CTutorialStepPopup::ClearAction(int32_t action) {
    if (CLevelInterfaceNormal* view = NormalView()) {
        view->SetTutorialFlag(action, false);
    }
}

int32_t CTutorialStepPopup::ControlKind() {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr ? settings->controlScheme : 0;
}

bool CTutorialStepPopup::ControlsOnLeft() {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->leftHanded;
}

void CTutorialStepPopup::HideSkipButton() const {
    if (CLevelUi* ui = Ui()) {
        ui->ShowPopupSkipButton(false);
    }
}

void CTutorialStepPopup::ForgetAsCurrent() const {
    if (CLevel* level = GetLevel()) {
        level->ClearTutorialHint();
    }
}

// Finish calls this last, so the controls are already given back when the event goes out.
void CTutorialStepPopup::PostStepEnded() {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->PostEvent(EvTutorialStepEnded());
    }
}

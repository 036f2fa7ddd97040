#pragma once

#include "HUD/CPopup.h"
#include "Level/CTutorialStep.h"

#include <cstdint>

class CButton;
class CControlScheme;
class CHud;
class CLevelInterfaceNormal;
class CLevelUi;
class CSpriteAnimPlayer;

// The base of the sixteen tutorial steps a level script starts ("StartMoveTutorial" and the others): a popup
// that points at the control it teaches, waits for the player to use it (or for its time to run out), gives
// the controls back and posts EvTutorialStepEnded, which the script waits for as "TutorialStepEnded". It
// gives the steps what they share: the level's interface objects, the normal interface's action flags, the
// time limit, the blink of a HUD part and the finish. A finished step stays alive in the level's slot for its
// kind; only the level forgets it as its current popup.
class CTutorialStepPopup : public CPopup {
public:
    // The blink's half period.
    static constexpr int32_t kBlinkMs = 200;

    CTutorialStepPopup(CTutorialStep::EKind kind, CLevel* level) : CPopup(level), m_kind(kind) {}

    CTutorialStep::EKind GetKind() const { return m_kind; }
    // The time left of a step with a time limit, in whole milliseconds; 0 or less is no limit (or none left).
    int32_t GetTimeLeft() const { return m_timeLeftMs; }

    // The time limit's frame: a limit of at least 1 ms counts down, truncated to whole milliseconds; true once
    // it reached 0 or less. A limit of 0 or less never runs out.
    static bool CountDown(int32_t& durationMs, float elapsedMs);
    // The blink's frame: a running timer counts down; at 0 or less it starts again at kBlinkMs and the state
    // flips. True when it flipped.
    static bool Blink(int32_t& timerMs, bool& state, float elapsedMs);

protected:
    void SetTimeLimit(int32_t durationMs) { m_timeLeftMs = durationMs; }
    // CountDown of the step's own limit.
    bool CountDownTimeLimit(float elapsedMs) { return CountDown(m_timeLeftMs, elapsedMs); }
    // The hint's frame and drawing, where the step has one.
    static void StepHint(CSpriteAnimPlayer* hint);
    static void PaintHint(CSpriteAnimPlayer* hint);
    // The level's interface objects; null without them.
    CLevelUi* Ui() const;
    CLevelInterfaceNormal* NormalView() const;
    CHud* Hud() const;
    // The control schemes of the current view (the active one) and of the normal view.
    CControlScheme* ActiveScheme() const;
    CControlScheme* NormalScheme() const;
    // The normal interface's weapon selector on.
    void EnableWeaponSelector() const;
    // The normal interface's taught-action bytes (CLevelInterfaceNormal::ETutorialAction).
    bool IsActionDone(int32_t action) const;
    void ClearAction(int32_t action);
    // The player's settings: the control kind and the controls-side option.
    static int32_t ControlKind();
    static bool ControlsOnLeft();

    // The finish: the level forgets its current popup, the step gives back what it took, and last one
    // EvTutorialStepEnded goes to the global event manager.
    template <class Restore> void Finish(Restore restore) {
        ForgetAsCurrent();
        restore();
        PostStepEnded();
    }
    void Finish() {
        Finish([] {});
    }
    // The level's popup skip button, which only the move, rotate and shield steps offer, goes.
    void HideSkipButton() const;

private:
    void ForgetAsCurrent() const;
    static void PostStepEnded();

    CTutorialStep::EKind m_kind;
    int32_t m_timeLeftMs = -1;
};

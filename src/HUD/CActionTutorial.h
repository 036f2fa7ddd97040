#pragma once

#include "HUD/CTutorialStepPopup.h"

#include <memory>

class CSpriteAnimPlayer;

// A tutorial step that shows a looping hint on the control it teaches and ends once the player has done the
// action (or its time limit ran out): each frame it types its text, steps the hint, counts its time down and
// tests the action; it draws its text, then the hint. The finish stops the page voice and gives back what the
// step took; a stop by the level does the same and may give back more.
class CActionTutorial : public CTutorialStepPopup {
public:
    CActionTutorial(CTutorialStep::EKind kind, CLevel* level);
    ~CActionTutorial() override;

    void Update(float elapsedMs) override;
    void Draw() override;
    void Stop() override;

    const CSpriteAnimPlayer* GetHint() const { return m_hint.get(); }

protected:
    // The step's action test, looked at once a frame.
    virtual bool HasActed() const = 0;
    // What the finish gives back, and what a stop gives back (the same unless the step says more).
    virtual void RestoreOnFinish() {}
    virtual void RestoreOnStop() { RestoreOnFinish(); }
    virtual bool StopsVoiceOnFinish() const { return true; }
    virtual bool IsHintShown() const { return true; }
    void SetHint(std::unique_ptr<CSpriteAnimPlayer> hint);
    // The taught control stays enabled under the hint, which takes its picture's place.
    static void HideUnderHint(CButton* control);
    static void ShowAgain(CButton* control);

private:
    std::unique_ptr<CSpriteAnimPlayer> m_hint;
};

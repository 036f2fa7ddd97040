#pragma once

#include <cstdint>
#include <memory>

class CButton;
class CLevelUi;
class CSpriteAnimPlayer;

// One quick-time event: the player must press one on-screen control while the game runs slowed. A gesture
// (CQTEMove, CQTEFire, CQTERepel) names the control and the looping hint of "tutorial.bsprite" that points at
// it; the base keeps the control enabled while the event waits, tests the press each frame, and draws the
// control and the hint centred in the viewport, so they show even where the level's controls are hidden.
class CQTEStep {
public:
    static constexpr const char* kHintSheet = "tutorial.bsprite";

    explicit CQTEStep(CLevelUi& ui);
    CQTEStep(const CQTEStep&) = delete;
    CQTEStep& operator=(const CQTEStep&) = delete;
    virtual ~CQTEStep();

    // Finds the control and makes the hint on it; false (no control, no hint) where the scheme lacks it.
    virtual bool Setup() = 0;
    // The press test of one frame (the event's slowed milliseconds); the base tests nothing.
    virtual bool Check(int32_t /*elapsedMs*/) { return false; }
    // The control and the hint centred in the viewport, the control's touch rectangle moved with it; only while
    // the event waits.
    virtual void Draw();
    // The event waits: not yet succeeded, the control enabled (its state kept for the end).
    virtual void Begin();
    // The event stops waiting: the control goes through its kept state and is left enabled, the hint goes.
    virtual void End();

    bool IsActive() const { return m_active; }
    bool HasSucceeded() const { return m_succeeded; }
    CButton* GetControl() const { return m_control; }
    const CSpriteAnimPlayer* GetHint() const { return m_hint.get(); }

protected:
    // Setup's common part: the control and, on it, a looping hint of that animation.
    bool SetupOn(CButton* control, int animation);
    // Check's common part with the control to test: the hint steps on, and a held control is the success.
    bool CheckPress(const CButton* control);
    CLevelUi& Ui() const { return m_ui; }

private:
    CLevelUi& m_ui;
    bool m_active = false;
    bool m_succeeded = false;
    CButton* m_control = nullptr;
    bool m_savedEnabled = false;
    std::unique_ptr<CSpriteAnimPlayer> m_hint;
};

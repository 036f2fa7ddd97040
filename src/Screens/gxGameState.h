#pragma once

#include "vantor/core/stringc.h"

// Base of every screen and mode of the game that sits on the state stack. The stack owns the states
// and calls the operations below; the application frame updates and paints only the state on top.
class gxGameState {
public:
    gxGameState() = default;
    gxGameState(const gxGameState&) = delete;
    gxGameState& operator=(const gxGameState&) = delete;
    virtual ~gxGameState() { m_previousState = nullptr; }

    // True when the state is of that type id (2 is the level being played). None in the base.
    virtual bool IsType(int /*typeId*/) const { return false; }
    // Called right after the state became the top by a push or a replacement; negative: it could not
    // start, and the stack then exits and deletes all its states.
    virtual int Enter() { return 0; }
    // Called just before the state leaves the stack.
    virtual void Exit() {}
    // Per-frame logic; the frame time comes from the application object.
    virtual void Update() = 0;
    virtual void Paint() = 0;
    // Another state was pushed above this one.
    virtual void Suspend() {}
    // The state above was popped and this one is the top again.
    virtual void Resume() {}
    // A named command from the menu scripts or menu code.
    virtual void OnCommand(const vantor::core::stringc& /*command*/) {}
    // Makes the state's touch controls drop any touch they hold (the stack calls it on the state a push
    // covers and on the state a pop uncovers). The base has no controls yet.
    virtual void ResetTouchListeners() {}

    // depth 0: the state that was on top when this one was pushed; each further depth one step down
    // that chain; null as soon as it ends.
    gxGameState* GetPreviousState(int depth) const;
    void SetPreviousState(gxGameState* state) { m_previousState = state; }

private:
    gxGameState* m_previousState = nullptr;
};

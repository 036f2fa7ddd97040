#pragma once

#include "HUD/CTouchListenerList.h"
#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

class CSprite;

namespace vantor::video {
class IVideoDriver;
}

// Base of every screen and mode of the game that sits on the state stack. The stack owns the states
// and calls the operations below; the application frame updates and paints only the state on top. Each
// state keeps the controls that take touches while it is on top (its touch-listener list) and the highlight
// frames its controls queue while it paints, drawn additively at the end of its paint.
class gxGameState {
public:
    // One highlight frame queued while painting, with the clip rectangle in force when it was queued.
    struct AdditiveFrames {
        CSprite* sprite = nullptr;
        int32_t frame = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t alpha = 0;
        int32_t clipLeft = 0;
        int32_t clipTop = 0;
        int32_t clipRight = 0;
        int32_t clipBottom = 0;
    };

    gxGameState() = default;
    gxGameState(const gxGameState&) = delete;
    gxGameState& operator=(const gxGameState&) = delete;
    // The list's controls are not the state's: they only leave the list.
    virtual ~gxGameState() { m_previousState = nullptr; }

    // Non-zero when the state is of that kind or handles the code; the base answers its IsType. The on-screen
    // controls ask the top state for code 2: no finger slides onto a control while a level is played.
    virtual int HandleEvent(int code) { return IsType(code) ? 1 : 0; }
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
    // Makes the state's touch controls drop any touch they hold, in list order (the stack calls it on the state
    // a push covers and on the state a pop uncovers).
    virtual void ResetTouchListeners();

    // depth 0: the state that was on top when this one was pushed; each further depth one step down
    // that chain; null as soon as it ends.
    gxGameState* GetPreviousState(int depth) const;
    void SetPreviousState(gxGameState* state) { m_previousState = state; }

    CTouchListenerList& GetTouchListeners() { return m_touchListeners; }
    const CTouchListenerList& GetTouchListeners() const { return m_touchListeners; }

    // Queued by the controls while the state paints; emptied by PaintAdditiveFrames.
    std::vector<AdditiveFrames>& GetAdditiveFrames() { return m_additiveFrames; }
    // Paints the queued frames in queue order, each clipped to its recorded top and bottom across the render
    // target's whole width, then empties the queue (keeping its capacity). With bracket set the pass opens and
    // closes its own 2-D scene. Nothing at all while the queue is empty. A null driver spans the screen's width.
    void PaintAdditiveFrames(vantor::video::IVideoDriver* driver, bool bracket);

    // The engine device's video driver for a state's Paint (null without one), with the size of its current
    // render target's viewport in width and height (the screen's stored size without a driver or target).
    static vantor::video::IVideoDriver* GetPaintDriver(int32_t& width, int32_t& height);

private:
    CTouchListenerList m_touchListeners;
    std::vector<AdditiveFrames> m_additiveFrames;
    gxGameState* m_previousState = nullptr;
};

/*
 * Turns touches on the view into touchpad events for the input manager's gamepad device. Each
 * touch callback hands its whole set to postTouches, which posts one event per touch at its
 * position in this view.
 */
#include "bkf/MainGLView.h"

#include "bkf/App.h"
#include "bkf/CoreEvent.h"
#include "bkf/input/InputManager.h"

#include <cstdint>

namespace bkf {

void MainGLView::initWithFrame(const platform::app::CGRect& frame) {
    GenericGLView::initWithFrame(frame);
    // Without this, UIKit passes on only one finger of the view at a time.
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
}

void MainGLView::touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    postTouches(touches, CoreEvent::IET_TOUCHPAD_BEGAN);
}

void MainGLView::touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    postTouches(touches, CoreEvent::IET_TOUCHPAD_MOVED);
}

void MainGLView::touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    postTouches(touches, CoreEvent::IET_TOUCHPAD_ENDED);
}

// Posted as an end, so that a touch the system takes away is still finished for whoever follows
// it.
void MainGLView::touchesCancelled(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    postTouches(touches, CoreEvent::IET_TOUCHPAD_ENDED);
}

void MainGLView::postTouches(const platform::app::UITouchSet& touches, int type) {
    App* application = App::GetInstance();
    // Touches that arrive while there is no App are dropped.
    if (application == nullptr) {
        return;
    }
    InputDevice* touchDevice = application->GetInputManager().GetGamepad();
    for (const platform::app::UITouch* touch : touches) {
        const platform::app::CGPoint location = touch->locationInView(this);
        // The touch object is the identity; the record has room for 32 bits of it.
        const auto identity = static_cast<int32_t>(reinterpret_cast<uintptr_t>(touch));
        PostTouchpadEvent(touchDevice, 0, type, identity, location.x, location.y, true);
    }
}

} // namespace bkf

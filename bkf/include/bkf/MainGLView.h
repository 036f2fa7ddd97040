#pragma once

#include "bkf/GenericGLView.h"

namespace bkf {

// The OpenGL ES view of the device's own screen: its touches become the framework's touch-pad
// events (214 began, 215 moved, 216 ended and cancelled) on touch pad 0 of the input manager's
// touch device.
class MainGLView : public GenericGLView {
public:
    // The base initialisation, then multiple and exclusive touch.
    void initWithFrame(const platform::app::CGRect& frame) override;
    bool canBecomeFirstResponder() const { return true; }

    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesCancelled(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;

    void motionBegan(const platform::app::UIEvent*) {}
    void motionEnded(const platform::app::UIEvent*) {}
    void motionCancelled(const platform::app::UIEvent* event) { motionEnded(event); }

private:
    void postTouches(const platform::app::UITouchSet& touches, int type);
};

} // namespace bkf

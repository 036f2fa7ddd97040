#include "platform/ui/ScriptedActions.h"

#include "platform/app/UITextField.h"
#include "platform/app/UITouch.h"
#include "platform/ui/UIViewController.h"

namespace platform::ui {

namespace {

// The point in the root's coordinates of the view's centre.
app::CGPoint CentreInRoot(const app::UIView& root, const app::UIView& view) {
    app::CGPoint point = view.center();
    for (const app::UIView* parent = view.superview(); parent != nullptr && parent != &root;
         parent = parent->superview()) {
        point.x += parent->frame().x;
        point.y += parent->frame().y;
    }
    return point;
}

} // namespace

bool Tap(app::UIView& root, app::CGPoint point) {
    app::UIView* target = root.hitTest(point);
    if (target == nullptr) {
        return false;
    }
    app::UITouch touch(target, point);
    const app::UITouchSet touches{&touch};
    target->touchesBegan(touches, nullptr);
    touch.setPhase(app::UITouchPhase::Ended);
    target->touchesEnded(touches, nullptr);
    return true;
}

bool TapTag(app::UIView& root, int tag) {
    app::UIView* view = root.viewWithTag(tag);
    return view != nullptr && Tap(root, CentreInRoot(root, *view));
}

bool Type(app::UITextField& field, const std::string& characters) {
    if (!field.becomeFirstResponder()) {
        return false;
    }
    field.insertText(characters);
    return true;
}

bool Rotate(UIViewController& controller, int orientation) {
    return controller.shouldAutorotateToInterfaceOrientation(orientation);
}

} // namespace platform::ui

#include "platform/ui/ScriptedActions.h"

#include "platform/app/UIAlertView.h"
#include "platform/app/UITextField.h"
#include "platform/app/UITouch.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace platform::ui {

namespace {

// The point in the root's coordinates of the view's centre.
app::CGPoint CentreInRoot(const app::UIView& root, const app::UIView& view) {
    app::CGPoint point = view.center();
    for (const app::UIView* parent = view.superview(); parent != nullptr; parent = parent->superview()) {
        point.x -= parent->boundsOrigin().x;
        point.y -= parent->boundsOrigin().y;
        if (parent == &root) {
            break;
        }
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
    // The view lives to the end of its touch, as on the device, even when its owner lets it go on the
    // press (a cover that cancels what it covers).
    const std::shared_ptr<app::UIView> keep = target->weak_from_this().lock();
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

bool AnswerAlert(const std::string& answer) {
    const auto alerts = app::UIAlertView::visibleAlerts();
    if (alerts.empty()) {
        return false;
    }
    const int index = alerts.front()->buttonIndexForAnswer(answer);
    if (index < 0) {
        return false;
    }
    alerts.front()->clickButtonAtIndex(index);
    return true;
}

bool Drag(UIScrollView& view, app::CGPoint distance) {
    return view.drag(distance);
}

bool Rotate(UIViewController& controller, int orientation) {
    return controller.shouldAutorotateToInterfaceOrientation(orientation);
}

} // namespace platform::ui

#include "platform/ui/ScriptedActions.h"

#include "platform/app/UIAlertView.h"
#include "platform/app/UITextField.h"
#include "platform/app/UITouch.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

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

// The front visible web view below the view (later subviews lie over earlier ones) that shows a page.
UIWebView* FrontWebView(app::UIView& view) {
    if (view.isHidden()) {
        return nullptr;
    }
    const auto& subviews = view.subviews();
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        if (UIWebView* found = FrontWebView(**subview)) {
            return found;
        }
    }
    auto* web = dynamic_cast<UIWebView*>(&view);
    return web != nullptr && !web->address().empty() ? web : nullptr;
}

// "scheme://host[:port]" of the address; empty when it has no scheme.
std::string Origin(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) {
        return "";
    }
    return address.substr(0, address.find('/', scheme + 3));
}

} // namespace

bool FollowLink(app::UIView& root, const std::string& path) {
    UIWebView* web = FrontWebView(root);
    if (web == nullptr || path.empty() || path[0] != '/') {
        return false;
    }
    const std::string origin = Origin(web->address());
    if (origin.empty()) {
        return false;
    }
    web->clickLink(origin + path);
    return true;
}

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

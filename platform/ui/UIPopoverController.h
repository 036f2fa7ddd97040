#pragma once

#include "platform/app/UIView.h"
#include "platform/ui/UIViewController.h"

#include <memory>

namespace platform::ui {

class UIPopoverController;

// Hears that the user closed a popover by touching outside it.
class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;
    virtual void popoverControllerDidDismissPopover(UIPopoverController&) {}
};

// A panel (iPad) holding a view controller's view over a view until it is dismissed, by the program
// or by a touch outside it. Main thread only; the delegate is not owned.
class UIPopoverController {
public:
    explicit UIPopoverController(std::shared_ptr<UIViewController> content) : m_content(std::move(content)) {}

    const std::shared_ptr<UIViewController>& contentViewController() const { return m_content; }
    UIPopoverControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(UIPopoverControllerDelegate* delegate) { m_delegate = delegate; }
    void presentPopoverFromRect(const app::CGRect& rect, app::UIView* view, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return m_visible; }
    app::UIView* presentedInView() const { return m_view; }
    // The user touches outside the popover: it closes and the delegate hears it.
    void touchOutside();

private:
    std::shared_ptr<UIViewController> m_content;
    UIPopoverControllerDelegate* m_delegate = nullptr;
    bool m_visible = false;
    app::UIView* m_view = nullptr;
};

} // namespace platform::ui

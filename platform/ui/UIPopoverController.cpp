/*
 * Records whether a popover is shown and over which view; touchOutside() closes it before telling
 * the delegate, whereas a dismissal by the program stays silent.
 */
#include "platform/ui/UIPopoverController.h"

namespace platform::ui {

void UIPopoverController::presentPopoverFromRect(const app::CGRect&, app::UIView* view, bool) {
    m_visible = true;
    m_view = view;
}

void UIPopoverController::dismissPopoverAnimated(bool) {
    m_visible = false;
    m_view = nullptr;
}

void UIPopoverController::touchOutside() {
    if (!m_visible) {
        return;
    }
    dismissPopoverAnimated(true);
    if (m_delegate != nullptr) {
        m_delegate->popoverControllerDidDismissPopover(*this);
    }
}

} // namespace platform::ui

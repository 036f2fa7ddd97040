/*
 * Tracks whether a search field is being edited and turns each change into a keyboard notification
 * followed by a delegate call. Taps and typing both start editing through becomeFirstResponder().
 */
#include "platform/ui/UISearchBar.h"

#include "platform/ui/UIKeyboard.h"

namespace platform::ui {

bool UISearchBar::becomeFirstResponder() {
    if (m_firstResponder) {
        return true;
    }
    // Set before anyone is told, so a listener that calls this again returns early instead of
    // repeating the notification.
    m_firstResponder = true;
    UIKeyboard::post(UIKeyboard::kWillShowNotification);
    if (m_delegate != nullptr) {
        m_delegate->searchBarTextDidBeginEditing(*this);
    }
    return true;
}

bool UISearchBar::resignFirstResponder() {
    if (!m_firstResponder) {
        return true;
    }
    m_firstResponder = false;
    UIKeyboard::post(UIKeyboard::kWillHideNotification);
    if (m_delegate != nullptr) {
        m_delegate->searchBarTextDidEndEditing(*this);
    }
    return true;
}

void UISearchBar::typeText(const std::string& text) {
    becomeFirstResponder();
    m_text = text;
    if (m_delegate != nullptr) {
        m_delegate->searchBarTextDidChange(*this, m_text);
    }
}

void UISearchBar::pressCancelButton() {
    if (m_showsCancelButton && m_delegate != nullptr) {
        // Editing and text stay as they are; ending or clearing them is left to the delegate.
        m_delegate->searchBarCancelButtonClicked(*this);
    }
}

void UISearchBar::touchesEnded(const app::UITouchSet&, const app::UIEvent*) {
    becomeFirstResponder();
}

std::string UISearchBar::describeContents() const {
    return "\"" + m_text + "\"" + (m_firstResponder ? " editing" : "");
}

} // namespace platform::ui

#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::ui {

class UISearchBar;

// Hears a search field: editing begins and ends, the text changes, the cancel button is pressed.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual void searchBarTextDidChange(UISearchBar&, const std::string&) {}
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
};

enum class UITextAutocorrectionType { Default, No, Yes };

// A search field. A tap makes it the first responder (keyboard up, editing begins); typing sets the
// text and tells the delegate; resigning ends editing (keyboard down). Setting the text in code tells
// nobody. Main thread only; the delegate is not owned.
class UISearchBar : public app::UIView {
public:
    const std::string& text() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    UISearchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(UISearchBarDelegate* delegate) { m_delegate = delegate; }
    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows) { m_showsCancelButton = shows; }
    UITextAutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(UITextAutocorrectionType type) { m_autocorrection = type; }

    bool isFirstResponder() const { return m_firstResponder; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // The user's typing: the whole new text of the field (editing begins first when it had not).
    void typeText(const std::string& text);
    // The user presses the cancel button.
    void pressCancelButton();

    void touchesEnded(const app::UITouchSet& touches, const app::UIEvent* event) override;
    const char* className() const override { return "UISearchBar"; }
    std::string describeContents() const override;

private:
    std::string m_text;
    UISearchBarDelegate* m_delegate = nullptr;
    bool m_showsCancelButton = false;
    bool m_firstResponder = false;
    UITextAutocorrectionType m_autocorrection = UITextAutocorrectionType::Default;
};

} // namespace platform::ui

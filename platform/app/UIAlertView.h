#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::app {

class UIAlertView;

// Hears which button of an alert the user pressed.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) = 0;
};

// A modal alert: a title, a message and buttons, the cancel button first (index 0) when there is one.
// Shown alerts are kept by the platform until a button closes them. Here the user is the input script
// (its "alert" step) or, when the script has no answer to come, the alert's default button: the
// application answers through clickButtonAtIndex. Main thread only; the delegate is not owned.
class UIAlertView : public std::enable_shared_from_this<UIAlertView> {
public:
    static std::shared_ptr<UIAlertView> create(std::string title, std::string message, UIAlertViewDelegate* delegate,
                                               std::string cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

    UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate, std::string cancelButtonTitle,
                std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    UIAlertViewDelegate* delegate() const { return m_delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancelButton ? 0 : -1; }
    // Empty for an index outside the buttons.
    std::string buttonTitleAtIndex(int index) const;
    // The button index of a text: a number among the indices, else the title of a button; -1 for none.
    int buttonIndexForAnswer(const std::string& answer) const;
    // The answer of a user who only closes it: the cancel button, else the first one; -1 without buttons.
    int defaultButtonIndex() const { return m_buttons.empty() ? -1 : 0; }

    // Shows the alert (it is logged) and keeps it until it is closed.
    void show();
    bool isVisible() const { return m_visible; }
    // The user pressed the button: the alert closes, then its delegate hears the index.
    void clickButtonAtIndex(int index);
    // The program closes the alert; the delegate hears nothing.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The shown alerts, oldest first.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    // Closes every shown alert without telling a delegate (tests).
    static void dismissAll();

private:
    void close();

    std::string m_title;
    std::string m_message;
    UIAlertViewDelegate* m_delegate;
    bool m_hasCancelButton;
    std::vector<std::string> m_buttons;
    int m_tag = 0;
    bool m_visible = false;
};

} // namespace platform::app

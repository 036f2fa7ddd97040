#pragma once

#include "platform/app/UIView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIActionSheet;

// Hears which button of a sheet the user chose.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, int buttonIndex) = 0;
};

// A sheet of choices over a view: a title and buttons, the other buttons first and the cancel button
// (when there is one) last. Shown sheets are kept by the platform until a button closes them; the user
// answers by index (clickButtonAtIndex, as a script or a test does). Main thread only; the delegate is
// not owned.
class UIActionSheet : public std::enable_shared_from_this<UIActionSheet> {
public:
    UIActionSheet(std::string title, UIActionSheetDelegate* delegate, std::vector<std::string> otherButtonTitles,
                  std::string cancelButtonTitle);

    const std::string& title() const { return m_title; }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancelButton ? numberOfButtons() - 1 : -1; }
    // Empty for an index outside the buttons.
    std::string buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return m_buttons; }

    // Shows the sheet over the view (it is logged) until it is closed.
    void showInView(app::UIView* view);
    bool isVisible() const { return m_visible; }
    app::UIView* shownInView() const { return m_view; }
    // The user chose the button: the sheet closes, then its delegate hears the index. Nothing for an
    // index outside the buttons.
    void clickButtonAtIndex(int index);
    // The program closes the sheet; the delegate hears nothing.
    void dismiss() { close(); }

    // The shown sheets, oldest first.
    static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
    // Closes every shown sheet without telling a delegate (tests).
    static void dismissAll();

private:
    void close();

    std::string m_title;
    UIActionSheetDelegate* m_delegate;
    std::vector<std::string> m_buttons;
    bool m_hasCancelButton;
    bool m_visible = false;
    app::UIView* m_view = nullptr;
};

} // namespace platform::ui

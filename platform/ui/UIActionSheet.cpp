/*
 * Keeps the shown sheets in one list that holds a strong reference to each, so a sheet outlives
 * its maker's interest while it is shown. Showing adds the sheet; a button press or the program's
 * own dismissal removes it, and only the press reaches the delegate. A sheet must already be owned
 * by a shared_ptr when it is shown, because showing takes a reference to itself.
 */
#include "platform/ui/UIActionSheet.h"

#include <algorithm>
#include <cstdio>

namespace platform::ui {

namespace {

// The shown sheets, oldest first (main thread).
std::vector<std::shared_ptr<UIActionSheet>>& ShownSheets() {
    static std::vector<std::shared_ptr<UIActionSheet>> shown;
    return shown;
}

} // namespace

UIActionSheet::UIActionSheet(std::string title, UIActionSheetDelegate* delegate,
                             std::vector<std::string> otherButtonTitles, std::string cancelButtonTitle)
    : m_title(std::move(title)), m_delegate(delegate), m_buttons(std::move(otherButtonTitles)),
      m_hasCancelButton(!cancelButtonTitle.empty()) {
    if (m_hasCancelButton) {
        m_buttons.push_back(std::move(cancelButtonTitle));
    }
}

std::string UIActionSheet::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<std::size_t>(index)] : std::string();
}

void UIActionSheet::showInView(app::UIView* view) {
    // Showing twice keeps the first view and a single entry in the list.
    if (m_visible) {
        return;
    }
    m_visible = true;
    m_view = view;
    ShownSheets().push_back(shared_from_this());
    std::string buttons;
    for (const std::string& button : m_buttons) {
        buttons += (buttons.empty() ? "" : " | ") + button;
    }
    std::fprintf(stderr, "[ui] action sheet \"%s\": [%s]\n", m_title.c_str(), buttons.c_str());
}

void UIActionSheet::close() {
    m_visible = false;
    m_view = nullptr;
    auto& shown = ShownSheets();
    // Erasing may drop the last reference and destroy this sheet, so no member is touched
    // afterwards.
    shown.erase(std::remove_if(shown.begin(), shown.end(), [this](const auto& sheet) { return sheet.get() == this; }),
                shown.end());
}

void UIActionSheet::clickButtonAtIndex(int index) {
    if (!m_visible || index < 0 || index >= numberOfButtons()) {
        return;
    }
    // The list may hold the last reference: the sheet lives until its delegate has heard it.
    const std::shared_ptr<UIActionSheet> self = shared_from_this();
    // Closing comes first, so the delegate finds the sheet hidden, may show it again, and a second
    // click from inside the callback does nothing.
    close();
    std::fprintf(stderr, "[ui] action sheet \"%s\" answered: %s\n", m_title.c_str(), buttonTitleAtIndex(index).c_str());
    if (m_delegate != nullptr) {
        m_delegate->actionSheetClickedButtonAtIndex(*this, index);
    }
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() {
    return ShownSheets();
}

void UIActionSheet::dismissAll() {
    // Walks a copy, since close() erases from the list itself.
    auto shown = ShownSheets();
    for (const auto& sheet : shown) {
        sheet->close();
    }
}

} // namespace platform::ui

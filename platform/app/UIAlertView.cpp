/*
 * Keeps the alerts that are up in one list and hands the newest to the panel painter after each
 * change. Showing an alert appends it; a click or a program's dismissal removes it, and only the
 * click reaches the delegate. The list holds shared references, so a shown alert outlives its
 * caller's pointer. UIApplication turns script answers into button indices here and clicks the
 * oldest alert first.
 */
#include "platform/app/UIAlertView.h"

#include "platform/app/AlertPanelPainter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::app {

namespace {

// The shown alerts, oldest first (main thread).
std::vector<std::shared_ptr<UIAlertView>>& Shown() {
    static std::vector<std::shared_ptr<UIAlertView>> shown;
    return shown;
}

// The newest shown alert is the one on top: the painter draws it over the frames.
void TellPainter() {
    const auto& shown = Shown();
    if (shown.empty()) {
        AlertPanelPainter::SetShown(std::nullopt);
        return;
    }
    const UIAlertView& top = *shown.back();
    AlertPanelPainter::Contents contents{top.title(), top.message(), {}};
    for (int i = 0; i < top.numberOfButtons(); ++i) {
        contents.buttons.push_back(top.buttonTitleAtIndex(i));
    }
    AlertPanelPainter::SetShown(std::move(contents));
}

} // namespace

std::shared_ptr<UIAlertView> UIAlertView::create(std::string title, std::string message, UIAlertViewDelegate* delegate,
                                                 std::string cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    return std::make_shared<UIAlertView>(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                                         std::move(otherButtonTitles));
}

UIAlertView::UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title)), m_message(std::move(message)), m_delegate(delegate),
      m_hasCancelButton(!cancelButtonTitle.empty()) {
    // The flag was set from the title before this move empties it. Going in first gives the cancel
    // button index 0, as cancelButtonIndex() reports.
    if (m_hasCancelButton) {
        m_buttons.push_back(std::move(cancelButtonTitle));
    }
    for (std::string& button : otherButtonTitles) {
        m_buttons.push_back(std::move(button));
    }
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<std::size_t>(index)] : std::string();
}

int UIAlertView::buttonIndexForAnswer(const std::string& answer) const {
    // Up to five digits are an index, which also keeps atoi within int: with two buttons "1" gives
    // 1 and "2" gives -1, even if a button is titled "2". Longer digit strings are compared as
    // titles.
    if (!answer.empty() && answer.find_first_not_of("0123456789") == std::string::npos && answer.size() < 6) {
        const int index = std::atoi(answer.c_str());
        return index < numberOfButtons() ? index : -1;
    }
    // Of equal titles the first wins.
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), answer);
    return found != m_buttons.end() ? static_cast<int>(found - m_buttons.begin()) : -1;
}

void UIAlertView::show() {
    // A second entry in the list would come from showing it twice.
    if (m_visible) {
        return;
    }
    m_visible = true;
    // Needs an alert owned by a shared_ptr, as create() makes it; otherwise shared_from_this
    // throws.
    Shown().push_back(shared_from_this());
    TellPainter();
    std::string buttons;
    for (const std::string& button : m_buttons) {
        buttons += (buttons.empty() ? "" : " | ") + button;
    }
    std::fprintf(stderr, "[app] alert \"%s\": %s [%s]\n", m_title.c_str(), m_message.c_str(), buttons.c_str());
}

void UIAlertView::close() {
    m_visible = false;
    auto& shown = Shown();
    // This may drop the last reference, so callers hold their own across the call.
    shown.erase(std::remove_if(shown.begin(), shown.end(), [this](const auto& alert) { return alert.get() == this; }),
                shown.end());
    TellPainter();
}

void UIAlertView::clickButtonAtIndex(int index) {
    if (!m_visible) {
        return;
    }
    // The list may hold the last reference: the alert lives until its delegate has heard it.
    const std::shared_ptr<UIAlertView> self = shared_from_this();
    // Closed before the delegate hears, so the delegate can show this same alert again.
    close();
    std::fprintf(stderr, "[app] alert \"%s\" answered: %s\n", m_title.c_str(), buttonTitleAtIndex(index).c_str());
    if (m_delegate != nullptr) {
        m_delegate->alertViewClickedButtonAtIndex(*this, index);
    }
}

void UIAlertView::dismissWithClickedButtonIndex(int, bool) {
    if (m_visible) {
        const std::shared_ptr<UIAlertView> self = shared_from_this();
        close();
    }
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
    // Returns a copy, so callers can close alerts while they loop over it.
    return Shown();
}

void UIAlertView::dismissAll() {
    for (const std::shared_ptr<UIAlertView>& alert : visibleAlerts()) {
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

} // namespace platform::app

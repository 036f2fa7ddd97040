/*
 * Turns a touch sequence into a run of the button's action: a beginning touch arms m_pressed if
 * the button is enabled, and the ending touch disarms it and fires. Enabled is tested again at
 * firing, so disabling the button mid-touch suppresses the action.
 */
#include "platform/app/UIButton.h"

#include "platform/ui/UIImage.h"

namespace platform::app {

void UIButton::touchesBegan(const UITouchSet&, const UIEvent*) {
    m_pressed = m_enabled;
}

void UIButton::touchesEnded(const UITouchSet&, const UIEvent*) {
    const bool fire = m_pressed;
    // Cleared before the action runs, because the action may destroy the button and no member may
    // be used after that.
    m_pressed = false;
    if (fire) {
        sendTouchUpInside();
    }
}

void UIButton::sendTouchUpInside() {
    if (m_enabled && m_action) {
        // The action may remove the button: it runs on a copy.
        const Action action = m_action;
        action();
    }
}

std::string UIButton::describeContents() const {
    std::string text;
    if (!m_title.empty()) {
        text += "title=\"" + m_title + "\"";
    }
    for (const auto* image : {m_normalImage.get(), m_highlightedImage.get()}) {
        if (image != nullptr) {
            text += (text.empty() ? "" : " ") + std::string("image=") + image->describe();
        }
    }
    if (!m_enabled) {
        text += text.empty() ? "disabled" : " disabled";
    }
    return text;
}

} // namespace platform::app

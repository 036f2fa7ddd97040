#include "platform/app/UIButton.h"

namespace platform::app {

void UIButton::touchesBegan(const UITouchSet&, const UIEvent*) {
    m_pressed = m_enabled;
}

void UIButton::touchesEnded(const UITouchSet&, const UIEvent*) {
    const bool fire = m_pressed && m_enabled && m_action;
    m_pressed = false;
    if (fire) {
        // The action may remove the button: it runs on a copy.
        const Action action = m_action;
        action();
    }
}

} // namespace platform::app

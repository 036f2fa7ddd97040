#pragma once

#include "platform/app/UIView.h"

#include <functional>
#include <string>

namespace platform::app {

// A button: a title and an action run when a touch that began on it ends on it (touch-up-inside)
// while it is enabled. Main thread only.
class UIButton : public UIView {
public:
    using Action = std::function<void()>;

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setTouchUpInsideAction(Action action) { m_action = std::move(action); }

    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;

private:
    std::string m_title;
    bool m_enabled = true;
    bool m_pressed = false;
    Action m_action;
};

} // namespace platform::app

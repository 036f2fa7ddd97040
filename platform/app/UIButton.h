#pragma once

#include "platform/app/UIView.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIImage;
}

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
    // Runs the touch-up-inside action as a completed tap would (while enabled).
    void sendTouchUpInside();
    // The images of the normal and the highlighted (pressed) state; none shows the title only.
    void setImage(std::shared_ptr<const ui::UIImage> normal, std::shared_ptr<const ui::UIImage> highlighted) {
        m_normalImage = std::move(normal);
        m_highlightedImage = std::move(highlighted);
    }
    const std::shared_ptr<const ui::UIImage>& normalImage() const { return m_normalImage; }
    const std::shared_ptr<const ui::UIImage>& highlightedImage() const { return m_highlightedImage; }
    bool isHighlighted() const { return m_pressed; }

    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;

    const char* className() const override { return "UIButton"; }
    std::string describeContents() const override;

private:
    std::string m_title;
    bool m_enabled = true;
    bool m_pressed = false;
    Action m_action;
    std::shared_ptr<const ui::UIImage> m_normalImage;
    std::shared_ptr<const ui::UIImage> m_highlightedImage;
};

} // namespace platform::app

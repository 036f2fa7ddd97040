#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::app {

// The spinning wheel that tells the user to wait. Style 0 is the large white one. Main thread only.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(int style = 0) : m_style(style) {}

    int style() const { return m_style; }
    void startAnimating() { m_animating = true; }
    void stopAnimating() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

    const char* className() const override { return "UIActivityIndicatorView"; }
    std::string describeContents() const override {
        return "style=" + std::to_string(m_style) + (m_animating ? " animating" : "");
    }

private:
    int m_style;
    bool m_animating = false;
};

} // namespace platform::app

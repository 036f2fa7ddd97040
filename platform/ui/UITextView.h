#pragma once

#include "platform/ui/UIScrollView.h"

#include <string>

namespace platform::ui {

// Insets of a view's content from its edges, in points.
struct UIEdgeInsets {
    float top = 0.0f, left = 0.0f, bottom = 0.0f, right = 0.0f;
    bool operator==(const UIEdgeInsets&) const = default;
};

// A scrolling view of editable text. The platform insets its text by 8 points at top and bottom.
// Main thread only.
class UITextView : public UIScrollView {
public:
    const std::string& text() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    virtual UIEdgeInsets contentInset() const { return m_contentInset; }
    virtual void setContentInset(const UIEdgeInsets& insets) { m_contentInset = insets; }

    const char* className() const override { return "UITextView"; }
    std::string describeContents() const override { return "\"" + m_text + "\""; }

private:
    std::string m_text;
    UIEdgeInsets m_contentInset{8.0f, 0.0f, 8.0f, 0.0f};
};

} // namespace platform::ui

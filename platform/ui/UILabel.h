#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::ui {

// A font by weight and size in points.
struct UIFont {
    bool bold = false;
    float size = 17.0f;

    static UIFont boldSystemFontOfSize(float size) { return {true, size}; }
    static UIFont systemFontOfSize(float size) { return {false, size}; }
};

enum class UITextAlignment { Left = 0, Center = 1, Right = 2 };

// A view that shows one line of text. Main thread only.
class UILabel : public app::UIView {
public:
    // Labels let touches through to the views below, as on the device.
    UILabel() { setUserInteractionEnabled(false); }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    UIFont font() const { return m_font; }
    void setFont(const UIFont& font) { m_font = font; }
    app::UIColor textColor() const { return m_textColor; }
    void setTextColor(const app::UIColor& color) { m_textColor = color; }
    UITextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(UITextAlignment alignment) { m_alignment = alignment; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSize = adjusts; }

    const char* className() const override { return "UILabel"; }
    std::string describeContents() const override;

private:
    std::string m_text;
    UIFont m_font;
    app::UIColor m_textColor{0.0f, 0.0f, 0.0f, 1.0f};
    UITextAlignment m_alignment = UITextAlignment::Left;
    bool m_adjustsFontSize = false;
};

} // namespace platform::ui

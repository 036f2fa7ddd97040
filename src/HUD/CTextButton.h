#pragma once

#include "HUD/CButton.h"

#include <string>

class CFont;

// A silent button that is a text, optionally on a filled box: its touch rectangle is the text's size and 10
// pixels around it. Its text is always drawn opaque, in the font's colour or a custom one.
class CTextButton : public CButton {
public:
    CTextButton(int32_t x, int32_t y, int32_t textId, bool drawBox, int32_t anchor);

    void SetTextColor(bool on, uint32_t color) {
        m_customColor = on;
        m_color = color;
    }
    // Replaces the text without measuring the rectangle again.
    void SetTextId(int32_t textId);
    const std::string& GetText() const { return m_text; }

    void Paint(int32_t alpha) override;

private:
    std::string m_text;
    bool m_customColor = false;
    uint32_t m_color = 0xFFFFFFFFu;
    bool m_drawBox = false;
    int32_t m_anchor = 0;
};

#pragma once

#include "HUD/CFont.h"
#include "Menu/CMenuManager.h"
#include "Menu/MenuWidgetText.h"

#include <cstdint>

// While it lives, a menu font draws in the colour of its menu font index with a palette and a character
// spacing of 1; its colour and palette come back when it goes. Nothing for a null font.
class MenuFontScope {
public:
    MenuFontScope(CFont* font, int32_t fontId) : m_font(font) {
        if (m_font != nullptr) {
            m_savedColour = m_font->GetColor();
            m_font->SetColor(menutext::ColourWord(CMenuManager::GetFontColor(fontId)));
            m_font->SetPalette(CMenuManager::GetFontPalette(fontId));
            m_font->SetCharSpacing(1);
        }
    }
    ~MenuFontScope() {
        if (m_font != nullptr) {
            m_font->SetPalette(0);
            m_font->SetColor(m_savedColour);
        }
    }
    MenuFontScope(const MenuFontScope&) = delete;
    MenuFontScope& operator=(const MenuFontScope&) = delete;

private:
    CFont* m_font;
    uint32_t m_savedColour = 0;
};

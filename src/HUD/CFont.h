#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

// A TrueType font of one text kind, as the sprite manager caches it. So far the values the game sets
// on it: its name, file, pixel size and colours, the two settings the Korean texts need and the
// large-screen flag. Glyphs come with the text renderer.
class CFont {
public:
    CFont(const char* name, const char* file, uint32_t pixelSize, uint32_t outlineColor, uint32_t shadowColor)
        : m_name(name), m_file(file != nullptr ? file : ""), m_pixelSize(pixelSize), m_outlineColor(outlineColor),
          m_shadowColor(shadowColor) {}

    const vantor::core::stringc& GetName() const { return m_name; }
    const vantor::core::stringc& GetFile() const { return m_file; }
    uint32_t GetPixelSize() const { return m_pixelSize; }
    uint32_t GetOutlineColor() const { return m_outlineColor; }
    uint32_t GetShadowColor() const { return m_shadowColor; }

    // Two further settings of the Korean fonts (2 and 3).
    void SetLineSpacingMode(int32_t mode) { m_lineSpacingMode = mode; }
    int32_t GetLineSpacingMode() const { return m_lineSpacingMode; }
    void SetGlyphPadding(int32_t padding) { m_glyphPadding = padding; }
    int32_t GetGlyphPadding() const { return m_glyphPadding; }
    void SetLarge(bool large) { m_large = large; }
    bool IsLarge() const { return m_large; }

private:
    vantor::core::stringc m_name;
    vantor::core::stringc m_file;
    uint32_t m_pixelSize;
    uint32_t m_outlineColor;
    uint32_t m_shadowColor;
    int32_t m_lineSpacingMode = 0;
    int32_t m_glyphPadding = 0;
    bool m_large = false;
};

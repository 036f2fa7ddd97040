/*
 * Opens a font held in memory with FreeType and renders single glyphs from it, giving tests
 * reference images and metrics to compare with. Descent and Render set the pixel size on the one
 * shared face before they read it, so they can be called in any order, but not from two threads at
 * once.
 */
#pragma once

#include <ft2build.h>
#include FT_BITMAP_H
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace tests {

// FreeType's own rendering of a glyph, the oracle of the renderer's images and metrics.
struct SOracleGlyph {
    unsigned index = 0;
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;
};

class FreeTypeOracle {
public:
    explicit FreeTypeOracle(const std::string& bytes) : m_bytes(bytes) {
        FT_Init_FreeType(&m_library);
        FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_bytes.data()),
                           static_cast<FT_Long>(m_bytes.size()), 0, &m_face);
    }
    ~FreeTypeOracle() {
        // The face goes before the library, because FT_Done_FreeType frees the faces still open
        // and would leave m_face dangling.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    unsigned Index(uint32_t code) const { return FT_Get_Char_Index(m_face, code); }
    // Whole pixels the face reaches below the baseline at the pixel size, as FreeType scales it (rounded up).
    int Descent(unsigned pixelSize) const {
        FT_Set_Pixel_Sizes(m_face, 0, pixelSize);
        // The descender is negative and in 1/64 pixel: -200 gives (200 + 63) >> 6 = 4, for a reach
        // of 3.125 pixels.
        return static_cast<int>((-m_face->size->metrics.descender + 63) >> 6);
    }
    SOracleGlyph Render(uint32_t code, unsigned pixelSize, int embolden = 0) const {
        SOracleGlyph glyph;
        glyph.index = Index(code);
        FT_Set_Pixel_Sizes(m_face, 0, pixelSize);
        FT_Load_Glyph(m_face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL);
        if (embolden != 0) {
            // Emboldening rewrites the bitmap in place, so the slot must own it first. The
            // strength is in 1/64 pixel, and left and top keep their values from before it.
            FT_GlyphSlot_Own_Bitmap(m_face->glyph);
            FT_Bitmap_Embolden(m_library, &m_face->glyph->bitmap, embolden, embolden);
        }
        const FT_Bitmap& bitmap = m_face->glyph->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.left = m_face->glyph->bitmap_left;
        glyph.top = m_face->glyph->bitmap_top;
        for (int r = 0; r < glyph.rows; ++r) {
            for (int i = 0; i < glyph.width; ++i) {
                // Rows lie pitch bytes apart, which can exceed the width; coverage is packed,
                // width * rows bytes.
                glyph.coverage.push_back(bitmap.buffer[r * bitmap.pitch + i]);
            }
        }
        return glyph;
    }

private:
    // FreeType reads from this buffer without copying it, so it must live as long as the face.
    std::string m_bytes;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace tests

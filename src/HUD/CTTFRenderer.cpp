/*
 * Rasterises the characters of a FreeType face into a glyph atlas on first use and draws them as
 * textured rectangles. Attach sets face, size and shadow and must come before SetOutline, which
 * multiplies by that size and whose strength Attach overwrites. Every request for an index, an
 * advance or a width goes through Lookup, which fills the glyph maps; FindGlyph just reads them,
 * so one of those requests has to come first. The text methods take UTF-8 or wide strings and
 * share one set of templates that pull code points from a small stepping object.
 */
#include "HUD/CTTFRenderer.h"

#include "vantor/core/iterateUTF8String.h"

#include FT_BITMAP_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using vantor::video::SColor;

namespace {

// No hinting and no embedded bitmaps: every glyph is rendered from its outline.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
// Characters from here on are full-width: a missing one leaves a blank of the whole pixel size.
constexpr uint32_t kFullWidthStart = 8192;

// A single object that lives as long as the process, so that FindGlyph can return a reference even
// when there is nothing to find.
const CTTFGlyph& EmptyGlyph() {
    static const CTTFGlyph empty;
    return empty;
}

// Over the shadow pixel already there (t), the glyph's white at coverage c.
uint32_t CompositeOver(uint32_t t, uint32_t c) {
    // The caller must not pass a coverage of 0, since over an empty pixel v would then be 0 and
    // the division below would fail. Alpha is the low byte. For c = 128 over a black shadow of
    // alpha 64: u = 127 * 64 = 8128, v = 128 + 31 = 159, and each colour channel becomes 32640 /
    // 159 = 205. Over an empty pixel the colour stays 255 and v is c.
    const uint32_t a = t & 0xFFu;
    const uint32_t u = (255u - c) * a;
    const uint32_t v = c + u / 255u;
    uint32_t result = v;
    for (int shift = 8; shift <= 24; shift += 8) {
        const uint32_t channel = (t >> shift) & 0xFFu;
        result |= ((c * 255u + u * channel / 255u) / v & 0xFFu) << shift;
    }
    return result;
}

// Alpha scaled by the fade: how far the glyph is from the nearer side of the clip, in units of the divisor.
float FadeFactor(const vantor::core::rect<int>& clip, float x, int width, float divisor) {
    // Both distances are measured for the glyph's left edge; the right one allows for the glyph's
    // width. In a clip from 0 to 200, a glyph 20 wide at x = 6 has min(6, 174) = 6, which with a
    // divisor of 30 gives 0.2.
    const float distance = std::min(x - static_cast<float>(clip.UpperLeftCorner.X),
                                    static_cast<float>(clip.LowerRightCorner.X - width) - x);
    // A glyph without width gives DrawGlyph's divisor as 0; it counts as unfaded instead of being
    // divided by zero.
    if (divisor <= 0.0f) {
        return 1.0f;
    }
    // Outside the clip the distance is negative and the glyph becomes fully transparent.
    return std::clamp(distance / divisor, 0.0f, 1.0f);
}

SColor GlyphColorWithAlpha(SColor color, uint32_t alpha) {
    return SColor((color.color & 0x00FFFFFFu) | (alpha & 0xFFu) << 24);
}

// Steps through a UTF-8 or a wide text, giving 0 at its end.
struct Utf8Steps {
    // The position is the whole state, so a copy of the object walks the text again from the same
    // place. The templates below rely on this to measure a text first and draw it afterwards.
    const char* at;
    uint32_t operator()() {
        if (at == nullptr || *at == '\0') {
            return 0;
        }
        // A stray byte is a replacement character, not the end of the text.
        const uint32_t code = vantor::core::iterateUTF8String(at);
        return code != 0 ? code : 0xFFFDu;
    }
};
// The pointer stays on the terminator, so further calls keep giving 0.
struct WideSteps {
    const char32_t* at;
    uint32_t operator()() { return at == nullptr || *at == 0 ? 0 : static_cast<uint32_t>(*at++); }
};

} // namespace

CTTFRenderer::CTTFRenderer(const vantor::Ptr<vantor::video::IVideoDriver>& driver, GlyphAtlasManager* atlas)
    : m_driver(driver), m_atlas(atlas) {}

CTTFRenderer::~CTTFRenderer() {
    m_face = nullptr;
    ClearGlyphs();
}

// On false nothing has changed and the earlier face stays attached. The strength given here is
// used as it is, in FreeType's 1/64 pixels, while SetOutline takes a factor of the pixel size.
bool CTTFRenderer::Attach(const vantor::Ptr<CTTFFace>& face, uint32_t pixelSize, int32_t shadowOffset,
                          SColor shadowColor, int32_t outlineStrength, SColor outlineColor) {
    if (m_driver == nullptr || face == nullptr) {
        return false;
    }
    m_face = face;
    // Size, shadow and face are baked into the stored images, so none of them may outlive a
    // change.
    ClearGlyphs();
    m_pixelSize = pixelSize;
    // A negative offset would make the shadow loop write before the start of the image.
    m_shadowOffset = std::max(shadowOffset, 0);
    m_shadowColor = shadowColor;
    m_outlineStrength = outlineStrength;
    m_outlineColor = outlineColor;
    return true;
}

// FreeType counts the strength in 1/64 pixels, so the outline grows with the font: factor 8 at 32
// pixels is 256, or 4 pixels. Outline glyphs already made are kept as they are; the new strength
// applies to those rasterised afterwards.
void CTTFRenderer::SetOutline(int32_t factor, SColor outlineColor) {
    if (m_face == nullptr) {
        return;
    }
    m_outlineStrength = factor * static_cast<int32_t>(m_pixelSize);
    m_outlineColor = outlineColor;
}

// The three maps must be emptied together, because the code entries point at glyphs in the other
// two.
void CTTFRenderer::ClearGlyphs() {
    m_normalGlyphs.clear();
    m_outlineGlyphs.clear();
    m_codes.clear();
}

// More than a query: it also rasterises the glyph, which callers count on before they use
// FindGlyph.
int CTTFRenderer::GetGlyphIndex(uint32_t code) {
    return Lookup(code).index;
}

// Works in two stages, from code to glyph index and from index to image. Codes that share an index
// therefore share one image in the atlas. The entry is returned by reference and is gone after
// ClearGlyphs.
const CTTFRenderer::SCodeEntry& CTTFRenderer::Lookup(uint32_t code) {
    static const SCodeEntry kNone;
    if (m_face == nullptr || m_face->GetFace() == nullptr) {
        return kNone;
    }
    // Index 0, FreeType's answer for a missing character, is stored as well, so the face is asked
    // once per code.
    auto [found, added] = m_codes.try_emplace(code);
    SCodeEntry& entry = found->second;
    if (added) {
        entry.index = static_cast<int>(FT_Get_Char_Index(m_face->GetFace(), code));
    }
    if (entry.index == 0) {
        return entry;
    }
    if (entry.normal == nullptr) {
        const auto [glyph, made] = m_normalGlyphs.try_emplace(entry.index);
        // The map entry exists before rasterising, so a glyph that fails stays there without an
        // image and is not tried again until the maps are cleared.
        if (made) {
            RasteriseGlyph(glyph->second, entry.index, false);
        }
        // The address of the map's element is kept, so GlyphMap must be a container that does not
        // move its elements on insertion, as std::map and std::unordered_map guarantee.
        entry.normal = &glyph->second;
    }
    // Tested apart from the normal glyph because a strength may be set after the code was first
    // looked up; the outline is then added to the existing entry.
    if (m_outlineStrength != 0 && entry.outline == nullptr) {
        const auto [glyph, made] = m_outlineGlyphs.try_emplace(entry.index);
        if (made) {
            RasteriseGlyph(glyph->second, entry.index, true);
        }
        entry.outline = &glyph->second;
    }
    return entry;
}

// Uses find and not operator[], so asking for an unknown index adds nothing to the map.
const CTTFGlyph& CTTFRenderer::FindGlyph(const GlyphMap& map, int index) {
    const auto found = map.find(index);
    return found != map.end() ? found->second : EmptyGlyph();
}

// Renders one glyph to coverage, emboldens it for an outline, adds the shadow if there is one and
// puts the image into the atlas. On a FreeType error it returns early and leaves the glyph as it
// was created.
void CTTFRenderer::RasteriseGlyph(CTTFGlyph& glyph, int index, bool outline) {
    FT_Face face = m_face->GetFace();
    // The size is a setting of the FT_Face, which others may hold too, so it is set again before
    // each load.
    FT_Set_Pixel_Sizes(face, 0, m_pixelSize);
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), kLoadFlags) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    if (outline) {
        // The slot must own its bitmap before it is emboldened, as emboldening changes the buffer
        // in place or replaces it. The bitmap grows but the slot's left and top stay the same,
        // which is why the drawing code shifts outline glyphs up and left.
        if (FT_GlyphSlot_Own_Bitmap(slot) != 0 ||
            FT_Bitmap_Embolden(m_face->GetLibrary(), &slot->bitmap, m_outlineStrength, m_outlineStrength) != 0) {
            return;
        }
    }
    // Stored before the atlas is tested, so the bearings are known even when no image is made.
    glyph.top = slot->bitmap_top;
    glyph.left = slot->bitmap_left;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // Coverage rows lie at the bitmap's pitch (the width for the renderer's own bitmaps).
    const auto coverage = [&](int row, int column) -> uint32_t {
        return bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
    };
    if (m_atlas == nullptr) {
        return;
    }
    const int s = m_shadowOffset;
    if (s == 0) {
        // A white glyph whose alpha is the coverage.
        std::vector<uint32_t> image(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int r = 0; r < h; ++r) {
            for (int i = 0; i < w; ++i) {
                // White lets the drawing colour tint the glyph freely; a coverage of 128 gives
                // 0xFFFFFF80.
                image[static_cast<size_t>(r * w + i)] = 0xFFFFFF00u | coverage(r, i);
            }
        }
        m_atlas->Insert({w, h}, image.data(), glyph.region);
        return;
    }
    // A space has an empty bitmap; nothing goes into the atlas, and GetAdvance falls back to a
    // blank's width.
    if (w == 0 || h == 0) {
        return;
    }
    // The image grows to the right and downwards by the shadow offset: a glyph of 10 x 12 with
    // offset 2 takes 12 x 14.
    const int width = w + s;
    std::vector<uint32_t> image(static_cast<size_t>(width) * static_cast<size_t>(h + s), 0u);
    // The shift drops the colour's own alpha and frees the low byte for the shadow's coverage:
    // 0xFF102030 becomes 0x10203000.
    const uint32_t shadow = m_shadowColor.color << 8;
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < w; ++i) {
            const uint32_t c = coverage(r, i);
            if (c == 0) {
                continue;
            }
            // The shadow has half the glyph's coverage, 127 for a full 255. As s is above 0, this
            // pixel lies further down and right and is visited later, so the shadow is in place
            // when the glyph is composited over it. Running the loops backwards would let shadows
            // overwrite the glyph.
            image[static_cast<size_t>((r + s) * width + i + s)] = shadow | (c >> 1);
            uint32_t& pixel = image[static_cast<size_t>(r * width + i)];
            pixel = CompositeOver(pixel, c);
        }
    }
    m_atlas->Insert({width, h + s}, image.data(), glyph.region);
}

// The advance is taken from the image and not from the font's metrics: image width, shadow
// included, plus left bearing plus letter spacing. An image 10 wide with a bearing of 1 and a
// spacing of 2 advances by 13.
int CTTFRenderer::GetAdvance(uint32_t code) {
    const SCodeEntry& entry = Lookup(code);
    if (entry.index != 0) {
        const CTTFGlyph& glyph = *entry.normal;
        const int g = (glyph.region.rect.x1 - glyph.region.rect.x0) + glyph.left;
        // Glyphs without a visible extent, such as the space, go on to the blank widths below.
        if (g > 0) {
            return g + m_letterSpacing;
        }
    }
    const int pixelSize = static_cast<int>(m_pixelSize);
    if (code >= kFullWidthStart) {
        return pixelSize + m_letterSpacing;
    }
    // Control characters without a visible glyph take no room.
    if (code < 32) {
        return 0;
    }
    // A set space width is used as it is, without letter spacing; otherwise a blank is half the
    // pixel size, 10 at size 20, plus the spacing.
    return m_spaceWidth > 0 ? m_spaceWidth : m_letterSpacing + pixelSize / 2;
}

// The bare image width, without the bearing and spacing that GetAdvance adds. A missing character
// counts as a full pixel size, a control character as 0.
int CTTFRenderer::GetGlyphWidth(uint32_t code) {
    const SCodeEntry& entry = Lookup(code);
    if (entry.index == 0) {
        return code >= 32 ? static_cast<int>(m_pixelSize) : 0;
    }
    return entry.normal->region.rect.x1 - entry.normal->region.rect.x0;
}

// Turns a pen position at the top left of the line into the glyph's rectangle on screen. On false,
// for a glyph without a texture, the outputs are left untouched and the caller must not draw.
bool CTTFRenderer::GlyphPlace(const CTTFGlyph& glyph, const Pen& pen, float scale,
                              vantor::core::rect<float>& destination, int& imageWidth) const {
    if (glyph.region.texture == nullptr || m_driver == nullptr) {
        return false;
    }
    const float x = static_cast<float>(static_cast<int>(static_cast<float>(pen.X) + scale * static_cast<float>(glyph.left)));
    // The baseline lies one pixel size below the pen, and top is the glyph's height above it. At
    // size 32 with a top of 24 the rise is 8; a pen at y = 100 and scale 1.5 puts the glyph at
    // 112.
    const int rise = static_cast<int>(m_pixelSize) - glyph.top;
    const float y = static_cast<float>(static_cast<int>(static_cast<float>(pen.Y) + scale * static_cast<float>(rise)));
    const int w = std::abs(glyph.region.rect.x1 - glyph.region.rect.x0);
    const int h = std::abs(glyph.region.rect.y1 - glyph.region.rect.y0);
    // This width is unscaled, also when the destination is scaled; the fade works with it.
    imageWidth = glyph.region.rect.x1 - glyph.region.rect.x0;
    // Near scale 1 the exact image size is used, since cutting a product like 0.9995 * 20 would
    // lose a whole pixel.
    if (std::fabs(scale - 1.0f) > 0.001f) {
        destination = {x, y, static_cast<float>(static_cast<int>(x + scale * static_cast<float>(w))),
                       static_cast<float>(static_cast<int>(y + scale * static_cast<float>(h)))};
    } else {
        destination = {x, y, x + static_cast<float>(w), y + static_cast<float>(h)};
    }
    return true;
}

// Draws in one colour. With alpha switched off the colour is made opaque, though a fade can still
// lower it afterwards. No more than the clip is needed for a fade, so a null clip turns it off.
void CTTFRenderer::DrawGlyph(const CTTFGlyph& glyph, const Pen& pen, const Rect* clip, SColor color, bool fade,
                             float scale) {
    SColor colors[4] = {color, color, color, color};
    if (!m_useAlpha) {
        colors[0] = colors[1] = colors[2] = colors[3] = GlyphColorWithAlpha(color, 255);
    }
    vantor::core::rect<float> destination;
    int width = 0;
    if (!GlyphPlace(glyph, pen, scale, destination, width)) {
        return;
    }
    if (fade && clip != nullptr) {
        // The fade runs over one and a half glyph widths: a glyph 20 wide starts to fade 30 pixels
        // from the clip's side.
        const float factor = FadeFactor(*clip, destination.UpperLeftCorner.X, width, static_cast<float>(width) * 1.5f);
        const SColor faded = GlyphColorWithAlpha(colors[0], static_cast<uint32_t>(static_cast<float>(colors[0].getAlpha()) * factor));
        colors[0] = colors[1] = colors[2] = colors[3] = faded;
    }
    const SkylineBinPack::Rect& source = glyph.region.rect;
    m_driver->set2DTextureMaterial(glyph.region.texture.get(), true, false);
    m_driver->draw2DRectangle(destination, Rect(source.x0, source.y0, source.x1, source.y1), colors, clip);
}

// Differs from DrawGlyph in keeping a colour per corner and in fading over the pixel size instead
// of the glyph's width, so that all glyphs of a text fade over the same distance.
void CTTFRenderer::DrawGlyphGradient(const CTTFGlyph& glyph, const Pen& pen, const Rect* clip, SColor (&colors)[4],
                                     bool fade, float scale) {
    vantor::core::rect<float> destination;
    int width = 0;
    if (!GlyphPlace(glyph, pen, scale, destination, width)) {
        return;
    }
    // The caller's colours are changed for the call only.
    SColor drawn[4] = {colors[0], colors[1], colors[2], colors[3]};
    const float factor = fade && clip != nullptr ? FadeFactor(*clip, destination.UpperLeftCorner.X, width,
                                                              static_cast<float>(m_pixelSize))
                                                 : 1.0f;
    for (SColor& corner : drawn) {
        const uint32_t alpha = m_useAlpha ? corner.getAlpha() : 255u;
        corner = GlyphColorWithAlpha(corner, static_cast<uint32_t>(static_cast<float>(alpha) * factor));
    }
    const SkylineBinPack::Rect& source = glyph.region.rect;
    m_driver->set2DTextureMaterial(glyph.region.texture.get(), true, false);
    m_driver->draw2DRectangle(destination, Rect(source.x0, source.y0, source.x1, source.y1), drawn, clip);
}

// Must be matched by a popRenderTarget, and the caller has to make sure that there is a driver.
void CTTFRenderer::PushTextureTarget(vantor::video::ITexture* target) {
    // The engine's render targets keep their contents, so the texture's own image need not be drawn first.
    m_driver->pushRenderTarget(
        m_driver->createRenderTarget(vantor::Ptr<vantor::video::ITexture>(target), 0, vantor::video::EAAS_NONE));
}

void CTTFRenderer::DrawGlyphToTexture(const CTTFGlyph& glyph, vantor::video::ITexture* target, const Pen& pen,
                                      const Rect* clip, SColor color) {
    if (target == nullptr || m_driver == nullptr) {
        return;
    }
    // Pushes the target even if the caller already has it on the stack, as DrawSteps does; the pop
    // then returns to that same target.
    PushTextureTarget(target);
    DrawGlyph(glyph, pen, clip, color, false, 1.0f);
    m_driver->popRenderTarget();
}

CTTFRenderer::Pen CTTFRenderer::TextStart(const Size& textSize, const Rect& rect, bool centerX, bool centerY) const {
    Pen start = rect.UpperLeftCorner;
    if (centerX) {
        // A text wider than the rectangle gives a negative shift and hangs over both sides
        // equally: 100 in 60 starts 20 to the left.
        start.X += (rect.getWidth() - textSize.Width) / 2;
    }
    if (centerY) {
        start.Y += (rect.getHeight() - textSize.Height) / 2;
    }
    return start;
}

// Draws all outlines in a first pass and all glyphs in a second, so that no outline covers a
// neighbouring glyph.
template <class Next>
void CTTFRenderer::DrawGlyphRuns(Next next, const Pen& start, SColor color, const Rect* clip,
                                 vantor::video::ITexture* target) {
    if (m_outlineStrength != 0) {
        // The copy leaves next at the start of the text for the second pass.
        Next steps = next;
        Pen pen = start;
        for (uint32_t c = steps(); c != 0; c = steps()) {
            const int index = GetGlyphIndex(c);
            if (index != 0) {
                const SkylineBinPack::Rect& plain = FindGlyph(m_normalGlyphs, index).region.rect;
                const CTTFGlyph& bold = FindGlyph(m_outlineGlyphs, index);
                // The outline image is centred on the plain one: 14 wide against 10 moves it 2 to
                // the left, and the same goes for the height.
                const Pen moved(pen.X - ((bold.region.rect.x1 - bold.region.rect.x0) - (plain.x1 - plain.x0)) / 2,
                                pen.Y - ((bold.region.rect.y1 - bold.region.rect.y0) - (plain.y1 - plain.y0)) / 2);
                if (target != nullptr) {
                    DrawGlyphToTexture(bold, target, moved, nullptr, m_outlineColor);
                } else {
                    DrawGlyph(bold, moved, clip, m_outlineColor, false, 1.0f);
                }
            }
            // Both passes use the same advance, that of the normal glyph, and so the outlines stay
            // under their glyphs.
            pen.X += GetAdvance(c);
        }
    }
    Pen pen = start;
    for (uint32_t c = next(); c != 0; c = next()) {
        const int index = GetGlyphIndex(c);
        if (index != 0) {
            DrawGlyph(FindGlyph(m_normalGlyphs, index), pen, clip, color, false, 1.0f);
        }
        pen.X += GetAdvance(c);
    }
}

// Measures and draws from separate copies of the stepping object. With a texture as target the
// clip is dropped, and the push here is undone after the last glyph.
template <class Steps>
void CTTFRenderer::DrawSteps(Steps steps, const Rect& rect, SColor color, bool centerX, bool centerY,
                             const Rect* clip, vantor::video::ITexture* target) {
    if (m_driver == nullptr) {
        return;
    }
    const Pen start = TextStart(DimensionOf(steps), rect, centerX, centerY);
    if (target == nullptr) {
        DrawGlyphRuns(steps, start, color, clip, nullptr);
        return;
    }
    PushTextureTarget(target);
    DrawGlyphRuns(steps, start, color, nullptr, target);
    m_driver->popRenderTarget();
}

// The text is taken as a single line, one pixel size high even when it is empty.
template <class Steps>
CTTFRenderer::Size CTTFRenderer::DimensionOf(Steps steps) {
    int width = 0;
    for (uint32_t c = steps(); c != 0; c = steps()) {
        width += GetAdvance(c);
    }
    return {width, static_cast<int>(m_pixelSize)};
}

template <class Steps>
int CTTFRenderer::MaxGlyphWidthOf(Steps steps) {
    int widest = 0;
    for (uint32_t c = steps(); c != 0; c = steps()) {
        widest = std::max(widest, GetGlyphWidth(c));
    }
    return widest;
}

// Gives the first character whose right edge reaches x. With advances 10, 12 and 8, an x of 15
// gives 1, and an x of 10 still gives 0. An x beyond the text, or an empty text, gives -1.
template <class Steps>
int CTTFRenderer::CharacterAtOf(Steps steps, int x) {
    int sum = 0;
    int index = 0;
    for (uint32_t c = steps(); c != 0; c = steps(), ++index) {
        sum += GetAdvance(c);
        if (sum >= x) {
            return index;
        }
    }
    return -1;
}

void CTTFRenderer::DrawText(const char32_t* text, const Rect& rect, SColor color, bool centerX, bool centerY,
                            const Rect* clip) {
    DrawSteps(WideSteps{text}, rect, color, centerX, centerY, clip, nullptr);
}

void CTTFRenderer::DrawText(const char* text, const Rect& rect, SColor color, bool centerX, bool centerY,
                            const Rect* clip) {
    DrawSteps(Utf8Steps{text}, rect, color, centerX, centerY, clip, nullptr);
}

void CTTFRenderer::DrawTextToTexture(const char32_t* text, vantor::video::ITexture* target, const Rect& rect,
                                     SColor color, bool centerX, bool centerY) {
    // Without this test a null target would make DrawSteps draw to the current render target.
    if (target != nullptr) {
        DrawSteps(WideSteps{text}, rect, color, centerX, centerY, nullptr, target);
    }
}

void CTTFRenderer::DrawTextToTexture(const char* text, vantor::video::ITexture* target, const Rect& rect,
                                     SColor color, bool centerX, bool centerY) {
    if (target != nullptr) {
        DrawSteps(Utf8Steps{text}, rect, color, centerX, centerY, nullptr, target);
    }
}

CTTFRenderer::Size CTTFRenderer::GetDimension(const char* text) {
    return DimensionOf(Utf8Steps{text});
}

CTTFRenderer::Size CTTFRenderer::GetDimension(const char32_t* text) {
    return DimensionOf(WideSteps{text});
}

int CTTFRenderer::GetMaxGlyphWidth(const char* text) {
    return MaxGlyphWidthOf(Utf8Steps{text});
}

int CTTFRenderer::GetMaxGlyphWidth(const char32_t* text) {
    return MaxGlyphWidthOf(WideSteps{text});
}

int CTTFRenderer::GetCharacterAt(const char32_t* text, int x) {
    return CharacterAtOf(WideSteps{text}, x);
}

// The result counts decoded characters, not bytes, so it cannot be used directly as an offset into
// a UTF-8 text that is not plain ASCII.
int CTTFRenderer::GetCharacterAt(const char* text, int x) {
    return CharacterAtOf(Utf8Steps{text}, x);
}

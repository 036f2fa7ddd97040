/*
 * Measures and draws marked-up text with the glyphs of one TrueType face. Load opens the face and
 * gives it to a renderer; until that has succeeded, measuring yields 0 lines and drawing does
 * nothing. DrawString first measures the whole text to place its lines by the anchor, then walks
 * the characters, acting on escapes and sending the rest to the renderer as an outline glyph below
 * a normal one. The measuring and the drawing loop each parse the markup, sharing the helpers
 * below, so a new or changed escape must be handled in both or the anchored lines no longer fit
 * what is drawn.
 */
#include "HUD/CTTFFont.h"

#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "HUD/TextCharacters.h"
#include "HUD/TextLayout.h"
#include "Menu/MenuLayout.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"

#include <algorithm>
#include <cstring>

using vantor::video::SColor;

namespace {

// From this screen width on, the huge in-game fonts may be used.
constexpr int32_t kHugeScreenWidth = 1920;
// Eight hex digits fill the 32 bits of ParseHex exactly; a ninth would push the first one out.
constexpr int kMaxColorDigits = 8;
// Four digits keep the frame number at 9999 or less, well within what atoi can return.
constexpr int kMaxIconDigits = 4;
// An icon is shrunk to at most this many line heights.
constexpr float kIconLines = 1.3f;

// The terminating zero is no digit, which is what stops the scan in EscapeDigits at the end of a
// text.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of digits of the escape opening at `at` (a '#' or '^'): a run of digits closed by the same
// mark, at most maxDigits long; -1 when the mark opens none.
int EscapeDigits(const char* at, bool (*isDigit)(char), int maxDigits) {
    const char mark = *at;
    int digits = 0;
    // The run is counted to its end even beyond maxDigits, so that a run that is too long is
    // refused as a whole and not cut.
    while (isDigit(at[1 + digits])) {
        ++digits;
    }
    // With hex digits, "#FF0000#" gives 6, "##" gives 0 and "#12 " gives -1 because a space
    // follows the run instead of the mark.
    return at[1 + digits] == mark && digits <= maxDigits ? digits : -1;
}

// Expects digits already checked by EscapeDigits, since any other character would be turned into a
// wrong value. "1F" gives 1, then 1 << 4 | 15 = 31; a count of 0 gives 0. Setting bit 0x20 makes
// capitals lower case, so one subtraction serves both.
uint32_t ParseHex(const char* digits, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = digits[i];
        const uint32_t digit = c <= '9' ? static_cast<uint32_t>(c - '0')
                                        : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
        value = value << 4 | digit;
    }
    return value;
}

// Replaces the top byte and keeps the other three: 0xFF102030 with alpha 128 becomes 0x80102030.
// Just the low 8 bits of alpha count, so 256 acts as 0.
uint32_t WithAlpha(uint32_t color, int alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24;
}

// The colour word of red, green, blue and alpha read in that order from the escape's digits.
uint32_t ColorWord(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return SColor(red, green, blue, alpha).color;
}

} // namespace

CTTFFont::CTTFFont(int32_t language) : m_color(color), m_language(language) {}

CTTFFont::~CTTFFont() {
    m_renderer = nullptr;
    m_face = nullptr;
}

// Whatever was loaded before is dropped first, so a failed call leaves the font empty rather than
// with its old face. The file name and size are stored at the end, which means a non-zero
// GetPixelSize marks a successful load.
bool CTTFFont::Load(const char* file, uint32_t pixelSize, int shadowOffset, uint32_t shadowColor,
                    GlyphAtlasManager* atlas) {
    m_renderer = nullptr;
    m_face = nullptr;
    m_file = "";
    m_pixelSize = 0;
    if (pixelSize == 0 || file == nullptr) {
        return false;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    m_face = new CTTFFace;
    const vantor::Ptr<vantor::io::IReadFile> opened = fileSystem != nullptr ? fileSystem->createAndOpenFile(file)
                                                                             : nullptr;
    // Without a device there is no file system and so no opened file, and the call ends here. That
    // is why the device can be used below without another test.
    if (opened == nullptr || !m_face->Open(opened)) {
        m_face = nullptr;
        return false;
    }
    m_renderer = new CTTFRenderer(device->getVideoDriver(), atlas);
    m_renderer->SetOptionByte(0);
    // The outline strength starts at 0, so no outline glyphs are rasterised until DrawString sets
    // a strength for an outlined text.
    m_renderer->Attach(m_face, pixelSize, shadowOffset, SColor(shadowColor), 0, SColor(kWhite));
    m_file = file;
    m_pixelSize = pixelSize;
    m_shadowOffset = shadowOffset;
    m_shadowColor = shadowColor;
    return true;
}

// The sum is scaled before the fraction is cut: 24 pixels and a spacing of 2 at scale 1.5 give 39.
// Without a renderer the spacing alone is left.
int CTTFFont::GetLineHeight() const {
    const int pixelSize = m_renderer != nullptr ? static_cast<int>(m_renderer->GetPixelSize()) : 0;
    return static_cast<int>(GetUniformScale() * static_cast<float>(pixelSize + m_lineSpacing));
}

// Overwrites any spacing set through SetCharSpacing, also when switched off. The value is worked
// out once, here, so a later change of layout scale or of the font's slot does not reach it until
// the next call. A scale of 1.5 gives 1, or 2 for the big font; a scale below 1 gives 0.
void CTTFFont::SetOutline(uint8_t on) {
    m_outline = on;
    if (on == 0) {
        SetCharSpacing(0);
        return;
    }
    const int spacing = static_cast<int>(GetLayoutScaleX());
    SetCharSpacing(static_cast<int16_t>(Kind() == EKind::kBig ? spacing * 2 : spacing));
}

// The kind is not stored but found by comparing this font with slots 0 and 2 of the sprite
// manager. A font that is not in one of them yet, or has been replaced there, counts as kOther.
CTTFFont::EKind CTTFFont::Kind() const {
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites != nullptr && sprites->GetFont(0) == this) {
        return EKind::kBig;
    }
    if (sprites != nullptr && sprites->GetFont(2) == this) {
        return EKind::kSmall;
    }
    return EKind::kOther;
}

bool CTTFFont::IsHugeCase() const {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return IsInGame() && options != nullptr && options->useHugeFontsInGame && ScreenWidth >= kHugeScreenWidth;
}

// The result is a factor, not pixels: the renderer's SetOutline multiplies it by the pixel size.
// The huge case is tested before the wide screen because a huge screen may also be wider than the
// design width.
int CTTFFont::GetOutlineStrength() const {
    const int32_t language = CurrentTextLanguage();
    const bool eastAsian = language == kLanguageJapanese || language == kLanguageKorean ||
                           language == kLanguageChinese;
    const bool russian = language == kLanguageRussian;
    // Strength of the big, small and other fonts.
    struct SStrengths {
        int big, small, other;
    };
    SStrengths strengths{7, 10, 8};
    if (IsHugeCase()) {
        strengths = eastAsian ? SStrengths{7, 11, 9} : SStrengths{russian ? 8 : 7, 10, 8};
    } else if (ScreenWidth > CSpriteManager::kDesignWidth) {
        // A small font in Russian on a wide screen gets 13, in another language 11.
        strengths = russian ? SStrengths{9, 13, 10} : SStrengths{8, 11, 10};
    } else if (language == kLanguageJapanese || language == kLanguageChinese || russian) {
        // Korean is not in this list, so below the huge and wide cases it keeps the default 7, 10,
        // 8.
        strengths = SStrengths{7, 11, 9};
    }
    switch (Kind()) {
    case EKind::kBig:
        return strengths.big;
    case EKind::kSmall:
        return strengths.small;
    default:
        return strengths.other;
    }
}

// The shift is a number of layout pixels chosen by kind and screen, then scaled. For the big font
// on a wide screen, k is -2; at scale 1.5 an x of 100 becomes 97. The cast cuts towards zero, so
// -0.5 at scale 1 turns 100 into 99 but leaves 0 at 0.
void CTTFFont::GetOutlineOffset(int& x, int& y) const {
    const bool big = Kind() == EKind::kBig;
    float k = big ? -1.0f : -0.5f;
    if (IsHugeCase()) {
        k = big ? -3.0f : -2.0f;
    } else if (ScreenWidth > CSpriteManager::kDesignWidth) {
        k = big ? -2.0f : -1.0f;
    }
    const float u = GetUniformScale();
    x = static_cast<int>(static_cast<float>(x) + k * u);
    y = static_cast<int>(static_cast<float>(y) + k * u);
}

int CTTFFont::IconEscape(int frame, float x, float y, int alpha, bool paint) const {
    CSpriteManager* sprites = CSpriteManager::Get();
    CSprite* icons = sprites != nullptr ? sprites->GetSprite(kIconSheet) : nullptr;
    // A width of 0 lets the text run on as if the icon were not there.
    if (icons == nullptr) {
        return 0;
    }
    const float scaleX = icons->GetScaleX();
    const float scaleY = icons->GetScaleY();
    const float v = icons->GetUniformScale();
    const float height = static_cast<float>(icons->GetFrameHeight(frame));
    const float line = static_cast<float>(GetLineHeight());
    // Both axes get the same factor, which keeps the icon's proportions. With a line of 40 the
    // limit is 52, so a frame 78 high is shrunk by 52 / 78, about 0.67, while one of 50 keeps its
    // size.
    const float factor = height > kIconLines * line ? kIconLines * line / height : 1.0f;
    icons->SetScale(v * factor, v * factor);
    icons->ComputeFrameBounds();
    if (paint) {
        icons->PaintFrame(frame, x, y, 0, alpha);
    }
    // The width has to be read before the scale is put back, since the pen must move by the shrunk
    // icon. The sheet belongs to the sprite manager and is shared, so its own scale and bounds are
    // restored before returning.
    const int width = icons->GetFrameWidth(frame);
    icons->SetScale(scaleX, scaleY);
    icons->ComputeFrameBounds();
    return width;
}

int CTTFFont::GetTextSize(const char* text, int& width, int& height, std::vector<int>* lineWidths) {
    return GetTextSizeRange(text, width, height, 0, kWholeText, lineWidths);
}

// Walks the bytes from first up to end or the terminating zero and feeds scaled advances to the
// line measure. Escapes and '|' add no width, apart from icons, which add their frame's width. A
// null text or a font that is not loaded gives 0 lines and height 0.
int CTTFFont::GetTextSizeRange(const char* text, int& width, int& height, int first, int end,
                               std::vector<int>* lineWidths) {
    height = 0;
    CLineMeasure measure(width, lineWidths);
    if (text == nullptr || m_renderer == nullptr) {
        return 0;
    }
    const float u = GetUniformScale();
    const float spacing = static_cast<float>(m_charSpacing);
    // DrawString makes the same test: without the icon sheet, "^3^" is plain text in both places.
    const bool iconsCached = CSpriteManager::Get() != nullptr && CSpriteManager::Get()->GetSprite(kIconSheet);
    int position = first;
    while (position < end) {
        // Decoding moves position past the character, so the start of the mark is kept for reading
        // the escape's digits.
        int at = position;
        int32_t c = static_cast<int32_t>(DecodeUtf8Char(text, position, m_language));
        if (c == 1) {
            // A palette escape of sprite fonts: the byte after its operand is measured as a character.
            ++position;
            if (position >= end) {
                break;
            }
            at = position;
            c = static_cast<int8_t>(text[position]);
            ++position;
        }
        if (c == 0 || c == '\n') {
            measure.EndLine(u * spacing);
            if (c == 0) {
                break;
            }
            continue;
        }
        if (c == '|') {
            continue;
        }
        if (c == '^' && iconsCached) {
            // At least one digit is required here, so "^^" is ordinary text, whereas "##" is a
            // valid colour escape.
            const int digits = EscapeDigits(text + at, IsDecimalDigit, kMaxIconDigits);
            if (digits > 0) {
                measure.Add(IconEscape(std::atoi(text + at + 1), 0.0f, 0.0f, 0, false));
                // The 2 stands for the opening and closing marks: for "^12^" at byte 5 the text
                // goes on at byte 9.
                position = at + digits + 2;
                continue;
            }
        }
        if (c == '#') {
            const int digits = EscapeDigits(text + at, IsHexDigit, kMaxColorDigits);
            if (digits >= 0) {
                position = at + digits + 2;
                continue;
            }
        }
        // The character spacing is scaled along with the advance: an advance of 12 and a spacing
        // of 1 at scale 1.5 add 19.5.
        measure.Add(u * (static_cast<float>(m_renderer->GetAdvance(static_cast<uint32_t>(c))) + spacing));
    }
    const int lines = measure.Finish();
    // Spacing belongs between lines, so the one after the last line is taken off. Two lines of 39
    // with a spacing of 2 at scale 1.5 are 78 - 3 = 75 high.
    height = static_cast<int>(static_cast<float>(GetLineHeight() * lines) - u * static_cast<float>(m_lineSpacing));
    return lines;
}

// Returns where the pen stopped: the top of the last line in the high 16 bits, x in the low 16. A
// y of 200 and an x of 340 give 200 << 16 | 340. A null text gives all ones, and a font that is
// not loaded gives 0.
uint32_t CTTFFont::DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                              const char* caret, bool fade) {
    if (m_renderer == nullptr || m_face == nullptr) {
        return 0;
    }
    if (text == nullptr) {
        return 0xFFFFFFFFu;
    }
    // These two exact texts draw nothing; a longer text that merely contains one of them is drawn
    // as usual.
    if (std::strcmp(text, "*reaction*") == 0 || std::strcmp(text, "*REACTION*") == 0) {
        return 0;
    }
    CTTFRenderer& renderer = *m_renderer;
    const float u = GetUniformScale();
    const SColor outlineColor(WithAlpha(GetOutlineColor(), alpha));
    const SColor gradient(WithAlpha(GetGradientColor(), alpha));
    SColor main(WithAlpha(GetColor(), alpha));
    // Corners 0 and 3 take the gradient colour, 1 and 2 the text colour. Without the gradient all
    // four are equal, and that is how an inline colour replaces the gradient for its stretch of
    // text.
    const auto cornersOf = [this, &gradient](SColor color, bool withGradient, SColor (&corners)[4]) {
        const SColor top = withGradient && m_useGradient ? gradient : color;
        corners[0] = top;
        corners[1] = color;
        corners[2] = color;
        corners[3] = top;
    };
    SColor corners[4];
    cornersOf(main, true, corners);
    renderer.SetUseAlpha(1);
    // This has to come before the measuring, because asking for an advance already rasterises a
    // glyph, and its outline too once a strength is set.
    if (m_outline) {
        renderer.SetOutline(GetOutlineStrength(), outlineColor);
    }

    int width = 0;
    int height = 0;
    std::vector<int>& lineWidths = m_drawLineWidths;
    // The whole text is measured whatever first and end are, so the anchor places a part of a text
    // where the full text would stand.
    GetTextSize(text, width, height, &lineWidths);
    y = AnchoredTop(y, anchor, height);
    const auto lineStart = [&](size_t line) { return AnchoredLineStart(x, anchor, lineWidths, line); };
    const SClipRect clipRect = SpriteClipRect;
    const CTTFRenderer::Rect clip(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    const bool iconsCached = CSpriteManager::Get() != nullptr && CSpriteManager::Get()->GetSprite(kIconSheet);

    size_t line = 0;
    int penX = lineStart(0);
    int position = first;
    while (position < end) {
        const int at = position;
        const uint32_t c = FoldFrenchCapital(DecodeUtf8Char(text, position, m_language));
        if (c == 0) {
            break;
        }
        // The operand byte is skipped along with the escape; the character after it is drawn
        // normally.
        if (c == 1) {
            ++position;
            continue;
        }
        if (c == '\n') {
            ++line;
            // Each line gets its own start, as centred or right-anchored lines differ in width.
            penX = lineStart(line);
            y += GetLineHeight();
            continue;
        }
        if (c == '|') {
            continue;
        }
        if (c == '#') {
            const int digits = EscapeDigits(text + at, IsHexDigit, kMaxColorDigits);
            if (digits >= 0) {
                const uint32_t value = ParseHex(text + at + 1, digits);
                // No digits go back to the font's colour and its gradient, six digits keep the
                // current alpha, and eight bring their own. Any other length is swallowed below
                // without changing the colour, so it does not show up as text.
                if (digits == 0) {
                    main = SColor(GetColor());
                    cornersOf(main, true, corners);
                } else if (digits == 6) {
                    main = SColor(ColorWord(value >> 16, value >> 8, value, main.getAlpha()));
                    cornersOf(main, false, corners);
                } else if (digits == 8) {
                    main = SColor(ColorWord(value >> 24, value >> 16, value >> 8, value));
                    cornersOf(main, false, corners);
                }
                position = at + digits + 2;
                continue;
            }
        }
        if (c == '^' && iconsCached) {
            const int digits = EscapeDigits(text + at, IsDecimalDigit, kMaxIconDigits);
            if (digits > 0) {
                penX += IconEscape(std::atoi(text + at + 1), static_cast<float>(penX),
                                   static_cast<float>(y + m_baselineOffset), alpha, true);
                position = at + digits + 2;
                continue;
            }
        }
        // Must run before the FindGlyph calls below: it is the lookup that rasterises the glyph
        // and puts it into the maps they search.
        const int index = renderer.GetGlyphIndex(c);
        if (index != 0) {
            const CTTFRenderer::Pen pen(penX, y + m_baselineOffset);
            // The outline is drawn first so that the glyph itself lies on top of it.
            if (m_outline) {
                CTTFRenderer::Pen moved = pen;
                GetOutlineOffset(moved.X, moved.Y);
                renderer.DrawGlyph(CTTFRenderer::FindGlyph(renderer.GetOutlineGlyphs(), index), moved, &clip,
                                   outlineColor, fade, u);
            }
            const CTTFGlyph& glyph = CTTFRenderer::FindGlyph(renderer.GetNormalGlyphs(), index);
            if (m_useGradient) {
                renderer.DrawGlyphGradient(glyph, pen, &clip, corners, fade, u);
            } else {
                renderer.DrawGlyph(glyph, pen, &clip, main, fade, u);
            }
        }
        // A character without a glyph still moves the pen and leaves a gap. The fraction is cut at
        // every step: from 100, steps of 19.5 lead to 119 and then 138.
        penX = static_cast<int>(static_cast<float>(penX) +
                                u * static_cast<float>(renderer.GetAdvance(c) + m_charSpacing));
    }

    // Just the first byte is used, so the caret has to be a single-byte character. It stands at
    // the pen, unscaled and without the baseline offset, and does not move the pen, so the
    // returned x is where the caret begins.
    if (caret != nullptr) {
        const auto code = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(caret[0])));
        const int index = renderer.GetGlyphIndex(code);
        if (index != 0) {
            const CTTFRenderer::Pen pen(penX, y);
            if (m_outline) {
                CTTFRenderer::Pen moved = pen;
                GetOutlineOffset(moved.X, moved.Y);
                renderer.DrawGlyph(CTTFRenderer::FindGlyph(renderer.GetOutlineGlyphs(), index), moved, &clip,
                                   outlineColor, fade, 1.0f);
            }
            const CTTFGlyph& glyph = CTTFRenderer::FindGlyph(renderer.GetNormalGlyphs(), index);
            if (m_useGradient) {
                renderer.DrawGlyphGradient(glyph, pen, &clip, corners, false, 1.0f);
            } else {
                renderer.DrawGlyph(glyph, pen, &clip, main, false, 1.0f);
            }
        }
    }
    return static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(penX) & 0xFFFFu);
}

// Lets the layout code step over colour escapes by the same rule as DrawString: "#FF0000#" gives
// 8, "##" gives 2, and an unclosed "#FF" gives 0 and stays text.
int CTTFFont::ColorEscapeLength(const char* at) {
    if (at == nullptr || *at != '#') {
        return 0;
    }
    const int digits = EscapeDigits(at, IsHexDigit, kMaxColorDigits);
    return digits >= 0 ? digits + 2 : 0;
}

bool CTTFFont::GetLayoutRules(STextLayoutRules& rules) const {
    rules = {};
    rules.trailingAllowance = static_cast<float>(m_charSpacing);
    rules.escapeLength = &CTTFFont::ColorEscapeLength;
    // Matches the two loops above, which pass over '|' without width.
    rules.barHasNoWidth = true;
    rules.scrollSpeed = m_scrollSpeed * MenuLayoutReferenceWidth / static_cast<float>(CSpriteManager::kDesignWidth);
    rules.trueTypeTicker = true;
    return true;
}

/*
 * Wraps text into a bounded buffer, and draws text either shortened with an ellipsis or scrolled
 * inside a span. Widths are measured by the given CFont, while STextLayoutRules supplies what
 * differs between callers, such as escape marks, the width of a bar and the scroll speed.
 * WrapFontText steps through the source with WordEnd and collects its result in a CWrapOutput.
 * DrawFontStringScrolling narrows the shared SpriteClipRect for its own draws and puts it back
 * before it returns.
 */
#include "HUD/TextLayout.h"

#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "HUD/CFont.h"
#include "HUD/SpriteClipRect.h"
#include "HUD/TextCharacters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr char kEllipsis[] = "...";

bool IsNoBreakPunctuation(char c) {
    // The first test is needed because strchr also finds the terminator of the list when asked for
    // '\0'.
    return c != '\0' && std::strchr("!,.:;?", c) != nullptr;
}

// A separator or '|' breaks a line unless punctuation follows it: then it starts a word with that punctuation.
bool IsBreakSeparator(const char* text, int at, char separator) {
    const char b = text[at];
    // In "Hello !" the blank does not break, so the mark cannot land alone on the next line. The
    // test against '\0' matters when the separator itself is '\0'.
    return (b == separator || b == '|') && b != '\0' && !IsNoBreakPunctuation(text[at + 1]);
}

bool BreaksBetweenCharacters() {
    const CGame* game = GetGameIfCreated();
    const int32_t language = game != nullptr ? game->GetLanguage() : 0;
    return language == kLanguageKorean || language == kLanguageChinese;
}

int WidthOfRange(CFont& font, const char* text, int first, int end) {
    int width = 0;
    int height = 0;
    font.GetTextSizeRange(text, width, height, first, end, nullptr);
    return width;
}

// The end of the word starting at p: in Korean and Chinese one non-ASCII character or a run of ASCII bytes,
// elsewhere everything up to a line end or a break separator.
int WordEnd(const char* text, int p, char separator, bool perCharacter) {
    const auto lead = static_cast<uint8_t>(text[p]);
    if (perCharacter && lead >= 0x80) {
        // A byte that cannot lead a sequence gets length 0, and the returned end equals p;
        // WrapFontText then copies that one byte to move on.
        const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        int e = p;
        while (e < p + length && text[e] != '\0') {
            ++e;
        }
        return e;
    }
    int e = p;
    while (text[e] != '\0' && text[e] != '\n' && !IsBreakSeparator(text, e, separator) &&
           !(perCharacter && static_cast<uint8_t>(text[e]) >= 0x80)) {
        ++e;
    }
    return e;
}

// The bounded destination of WrapFontText: it keeps room for the terminator and stops taking bytes when full.
class CWrapOutput {
public:
    CWrapOutput(char* destination, size_t capacity) : m_text(destination), m_capacity(capacity) {}
    bool Put(char c) {
        // One byte stays reserved for the terminator: a capacity of 4 takes 3 characters. The flag
        // is never cleared, and it ends the loop in WrapFontText.
        if (m_length + 1 >= m_capacity) {
            m_full = true;
            return false;
        }
        m_text[m_length++] = c;
        return true;
    }
    // All the bytes or, when they do not fit, none: a word is never cut.
    void Put(const char* bytes, int count) {
        if (m_length + static_cast<size_t>(count) >= m_capacity) {
            m_full = true;
            return;
        }
        std::memcpy(m_text + m_length, bytes, static_cast<size_t>(count));
        m_length += static_cast<size_t>(count);
    }
    void DropTrailingSeparators(char separator) {
        // Line ends are removed only from text that was cut off; in complete text they belong to
        // the source and stay.
        while (m_length > 0 && (m_text[m_length - 1] == separator || m_text[m_length - 1] == '|' ||
                                (m_full && m_text[m_length - 1] == '\n'))) {
            --m_length;
        }
    }
    void Terminate() {
        if (m_capacity > 0) {
            m_text[m_length] = '\0';
        }
    }
    bool IsFull() const { return m_full; }

private:
    char* m_text;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_full = false;
};

} // namespace

// Fills lines greedily. With 10 pixels per character, a limit of 55 and "aa bb cc", the line
// reaches 50 after "bb" and 60 with its blank; "cc" would make 80, so the blank is dropped and the
// result is "aa bb\ncc".
void WrapFontText(CFont& font, const STextLayoutRules& rules, const char* source, char* destination, size_t capacity,
                  int width, char separator) {
    CWrapOutput out(destination, capacity);
    if (source == nullptr || destination == nullptr) {
        out.Terminate();
        return;
    }
    const bool perCharacter = BreaksBetweenCharacters();
    // The allowance is scaled with the font, so it keeps its proportion to the text at any uniform
    // scale.
    const int limit = static_cast<int>(static_cast<float>(width) + rules.trailingAllowance * font.GetUniformScale());
    int p = 0;
    int lineWidth = 0;
    bool wordMayStart = true;
    // Copies the break separators at p, each adding its own width to the line.
    const auto copySeparators = [&] {
        while (IsBreakSeparator(source, p, separator)) {
            out.Put(source[p]);
            lineWidth += WidthOfRange(font, source, p, p + 1);
            ++p;
        }
    };
    while (!out.IsFull()) {
        const char b = source[p];
        const int escape = rules.escapeLength != nullptr && b == '#' ? rules.escapeLength(source + p) : 0;
        if (escape > 0) {
            // An escape is copied whole and adds nothing to the line's width.
            out.Put(source + p, escape);
            p += escape;
            wordMayStart = true;
            continue;
        }
        if (b == '\0') {
            break;
        }
        if (b == '\n') {
            while (source[p] == '\n') {
                out.Put('\n');
                ++p;
            }
            lineWidth = 0;
            wordMayStart = true;
            continue;
        }
        if (wordMayStart && IsBreakSeparator(source, p, separator)) {
            copySeparators();
            continue;
        }
        const int e = WordEnd(source, p, separator, perCharacter);
        const int w = WidthOfRange(font, source, p, e);
        // The first word of a line is accepted whatever its width. Otherwise a word wider than the
        // limit would add line breaks until the buffer was full.
        if (lineWidth == 0 || lineWidth + w < limit) {
            // At least one byte is taken even when WordEnd found an empty word, so the loop
            // advances.
            const int copied = std::max(p + 1, e);
            out.Put(source + p, copied - p);
            p = copied;
            lineWidth += w;
            copySeparators();
            wordMayStart = false;
        } else {
            // The word is not consumed here: p stays, and the next pass places it on the new line,
            // where lineWidth is 0.
            out.DropTrailingSeparators(separator);
            out.Put('\n');
            lineWidth = 0;
        }
    }
    // After a refused word, shorter separators may still have fitted into the buffer, so the end
    // is trimmed once more.
    out.DropTrailingSeparators(separator);
    out.Terminate();
}

namespace {

// The width of the character at bytes [first, end) measured on its own (so an escape mark counts as a
// character), without the terminator that would end its line.
int CharacterWidth(CFont& font, const char* text, int first, int end) {
    // Four bytes hold the longest UTF-8 character, and the fifth stays zero to terminate the copy.
    char bytes[5] = {};
    const int length = std::min(end - first, 4);
    std::memcpy(bytes, text + first, static_cast<size_t>(length));
    return WidthOfRange(font, bytes, 0, length);
}

} // namespace

// Shortens text only when it is really too wide. With characters of 10, dots of 4 and maxWidth 45,
// "abcd" measures 40 and is drawn whole, while "abcdef" overflows at 50 and is drawn as "abc...".
uint32_t DrawFontStringTruncated(CFont& font, const STextLayoutRules& rules, const char* text, int x, int y, int anchor,
                                 int alpha, int first, int end, const char* caret, int maxWidth) {
    if (maxWidth <= 0 || text == nullptr) {
        return font.DrawString(text, x, y, anchor, alpha, first, end, caret, false);
    }
    const int dot = CharacterWidth(font, kEllipsis, 0, 1);
    const int ellipsis = dot + dot + dot;
    int total = 0;
    int cut = -1;
    int position = 0;
    int stop = 0;
    bool overflow = false;
    while (position < end) {
        const int at = position;
        const uint32_t c = DecodeUtf8Char(text, position, 0);
        stop = position;
        if (c == 0 || c == '\n') {
            // The terminator or line end itself is left out of the drawn range.
            stop = at;
            break;
        }
        // Code 1 takes the byte after it along, and neither adds width; the check keeps the
        // position from passing the terminator.
        if (c == 1) {
            if (text[position] != '\0') {
                ++position;
            }
            stop = position;
            continue;
        }
        if (c == '|' && rules.barHasNoWidth) {
            continue;
        }
        total += CharacterWidth(font, text, at, position);
        // Remembers the first character that would leave no room for the ellipsis. It is used only
        // on overflow, which cannot happen before this is set, since the total alone is then
        // already above maxWidth.
        if (total + ellipsis > maxWidth && cut < 0) {
            cut = at;
        }
        if (total > maxWidth) {
            overflow = true;
            break;
        }
    }
    if (overflow) {
        const std::string shortened = std::string(text, static_cast<size_t>(cut)) + kEllipsis;
        return font.DrawString(shortened.c_str(), x, y, anchor, alpha, first, end, caret, false);
    }
    return font.DrawString(text, x, y, anchor, alpha, first, stop, caret, false);
}

// Draws the text still while it fits between left and right, and otherwise as copies repeating
// every text width plus gap. The position comes from timeMs alone, so no scroll state is kept
// between calls.
uint32_t DrawFontStringScrolling(CFont& font, const STextLayoutRules& rules, const vantor::core::stringc& text, int x,
                                 int y, int anchor, int64_t timeMs, int left, int right, int alpha, int first, int end,
                                 const char* caret) {
    const float speed = rules.scrollSpeed;
    const int direction = speed < 0.0f ? -1 : 1;
    const SClipRect saved = SpriteClipRect;
    SClipRect span = saved;
    // The next lines keep top and left from passing bottom and right, so a span outside the saved
    // clip becomes empty instead of inverted.
    span.top = std::min(span.top, span.bottom);
    span.left = std::max(left, saved.left);
    span.right = std::min(right, saved.right);
    span.left = std::min(span.left, span.right);
    SetClipRectFrom(span);

    // A negative gap means none was set yet; the width of six blanks is then stored in the font
    // and reused by later calls.
    if (font.GetScrollGap() < 0) {
        font.SetScrollGap(6 * WidthOfRange(font, " ", 0, CFont::kWholeText));
    }
    const int gap = font.GetScrollGap();
    int width = 0;
    int height = 0;
    font.GetTextSizeRange(text.c_str(), width, height, first, end, nullptr);
    // Rounds an odd width up to the next even one: 101 becomes 102.
    if (rules.trueTypeTicker) {
        width += width & 1;
    }
    int top = y;
    // The anchor is resolved into a top left corner here, because the draws below pass anchor 0.
    if (anchor & CFont::kAnchorBottom) {
        top -= height;
    }
    if (anchor & CFont::kAnchorCenterY) {
        top -= height / 2;
    }
    int start = x;
    if (anchor & CFont::kAnchorRight) {
        start -= width;
    }
    if (anchor & CFont::kAnchorCenterX) {
        start -= width / 2;
    }
    // std::clamp needs its upper bound to be no lower than its lower one, which max ensures when
    // right is below left.
    const int clamped = std::clamp(start, left, std::max(left, right));
    // Text scrolls when it is wider than its room or when clamping had to move its start. For a
    // right-anchored ticker with trueTypeTicker set, only the moved start counts.
    const bool scrolls =
        rules.trueTypeTicker
            ? (!(anchor & CFont::kAnchorRight) && width > right - ((anchor & 1) ? clamped : left)) || clamped != start
            : width > right - clamped || clamped != start;
    const int period = width + gap;
    uint32_t result = 0;
    if (!scrolls) {
        result = font.DrawString(text.c_str(), clamped, top, 0, alpha, first, end, caret, false);
    } else if (speed == 0.0f || period <= 0) {
        // A still ticker, or one without a period to repeat at, shows its start at the left edge.
        result = font.DrawString(text.c_str(), left, top, 0, alpha, first, end, caret, false);
    } else {
        const int copies = static_cast<int>(std::ceil(static_cast<float>(right - left) / static_cast<float>(period)));
        // A span reversed by a full period or more gives a negative count; nothing is drawn and
        // the count itself is returned.
        if (copies < 0) {
            result = static_cast<uint32_t>(copies);
        } else {
            const auto travelled = static_cast<int64_t>(static_cast<double>(timeMs) * static_cast<double>(speed));
            // The remainder is taken in 64 bits before narrowing, so a long running time still
            // gives an offset shorter than one period.
            const auto offset = static_cast<int>(travelled % period);
            // The extra copy fills the space the moving text leaves. With span 200, period 300,
            // speed -0.5 and time 200, the offset is -100, and the two copies start at left - 100
            // and left + 200. A positive speed lines the copies up to the left instead.
            for (int k = 0; k <= copies; ++k) {
                result = font.DrawString(text.c_str(), left + offset - k * direction * period, top, 0, alpha, first,
                                         end, caret, true);
            }
        }
    }
    // The clip rectangle is shared, so leaving the narrowed one in place would cut later draws.
    SetClipRectFrom(saved);
    return result;
}

/*
 * Works out how text wraps within a width, and from that its width, its height and the size of a
 * token. WrappedLines splits the text at line feeds and gives each paragraph to WrapParagraph,
 * which breaks at spaces and, where a word is too wide, between characters. The result is one
 * measured width per line; the height uses only the number of lines and the font size.
 */
#include "social/KelvoTextMeasure.h"

#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kLeadingPerPoint = 1.25f;
constexpr float kTokenPadding = 20.0f;

// The UTF-8 length is told from the lead byte: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3. It is at
// least 1, so the caller's loop moves on, and a character cut off at the end stops at the end of
// the text.
std::size_t MeasuredCharacterLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size() - at);
}

// The widths of the lines the paragraph (no line feed) breaks into within the width.
void WrapParagraph(const std::string& paragraph, const platform::ui::UIFont& font, float width,
                   const platform::ui::TextMetrics& metrics, std::vector<float>& lines) {
    std::string line;
    std::size_t at = 0;
    bool any = false;
    while (at < paragraph.size()) {
        // The next word with the spaces before it.
        std::size_t end = at;
        while (end < paragraph.size() && paragraph[end] == ' ') {
            ++end;
        }
        while (end < paragraph.size() && paragraph[end] != ' ') {
            ++end;
        }
        const std::string word = paragraph.substr(at, end - at);
        at = end;
        if (metrics.widthOf(line + word, font) <= width) {
            line += word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(metrics.widthOf(line, font));
            any = true;
        }
        // The word starts the next line without its leading spaces, broken where it is too wide.
        std::string rest = word.substr(std::min(word.find_first_not_of(' '), word.size()));
        // A word of spaces alone leaves rest empty, so trailing spaces that do not fit add no
        // line.
        line.clear();
        for (std::size_t c = 0; c < rest.size();) {
            const std::string character = rest.substr(c, MeasuredCharacterLength(rest, c));
            // The test for an empty line lets a single character wider than the width have its own
            // line, with no empty line pushed before it.
            if (!line.empty() && metrics.widthOf(line + character, font) > width) {
                lines.push_back(metrics.widthOf(line, font));
                any = true;
                line.clear();
            }
            line += character;
            c += character.size();
        }
    }
    // An empty paragraph still counts as one line of width 0, so "a\n\nb" has three lines.
    if (!line.empty() || !any) {
        lines.push_back(metrics.widthOf(line, font));
    }
}

std::vector<float> WrappedLines(const std::string& text, const platform::ui::UIFont& font, float width) {
    std::vector<float> lines;
    if (text.empty()) {
        return lines;
    }
    const auto metrics = platform::ui::CurrentTextMetrics();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string::npos) {
            // A line feed at the very end opens no further line: "a\n" has one.
            if (start < text.size()) {
                WrapParagraph(text.substr(start), font, width, *metrics, lines);
            }
            break;
        }
        WrapParagraph(text.substr(start, feed - start), font, width, *metrics, lines);
        start = feed + 1;
    }
    return lines;
}

} // namespace

float KelvoFontLeading(const platform::ui::UIFont& font) {
    return font.size * kLeadingPerPoint;
}

float KelvoWrappedTextWidth(const std::string& text, const platform::ui::UIFont& font, float width) {
    float widest = 0.0f;
    for (const float line : WrappedLines(text, font, width)) {
        widest = std::max(widest, line);
    }
    // A single character can be wider than the width, so the result is capped.
    return std::min(widest, width);
}

float KelvoWrappedTextHeight(const std::string& text, const platform::ui::UIFont& font, float width) {
    // Three lines at size 17 give 3 * 21.25 = 63.75; empty text has no lines and gives 0.
    return static_cast<float>(WrappedLines(text, font, width).size()) * KelvoFontLeading(font);
}

int KelvoTokenWidth(const std::string& text, float limit, int widest) {
    const float measured =
        KelvoWrappedTextWidth(text, platform::ui::UIFont::systemFontOfSize(17.0f), limit) + kTokenPadding;
    // The padding is added after the limit, so a limit of 200 can measure up to 220 before widest
    // caps it. The cast drops the fraction: 100.7 becomes 100.
    return std::min(static_cast<int>(measured), widest);
}

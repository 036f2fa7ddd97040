/*
 * Breaks the caption into lines, places them on the screen, turns pointer positions into character
 * indices and scrolls to the cursor. breakText fills Lines and LineStarts, which the other methods
 * read, so it has to run after a change of the text and before they do. setTextRect leaves its
 * result in the shared LineRect; getCursorPos and calculateScrollPos call it first and then read
 * that rectangle for the line they work on.
 */
#include "vantor/gui/CGUIEditBox.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"

#include <algorithm>

// The edit box's text layout: breaking the text into lines, placing each line and scrolling to the cursor.
namespace vantor::gui {

// The override font wins over the skin's default font. The result is null without an environment
// or a skin, so callers test it before measuring.
Ptr<IGUIFont> CGUIEditBox::currentFont() const {
    if (OverrideFont != nullptr) {
        return OverrideFont;
    }
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    return skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
}

int32_t CGUIEditBox::textWidth(const IGUIFont& font, const core::stringw& text, size_t count) const {
    const core::stringw head = text.substr(0, std::min(count, text.size()));
    return font.getTextDimension(head.c_str()).Width;
}

void CGUIEditBox::breakText() {
    if (!multiLineLayout() || Environment == nullptr || Environment->getSkin() == nullptr) {
        return;
    }
    Lines.clear();
    LineStarts.clear();
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return;
    }
    LayoutFont = font;

    const int32_t width = RelativeRect.getWidth() - 6;
    core::stringw line;
    core::stringw word;
    core::stringw whitespace;
    int32_t length = 0;
    int32_t lineStart = 0;
    for (size_t i = 0; i < Caption.size(); ++i) {
        wchar_t c = Caption[i];
        bool lineBreak = false;
        if (c == L'\r') {
            // A carriage return with its line feed is one break: the line feed leaves the text.
            if (i + 1 < Caption.size() && Caption[i + 1] == L'\n') {
                // The erase happens while i stands on the carriage return, so later indices, and
                // with them LineStarts, match the shortened caption. The loop reads the caption's
                // size anew on each pass.
                Caption.erase(i + 1, 1);
            }
            c = L' ';
            lineBreak = MultiLine;
        } else if (c == L'\n') {
            c = L' ';
            lineBreak = MultiLine;
        }
        // The last character counts as a separator so that the word before it is settled; the
        // character itself then goes in through whitespace.
        const bool separator = c == L' ' || c == 0 || i + 1 == Caption.size();
        if (!separator) {
            word += c;
            continue;
        }
        if (!word.empty()) {
            const int32_t whitespaceWidth = font->getTextDimension(whitespace.c_str()).Width;
            const int32_t wordWidth = font->getTextDimension(word.c_str()).Width;
            // With width 50 and 10 per character, "abc def gh" reaches "def" at 30 + 10 + 30 = 70,
            // so "abc" is stored and the next line starts at 7 - 3 = 4. The space between them is
            // in neither line, though the line starts still count it.
            if (WordWrap && length + whitespaceWidth + wordWidth > width) {
                Lines.push_back(line);
                LineStarts.push_back(lineStart);
                lineStart = static_cast<int32_t>(i - word.size());
                line = word;
                length = wordWidth;
            } else {
                line += whitespace;
                line += word;
                length += whitespaceWidth + wordWidth;
            }
            word.clear();
            whitespace.clear();
        }
        whitespace += c;
        // The break stays in the line as a space, so the line is one longer than its visible text
        // and the next one starts at i + 1.
        if (lineBreak) {
            line += whitespace;
            line += word;
            Lines.push_back(line);
            LineStarts.push_back(lineStart);
            lineStart = static_cast<int32_t>(i + 1);
            line.clear();
            word.clear();
            whitespace.clear();
            length = 0;
        }
    }
    // The last line is stored even when empty: an empty caption gives one line at 0, and "ab\n" in
    // a multi-line box gives a second, empty line at 3.
    line += whitespace;
    line += word;
    Lines.push_back(line);
    LineStarts.push_back(lineStart);
    Cursor = std::min(Cursor, static_cast<int32_t>(Caption.size()));
}

void CGUIEditBox::setTextRect(int32_t line) {
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return;
    }
    core::dimension2d<int32_t> size;
    int32_t count = 1;
    if (multiLineLayout() && line >= 0 && static_cast<size_t>(line) < Lines.size()) {
        size = font->getTextDimension(Lines[line].c_str());
        count = static_cast<int32_t>(Lines.size());
    } else {
        size = font->getTextDimension(Caption.c_str());
        size.Height = AbsoluteRect.getHeight();
    }
    size.Height += font->getKerningHeight();

    int32_t left = 0;
    int32_t right = size.Width;
    if (HTextAlign == EGUIA_CENTER) {
        const int32_t centre = TextArea.getWidth() / 2;
        left = centre - size.Width / 2;
        right = centre + size.Width / 2;
    } else if (HTextAlign == EGUIA_LOWERRIGHT) {
        left = TextArea.getWidth() - size.Width;
        right = TextArea.getWidth();
    }
    int32_t top = size.Height * line;
    if (VTextAlign == EGUIA_CENTER) {
        top = size.Height * line + TextArea.getHeight() / 2 - (size.Height * count) / 2;
    } else if (VTextAlign == EGUIA_LOWERRIGHT) {
        top = TextArea.getHeight() + size.Height * (line - count);
    }
    const int32_t x = TextArea.UpperLeftCorner.X - ScrollX;
    const int32_t y = TextArea.UpperLeftCorner.Y + top - ScrollY;
    LineRect = core::rect<int32_t>(x + left, y, x + right, y + size.Height);
}

int32_t CGUIEditBox::getLineFromPos(int32_t pos) const {
    if (!multiLineLayout() || LineStarts.empty()) {
        return 0;
    }
    for (size_t line = 0; line < LineStarts.size(); ++line) {
        if (LineStarts[line] > pos) {
            return std::max(static_cast<int32_t>(line) - 1, 0);
        }
    }
    return static_cast<int32_t>(LineStarts.size()) - 1;
}

int32_t CGUIEditBox::getCursorPos(int32_t x, int32_t y) {
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return 0;
    }
    const bool layout = multiLineLayout() && !Lines.empty();
    const int32_t lineCount = layout ? static_cast<int32_t>(Lines.size()) : 1;
    for (int32_t line = 0; line < lineCount; ++line) {
        setTextRect(line);
        // A pointer above the first line or below the last is moved onto that line, so a drag
        // outside the text still finds an index.
        if (line == 0 && y < LineRect.UpperLeftCorner.Y) {
            y = LineRect.UpperLeftCorner.Y;
        }
        if (line == lineCount - 1 && y > LineRect.LowerRightCorner.Y) {
            y = LineRect.LowerRightCorner.Y;
        }
        if (y < LineRect.UpperLeftCorner.Y || y > LineRect.LowerRightCorner.Y) {
            continue;
        }
        const core::stringw& text = layout ? Lines[line] : Caption;
        const int32_t start = layout ? LineStarts[line] : 0;
        const int32_t left = LineRect.UpperLeftCorner.X;
        // The offset into the line is never negative: with left 10, x 25 gives 18 and x 2 gives 0.
        // An answer of -1 is taken as past the text's end.
        const int32_t index = font->getCharacterIndexAt(text.c_str(), std::max(x + 3, left) - left);
        return start + (index == -1 ? static_cast<int32_t>(text.size()) : index);
    }
    return 0;
}

void CGUIEditBox::calculateScrollPos() {
    if (!AutoScroll) {
        return;
    }
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return;
    }
    const int32_t line = multiLineLayout() ? getLineFromPos(Cursor) : 0;
    setTextRect(line);

    if (!WordWrap) {
        const bool useLine = MultiLine && static_cast<size_t>(line) < Lines.size();
        const core::stringw& text = useLine ? Lines[line] : Caption;
        const int32_t column = useLine ? Cursor - LineStarts[line] : Cursor;
        // ScrollX is added back to get the position without scrolling, so the result does not
        // depend on the old scroll. If the area ends at 100 and the room for the cursor at 140,
        // ScrollX becomes 40; once the cursor fits unscrolled it returns to 0.
        const int32_t start =
            LineRect.UpperLeftCorner.X + ScrollX + textWidth(*font, text, static_cast<size_t>(std::max(column, 0)));
        const int32_t end = start + font->getTextDimension(L"_ ").Width;
        if (end > TextArea.LowerRightCorner.X) {
            ScrollX = end - TextArea.LowerRightCorner.X;
        } else if (start < TextArea.UpperLeftCorner.X) {
            ScrollX = start - TextArea.UpperLeftCorner.X;
        } else {
            ScrollX = 0;
        }
    }

    const int32_t bottom = LineRect.LowerRightCorner.Y + ScrollY;
    const int32_t top = LineRect.UpperLeftCorner.Y + ScrollY;
    if (bottom > TextArea.LowerRightCorner.Y) {
        ScrollY = bottom - TextArea.LowerRightCorner.Y;
    } else if (top < TextArea.UpperLeftCorner.Y) {
        ScrollY = top - TextArea.UpperLeftCorner.Y;
    } else {
        ScrollY = 0;
    }
}

} // namespace vantor::gui

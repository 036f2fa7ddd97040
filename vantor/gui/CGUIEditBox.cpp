/*
 * Keeps, paints and saves the settings of a text field, whose Caption appears as one line, as
 * broken lines or as a row of mask characters. Lines and LineStarts hold the broken form, and
 * breakText is called when the caption, font, wrapping or rectangle changes. The cursor and
 * selection are positions in Caption; draw subtracts a line's start to get a place within that
 * line. setTextRect puts one line at a time into the shared LineRect, so its contents last only
 * until the next call.
 */
#include "vantor/gui/CGUIEditBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/ISystemOperator.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"

#include <algorithm>
#include <string>

namespace vantor::gui {

namespace {

// The margin comes off both sides, so with x and y at 4 a 100 by 30 area becomes 92 by 22 around
// the same centre.
void shrink(core::rect<int32_t>& area, int32_t x, int32_t y) {
    area.UpperLeftCorner.X += x;
    area.LowerRightCorner.X -= x;
    area.UpperLeftCorner.Y += y;
    area.LowerRightCorner.Y -= y;
}

} // namespace

CGUIEditBox::CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                         int32_t id, const core::rect<int32_t>& rectangle)
    : IGUIEditBox(EGUIET_EDIT_BOX, environment, parent, id, rectangle), Border(border),
      Operator(environment != nullptr ? environment->getOperator() : nullptr), TextArea(rectangle) {
    Caption = text != nullptr ? text : L"";
    setTabStop(true);
    setTabOrder(-1);
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (Border && skin != nullptr) {
        // A skin distance of 3 gives a margin of 4. draw takes off the same margins, so the two
        // places must change together. This precedes breakText so that the layout starts from the
        // inner area.
        shrink(TextArea, skin->getSize(EGDS_TEXT_DISTANCE_X) + 1, skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1);
    }
    breakText();
    calculateScrollPos();
}

CGUIEditBox::~CGUIEditBox() = default;

void CGUIEditBox::setOverrideFont(const Ptr<IGUIFont>& font) {
    OverrideFont = font;
    breakText();
}

void CGUIEditBox::setOverrideColor(video::SColor color) {
    OverrideColor = color;
    OverrideColorEnabled = true;
}

void CGUIEditBox::setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) {
    HTextAlign = horizontal;
    VTextAlign = vertical;
}

void CGUIEditBox::setWordWrap(bool enable) {
    WordWrap = enable;
    breakText();
}

// Masking switches multi-line and word wrap off, and ending it does not bring them back. The mask
// character is stored only when masking is switched on.
void CGUIEditBox::setPasswordBox(bool passwordBox, wchar_t passwordChar) {
    PasswordBox = passwordBox;
    if (PasswordBox) {
        PasswordChar = passwordChar;
        setMultiLine(false);
        setWordWrap(false);
        // draw rebuilds the mask only when its length differs from Caption, so without this a new
        // mask character would not show. It comes last because setWordWrap calls breakText, which
        // may fill Lines again.
        Lines.clear();
    }
}

core::dimension2d<int32_t> CGUIEditBox::getTextDimension() {
    setTextRect(0);
    core::rect<int32_t> all = LineRect;
    for (size_t line = 1; line < Lines.size(); ++line) {
        setTextRect(static_cast<int32_t>(line));
        all.UpperLeftCorner.X = std::min(all.UpperLeftCorner.X, LineRect.UpperLeftCorner.X);
        all.UpperLeftCorner.Y = std::min(all.UpperLeftCorner.Y, LineRect.UpperLeftCorner.Y);
        all.LowerRightCorner.X = std::max(all.LowerRightCorner.X, LineRect.LowerRightCorner.X);
        all.LowerRightCorner.Y = std::max(all.LowerRightCorner.Y, LineRect.LowerRightCorner.Y);
    }
    return {all.getWidth(), all.getHeight()};
}

// Zero means no limit. A limit of 4 cuts "abcdef" to "abcd" at once.
void CGUIEditBox::setMaxChars(uint32_t max) {
    MaxChars = max;
    if (MaxChars > 0 && Caption.size() > MaxChars) {
        Caption.resize(MaxChars);
    }
}

void CGUIEditBox::setCaption(const wchar_t* text) {
    Caption = text != nullptr ? text : L"";
    // The old positions could lie past the end of the new text, so they are reset before the lines
    // are broken again.
    Cursor = 0;
    ScrollX = 0;
    clearSelection();
    breakText();
}

// The base call comes first, because wrapping has to work with the new width.
void CGUIEditBox::updateAbsoluteRect() {
    IGUIElement::updateAbsoluteRect();
    breakText();
}

void CGUIEditBox::draw() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (!Visible || skin == nullptr) {
        return;
    }
    const bool focus = Environment->hasFocus(this);
    // The area starts again from AbsoluteRect on each draw; shrinking the previous value would
    // make it narrower every time.
    TextArea = AbsoluteRect;
    if (Border) {
        skin->drawSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, TextArea, &ClipRect);
        shrink(TextArea, skin->getSize(EGDS_TEXT_DISTANCE_X) + 1, skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1);
    }
    const core::rect<int32_t> clip = intersectRects(TextArea, ClipRect);

    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        IGUIElement::draw();
        return;
    }
    // Line breaks depend on character widths, so they are renewed for a changed font before Lines
    // is read below.
    if (font != LayoutFont) {
        breakText();
    }

    const bool lines = !PasswordBox && multiLineLayout() && !Lines.empty();
    const int32_t from = std::min(SelectionStart, SelectionEnd);
    const int32_t to = std::max(SelectionStart, SelectionEnd);
    const int32_t firstMarked = lines ? getLineFromPos(from) : 0;
    const int32_t markedCount = lines ? getLineFromPos(to) - firstMarked + 1 : 1;
    const int32_t lineCount = lines ? static_cast<int32_t>(Lines.size()) : 1;

    // The return type is a reference because lastText keeps the address after the loop; a copy
    // would be gone by then. The mask is as long as Caption, so cursor and selection positions fit
    // both.
    const auto lineText = [&](int32_t line) -> const core::stringw& {
        if (PasswordBox) {
            if (Lines.size() != 1) {
                Lines.assign(1, core::stringw());
            }
            if (Lines[0].size() != Caption.size()) {
                Lines[0].assign(Caption.size(), PasswordChar);
            }
            return Lines[0];
        }
        return lines ? Lines[line] : Caption;
    };
    const auto lineStart = [&](int32_t line) { return lines ? LineStarts[line] : 0; };

    const core::stringw* lastText = &Caption;
    int32_t lastStart = 0;
    if (!Caption.empty()) {
        // Grey for a disabled field goes through the override pair, which the text drawing below
        // reads. The caller's values are saved and put back, so painting does not change the
        // setting.
        const bool savedEnabled = OverrideColorEnabled;
        const video::SColor savedColor = OverrideColor;
        if (!OverrideColorEnabled && !isEnabled()) {
            OverrideColorEnabled = true;
            OverrideColor = skin->getColor(EGDC_GRAY_TEXT);
        }
        for (int32_t line = 0; line < lineCount; ++line) {
            setTextRect(line);
            const core::stringw& text = lineText(line);
            const int32_t start = PasswordBox ? 0 : lineStart(line);
            lastText = &text;
            lastStart = start;
            font->draw(text.c_str(), LineRect, OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT),
                       false, true, &clip);

            if (!focus || from == to || line < firstMarked || line >= firstMarked + markedCount) {
                continue;
            }
            // Only the first marked line is indented and only the last is cut short; lines between
            // are marked across their full width. For "hello " and "world" with 3 to 8 selected,
            // the bar starts after "hel" and ends after "wo".
            const int32_t leftOffset =
                line == firstMarked ? textWidth(*font, text, static_cast<size_t>(std::max(from - start, 0))) : 0;
            const int32_t rightOffset = line == firstMarked + markedCount - 1
                                            ? textWidth(*font, text, static_cast<size_t>(std::max(to - start, 0)))
                                            : font->getTextDimension(text.c_str()).Width;
            const int32_t left = LineRect.UpperLeftCorner.X;
            LineRect.UpperLeftCorner.X = left + leftOffset;
            LineRect.LowerRightCorner.X = left + rightOffset;
            // The bar covers text that was just drawn, so the marked part is drawn once more on
            // top of it.
            skin->drawFilledRect(this, skin->getColor(EGDC_HIGH_LIGHT), LineRect, &clip);
            // Clamping turns positions outside this line into its ends: on a line "world" starting
            // at 6, a selection from 3 to 8 gives -3 and 2, which become 0 and 2, so "wo" is
            // drawn.
            const size_t markFrom = static_cast<size_t>(std::clamp(from - start, 0, static_cast<int32_t>(text.size())));
            const size_t markTo = static_cast<size_t>(std::clamp(to - start, 0, static_cast<int32_t>(text.size())));
            const core::stringw marked =
                text.substr(markFrom, line == firstMarked + markedCount - 1 ? markTo - std::min(markFrom, markTo)
                                                                            : core::stringw::npos);
            if (!marked.empty()) {
                font->draw(marked.c_str(), LineRect,
                           OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT), false, true,
                           &clip);
            }
        }
        OverrideColorEnabled = savedEnabled;
        OverrideColor = savedColor;
    }

    // The cursor, shown for the first part of each blink period.
    int32_t cursorLine = 0;
    // The cursor can be on another line than the one drawn last. A masked field skips this and
    // keeps the mask in lastText, so the cursor is measured in mask characters.
    if (multiLineLayout() && !Lines.empty() && !PasswordBox) {
        cursorLine = getLineFromPos(Cursor);
        lastText = &Lines[cursorLine];
        lastStart = LineStarts[cursorLine];
    }
    // The subtraction is unsigned, so the elapsed time stays right when the timer wraps past its
    // maximum.
    const uint32_t sinceBlink = os::Timer::getTime() - BlinkStart;
    if (focus && sinceBlink % kBlinkPeriodMs < kBlinkShownMs) {
        const int32_t x = textWidth(*font, *lastText, static_cast<size_t>(std::max(Cursor - lastStart, 0)));
        // The line is placed afresh because the selection bar may have narrowed LineRect.
        setTextRect(cursorLine);
        LineRect.UpperLeftCorner.X += x;
        font->draw(L"_", LineRect, OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT), false, true,
                   &clip);
    }
    IGUIElement::draw();
}

void CGUIEditBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addColor("OverrideColor", OverrideColor);
    out->addInt("MaxChars", static_cast<int32_t>(MaxChars));
    out->addBool("WordWrap", WordWrap);
    out->addBool("MultiLine", MultiLine);
    out->addBool("AutoScroll", AutoScroll);
    out->addBool("PasswordBox", PasswordBox);
    // The second element ends the string after its single character.
    const wchar_t passwordChar[2] = {PasswordChar, 0};
    out->addStringW("PasswordChar", passwordChar);
    out->addEnumByIndex("HTextAlign", static_cast<int32_t>(HTextAlign), GetGUIAlignmentNames());
    out->addEnumByIndex("VTextAlign", static_cast<int32_t>(VTextAlign), GetGUIAlignmentNames());
    IGUIElement::serializeAttributes(out, options);
    // This has to follow the base call, so that it replaces any text stored there under the same
    // name.
    if (PasswordBox) {
        // A password is never written out with the layout.
        out->setString("Caption", nullptr);
    }
}

void CGUIEditBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    setOverrideColor(in->getColor("OverrideColor"));
    // setOverrideColor also switches the colour on, so the saved flag has to be applied after it.
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // A negative number becomes 0, which is no limit; cast directly it would turn into a huge one.
    // The base call has already run, so text it loaded is cut here.
    setMaxChars(static_cast<uint32_t>(std::max(in->getInt("MaxChars"), 0)));
    setWordWrap(in->getBool("WordWrap"));
    setMultiLine(in->getBool("MultiLine"));
    setAutoScroll(in->getBool("AutoScroll"));
    const core::stringw passwordChar = in->getStringW("PasswordChar");
    // Coming after word wrap and multi-line, this leaves both off for a masked field, whatever was
    // saved. An empty mask string falls back to an asterisk.
    setPasswordBox(in->getBool("PasswordBox"), passwordChar.empty() ? L'*' : passwordChar[0]);
    setTextAlignment(static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("HTextAlign", GetGUIAlignmentNames())),
                     static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("VTextAlign", GetGUIAlignmentNames())));
}

} // namespace vantor::gui

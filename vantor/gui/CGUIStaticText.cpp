/*
 * Draws a caption with optional background, border, alignment and override font or color, either
 * as one string or as wrapped lines. breakText turns Caption into Lines, which drawing and
 * measuring read only while WordWrap is on. Changes made through this class to caption, rectangle,
 * override font or wrap flag call breakText at once. draw also compares the current font with
 * LayoutFont, which catches a font that was exchanged in the skin.
 */
#include "vantor/gui/CGUIStaticText.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::gui {

CGUIStaticText::CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                               int32_t id, const core::rect<int32_t>& rectangle, bool background)
    : IGUIStaticText(EGUIET_STATIC_TEXT, environment, parent, id, rectangle), Border(border), Background(background) {
    // No layout is needed yet: WordWrap starts out false, and turning it on runs breakText.
    Caption = text != nullptr ? text : L"";
    if (environment != nullptr && environment->getSkin() != nullptr) {
        BackgroundColor = environment->getSkin()->getColor(EGDC_3D_FACE);
    }
}

void CGUIStaticText::setOverrideFont(const Ptr<IGUIFont>& font) {
    if (OverrideFont == font) {
        return;
    }
    OverrideFont = font;
    breakText();
}

void CGUIStaticText::setOverrideColor(video::SColor color) {
    OverrideColor = color;
    // Choosing a color also switches it on; enableOverrideColor(false) goes back to the skin's
    // colors and keeps this one stored.
    OverrideColorEnabled = true;
}

void CGUIStaticText::setBackgroundColor(video::SColor color) {
    BackgroundColor = color;
    // Setting the color turns the background on as well, even after setDrawBackground(false).
    Background = true;
}

void CGUIStaticText::setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) {
    HTextAlign = horizontal;
    VTextAlign = vertical;
}

void CGUIStaticText::setWordWrap(bool enable) {
    WordWrap = enable;
    breakText();
}

void CGUIStaticText::setCaption(const wchar_t* text) {
    IGUIElement::setCaption(text);
    breakText();
}

void CGUIStaticText::updateAbsoluteRect() {
    // The base call must come first, because breakText measures against the element's rectangle.
    IGUIElement::updateAbsoluteRect();
    breakText();
}

Ptr<IGUIFont> CGUIStaticText::currentFont() const {
    if (OverrideFont != nullptr) {
        return OverrideFont;
    }
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    return skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
}

int32_t CGUIStaticText::lineHeight(const IGUIFont& font) {
    return font.getTextDimension(L"A").Height + font.getKerningHeight();
}

int32_t CGUIStaticText::getTextHeight() const {
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return 0;
    }
    const int32_t height = lineHeight(*font);
    // Lines may be left over from an earlier layout when wrapping is off, so the count matters
    // only with WordWrap.
    return WordWrap ? height * static_cast<int32_t>(Lines.size()) : height;
}

int32_t CGUIStaticText::getTextWidth() const {
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return 0;
    }
    if (!WordWrap) {
        return font->getTextDimension(Caption.c_str()).Width;
    }
    int32_t widest = 0;
    for (const core::stringw& line : Lines) {
        widest = std::max(widest, font->getTextDimension(line.c_str()).Width);
    }
    return widest;
}

// Collects letters in word and the blanks or hyphens after it in separators, and settles where a
// word goes only when the next separator or the end of the caption arrives. The separators before
// a word are added together with it, so a blank at which the line breaks is dropped. Without
// wrapping, environment or skin the previous Lines stay untouched; without a font they end up
// empty.
void CGUIStaticText::breakText() {
    if (!WordWrap || Environment == nullptr || Environment->getSkin() == nullptr) {
        return;
    }
    Lines.clear();
    const Ptr<IGUIFont> font = currentFont();
    if (font == nullptr) {
        return;
    }
    // Remembers which font the widths were measured with, so that draw can tell when the layout is
    // out of date.
    LayoutFont = font;
    const auto width = [&font](const core::stringw& text) { return font->getTextDimension(text.c_str()).Width; };
    // Leaves 6 units of the width unused: a 100 wide element has 94, and the text must stay below
    // that.
    const int32_t available = RelativeRect.getWidth() - 6;

    core::stringw line;
    core::stringw word;
    core::stringw separators;
    int32_t length = 0;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        wchar_t c = Caption[i];
        bool lineBreak = false;
        if (c == L'\r') {
            // "\r\n" breaks once: the line feed leaves the caption.
            if (i + 1 < Caption.size() && Caption[i + 1] == L'\n') {
                Caption.erase(i + 1, 1);
            }
            c = L' ';
            lineBreak = true;
        } else if (c == L'\n') {
            c = L' ';
            lineBreak = true;
        }
        // Worked out after the possible erase above, so in a caption ending in "\r\n" the carriage
        // return counts as the last character.
        const bool last = i + 1 == Caption.size();
        // The last character always goes on to the code below, even when it is a letter, so that
        // the final word is measured too.
        if (c != L'\0' && c != L' ' && c != L'-' && !last) {
            word += c;
            continue;
        }
        if (!word.empty() || last) {
            const int32_t separatorWidth = width(separators);
            // The last character is not yet part of word, so its width is added here. In "a b" the
            // "b" is measured this way, then passes through separators and joins the line after
            // the loop.
            const int32_t wordWidth = width(word) + (last ? width(core::stringw(1, c)) : 0);
            if (separatorWidth + length + wordWidth < available) {
                line += separators;
                line += word;
                length += separatorWidth + wordWidth;
            } else {
                // A hyphen stays at the end of the line it broke.
                if (separators == L"-") {
                    line += separators;
                }
                Lines.push_back(line);
                line = word;
                length = wordWidth;
            }
            word.clear();
            separators.clear();
        }
        separators += c;
        // A forced break closes the line whatever its width, and the next one starts from zero.
        if (lineBreak) {
            line += separators;
            line += word;
            Lines.push_back(line);
            line.clear();
            word.clear();
            separators.clear();
            length = 0;
        }
    }
    // The remainder becomes the final line, so an empty caption gives one empty line and a caption
    // ending in a line break gets an empty line at its end.
    line += separators;
    line += word;
    Lines.push_back(line);
}

void CGUIStaticText::draw() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (!Visible || skin == nullptr) {
        return;
    }
    video::IVideoDriver* driver = Environment->getDriver();
    core::rect<int32_t> frame = AbsoluteRect;
    // Drawn before border and text, since later drawing covers earlier.
    if (Background && driver != nullptr) {
        driver->draw2DRectangle(BackgroundColor, frame, &ClipRect);
    }
    if (Border) {
        skin->drawSunkenPane(this, video::SColor(0), true, false, frame, &ClipRect);
        // Moves only the left edge, and only with a border, to keep text that starts there off the
        // frame.
        frame.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
    }
    const Ptr<IGUIFont> font = currentFont();
    if (!Caption.empty() && font != nullptr) {
        const video::SColor color =
            OverrideColorEnabled ? OverrideColor : skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
        const bool hcenter = HTextAlign == EGUIA_CENTER;
        if (!WordWrap) {
            if (VTextAlign == EGUIA_LOWERRIGHT) {
                // Only the upper-left corner is moved for lower or right alignment, so the text
                // ends at the frame's far edge; centering is left to the font through the two
                // flags.
                frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - lineHeight(*font);
            }
            if (HTextAlign == EGUIA_LOWERRIGHT) {
                frame.UpperLeftCorner.X = frame.LowerRightCorner.X - font->getTextDimension(Caption.c_str()).Width;
            }
            font->draw(Caption.c_str(), frame, color, hcenter, VTextAlign == EGUIA_CENTER, &ClipRect);
        } else {
            // LayoutFont starts as null, so this also makes the first layout if wrapping was
            // turned on while no font was available.
            if (font != LayoutFont) {
                breakText();
            }
            const int32_t height = lineHeight(*font);
            const int32_t count = static_cast<int32_t>(Lines.size());
            // Spacing lies only between lines: 3 lines of 12 with spacing 2 take 40.
            const int32_t total = height * count + font->getSpacing() * (count - 1);
            core::rect<int32_t> r = frame;
            if (VTextAlign == EGUIA_LOWERRIGHT) {
                r.UpperLeftCorner.Y = r.LowerRightCorner.Y - total;
            } else if (VTextAlign == EGUIA_CENTER) {
                // In a frame from 10 to 110 a block 40 high starts at 60 - 20 = 40.
                r.UpperLeftCorner.Y = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2 - total / 2;
            }
            for (const core::stringw& line : Lines) {
                if (HTextAlign == EGUIA_LOWERRIGHT) {
                    // Each line is placed from the frame's right edge by its own width; r still
                    // holds the previous line's left edge.
                    r.UpperLeftCorner.X = frame.LowerRightCorner.X - font->getTextDimension(line.c_str()).Width;
                }
                // Vertical centering is off here because the block as a whole was already placed
                // above.
                font->draw(line.c_str(), r, color, hcenter, false, &ClipRect);
                // Top and bottom move together, so the rectangle keeps its height from line to
                // line.
                r.UpperLeftCorner.Y += height + font->getSpacing();
                r.LowerRightCorner.Y += height + font->getSpacing();
            }
        }
    }
    // The base class draws last and is reached even with an empty caption or no font.
    IGUIElement::draw();
}

void CGUIStaticText::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Border", Border);
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addBool("WordWrap", WordWrap);
    out->addBool("Background", Background);
    out->addColor("OverrideColor", OverrideColor);
    out->addEnumByIndex("HTextAlign", static_cast<int32_t>(HTextAlign), GetGUIAlignmentNames());
    out->addEnumByIndex("VTextAlign", static_cast<int32_t>(VTextAlign), GetGUIAlignmentNames());
}

void CGUIStaticText::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    Border = in->getBool("Border");
    // Assigned directly, because setOverrideColor would turn the override on; the stored flag
    // decides that on the next line.
    OverrideColor = in->getColor("OverrideColor");
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // Goes through the setter so that a restored flag also lays out the lines, after the base
    // class has read its own attributes.
    setWordWrap(in->getBool("WordWrap"));
    Background = in->getBool("Background");
    // A missing name reads as -1, which lays out as upperLeft.
    setTextAlignment(static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("HTextAlign", GetGUIAlignmentNames())),
                     static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("VTextAlign", GetGUIAlignmentNames())));
}

} // namespace vantor::gui

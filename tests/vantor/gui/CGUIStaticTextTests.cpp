/*
 * Checks how a static text breaks into lines, where its glyphs land and in which colour, how it is
 * stored as attributes, and how the environment shows one as a tool tip. Texts are created through
 * a test environment with a recording driver; line contents are read from the concrete class and
 * positions from the recorded glyph draws. Expected glyph positions are worked out from the
 * measured cell width and line height instead of fixed glyph sizes.
 */
#include "vantor/gui/CGUIStaticText.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using vantor::core::stringw;
using vantor::video::SColor;
using namespace vantor::gui;
using tests::Recording2DDriver;

// The built-in font is monospaced: every character is one cell wide, so widths count characters.
class CGUIStaticTextTest : public ::testing::Test {
protected:
    CGUIStaticTextTest() {
        font = gui.environment->getBuiltInFont();
        cell = font->getTextDimension(L"A").Width;
    }
    // A word-wrapped text whose lines may hold `characters` cells.
    Ptr<IGUIStaticText> wrapped(const wchar_t* text, int32_t characters) {
        // The six pixels are added to the whole cells; expected positions that depend on the box
        // width have to include them.
        return gui.environment->addStaticText(text, {0, 0, 6 + characters * cell, 100}, false, true);
    }
    static std::vector<std::wstring> linesOf(const IGUIStaticText& text) {
        std::vector<std::wstring> lines;
        for (const stringw& line : static_cast<const CGUIStaticText&>(text).getLines()) {
            lines.emplace_back(line.c_str());
        }
        return lines;
    }
    std::vector<Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }
    // The glyph rectangles drawn (those with a source in the font's page), in order.
    std::vector<Recording2DDriver::SDraw> glyphs() {
        std::vector<Recording2DDriver::SDraw> out;
        for (const auto& draw : draws()) {
            // Plain fills such as the background have an empty source rectangle, which is what
            // separates them from glyphs.
            if (draw.source.getWidth() > 0) {
                out.push_back(draw);
            }
        }
        return out;
    }

    tests::gui::GUITestEnvironment gui;
    Ptr<IGUIFont> font;
    int32_t cell = 0;
};

TEST_F(CGUIStaticTextTest, WordWrapBreaksAtBlanksHyphensAndLineBreaks) {
    struct Case {
        const char* what;
        const wchar_t* text;
        int32_t characters;
        std::vector<std::wstring> lines;
    };
    // Words too long for the width are not split: one cell of room moves even the first word down,
    // leaving an empty line above it. A hyphen is a possible break that stays with the part before
    // it, while blanks at a break vanish. A line break in the text leaves a blank at the end of
    // its line, so "ab" is expected as "ab ".
    const Case cases[] = {
        {"narrower than every word", L"ab cd ef", 1, {L"", L"ab", L"cd", L"ef"}},
        {"a hyphen stays at the end of its line", L"well-known", 6, {L"well-", L"known"}},
        {"a fitting hyphenated word stays whole", L"well-known", 20, {L"well-known"}},
        {"blanks inside a line stay", L"ab  cd", 20, {L"ab  cd"}},
        {"separators before a moved word go", L"ab  cd", 4, {L"ab", L"cd"}},
        {"a closing line feed adds a line", L"ab\n", 20, {L"ab ", L""}},
        {"a line feed breaks", L"ab\ncd", 20, {L"ab ", L"cd"}},
        {"carriage return and line feed break once", L"ab\r\ncd", 20, {L"ab ", L"cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr<IGUIStaticText> text = wrapped(c.text, c.characters);
        EXPECT_EQ(linesOf(*text), c.lines);
        EXPECT_EQ(text->getTextHeight(), font->getTextDimension(L"A").Height * static_cast<int32_t>(c.lines.size()));
    }
    // Breaking the text edits the caption itself: the line feed of a pair is removed, so a caption
    // read back can be shorter than the one given.
    EXPECT_STREQ(wrapped(L"ab\r\ncd", 20)->getCaption(), L"ab\rcd") << "the folded line feed leaves the caption";
}

TEST_F(CGUIStaticTextTest, LinesFollowTheTextTheWidthAndTheFlag) {
    const Ptr<IGUIStaticText> text = wrapped(L"one two", 20);
    EXPECT_EQ(linesOf(*text).size(), 1u);
    EXPECT_EQ(text->getTextWidth(), 7 * cell);
    // Resizing alone breaks the text anew. In four cells "one" fits but "one two" needs seven, and
    // the width reported is then that of the longest line, three.
    text->setRelativeRect({0, 0, 6 + 4 * cell, 100});
    EXPECT_EQ(linesOf(*text), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(text->getTextWidth(), 3 * cell);
    // Five characters in four cells: "a b" takes three and "c" moves down.
    text->setCaption(L"a b c");
    EXPECT_EQ(linesOf(*text), (std::vector<std::wstring>{L"a b", L"c"}));

    text->setWordWrap(false);
    EXPECT_EQ(text->getTextHeight(), font->getTextDimension(L"A").Height);
    EXPECT_EQ(text->getTextWidth(), 5 * cell);
    const Ptr<IGUIStaticText> noWrap = gui.environment->addStaticText(L"a\nb", {0, 0, 100, 100}, false, false);
    EXPECT_TRUE(linesOf(*noWrap).empty()) << "a line feed does not break a text without word wrap";
}

TEST_F(CGUIStaticTextTest, DrawsBackgroundBorderThenTheTextInTheSkinsColours) {
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    const Ptr<IGUIStaticText> text =
        gui.environment->addStaticText(L"Hi", {10, 20, 110, 60}, true, false, nullptr, -1, true);
    text->setBackgroundColor(SColor(0x11223344));
    draws().clear();
    text->draw();
    ASSERT_FALSE(draws().empty());
    EXPECT_EQ(draws().front().kind, Recording2DDriver::kFill);
    EXPECT_EQ(draws().front().colors[0].color, 0x11223344u);
    EXPECT_EQ(draws().front().destination, rect<float>(10, 20, 110, 60));
    auto letters = glyphs();
    ASSERT_EQ(letters.size(), 2u);
    const float left = 10.0f + static_cast<float>(skin->getSize(EGDS_TEXT_DISTANCE_X));
    EXPECT_EQ(letters[0].destination.UpperLeftCorner.X, left) << "the border moves the text in";
    EXPECT_EQ(letters[1].destination.UpperLeftCorner.X, left + static_cast<float>(cell));
    EXPECT_EQ(letters[0].colors[0], skin->getColor(EGDC_BUTTON_TEXT));

    struct Case {
        const char* what;
        E_GUI_ALIGNMENT horizontal;
        E_GUI_ALIGNMENT vertical;
        bool enabled;
        float x;
        float y;
        SColor color;
    };
    const int32_t height = font->getTextDimension(L"A").Height;
    // The box runs from 10, 20 to 110, 60, so lower-right alignment puts the first of two letters
    // at 110 - 2 * cell and the top at 60 - height. With the border off, upper left is the box
    // corner itself, without the skin's inset. An alignment value outside the enumeration must
    // still give a usable position.
    const Case cases[] = {
        {"upperLeft, disabled", EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, false, 10, 20, skin->getColor(EGDC_GRAY_TEXT)},
        {"lowerRight", EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, true, static_cast<float>(110 - 2 * cell),
         static_cast<float>(60 - height), skin->getColor(EGDC_BUTTON_TEXT)},
        {"an alignment past the names lays out as upperLeft", static_cast<E_GUI_ALIGNMENT>(-1),
         static_cast<E_GUI_ALIGNMENT>(-1), true, 10, 20, skin->getColor(EGDC_BUTTON_TEXT)},
    };
    text->setDrawBorder(false);
    text->setDrawBackground(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text->setTextAlignment(c.horizontal, c.vertical);
        text->setEnabled(c.enabled);
        draws().clear();
        text->draw();
        letters = glyphs();
        ASSERT_EQ(letters.size(), 2u);
        EXPECT_EQ(letters[0].destination.UpperLeftCorner.X, c.x);
        EXPECT_EQ(letters[0].destination.UpperLeftCorner.Y, c.y);
        EXPECT_EQ(letters[0].colors[0], c.color);
    }

    gui.environment->setSkin(nullptr);
    draws().clear();
    text->draw();
    EXPECT_TRUE(draws().empty()) << "nothing without a skin";
}

TEST_F(CGUIStaticTextTest, WrappedLinesStackAndCentre) {
    const Ptr<IGUIStaticText> text = wrapped(L"ab cd", 3);
    text->setTextAlignment(EGUIA_CENTER, EGUIA_CENTER);
    // Setting the colour is enough to draw with it; no separate enabling call is made.
    text->setOverrideColor(SColor(9, 8, 7, 6));
    draws().clear();
    text->draw();
    const auto letters = glyphs();
    ASSERT_EQ(letters.size(), 4u);
    const int32_t height = font->getTextDimension(L"A").Height;
    const float top = static_cast<float>(50 - height); // two lines centred in a 100-pixel box
    // The box is 6 + 3 * cell wide and each line two cells; the halving is done in whole pixels
    // before the conversion to float.
    const float left = static_cast<float>((6 + 3 * cell - 2 * cell) / 2);
    EXPECT_EQ(letters[0].destination.UpperLeftCorner, vantor::core::vector2d<float>(left, top));
    EXPECT_EQ(letters[2].destination.UpperLeftCorner,
              vantor::core::vector2d<float>(left, top + static_cast<float>(height)));
    EXPECT_EQ(letters[0].colors[0], SColor(9, 8, 7, 6));
}

TEST_F(CGUIStaticTextTest, AttributesRoundTripWithoutTheBackgroundColour) {
    const Ptr<IGUIStaticText> source = gui.environment->addStaticText(L"x", {0, 0, 50, 20}, true, false);
    source->setOverrideColor(SColor(1, 2, 3, 4));
    // The colour is set first and then switched off, so the stored colour and its flag are tested
    // apart.
    source->enableOverrideColor(false);
    source->setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_CENTER);
    source->setBackgroundColor(SColor(5, 6, 7, 8));
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    source->serializeAttributes(attributes.get(), nullptr);
    const char* const names[] = {"Border",        "OverrideColorEnabled", "WordWrap",  "Background",
                                 "OverrideColor", "HTextAlign",           "VTextAlign"};
    // The seven attributes listed are the last ones written, so they are found by counting back
    // from the end.
    const int32_t first = attributes->getCount() - 7;
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(attributes->getNameAt(first + i), names[i]);
    }

    // Starts with border, word wrap and size unlike the source's, so matching values can only come
    // from reading the attributes.
    const Ptr<IGUIStaticText> copy = gui.environment->addStaticText(L"", {0, 0, 1, 1}, false, true);
    copy->deserializeAttributes(attributes.get(), nullptr);
    const Ptr<vantor::io::CAttributes> again = new vantor::io::CAttributes;
    copy->serializeAttributes(again.get(), nullptr);
    for (int32_t i = 0; i < attributes->getCount(); ++i) {
        EXPECT_EQ(again->getStringAt(i), attributes->getStringAt(i)) << attributes->getNameAt(i);
    }
    EXPECT_EQ(copy->getOverrideColor(), SColor(1, 2, 3, 4));
    EXPECT_FALSE(copy->isOverrideColorEnabled());
}

TEST_F(CGUIStaticTextTest, ToolTipsAppearAfterTheRestAndStayOnTheScreen) {
    struct Case {
        const char* what;
        int16_t x;
        uint32_t rested;
        bool shown;
    };
    const Case cases[] = {
        {"too early", 40, 999, false},
        {"after a second", 40, 1000, true},
        {"near the right edge", 250, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment for each case keeps a tip or hover time from the case before out of
        // this one.
        tests::gui::GUITestEnvironment local;
        tests::gui::RecordingElement* element = local.add({0, 100, 256, 200});
        element->setToolTip(L"Tip text");
        // The clock is fixed before the pointer moves, so the rest is measured from 5000:
        // postRender at 5999 is too early, and at 6000 the tip appears.
        vantor::os::Timer::setTime(5000);
        bkf::CoreEvent::DataType move = tests::gui::pointerEvent(bkf::CoreEvent::IET_MOUSE_MOVED, c.x, 150);
        local.environment->OnEvent(move);
        local.environment->postRender(5000 + c.rested);
        // A new tip is the last child of the environment; while there is none, the last child is
        // some other element and its type differs.
        const Ptr<IGUIElement> tip = local.environment->getChildren().back();
        ASSERT_EQ(tip->getType() == EGUIET_STATIC_TEXT, c.shown);
        if (!c.shown) {
            continue;
        }
        EXPECT_TRUE(tip->isSubElement());
        EXPECT_STREQ(tip->getCaption(), L"Tip text");
        const rect<int32_t> area = tip->getAbsolutePosition();
        EXPECT_LE(area.LowerRightCorner.X, 256);
        EXPECT_LT(area.UpperLeftCorner.Y, 150) << "above the pointer";
        // The screen is 256 wide. At 250 the tip would run past it and is moved left to end at
        // 256; at 40 it has room and starts at the pointer's x.
        if (c.x == 250) {
            EXPECT_EQ(area.LowerRightCorner.X, 256) << "shifted left onto the screen";
        } else {
            EXPECT_EQ(area.UpperLeftCorner.X, c.x);
        }
    }
}

} // namespace

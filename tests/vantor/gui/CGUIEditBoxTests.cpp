/*
 * Tests a text input box by feeding it key and pointer events and reading back its caption,
 * cursor, selection, clipboard and draw calls. Keys go straight to the box, so editing needs no
 * focus, while the pointer test goes through the environment, which also moves the focus. Drawing
 * is judged from a recording driver whose list keeps growing, so a test clears it before a draw it
 * wants to inspect. The clock is set by hand, because the cursor's visibility depends on the time
 * since the last edit.
 */
#include "vantor/gui/CGUIEditBox.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/CSystemInfo.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using vantor::video::SColor;
using namespace vantor::gui;

constexpr uint32_t kCtrl = CGUIEditBox::kControlBit;
constexpr uint32_t kShift = CGUIEditBox::kShiftBit;

// One key press: the key code, the modifier bits and the typed character.
struct SKey {
    int32_t key;
    uint32_t modifiers = 0;
    wchar_t typed = 0;
};
// A letter typed without modifiers, with its key code (A is 10).
SKey letter(wchar_t c) {
    // Holds for a to z only, where the key codes run in step with the letters: b gives 10 + 1 =
    // 11.
    return {10 + (c - L'a'), 0, c};
}
SKey right(uint32_t modifiers = 0) {
    return {CGUIEditBox::kRightKey, modifiers};
}

class CGUIEditBoxTest : public ::testing::Test {
protected:
    CGUIEditBoxTest() : clipboard(new vantor::CSystemInfo("")), gui(clipboard), parent(gui.add({0, 0, 200, 200})) {}
    // The timer is static and outlives a test, so a time set in one would shift the cursor's
    // blinking in the next.
    ~CGUIEditBoxTest() override { vantor::os::Timer::setTime(0); }

    Ptr<CGUIEditBox> addBox(const wchar_t* text, const rect<int32_t>& r = {10, 10, 150, 40}) {
        return static_cast<CGUIEditBox*>(gui.environment->addEditBox(text, r, true, parent).get());
    }
    // Bypasses the environment, so the box reacts without having the focus. The key code and the
    // typed character travel in the same event, the character in the index field.
    static void press(IGUIElement& box, const std::vector<SKey>& keys) {
        for (const SKey& key : keys) {
            CoreEvent::DataType event = tests::gui::keyEvent(CoreEvent::IET_KEY_PRESSED, key.key, key.modifiers);
            event.payload.input.index = static_cast<int32_t>(key.typed);
            box.OnEvent(event);
        }
    }
    int count(int32_t kind) const {
        int n = 0;
        for (const int32_t seen : parent->kinds()) {
            n += seen == kind ? 1 : 0;
        }
        return n;
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }
    // Keeps the draws with a source rectangle of some width, which sets letters and the cursor
    // apart from plain fills. Equal characters have equal source rectangles, so two results can be
    // compared as text, wherever the boxes stand.
    std::vector<rect<int>> glyphs() {
        std::vector<rect<int>> out;
        for (const auto& draw : draws()) {
            if (draw.source.getWidth() > 0) {
                out.push_back(draw.source);
            }
        }
        return out;
    }
    bool drawnIn(SColor color) {
        for (const auto& draw : draws()) {
            if (draw.colors[0] == color) {
                return true;
            }
        }
        return false;
    }

    // Declared before gui because the constructor hands it to the environment, and parent follows
    // gui because it comes out of gui.add.
    Ptr<vantor::CSystemInfo> clipboard;
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIEditBoxTest, KeysEditTheTextMoveTheCursorAndUseTheClipboard) {
    constexpr int32_t kReturn = CGUIEditBox::kReturnKey;
    const SKey selectAll{CGUIEditBox::kKeyA, kCtrl};
    const SKey copy{CGUIEditBox::kKeyC, kCtrl};
    const SKey cut{CGUIEditBox::kKeyX, kCtrl};
    const SKey paste{CGUIEditBox::kKeyV, kCtrl};
    struct Case {
        const char* what;
        const wchar_t* text;
        std::vector<SKey> keys;
        const wchar_t* expected;
        int32_t cursor;
        int32_t selectionStart;
        int32_t selectionEnd;
        uint32_t maxChars = 0;
        bool multiLine = false;
        const char* clipboardAfter = "before";
        int enterEvents = 0;
    };
    // Each case starts with the cursor at 0 and runs its keys in order. Two plain steps right and
    // two with Shift put the cursor at 4 and the selection at 2 to 4, since the first shifted step
    // fixes the start. In the paste past MaxChars one of three characters is selected, and
    // replacing it with two would give 3 - 1 + 2 = 4, over the limit of 3, so the text stays whole
    // and only the selection is dropped.
    const Case cases[] = {
        {"typed at the cursor", L"ac", {right(), letter(L'b')}, L"abc", 2, 0, 0},
        {"MaxChars full, typed", L"abc", {letter(L'd')}, L"abc", 0, 0, 0, 3},
        {"Shift+right twice from 2", L"abcdef", {right(), right(), right(kShift), right(kShift)}, L"abcdef", 4, 2, 4},
        {"then right", L"abcdef", {right(), right(), right(kShift), right(kShift), right()}, L"abcdef", 5, 0, 0},
        {"Shift+left at the start", L"ab", {{CGUIEditBox::kLeftKey, kShift}}, L"ab", 0, 0, 0},
        {"Ctrl+Shift+End from 2",
         L"abcdef",
         {right(), right(), {CGUIEditBox::kEndKey, kCtrl | kShift}},
         L"abcdef",
         6,
         2,
         6},
        {"Ctrl+Shift+Home from 2",
         L"abcdef",
         {right(), right(), {CGUIEditBox::kHomeKey, kCtrl | kShift}},
         L"abcdef",
         0,
         0,
         2},
        {"Shift+End from 1", L"abc", {right(), {CGUIEditBox::kEndKey, kShift}}, L"abc", 3, 1, 3},
        {"Backspace at 0", L"abc", {{CGUIEditBox::kBackspaceKey}}, L"abc", 0, 0, 0},
        {"Backspace at 2", L"abc", {right(), right(), {CGUIEditBox::kBackspaceKey}}, L"ac", 1, 0, 0},
        {"Delete at the end", L"ab", {right(), right(), {CGUIEditBox::kDeleteKey}}, L"ab", 2, 0, 0},
        {"Delete of a selection",
         L"abcd",
         {right(), right(kShift), right(kShift), {CGUIEditBox::kDeleteKey}},
         L"ad",
         1,
         0,
         0},
        {"typed over all", L"abc", {selectAll, letter(L'z')}, L"z", 1, 0, 0},
        {"Return single-line", L"ab", {right(), {kReturn}}, L"ab", 1, 0, 0, 0, false, "before", 1},
        {"Return multi-line", L"ab", {right(), {kReturn}}, L"a\nb", 2, 0, 0, 0, true},
        {"Ctrl+V with xy", L"abc", {right(), paste}, L"axybc", 3, 0, 0, 0, false, "xy"},
        {"Ctrl+V over a selection", L"abc", {right(), right(kShift), paste}, L"axyc", 3, 0, 0, 0, false, "xy"},
        {"Ctrl+V past MaxChars", L"abc", {right(kShift), paste}, L"abc", 1, 0, 0, 3, false, "xy"},
        {"Ctrl+C of a selection",
         L"abcd",
         {right(), right(kShift), right(kShift), copy},
         L"abcd",
         3,
         1,
         3,
         0,
         false,
         "bc"},
        {"Ctrl+C without a selection", L"abcd", {right(), copy}, L"abcd", 1, 0, 0, 0, false, "before"},
        {"Ctrl+X of a selection",
         L"abcd",
         {right(), right(kShift), right(kShift), cut},
         L"ad",
         1,
         0,
         0,
         0,
         false,
         "bc"},
        {"arrow keys between 40 and 53 are not typed", L"ab", {{45, 0, L'q'}}, L"ab", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the parent, so events left from an earlier one would be counted in the
        // enter check.
        parent->guiEvents.clear();
        // The label decides the setup: xy is on the clipboard only if the name begins with Ctrl+V,
        // so renaming a paste case changes what it pastes.
        clipboard->copyToClipboard(std::string(c.what).find("Ctrl+V") == 0 ? "xy" : "before");
        const Ptr<CGUIEditBox> box = addBox(c.text);
        box->setMaxChars(c.maxChars);
        box->setMultiLine(c.multiLine);
        press(*box, c.keys);
        EXPECT_EQ(std::wstring(box->getCaption()), c.expected);
        EXPECT_EQ(box->getCursorPosition(), c.cursor);
        EXPECT_EQ(box->getSelectionStart(), c.selectionStart);
        EXPECT_EQ(box->getSelectionEnd(), c.selectionEnd);
        EXPECT_STREQ(clipboard->getTextFromClipboard(), c.clipboardAfter);
        EXPECT_EQ(count(GUI_EVENT_EDITBOX_ENTER), c.enterEvents);
        box->remove();
    }
}

TEST_F(CGUIEditBoxTest, ACharacterLimitCutsTheTextAndADisabledBoxIgnoresKeys) {
    const Ptr<CGUIEditBox> box = addBox(L"abcdef");
    box->setMaxChars(3);
    EXPECT_EQ(std::wstring(box->getCaption()), L"abc");
    EXPECT_EQ(box->getMaxChars(), 3u);
    // Lifting the limit does not bring back the cut letters. It makes sure that the x below is
    // refused because the box is disabled and not because it is full.
    box->setMaxChars(0);
    box->setEnabled(false);
    press(*box, {right(), letter(L'x'), {CGUIEditBox::kBackspaceKey}});
    EXPECT_EQ(std::wstring(box->getCaption()), L"abc");
    EXPECT_EQ(box->getCursorPosition(), 0);
}

TEST_F(CGUIEditBoxTest, MultiLineKeysFollowTheLines) {
    // A line ending in a line feed: End stops before it; the carriage return of "\r\n" stays alone.
    const Ptr<CGUIEditBox> box = addBox(nullptr, {10, 10, 200, 100});
    box->setMultiLine(true);
    // Once the line feed of the pair is dropped, the text has 10 characters and its lines start at
    // 0, 3 and 6.
    box->setCaption(L"ab\r\ncd\nefgh");
    EXPECT_EQ(std::wstring(box->getCaption()), L"ab\rcd\nefgh");
    ASSERT_EQ(box->getLines().size(), 3u);
    press(*box, {{CGUIEditBox::kEndKey}});
    EXPECT_EQ(box->getCursorPosition(), 2) << "before the line break";
    press(*box, {{CGUIEditBox::kDownKey}, {CGUIEditBox::kDownKey}, {CGUIEditBox::kEndKey}});
    EXPECT_EQ(box->getCursorPosition(), 10);
    // The cursor is in column 4, but the line above has room for column 2 at most, and 3 + 2 = 5.
    // The selection keeps its anchor at 10 as the start, so the start may be greater than the end.
    press(*box, {{CGUIEditBox::kUpKey, kShift}});
    EXPECT_EQ(box->getCursorPosition(), 5) << "before the shorter line's trailing separator";
    EXPECT_EQ(box->getSelectionStart(), 10);
    EXPECT_EQ(box->getSelectionEnd(), 5);
    // Home goes to 3, the start of the middle line, and the first Up to 0; the second Up already
    // has no line above it.
    press(*box, {{CGUIEditBox::kHomeKey}, {CGUIEditBox::kUpKey}, {CGUIEditBox::kUpKey}});
    EXPECT_EQ(box->getCursorPosition(), 0);
    press(*box, {{CGUIEditBox::kUpKey}});
    EXPECT_EQ(box->getCursorPosition(), 0) << "up on the first line keeps the cursor";

    // A first word wider than a word-wrapped box leaves the first line empty; up onto it stops at its start.
    const Ptr<CGUIEditBox> narrow = addBox(L"abcdefghij klm", {10, 10, 40, 100});
    narrow->setWordWrap(true);
    ASSERT_GE(narrow->getLines().size(), 2u);
    EXPECT_TRUE(narrow->getLines()[0].empty());
    // The first word sits on the second line, so five steps right put the cursor at 5 there. Going
    // up onto the empty line has to give 0 and not a column that the line lacks.
    press(*narrow, {right(), right(), right(), right(), right(), {CGUIEditBox::kUpKey}});
    EXPECT_EQ(narrow->getCursorPosition(), 0);
}

TEST_F(CGUIEditBoxTest, APasswordBoxMasksItsTextAndNeverLetsItOut) {
    const Ptr<CGUIEditBox> box = addBox(L"abcd");
    box->setPasswordBox(true, L'#');
    clipboard->copyToClipboard("before");
    // Everything is selected first, because a copy without a selection leaves the clipboard alone
    // in an ordinary box too and would prove nothing.
    press(*box, {{CGUIEditBox::kKeyA, kCtrl}, {CGUIEditBox::kKeyC, kCtrl}, {CGUIEditBox::kKeyX, kCtrl}});
    EXPECT_STREQ(clipboard->getTextFromClipboard(), "before");
    EXPECT_EQ(std::wstring(box->getCaption()), L"abcd");

    // A plain box holding four # signs supplies the glyphs to compare with. Neither box has the
    // focus yet, so no cursor glyph gets into the lists.
    const Ptr<CGUIEditBox> mask = addBox(L"####");
    draws().clear();
    mask->draw();
    const std::vector<rect<int>> expected = glyphs();
    ASSERT_EQ(expected.size(), 4u);
    draws().clear();
    box->draw();
    EXPECT_EQ(glyphs(), expected) << "four mask characters";

    // With the focus, the cursor stands after the fourth mask character.
    ASSERT_TRUE(gui.environment->setFocus(box));
    press(*box, {{CGUIEditBox::kEndKey}});
    draws().clear();
    box->draw();
    const auto drawn = draws();
    float last = 0;
    float cursor = 0;
    for (const auto& draw : drawn) {
        if (draw.source.getWidth() > 0) {
            // A glyph other than the mask character is taken for the cursor. If none were drawn,
            // cursor would stay 0 and the check after the loop would fail.
            if (draw.source == expected[0]) {
                last = std::max(last, draw.destination.LowerRightCorner.X);
            } else {
                cursor = draw.destination.UpperLeftCorner.X;
            }
        }
    }
    EXPECT_GE(cursor, last - 1);

    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    box->serializeAttributes(attributes.get(), nullptr);
    // The text is left out of the stored attributes while the mask character and the password
    // setting are kept, so the copy comes back masked and empty.
    EXPECT_FALSE(attributes->contains("Caption"));
    EXPECT_EQ(attributes->getStringW("PasswordChar"), L"#");
    const Ptr<CGUIEditBox> copy = addBox(L"");
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(copy->isPasswordBox());
    EXPECT_EQ(std::wstring(copy->getCaption()), L"");
}

TEST_F(CGUIEditBoxTest, AttributesRoundTrip) {
    const Ptr<CGUIEditBox> box = addBox(L"two words");
    box->setMaxChars(20);
    box->setMultiLine(true);
    box->setWordWrap(true);
    box->setAutoScroll(false);
    box->setOverrideColor(SColor(1, 2, 3, 4));
    // The two alignments differ, so a swap of horizontal and vertical would show.
    box->setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT);
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    box->serializeAttributes(attributes.get(), nullptr);
    EXPECT_STREQ(attributes->getNameAt(0), "OverrideColorEnabled");
    EXPECT_EQ(attributes->getEnum("VTextAlign"), std::string("upperLeft"));
    const Ptr<CGUIEditBox> copy = addBox(nullptr);
    copy->deserializeAttributes(attributes.get(), nullptr);
    const Ptr<vantor::io::CAttributes> again = new vantor::io::CAttributes;
    copy->serializeAttributes(again.get(), nullptr);
    // The counts are compared first because the loop walks the names of the first set and would
    // miss extra ones in the second.
    ASSERT_EQ(again->getCount(), attributes->getCount());
    for (int32_t i = 0; i < attributes->getCount(); ++i) {
        SCOPED_TRACE(attributes->getNameAt(i));
        EXPECT_EQ(again->getStringW(attributes->getNameAt(i)), attributes->getStringW(attributes->getNameAt(i)));
    }
    EXPECT_EQ(std::wstring(copy->getCaption()), L"two words");
    EXPECT_EQ(copy->getMaxChars(), 20u);
    EXPECT_FALSE(copy->isAutoScrollEnabled());

    // Missing values: '*' for an empty mask, -1 alignments laid out as upperLeft.
    attributes->clear();
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_FALSE(copy->isPasswordBox());
}

TEST_F(CGUIEditBoxTest, TheCursorBlinksFromTheLastEdit) {
    const Ptr<CGUIEditBox> box = addBox(L"");
    ASSERT_TRUE(gui.environment->setFocus(box));
    vantor::os::Timer::setTime(1000);
    press(*box, {letter(L'a')});
    struct Case {
        uint32_t time;
        size_t glyphs;
    };
    // Counted from the edit at 1000, the cursor shows for 350 and hides for 350: it is still there
    // at 1349, gone at 1350 and back at 1700. Two glyphs are the letter and the cursor, one is the
    // letter alone.
    const Case cases[] = {{1000, 2}, {1349, 2}, {1350, 1}, {1699, 1}, {1700, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        vantor::os::Timer::setTime(c.time);
        draws().clear();
        box->draw();
        EXPECT_EQ(glyphs().size(), c.glyphs);
    }
    // The time is still 1700, when a focused box shows its cursor, so its absence now comes from
    // the lost focus.
    gui.environment->removeFocus(box);
    draws().clear();
    box->draw();
    EXPECT_EQ(glyphs().size(), 1u) << "no cursor without the focus";
}

TEST_F(CGUIEditBoxTest, DrawsAPaneTheTextTheSelectionAndGrayWhenDisabled) {
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    const Ptr<CGUIEditBox> box = addBox(L"abcd");
    ASSERT_TRUE(gui.environment->setFocus(box));
    press(*box, {right(), right(kShift), right(kShift)});
    // The keys were pressed at time 0, and 400 falls in the hidden span from 350 to 699. A visible
    // cursor would add a seventh glyph to the six counted below.
    vantor::os::Timer::setTime(400); // the cursor hidden
    draws().clear();
    box->draw();
    EXPECT_TRUE(drawnIn(skin->getColor(EGDC_WINDOW)));
    EXPECT_TRUE(drawnIn(skin->getColor(EGDC_BUTTON_TEXT)));
    EXPECT_TRUE(drawnIn(skin->getColor(EGDC_HIGH_LIGHT)));
    EXPECT_TRUE(drawnIn(skin->getColor(EGDC_HIGH_LIGHT_TEXT)));
    EXPECT_EQ(glyphs().size(), 6u) << "four letters, then the two marked ones again";
    // The text sits inside the border's margin.
    const int32_t margin = skin->getSize(EGDS_TEXT_DISTANCE_X) + 1;
    for (const auto& draw : draws()) {
        if (draw.source.getWidth() > 0) {
            EXPECT_GE(draw.destination.UpperLeftCorner.X, static_cast<float>(10 + margin));
        }
    }

    // Removing the focus as well clears the selection, so the text is drawn once, in the disabled
    // colour.
    box->setEnabled(false);
    gui.environment->removeFocus(box);
    draws().clear();
    box->draw();
    EXPECT_TRUE(drawnIn(skin->getColor(EGDC_GRAY_TEXT)));
    EXPECT_FALSE(drawnIn(skin->getColor(EGDC_BUTTON_TEXT)));
}

TEST_F(CGUIEditBoxTest, ThePointerPlacesTheCursorAndDragsASelection) {
    const Ptr<CGUIEditBox> box = addBox(L"abcdef");
    // All the points lie in the box, which spans x 10 to 150: 12 is at the very start of the text
    // and 140 beyond its six letters.
    CoreEvent::DataType down = tests::gui::pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 12, 25);
    CoreEvent::DataType move = tests::gui::pointerEvent(CoreEvent::IET_MOUSE_MOVED, 140, 25);
    CoreEvent::DataType up = tests::gui::pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 140, 25);
    gui.environment->OnEvent(down);
    EXPECT_EQ(gui.environment->getFocus(), box);
    EXPECT_EQ(box->getCursorPosition(), 0);
    gui.environment->OnEvent(move);
    gui.environment->OnEvent(up);
    EXPECT_EQ(box->getCursorPosition(), 6) << "past the text: its end";
    EXPECT_EQ(box->getSelectionStart(), 0);
    EXPECT_EQ(box->getSelectionEnd(), 6);

    gui.environment->removeFocus(box);
    EXPECT_EQ(box->getSelectionEnd(), 0) << "the focus loss clears the selection";
}

TEST_F(CGUIEditBoxTest, TheFactoryMakesEditBoxes) {
    // The element is made from its type name alone, so the type check shows that the name leads to
    // the right class.
    const Ptr<IGUIElement> made = gui.environment->addElement("editBox", parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), EGUIET_EDIT_BOX);
}

} // namespace

/*
 * Checks that a spin box keeps its value, held as the text of its edit box, within its range and
 * in its number format. The tests add boxes to a recording parent element and work them through
 * their setters or through button events handed straight to the box, then read the text back as
 * its caption. The parent's record shows the change events sent upward.
 */
#include "vantor/gui/CGUISpinBox.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/io/CAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tests::gui::RecordingElement;
using vantor::Ptr;
using namespace vantor::gui;

class CGUISpinBoxTest : public ::testing::Test {
protected:
    CGUISpinBoxTest() : parent(gui.add({0, 0, 200, 150})) {}

    Ptr<CGUISpinBox> addSpin(const wchar_t* text = L"5") {
        return static_cast<CGUISpinBox*>(gui.environment->addSpinBox(text, {10, 10, 110, 30}, parent).get());
    }
    void click(CGUISpinBox& spin, IGUIElement* button) {
        // The event names the button as its caller, which is how the box tells its two buttons
        // apart, and goes to the box without passing through the button.
        vantor::GUIEvent clicked;
        clicked.Caller = button;
        clicked.Element = nullptr;
        clicked.EventType = GUI_EVENT_BUTTON_CLICKED;
        bkf::CoreEvent::DataType record = clicked.toRecord();
        spin.OnEvent(record);
    }
    // The buttons in the order the spin box made them: decrement, then increment.
    std::pair<IGUIElement*, IGUIElement*> buttons(const CGUISpinBox& spin) {
        auto it = spin.getChildren().begin();
        IGUIElement* decrement = it->get();
        IGUIElement* increment = (++it)->get();
        return {decrement, increment};
    }
    std::wstring text(const CGUISpinBox& spin) { return spin.getCaption(); }

    // Declared before parent, because the constructor creates the parent through it.
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUISpinBoxTest, ValuesAreFormattedAndKeptInTheirRange) {
    struct SCase {
        const char* name;
        std::function<void(CGUISpinBox&)> act;
        std::wstring text;
    };
    // Clamping must end even when the rounded text is still outside the range: 0.55f with one
    // decimal is written as 0.6, above the upper bound of 0.55, and repeating until the text fits
    // would never settle. The largest case needs 39 digits, a point and 20 decimals, 60 characters
    // in all.
    const SCase cases[] = {
        {"two places round the float nearest 1.005 down",
         [](CGUISpinBox& s) { s.setDecimalPlaces(2); s.setValue(1.005f); }, L"1.00"},
        {"a new range clamps the text", [](CGUISpinBox& s) { s.setCaption(L"12"); s.setRange(0, 10); },
         L"10.000000"},
        {"a bound the decimals cannot show ends at once",
         [](CGUISpinBox& s) { s.setDecimalPlaces(1); s.setRange(0.55f, 1.0f); s.setValue(0); }, L"0.6"},
        {"an upper bound the decimals round past",
         [](CGUISpinBox& s) { s.setDecimalPlaces(1); s.setRange(0.0f, 0.55f); s.setValue(1); s.setCaption(L"9"); },
         L"0.6"},
        {"decimal places past twenty write twenty",
         [](CGUISpinBox& s) { s.setDecimalPlaces(500); s.setValue(0.5f); }, L"0.50000000000000000000"},
        {"minus one is the free format", [](CGUISpinBox& s) { s.setDecimalPlaces(3); s.setDecimalPlaces(-1); },
         L"5.000000"},
        {"counts below minus one read as the free format", [](CGUISpinBox& s) { s.setDecimalPlaces(-7); },
         L"5.000000"},
        {"the largest bound fits the text", [](CGUISpinBox& s) { s.setDecimalPlaces(20); s.setValue(3.4e38f); },
         L"339999995214436424907732413799364296704.00000000000000000000"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Ptr<CGUISpinBox> spin = addSpin();
        EXPECT_EQ(text(*spin), L"5"); // the constructor leaves the caption as given
        test.act(*spin);
        EXPECT_EQ(text(*spin), test.text);
        spin->remove();
    }
    const Ptr<CGUISpinBox> spin = addSpin();
    spin->setDecimalPlaces(-7);
    EXPECT_STREQ(spin->getFormatString(), L"%f");
    spin->setDecimalPlaces(500);
    EXPECT_STREQ(spin->getFormatString(), L"%.20f");
}

TEST_F(CGUISpinBoxTest, ButtonsStepTheValueAndAlwaysTellTheParent) {
    const Ptr<CGUISpinBox> spin = addSpin(L"9");
    spin->setRange(0, 10);
    spin->setDecimalPlaces(0);
    const auto [decrement, increment] = buttons(*spin);
    click(*spin, increment);
    click(*spin, increment); // at the bound: still a change for the parent
    EXPECT_EQ(text(*spin), L"10");
    click(*spin, decrement);
    EXPECT_EQ(text(*spin), L"9");
    int changes = 0;
    for (const auto& seen : parent->guiEvents) {
        changes += seen.kind == GUI_EVENT_SPINBOX_CHANGED && seen.caller == spin.get() ? 1 : 0;
    }
    // Three clicks give three events, so the range and format setters above sent none.
    EXPECT_EQ(changes, 3);

    // A disabled box ignores the click even though the event reaches it directly.
    spin->setEnabled(false);
    click(*spin, increment);
    EXPECT_EQ(text(*spin), L"9");
}

TEST_F(CGUISpinBoxTest, AttributesRoundTripAndMissingOnesReadAsZero) {
    // The text lives in the edit box, a sub-element: a layout keeps the range, step and format, not the value.
    const Ptr<CGUISpinBox> spin = addSpin(L"3");
    spin->setRange(-2, 8);
    spin->setStepSize(0.5f);
    spin->setDecimalPlaces(2);
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    spin->serializeAttributes(attributes.get(), nullptr);

    const Ptr<CGUISpinBox> copy = addSpin(L"7");
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(copy->getMin(), -2.0f);
    EXPECT_EQ(copy->getMax(), 8.0f);
    EXPECT_EQ(copy->getStepSize(), 0.5f);
    EXPECT_STREQ(copy->getFormatString(), L"%.2f");

    const Ptr<vantor::io::CAttributes> empty = new vantor::io::CAttributes;
    // Missing attributes read as zero, so the old text 7 is clamped to the single value the range
    // still allows. Zero decimal places is not the free format, which is why the text is 0 and not
    // 0.000000.
    copy->deserializeAttributes(empty.get(), nullptr);
    EXPECT_EQ(text(*copy), L"0"); // range [0, 0] and no decimals
}

} // namespace

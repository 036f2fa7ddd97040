/*
 * Checks how a tab control numbers, shows and draws its tabs. The control hangs under a recording
 * parent, which catches the tab change events, and its captions go through a font that notes each
 * text in drawing order. The tests add, remove and reload tabs, then compare the active index with
 * the tab that is visible, including numbers that leave holes. Positions are worked out by hand
 * from a header width of caption plus 20 and a parent shifted 20 pixels to the left.
 */
#include "vantor/gui/CGUITabControl.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUITab.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::FixedFont;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// The fixed font, noting each text it is asked to draw.
class CaptionFont : public FixedFont {
public:
    void draw(const wchar_t* text, const rect<int>&, vantor::video::SColor, bool, bool, const rect<int>*) override {
        drawn.emplace_back(text);
    }
    std::vector<std::wstring> drawn;
};

class CGUITabControlTest : public ::testing::Test {
protected:
    // The parent starts at x = -20, so a child's screen x is its own x less 20; the default
    // control at 30 begins at 10.
    CGUITabControlTest() : parent(gui.add({-20, 0, 256, 256})), font(new CaptionFont) {
        gui.environment->getSkin()->setFont(font, GUI_SKIN_FONT_DEFAULT);
    }

    Ptr<CGUITabControl> addControl(const rect<int32_t>& area = {30, 10, 230, 110}) {
        return static_cast<CGUITabControl*>(gui.environment->addTabControl(area, parent).get());
    }
    std::vector<bool> visibility(const CGUITabControl& control) {
        std::vector<bool> out;
        for (int32_t i = 0; i < control.getTabCount(); ++i) {
            out.push_back(control.getTab(i) != nullptr && control.getTab(i)->isVisible());
        }
        return out;
    }
    int tabChanges() const {
        int n = 0;
        for (const auto& seen : parent->guiEvents) {
            n += seen.kind == GUI_EVENT_TAB_CHANGED ? 1 : 0;
        }
        return n;
    }

    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
    Ptr<CaptionFont> font;
};

TEST_F(CGUITabControlTest, TabsAreNumberedInOrderAndOnlyTheActiveOneShows) {
    const Ptr<CGUITabControl> control = addControl();
    for (const wchar_t* caption : {L"one", L"two", L"three"}) {
        control->addTab(caption);
    }
    EXPECT_EQ(control->getTab(2)->getTabNumber(), 2);
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_EQ(visibility(*control), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(control->getTab(3), nullptr);
    EXPECT_EQ(control->getTab(-1), nullptr);

    EXPECT_TRUE(control->setActiveTab(1));
    // Choosing the active tab again still returns true, yet only one change event has gone out in
    // all.
    EXPECT_TRUE(control->setActiveTab(1));
    EXPECT_EQ(tabChanges(), 1);
    EXPECT_FALSE(control->setActiveTab(-1));
    EXPECT_EQ(visibility(*control), (std::vector<bool>{false, true, false}));

    // A release on the third header activates it: headers are caption + 20 wide from 2 px in.
    const int32_t x = 30 - 20 + 2 + 50 + 50 + 5;
    // Three letters of 10 pixels plus 20 make 50 per header, so the third begins at 10 + 2 + 100 =
    // 112 and x = 117 lies 5 pixels inside it. A release without a press is enough.
    bkf::CoreEvent::DataType release = pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, static_cast<int16_t>(x), 15);
    EXPECT_TRUE(control->OnEvent(release));
    EXPECT_EQ(control->getActiveTab(), 2);
}

TEST_F(CGUITabControlTest, RemovingTheActiveTabKeepsTheActiveIndexOnAShownTab) {
    const Ptr<CGUITabControl> control = addControl();
    control->addTab(L"a");
    control->addTab(L"b");
    control->setActiveTab(1);
    control->getTab(1)->remove();
    EXPECT_EQ(control->getTabCount(), 1);
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_TRUE(control->getTab(0)->isVisible());
    control->getTab(0)->remove();
    EXPECT_EQ(control->getActiveTab(), -1);
}

TEST_F(CGUITabControlTest, LoadedTabsJoinAtTheirNumbersAndTheSavedActiveTabReturns) {
    const Ptr<CGUITabControl> control = addControl();
    control->addTab(L"zero");
    control->addTab(L"one");
    control->addTab(L"two");
    control->setActiveTab(2);
    control->getTab(1)->remove(); // "two" becomes tab 1
    const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("tabs.xml");
    ASSERT_TRUE(gui.environment->saveLayout(file.get(), control.get()));
    control->remove();

    const Ptr<vantor::io::IReadFile> in = vantor::io::createMemoryReadFile(
        file->bytes.data(), static_cast<int32_t>(file->bytes.size()), "tabs.xml", false);
    ASSERT_TRUE(gui.environment->loadLayout(in.get()));
    CGUITabControl* loaded = nullptr;
    for (const auto& child : gui.environment->getRoot()->getChildren()) {
        // Keeps the first tab control found among the root's children, where the layout is loaded.
        loaded = loaded != nullptr ? loaded : dynamic_cast<CGUITabControl*>(child.get());
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getTabCount(), 2);
    EXPECT_STREQ(loaded->getTab(1)->getCaption(), L"two");
    EXPECT_EQ(loaded->getActiveTab(), 1);

    // Tabs read with the numbers 0 and 2 leave a hole at 1.
    {
        const Ptr<CGUITabControl> fresh = addControl();
        const Ptr<CGUITab> first = new CGUITab(0, gui.environment.get(), fresh.get(), {0, 0, 5, 5}, -1);
        const Ptr<CGUITab> third = new CGUITab(2, gui.environment.get(), fresh.get(), {0, 0, 5, 5}, -1);
        fresh->addTab(first.get());
        fresh->addTab(third.get());
        // The hole counts towards the total and reads as null.
        EXPECT_EQ(fresh->getTabCount(), 3);
        EXPECT_EQ(fresh->getTab(1), nullptr);
        EXPECT_EQ(fresh->getActiveTab(), 0);
        fresh->remove();
    }

    // A tab taking an occupied number moves the occupant to the end; a number far past the children goes there.
    const Ptr<CGUITab> zero = new CGUITab(0, gui.environment.get(), loaded, {0, 0, 5, 5}, -1);
    const Ptr<CGUITab> two = new CGUITab(4, gui.environment.get(), loaded, {0, 0, 5, 5}, -1);
    const Ptr<CGUITab> far = new CGUITab(1000000, gui.environment.get(), loaded, {0, 0, 5, 5}, -1);
    loaded->addTab(zero.get()); // moves the old tab 0 to the end
    loaded->addTab(two.get());
    loaded->addTab(far.get());
    // Starting from two tabs, number 0 pushes the old tab 0 to index 2, number 4 leaves a hole at
    // 3, and 1000000 is brought down to the next free index, 5. That makes six entries, and the
    // moved tab has taken 2 as its number.
    EXPECT_EQ(loaded->getTabCount(), 6);
    EXPECT_EQ(loaded->getTab(3), nullptr);
    EXPECT_EQ(far->getTabNumber(), 5);
    EXPECT_EQ(loaded->getTab(2)->getTabNumber(), 2);
}

TEST_F(CGUITabControlTest, TheActiveHeaderIsDrawnWhereverTheControlSits) {
    // The parent sits at x = -20: control x = 18 puts the active header's left edge at screen x 0.
    for (const int32_t left : {20, 18}) {
        SCOPED_TRACE(left);
        const Ptr<CGUITabControl> control = addControl({left, 10, left + 200, 110});
        control->addTab(L"first");
        control->addTab(L"second");
        font->drawn.clear();
        control->draw();
        // The active tab is drawn last although it is the first in number.
        EXPECT_EQ(font->drawn, (std::vector<std::wstring>{L"second", L"first"}));
        control->remove();
    }
}

TEST_F(CGUITabControlTest, AnEmptyControlFillsItselfAndOverflowingHeadersScroll) {
    // 170 pixels wide; the scroll buttons keep 37 of them (2.5 x the 15-pixel window button).
    const Ptr<CGUITabControl> control = addControl({30, 10, 200, 110});
    gui.device->recorder->draws.clear();
    control->draw();
    ASSERT_FALSE(gui.device->recorder->draws.empty());
    const auto& fill = gui.device->recorder->draws.front();
    // The control's 30 to 200 less the parent's 20 gives 10 to 180.
    EXPECT_EQ(fill.destination, rect<float>(10, 10, 180, 110));
    EXPECT_EQ(fill.colors[0], gui.environment->getSkin()->getColor(EGDC_3D_HIGH_LIGHT));

    for (const wchar_t* caption : {L"alpha", L"bravo", L"c"}) { // headers 70, 70 and 30 wide
        control->addTab(caption);
    }
    // The headers need 70 + 70 + 30 = 170 plus the 2 pixels in front, more than the control's 170,
    // so the scroll buttons appear.
    EXPECT_TRUE(control->hasScrollControl());
    IGUIElement* down = nullptr;
    IGUIElement* up = nullptr;
    // Relies on the order of the children: the first button found is up and the last is down.
    for (const auto& child : control->getChildren()) {
        if (child->getType() == EGUIET_BUTTON) {
            (up == nullptr ? up : down) = child.get();
        }
    }
    ASSERT_NE(down, nullptr);
    // Plays the part of a clicked button: the event built by hand names the button as Caller,
    // which is what sets the two buttons' clicks apart.
    const auto click = [&](IGUIElement* button) {
        vantor::GUIEvent clicked;
        clicked.Caller = button;
        clicked.Element = nullptr;
        clicked.EventType = GUI_EVENT_BUTTON_CLICKED;
        bkf::CoreEvent::DataType record = clicked.toRecord();
        control->OnEvent(record);
    };
    // Three clicks move only one tab: 170 - 37 = 133 pixels remain beside the buttons, and "bravo"
    // and "c" need 70 + 30 = 100.
    click(down);
    click(down);
    click(down);
    EXPECT_EQ(control->getFirstVisibleTab(), 1); // from "bravo" on the headers fit beside the buttons
    click(up);
    // The second click up finds the first tab already showing and leaves the index at 0.
    click(up);
    EXPECT_EQ(control->getFirstVisibleTab(), 0);
}

} // namespace

/*
 * Checks CGUIScrollBar's value, its events and its thumb position under buttons, keys, wheel,
 * track presses and dragging. The bars sit under a recording parent, where changes() counts the
 * change events, and a stepped clock controls the paging interval. draw() is part of the behaviour
 * here: paging advances during it, and the tests draw before they read the thumb or press on it.
 * Many expectations rest on the defaults of maximum 100, small step 10 and large step 50.
 */
#include "vantor/gui/CGUIScrollBar.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bkf::CoreEvent;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// Tests add to this directly and make no Timer::tick(), so paging has to follow the clock itself
// and not engine time.
uint64_t g_steppedMicroseconds = 0;
uint64_t steppedClock() {
    return g_steppedMicroseconds;
}

class CGUIScrollBarTest : public ::testing::Test {
protected:
    CGUIScrollBarTest() : parent(gui.add({0, 0, 256, 256})) {
        // Resets the shared counter to one second, so a test does not inherit time added by an
        // earlier one.
        g_steppedMicroseconds = 1'000'000;
        vantor::os::Timer::setClock(steppedClock);
    }
    ~CGUIScrollBarTest() override { vantor::os::Timer::setClock(nullptr); }

    // A vertical bar 20 wide and 220 long: 20-pixel buttons, a thumb travelling over 160 pixels.
    Ptr<CGUIScrollBar> verticalBar() {
        const Ptr<IGUIScrollBar> bar = gui.environment->addScrollBar(false, {0, 0, 20, 220}, parent);
        return static_cast<CGUIScrollBar*>(bar.get());
    }
    // Counts since the parent's record was last cleared; other event kinds are left out.
    int changes() const {
        const std::vector<int32_t> kinds = parent->kinds();
        return static_cast<int>(
            std::count(kinds.begin(), kinds.end(), static_cast<int32_t>(GUI_EVENT_SCROLL_BAR_CHANGED)));
    }
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // Presses and releases two pixels inside the button's corner. The events go straight to the
    // button, so this does not test which element lies under the pointer.
    static void click(IGUIElement& button) {
        const rect<int32_t>& at = button.getAbsolutePosition();
        const int16_t x = static_cast<int16_t>(at.UpperLeftCorner.X + 2);
        const int16_t y = static_cast<int16_t>(at.UpperLeftCorner.Y + 2);
        send(button, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, x, y));
        send(button, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, x, y));
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }

    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIScrollBarTest, LimitsAndStepsFallBackAndDisableTheButtons) {
    const Ptr<CGUIScrollBar> bar = verticalBar();
    bar->setValue(40);
    // A negative maximum becomes 0, and the value 40 is pulled down with it. With no range left,
    // both buttons are disabled.
    bar->setMax(-5);
    EXPECT_EQ(bar->getMax(), 0);
    EXPECT_EQ(bar->getValue(), 0);
    EXPECT_FALSE(bar->getDecreaseButton()->isEnabled());
    EXPECT_FALSE(bar->getIncreaseButton()->isEnabled());
    draws().clear();
    bar->draw();
    EXPECT_EQ(bar->getThumbRect(), bar->getAbsolutePosition()) << "no thumb";
    // Steps of zero or less fall back to the defaults, 10 and 50, instead of being stored.
    bar->setSmallStep(0);
    bar->setLargeStep(-1);
    EXPECT_EQ(bar->getSmallStep(), 10);
    EXPECT_EQ(bar->getLargeStep(), 50);
    bar->setMax(100);
    EXPECT_TRUE(bar->getIncreaseButton()->isEnabled());
    EXPECT_EQ(changes(), 0) << "settings tell no one";

    // The thumb lies after the decrease button at 0 and before the increase button at the maximum.
    bar->draw();
    // At value 0 the thumb starts right after the 20-pixel button; at 100 it has moved the full
    // 160 pixels, to y 180.
    EXPECT_EQ(bar->getThumbRect(), rect<int32_t>(0, 20, 20, 40));
    bar->setValue(100);
    bar->draw();
    EXPECT_EQ(bar->getThumbRect(), rect<int32_t>(0, 180, 20, 200));
}

TEST_F(CGUIScrollBarTest, ButtonsKeysAndTheWheelStepTheValue) {
    const Ptr<CGUIScrollBar> bar = verticalBar();
    bar->setValue(95);
    // 95 + 10 would be 105, so the value stops at 100. The second click moves nothing yet still
    // reports.
    click(*bar->getIncreaseButton());
    EXPECT_EQ(bar->getValue(), 100);
    click(*bar->getIncreaseButton());
    EXPECT_EQ(bar->getValue(), 100);
    EXPECT_EQ(changes(), 2) << "each click reports, moved or not";

    struct Case {
        const char* what;
        int32_t key;
        int32_t from;
        int32_t to;
        int events;
    };
    // Unlike the buttons, keys report only when the value moves, hence no event for Page Down at
    // the maximum. Page Up takes off the large step: 60 - 50 = 10.
    const Case keys[] = {
        {"home", CGUIScrollBar::kKeyHome, 60, 0, 1},
        {"end", CGUIScrollBar::kKeyEnd, 60, 100, 1},
        {"page down at the maximum", CGUIScrollBar::kKeyPageDown, 100, 100, 0},
        {"page up", CGUIScrollBar::kKeyPageUp, 60, 10, 1},
        {"up arrow", CGUIScrollBar::kKeyUp, 60, 50, 1},
        {"right arrow", CGUIScrollBar::kKeyRight, 60, 70, 1},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(c.what);
        parent->guiEvents.clear();
        bar->setValue(c.from);
        send(*bar, keyEvent(CoreEvent::IET_KEY_PRESSED, c.key));
        EXPECT_EQ(bar->getValue(), c.to);
        EXPECT_EQ(changes(), c.events);
    }

    struct Wheel {
        float delta;
        int32_t to;
    };
    ASSERT_TRUE(gui.environment->setFocus(bar));
    // The delta is cut to whole notches, and a positive one lowers the value: 1.7 counts as 1 and
    // gives 60 - 10 = 50, 0.5 counts as 0, and -2 gives 60 + 20 = 80.
    for (const Wheel w : {Wheel{1.7f, 50}, Wheel{0.5f, 60}, Wheel{-2.0f, 80}}) {
        SCOPED_TRACE(w.delta);
        parent->guiEvents.clear();
        bar->setValue(60);
        CoreEvent::DataType wheel = pointerEvent(CoreEvent::IET_MOUSE_WHEEL, 5, 100);
        wheel.payload.input.pointer.wheelDelta = w.delta;
        send(*bar, wheel);
        EXPECT_EQ(bar->getValue(), w.to);
        EXPECT_EQ(changes(), 1) << "reported even without a move";
    }
}

TEST_F(CGUIScrollBarTest, ATrackPressPagesEvery200MillisecondsOfRealTime) {
    const Ptr<CGUIScrollBar> bar = verticalBar();
    bar->draw();
    // The value under y 142 is (142 - 30) / 160 x 100 = 70.
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 10, 142));
    bar->draw();
    EXPECT_EQ(bar->getValue(), 50);
    bar->draw();
    EXPECT_EQ(bar->getValue(), 50) << "not again within 200 ms";
    // Just over the interval. A full page would reach 100, but paging stops at 70, the value under
    // the pointer.
    g_steppedMicroseconds += 201'000;
    bar->draw();
    EXPECT_EQ(bar->getValue(), 70);
    g_steppedMicroseconds += 201'000;
    bar->draw();
    EXPECT_EQ(bar->getValue(), 70);
    // The draw that stayed at 70 raised no event, so just the two moves count.
    EXPECT_EQ(changes(), 2);

    // Dragging the thumb follows the pointer, also outside the bar, and the release ends it.
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 10, 142));
    bar->setValue(0);
    // Puts the thumb back at y 20 to 40, so that the press at y 30 takes hold of it and does not
    // hit the track.
    bar->draw();
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 10, 30));
    // (110 - 30) / 160 x 100 = 50; x 60 lies outside the 20-pixel width and makes no difference.
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 60, 110));
    EXPECT_EQ(bar->getValue(), 50);
    // The release applies its own position before the drag ends: (190 - 30) / 160 x 100 = 100.
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 10, 190));
    EXPECT_EQ(bar->getValue(), 100);
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 10, 30));
    EXPECT_EQ(bar->getValue(), 100);
}

TEST_F(CGUIScrollBarTest, ABarShorterThanThreeThicknessesKeepsItsThumbAtTheStart) {
    // A horizontal bar 20 long and 10 thick: the two buttons fill it, and with a thumb there is 20
    // - 30 = -10 pixels of travel, so a pointer position cannot be divided by it in the usual way.
    const Ptr<IGUIScrollBar> bar = gui.environment->addScrollBar(true, {0, 0, 20, 10}, parent);
    auto& concrete = static_cast<CGUIScrollBar&>(*bar);
    bar->setValue(60);
    concrete.draw();
    // The thumb keeps its size and sits after the decrease button, over the increase button, even
    // though the value is 60.
    EXPECT_EQ(concrete.getThumbRect(), rect<int32_t>(10, 0, 20, 10));
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 15, 5));
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 19, 5));
    EXPECT_EQ(bar->getValue(), 0) << "every pointer position maps to 0";
}

TEST_F(CGUIScrollBarTest, AttributesClampTheValueToTheReadMaximum) {
    const Ptr<CGUIScrollBar> bar = verticalBar();
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    // Writes the full set of attributes first, so that just the three changed below differ from
    // the bar's own state.
    bar->serializeAttributes(attributes.get(), nullptr);
    // 150 exceeds both the bar's old maximum of 100 and the stored 120. Ending at 120 shows that
    // the new maximum takes effect before the value is limited.
    attributes->setInt("Value", 150);
    attributes->setInt("Max", 120);
    attributes->setBool("Horizontal", true);
    bar->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(bar->getValue(), 120);
    EXPECT_EQ(bar->getMax(), 120);
    EXPECT_EQ(bar->getIncreaseButton()->getRelativePosition().UpperLeftCorner.Y, 0)
        << "laid out for the new orientation: the increase button moves from the bottom to the right end";
}

} // namespace

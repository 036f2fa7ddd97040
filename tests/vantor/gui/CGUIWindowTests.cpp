/*
 * Drives windows, message boxes and modal screens through a real CGUIEnvironment. Tests hand
 * synthetic pointer, key and button-click events to an element's OnEvent, then read back
 * positions, focus, child lists and the events that climbed to a recording parent. That parent can
 * veto chosen event kinds, and its log is shared by all steps of a test, so loops clear it between
 * passes. Several tests keep only a raw pointer to a window, because an answer or close click is
 * expected to destroy it; after that only its address may be compared.
 */
#include "vantor/gui/CGUIWindow.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUIMessageBox.h"
#include "vantor/gui/CGUIModalScreen.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

class CGUIWindowTest : public ::testing::Test {
protected:
    // Needs gui to be built already, which holds because gui is declared before parent. The
    // recording parent covers the whole 256 x 256 screen, so its own coordinates equal screen
    // coordinates.
    CGUIWindowTest() : parent(gui.add({0, 0, 256, 256})) {}

    // Takes the event by value because OnEvent wants a modifiable reference, which the temporaries
    // from pointerEvent and keyEvent could not bind to.
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // Skips the press and release and delivers the finished click to the button's parent, with the
    // button named as caller. The parent may remove itself in this call, so nothing is touched
    // afterwards.
    static void clickButton(IGUIElement& button) {
        vantor::GUIEvent clicked;
        clicked.Caller = &button;
        clicked.EventType = GUI_EVENT_BUTTON_CLICKED;
        CoreEvent::DataType record = clicked.toRecord();
        button.getParent()->OnEvent(record);
    }
    // Compares addresses and does not dereference the element, so it can still be asked about a
    // window that has already been destroyed.
    static bool holds(const IGUIElement& owner, const IGUIElement* element) {
        const auto& children = owner.getChildren();
        return std::any_of(children.begin(), children.end(),
                           [element](const Ptr<IGUIElement>& child) { return child.get() == element; });
    }
    // Counts the events since guiEvents was last cleared. Vetoed events count too, because the
    // recording element logs an event before it looks at its veto list.
    int count(int32_t kind) const {
        const std::vector<int32_t> kinds = parent->kinds();
        return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
    }

    tests::gui::GUITestEnvironment gui;
    // Not owned here: the environment's child list keeps the element alive.
    RecordingElement* parent;
};

// The window is held only by its parent: its own close click removes it inside its OnEvent.
TEST_F(CGUIWindowTest, TheCloseButtonAsksTheParentFirst) {
    for (const bool parentKeepsIt : {true, false}) {
        SCOPED_TRACE(parentKeepsIt);
        // With GUI_EVENT_CLOSED in the list the parent's OnEvent returns true, which the window
        // must read as a refusal to close.
        parent->vetoed = parentKeepsIt ? std::vector<int32_t>{GUI_EVENT_CLOSED} : std::vector<int32_t>{};
        IGUIWindow* window = gui.environment->addWindow({10, 10, 110, 90}, false, L"title", parent).get();
        // Held by a counted pointer so that the button outlives the window, which may go away
        // while the click is still being handled.
        const Ptr<IGUIButton> close = window->getCloseButton();
        // The window is 110 - 10 = 100 wide, so a 15 pixel button with a 4 pixel margin spans 81
        // to 96.
        EXPECT_EQ(close->getRelativePosition(), rect<int32_t>(100 - 15 - 4, 3, 100 - 4, 18));
        EXPECT_FALSE(window->getMinimizeButton()->isVisible());
        EXPECT_FALSE(window->getMaximizeButton()->isVisible());
        clickButton(*close);
        EXPECT_EQ(count(GUI_EVENT_CLOSED), 1);
        EXPECT_EQ(holds(*parent, window), parentKeepsIt);
        // In the second pass the window is already gone and its pointer must not be used; in the
        // first it has to be taken out by hand.
        if (parentKeepsIt) {
            window->remove();
        }
        parent->guiEvents.clear();
    }
}

TEST_F(CGUIWindowTest, DragsStopWhileThePointerLeavesTheParentsInset) {
    const Ptr<IGUIWindow> window = gui.environment->addWindow({10, 10, 110, 90}, false, nullptr, parent);
    // The press at (20, 20) is the reference point: moving to (30, 25) shifts the window by (10,
    // 5), from (10, 10) to (20, 15).
    send(*window, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 20, 20));
    send(*window, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 30, 25));
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, vantor::core::vector2d<int32_t>(20, 15));
    // The four points lie exactly on the parent's edges, 0 and 256, so the edge itself already
    // counts as outside for a drag.
    for (const auto& outside : {vantor::core::vector2d<int16_t>{0, 40}, {40, 0}, {256, 40}, {40, 256}}) {
        send(*window, pointerEvent(CoreEvent::IET_MOUSE_MOVED, outside.X, outside.Y));
        EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, vantor::core::vector2d<int32_t>(20, 15));
    }
    // The step is (35, 35) - (30, 25) = (5, 10), giving (25, 25). Had the refused point (40, 256)
    // been remembered, the window would have jumped up instead.
    send(*window, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 35, 35)); // from the last accepted point
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, vantor::core::vector2d<int32_t>(25, 25));
    send(*window, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 35, 35));
    // The release ended the drag, so this move must leave the window where it is.
    send(*window, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 60, 60));
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, vantor::core::vector2d<int32_t>(25, 25));
}

// The creation rectangle is the skin's 500 x 200 centred in the parent; the layout then fits the height to the
// text, centres the box again and spaces the buttons by the window-button width.
TEST_F(CGUIWindowTest, AMessageBoxLaysOutItsButtonsCentredUnderTheText) {
    // Both sizes are fixed here because the button positions expected below are worked out from 80
    // and 15.
    gui.environment->getSkin()->setSize(EGDS_BUTTON_WIDTH, 80);
    gui.environment->getSkin()->setSize(EGDS_WINDOW_BUTTON_WIDTH, 15);
    RecordingElement* large = gui.add({0, 0, 1024, 768});
    large->setIgnoreAllClipping(true); // wider than the screen
    const Ptr<IGUIWindow> box = gui.environment->addMessageBox(
        L"Save", L"Keep the changes?", false, GUI_MESSAGEBOX_FLAG_OK | GUI_MESSAGEBOX_FLAG_CANCEL, large);
    ASSERT_NE(box, nullptr);
    auto& message = static_cast<CGUIMessageBox&>(*box);
    const rect<int32_t>& at = box->getRelativePosition();
    // (1024 - 500) / 2 = 262.
    EXPECT_EQ(at.UpperLeftCorner.X, 262);
    EXPECT_EQ(at.getWidth(), 500);
    // The height depends on the text, so it is read back from the box rather than written as a
    // number.
    EXPECT_EQ(at.UpperLeftCorner.Y, (768 - at.getHeight()) / 2) << "centred vertically";
    ASSERT_NE(message.getOkButton(), nullptr);
    ASSERT_NE(message.getCancelButton(), nullptr);
    EXPECT_EQ(message.getYesButton(), nullptr);
    // Each button takes 80 + 15 = 95 with its gap, the last one included: (500 - 2 * 95) / 2 =
    // 155, and the next starts at 155 + 95 = 250.
    EXPECT_EQ(message.getOkButton()->getRelativePosition().UpperLeftCorner.X, 155);
    EXPECT_EQ(message.getCancelButton()->getRelativePosition().UpperLeftCorner.X, 250);
    EXPECT_STREQ(message.getOkButton()->getCaption(), gui.environment->getSkin()->getDefaultText(EGDT_MSG_BOX_OK));
    EXPECT_TRUE(gui.environment->hasFocus(message.getOkButton().get())) << "the first button takes the focus";
    EXPECT_FALSE(holds(*box, box->getMinimizeButton().get()));
    EXPECT_EQ(gui.environment->addMessageBox(L"Q", L"?", false, 0, large)->getType(), EGUIET_MESSAGE_BOX);
    // Must come after the checks above, which read the default captions from this skin.
    gui.environment->setSkin(nullptr);
    EXPECT_EQ(gui.environment->addMessageBox(L"Q", L"?", false, 0, large), nullptr) << "no skin, no box";
}

// Each answer reaches the parent once and removes the box inside its own OnEvent (the test holds no reference).
TEST_F(CGUIWindowTest, KeysAnswerAMessageBoxOnTheirRelease) {
    struct SCase {
        int32_t flags;
        std::vector<int32_t> keys; // pressed and then released, in order
        int32_t answer;            // -1: no answer
    };
    using MB = CGUIMessageBox;
    // Escape cancels even when the box has no cancel button (flags 0), while Return does nothing
    // without an OK button. Each case has one key, so nothing is sent to the box after the release
    // that may destroy it.
    for (const SCase& c :
         {SCase{GUI_MESSAGEBOX_FLAG_OK, {MB::kKeyReturn}, GUI_EVENT_MESSAGEBOX_OK},
          SCase{GUI_MESSAGEBOX_FLAG_YES | GUI_MESSAGEBOX_FLAG_NO, {MB::kKeyN}, GUI_EVENT_MESSAGEBOX_NO},
          SCase{GUI_MESSAGEBOX_FLAG_YES, {MB::kKeyY}, GUI_EVENT_MESSAGEBOX_YES},
          SCase{0, {MB::kKeyEscape}, GUI_EVENT_MESSAGEBOX_CANCEL},
          SCase{GUI_MESSAGEBOX_FLAG_YES, {MB::kKeyReturn}, -1}}) {
        SCOPED_TRACE(c.flags);
        IGUIWindow* box = gui.environment->addMessageBox(L"Q", L"Sure?", false, c.flags, parent).get();
        for (const int32_t key : c.keys) {
            send(*box, keyEvent(CoreEvent::IET_KEY_PRESSED, key));
        }
        for (const int32_t key : c.keys) {
            send(*box, keyEvent(CoreEvent::IET_KEY_RELEASED, key));
        }
        const std::vector<int32_t> kinds = parent->kinds();
        // Counts the whole range of answer kinds, so that a second answer of another kind would
        // also be noticed.
        const int answers = static_cast<int>(std::count_if(kinds.begin(), kinds.end(), [](int32_t kind) {
            return kind >= GUI_EVENT_MESSAGEBOX_YES && kind <= GUI_EVENT_MESSAGEBOX_CANCEL;
        }));
        EXPECT_EQ(answers, c.answer < 0 ? 0 : 1);
        if (c.answer >= 0) {
            EXPECT_EQ(count(c.answer), 1);
            EXPECT_FALSE(holds(*parent, box));
        } else {
            EXPECT_TRUE(holds(*parent, box));
            // An unanswered box is still a child of the parent and would otherwise stay there
            // during the next pass.
            box->remove();
        }
        parent->guiEvents.clear();
    }

    // Escape after Return lets the OK button go without answering.
    IGUIWindow* box = gui.environment->addMessageBox(L"Q", L"Sure?", false, GUI_MESSAGEBOX_FLAG_OK, parent).get();
    auto& message = static_cast<CGUIMessageBox&>(*box);
    send(*box, keyEvent(CoreEvent::IET_KEY_PRESSED, MB::kKeyReturn));
    EXPECT_TRUE(message.getOkButton()->isPressed());
    send(*box, keyEvent(CoreEvent::IET_KEY_PRESSED, MB::kKeyEscape));
    EXPECT_FALSE(message.getOkButton()->isPressed());
    // Escape's own release is not sent, so the box has received no complete key stroke that could
    // answer it and must still be in the tree.
    send(*box, keyEvent(CoreEvent::IET_KEY_RELEASED, MB::kKeyReturn));
    EXPECT_EQ(count(GUI_EVENT_MESSAGEBOX_OK), 0);
    EXPECT_TRUE(holds(*parent, box));
}

TEST_F(CGUIWindowTest, AMessageBoxReadsItsButtonsFromAttributes) {
    const Ptr<IGUIWindow> box = gui.environment->addMessageBox(L"Q", L"old", false, GUI_MESSAGEBOX_FLAG_OK, parent);
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    // Writing the box's current state first gives a full set of attributes; only the ones changed
    // below differ when the box reads them back.
    box->serializeAttributes(attributes.get(), nullptr);
    attributes->setBool("OkayButton", false);
    attributes->setBool("YesButton", true);
    attributes->setBool("NoButton", true);
    attributes->setStringW("MessageText", L"new");
    box->deserializeAttributes(attributes.get(), nullptr);
    auto& message = static_cast<CGUIMessageBox&>(*box);
    // Reading removes a button whose flag is now false as well as adding the new ones.
    EXPECT_EQ(message.getOkButton(), nullptr);
    ASSERT_NE(message.getYesButton(), nullptr);
    ASSERT_NE(message.getNoButton(), nullptr);
    EXPECT_LT(message.getYesButton()->getRelativePosition().UpperLeftCorner.X,
              message.getNoButton()->getRelativePosition().UpperLeftCorner.X)
        << "Yes first";
    EXPECT_STREQ(message.getYesButton()->getCaption(), gui.environment->getSkin()->getDefaultText(EGDT_MSG_BOX_YES));
}

TEST_F(CGUIWindowTest, AModalScreenKeepsTheFocusAndLeavesWithItsLastChild) {
    // A sibling of the modal screen under the same parent, and so a target outside the screen for
    // the focus attempt below.
    const Ptr<IGUIElement> outside = gui.environment->addButton({200, 200, 250, 250}, parent);
    IGUIWindow* box = gui.environment->addMessageBox(L"Q", L"Sure?", true, GUI_MESSAGEBOX_FLAG_OK, parent).get();
    // The modal flag puts a screen between the parent and the box, so the box's parent is not the
    // recording element.
    IGUIElement* screen = box->getParent();
    ASSERT_EQ(screen->getType(), EGUIET_MODAL_SCREEN);
    EXPECT_EQ(screen->getRelativePosition(), rect<int32_t>(0, 0, 256, 256));
    EXPECT_FALSE(gui.environment->setFocus(outside)) << "the focus cannot leave the screen";
    EXPECT_TRUE(screen->isAncestorOf(gui.environment->getFocus().get()));

    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    screen->serializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(attributes->getCount(), 0) << "a modal screen writes nothing";

    // Return answers the box, which empties the screen inside the box's OnEvent: both leave the tree.
    send(*box, keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIMessageBox::kKeyReturn));
    // From here on box and screen may both be destroyed; the last check uses only the screen's
    // address.
    send(*box, keyEvent(CoreEvent::IET_KEY_RELEASED, CGUIMessageBox::kKeyReturn));
    EXPECT_EQ(count(GUI_EVENT_MESSAGEBOX_OK), 1) << "the screen passes the answer on";
    EXPECT_FALSE(holds(*parent, screen));
}

TEST_F(CGUIWindowTest, AModalScreenFramesItsChildrenBrieflyAfterARefusedClick) {
    const Ptr<IGUIElement> screen = gui.environment->addModalScreen(parent);
    const Ptr<IGUIElement> child = gui.environment->addButton({20, 20, 60, 40}, screen);
    const vantor::video::SColor frame = gui.environment->getSkin()->getColor(EGDC_3D_HIGH_LIGHT);
    // Draws the screen afresh and looks for a highlight-coloured rectangle one pixel larger than
    // the child on each side: (20, 20, 60, 40) becomes (19, 19, 61, 41). The log is cleared first
    // so that earlier draws cannot match.
    const auto framed = [&] {
        gui.device->recorder->draws.clear();
        screen->draw();
        const auto& draws = gui.device->recorder->draws;
        return std::any_of(draws.begin(), draws.end(), [&](const auto& draw) {
            return draw.colors[0] == frame && draw.destination == rect<float>(19, 19, 61, 41);
        });
    };
    EXPECT_FALSE(framed());
    // (5, 5) is outside the child, so the click falls on the screen itself.
    send(*screen, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 5, 5));
    bool seen = false;
    const uint32_t start = vantor::os::Timer::getTime();
    // With the timer stopped, time moves only through setTime, and the result does not depend on
    // how fast the test runs.
    vantor::os::Timer::stopTimer();
    // The frame blinks, so a single sample could hit an off phase; this samples every 10 ms from 0
    // to 290 until one shows it.
    for (uint32_t t = 0; t < 300; t += 10) {
        vantor::os::Timer::setTime(start + t);
        seen = seen || framed();
    }
    vantor::os::Timer::setTime(start + 400);
    EXPECT_TRUE(seen) << "blinks within 300 ms";
    EXPECT_FALSE(framed()) << "and stops";
    // The timer is global and would stay stopped for later tests. The checks before this line are
    // EXPECTs, which do not leave the test early.
    vantor::os::Timer::startTimer();
}

} // namespace

/*
 * Checks the colour dialog: the ring picture it shows, the rows of scroll bars and edit fields,
 * dragging, and how it closes. Most tests open a dialog under a recording parent and hand it
 * events directly, posing as its buttons or scroll bars. The parent then shows whether the dialog
 * was accepted or cancelled and whether it is still in the tree. The last test goes through the
 * environment with real pointer events instead. Dialogs share one ring texture, so the lifetime of
 * references matters in these tests.
 */
#include "vantor/gui/CGUIColorSelectDialog.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/SColorHSL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

using bkf::CoreEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::video::SColor;
using namespace vantor::gui;

class CGUIColorSelectDialogTest : public ::testing::Test {
protected:
    CGUIColorSelectDialogTest() : parent(gui.add({0, 0, 256, 256})) {}

    // Passing false puts the dialog directly under parent, which isChild() relies on; the factory
    // test covers the modal form, where a screen stands in between.
    Ptr<CGUIColorSelectDialog> open() {
        return static_cast<CGUIColorSelectDialog*>(
            gui.environment->addColorSelectDialog(L"Colour", false, parent).get());
    }
    vantor::video::CTextureManager* textures() { return gui.device->getVideoDriver()->getTextureManager(); }
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // Poses as the caller: the event goes straight to the element, and no button is pressed or bar
    // dragged to cause it.
    static void sendGUI(IGUIElement& element, E_GUI_EVENT_TYPE type, IGUIElement* caller) {
        vantor::GUIEvent gui;
        gui.Caller = caller;
        gui.Element = nullptr;
        gui.EventType = type;
        send(element, gui.toRecord());
    }
    // The dialog's buttons in the order of its children: close, then Cancel and OK brought to the front.
    enum EButton { kClose = 0, kCancel = 1, kOK = 2 };
    // EButton indexes this filtered list, not getChildren(), so children of other types do not
    // shift the numbers. A change in the order of the dialog's buttons does.
    static std::vector<IGUIElement*> buttons(const CGUIColorSelectDialog& dialog) {
        std::vector<IGUIElement*> out;
        for (const auto& child : dialog.getChildren()) {
            if (child->getType() == EGUIET_BUTTON) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    // Compares addresses without following the pointer, so it can also be asked about an element
    // that has already been removed.
    bool isChild(const IGUIElement* element) const {
        for (const auto& child : parent->getChildren()) {
            if (child.get() == element) {
                return true;
            }
        }
        return false;
    }
    int count(int32_t kind) const {
        int n = 0;
        for (const auto& seen : parent->guiEvents) {
            n += seen.kind == kind ? 1 : 0;
        }
        return n;
    }

    // Declared before parent because the constructor calls gui.add() to initialize it.
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST(ColorRingTest, TheRingIsRedAtTheTopAndClearInside) {
    const Ptr<vantor::video::CImage> ring = CGUIColorSelectDialog::buildColorRingImage(128, 1);
    // The centre and points up to 29.9 pixels from it.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, -29}, {29, 0}, {-29, 0}, {0, 29}, {21, 21}, {-17, 24}}) {
        EXPECT_EQ(ring->getPixel(64 + dx, 64 + dy), SColor(128, 128, 128, 0)) << dx << " " << dy;
    }
    // Straight up is hue 0, full red. At 31 pixels the ring's inner edge is still fading in, hence
    // an alpha of 84 rather than 255.
    EXPECT_EQ(ring->getPixel(64, 64 - 31), SColor(255, 0, 0, 84));
    SColor quarter(0, 0, 0, 255);
    // Hue is in radians. A quarter turn is 90 degrees, halfway between yellow at 60 and green at
    // 120, so red has dropped to half, 127, while green stays at 255.
    vantor::video::SColorHSL(std::numbers::pi_v<float> / 2.0f, 1.0f, 0.5f).toRGB(quarter);
    EXPECT_EQ(ring->getPixel(64 + 45, 64), quarter); // hue grows clockwise: a quarter turn at the right
    EXPECT_EQ(ring->getPixel(64 + 45, 64), SColor(127, 255, 0, 255));
    EXPECT_EQ(ring->getPixel(2, 2), SColor(128, 128, 128, 0)); // outside the circle
}

TEST_F(CGUIColorSelectDialogTest, OpenDialogsShareOneRingThatGoesWithTheLast) {
    Ptr<CGUIColorSelectDialog> first = open();
    Ptr<vantor::video::ITexture> ring = textures()->findTexture("#colorring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getWidth(), 128u);
    Ptr<CGUIColorSelectDialog> second = open();
    EXPECT_EQ(textures()->findTexture("#colorring"), ring);
    // Keeps just the address for comparing. Holding a Ptr would make the test one more user of the
    // texture and blur the check that it goes with the last dialog.
    const vantor::video::ITexture* shared = ring.get();
    ring = nullptr;
    sendGUI(*first, GUI_EVENT_BUTTON_CLICKED, buttons(*first)[kCancel]);
    EXPECT_EQ(textures()->findTexture("#colorring").get(), shared);
    sendGUI(*second, GUI_EVENT_BUTTON_CLICKED, buttons(*second)[kClose]);
    EXPECT_EQ(count(GUI_EVENT_DIALOG_CANCELLED), 2);
    // The events closed the dialogs, but these pointers still hold them. The texture can be
    // expected to go once both are dropped.
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(textures()->findTexture("#colorring"), nullptr);
}

TEST_F(CGUIColorSelectDialogTest, ScrollBarsWriteTheirRowsAndOKAnswersTheShownColour) {
    Ptr<CGUIColorSelectDialog> dialog = open();
    // A 350 by 300 dialog centred in the 256 by 256 parent: 128 - 175 = -47 and 128 - 150 = -22,
    // so it sticks out on all sides.
    EXPECT_EQ(dialog->getRelativePosition(), vantor::core::rect<int32_t>(-47, -22, 303, 278));
    struct SMove {
        std::size_t row;
        int32_t position;
        const wchar_t* shown;
    };
    // Rows 0 to 3 are alpha, red, green and blue, as the final colour shows. Row 4 is moved first;
    // its 200 appears in its own field but leaves no trace in the answer once the colour rows are
    // set.
    for (const SMove& move : {SMove{4, 200, L"200"}, SMove{0, 255, L"255"}, SMove{1, 16, L"16"}, SMove{3, 9, L"9"}}) {
        const CGUIColorSelectDialog::SBatteryItem& item = dialog->getBattery()[move.row];
        item.ScrollBar->setValue(move.position);
        sendGUI(*dialog, GUI_EVENT_SCROLL_BAR_CHANGED, item.ScrollBar.get());
        EXPECT_STREQ(item.Edit->getCaption(), move.shown);
    }
    // No scroll bar event follows, so OK has to take the typed text into account itself. The 999
    // comes out as a green of 255.
    dialog->getBattery()[2].Edit->setCaption(L"999"); // typed past the range
    sendGUI(*dialog, GUI_EVENT_BUTTON_CLICKED, buttons(*dialog)[kOK]);
    EXPECT_EQ(count(GUI_EVENT_DIALOG_ACCEPTED), 1);
    EXPECT_FALSE(isChild(dialog.get()));
    // The dialog has left the tree, but the Ptr keeps it alive, so its answer can still be read.
    EXPECT_EQ(dialog->getColor(), SColor(16, 255, 9, 255));
}

TEST_F(CGUIColorSelectDialogTest, ADialogDragsInsideItsParentUnlessDisabled) {
    const Ptr<CGUIColorSelectDialog> dialog = open();
    const auto start = dialog->getAbsolutePosition().UpperLeftCorner;
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 100, 100));
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 110, 105));
    // Had this move counted, the offset would be (156, 20). The result stays at the (10, 5) of the
    // move before it.
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 256, 120)); // on the parent's border: no move
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 256, 120));
    EXPECT_EQ(dialog->getAbsolutePosition().UpperLeftCorner.X, start.X + 10);
    EXPECT_EQ(dialog->getAbsolutePosition().UpperLeftCorner.Y, start.Y + 5);

    dialog->setEnabled(false);
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 100, 100));
    send(*dialog, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 120, 120));
    // The position still has the +10 of the first drag, and OK neither closes the dialog nor tells
    // the parent.
    sendGUI(*dialog, GUI_EVENT_BUTTON_CLICKED, buttons(*dialog)[kOK]);
    EXPECT_EQ(dialog->getAbsolutePosition().UpperLeftCorner.X, start.X + 10);
    EXPECT_TRUE(isChild(dialog.get()));
    EXPECT_EQ(count(GUI_EVENT_DIALOG_ACCEPTED), 0);
}

TEST_F(CGUIColorSelectDialogTest, TheFactoryPutsADialogUnderAModalScreenThatGoesWithIt) {
    const Ptr<IGUIElement> made = gui.environment->getDefaultFactory()->createElement("colorSelectDialog", parent);
    ASSERT_NE(made, nullptr);
    IGUIElement* screen = made->getParent();
    ASSERT_EQ(screen->getType(), EGUIET_MODAL_SCREEN);
    EXPECT_TRUE(isChild(screen));
    // A real press and release on OK, through the environment: the button, the dialog and the screen go. The
    // dialog is wider than the screen: aim at the button's visible part.
    const auto centre = [](const IGUIElement* element) {
        // The clipping rectangle is the part left visible by the ancestors. The middle of the full
        // rectangle could lie past the parent's edge at 256, since the dialog reaches to 303.
        const vantor::core::rect<int32_t>& area = element->getAbsoluteClippingRect();
        return std::pair<int16_t, int16_t>((area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2,
                                           (area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2);
    };
    const auto [x, y] = centre(buttons(static_cast<CGUIColorSelectDialog&>(*made))[kOK]);
    for (const uint16_t type : {CoreEvent::IET_MOUSE_MOVED, CoreEvent::IET_MOUSE_BTN_DOWN, CoreEvent::IET_MOUSE_BTN_UP}) {
        CoreEvent::DataType event = pointerEvent(type, x, y);
        gui.environment->OnEvent(event);
    }
    // The screen may be gone by now; isChild() just compares its address.
    EXPECT_FALSE(isChild(screen));
    EXPECT_EQ(count(GUI_EVENT_DIALOG_ACCEPTED), 1);
}

} // namespace

/*
 * Keeps the focus within one group of elements and flashes their outlines when something outside
 * them is tried. OnEvent sorts GUI events by kind and records a refused focus change, or a press
 * of button 0 that reaches the screen, in MouseDownTime. While the blink that starts there lasts,
 * draw paints a slightly larger rectangle behind each visible child. Adding a child moves the
 * focus to it, and removing the last one takes the screen down.
 */
#include "vantor/gui/CGUIModalScreen.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/os/Timer.h"

namespace vantor::gui {

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, int32_t id)
    : IGUIElement(EGUIET_MODAL_SCREEN, environment, parent, id, parent->getAbsolutePosition()) {
    setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    setTabGroup(true);
}

void CGUIModalScreen::addChild(const Ptr<IGUIElement>& child) {
    IGUIElement::addChild(child);
    // The child is linked in first, so isAncestorOf can already find it if the focus change is
    // reported back to this screen.
    Environment->setFocus(child);
}

void CGUIModalScreen::removeChild(const Ptr<IGUIElement>& child) {
    // Removing the last child removes the screen, which may drop the last reference to it.
    const Ptr<IGUIElement> self(this);
    IGUIElement::removeChild(child);
    if (Children.empty()) {
        remove();
    }
}

bool CGUIModalScreen::OnEvent(bkf::CoreEvent::DataType& event) {
    const Ptr<IGUIElement> self(this); // a child may empty the screen, and so remove it, inside this call
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        switch (gui.EventType) {
        case GUI_EVENT_FOCUS_LOST:
            if (gui.Element != this && !isAncestorOf(gui.Element)) {
                MouseDownTime = os::Timer::getTime();
                return true; // the focus stays inside
            }
            return IGUIElement::OnEvent(event);
        case GUI_EVENT_CLOSED:
            // Unlike the default case, this returns the base class's own answer instead of
            // claiming the event.
            return IGUIElement::OnEvent(event);
        case GUI_EVENT_FOCUSED:
            if (gui.Caller != this && !isAncestorOf(gui.Caller)) {
                Environment->setFocus(this);
            }
            return false;
        default:
            IGUIElement::OnEvent(event);
            return true;
        }
    }
    if (event.type == bkf::CoreEvent::IET_MOUSE_BTN_DOWN && event.payload.input.index == 0) {
        MouseDownTime = os::Timer::getTime();
    }
    IGUIElement::OnEvent(event);
    return true;
}

void CGUIModalScreen::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin == nullptr) {
        return;
    }
    const uint32_t now = os::Timer::getTime();
    // Unsigned subtraction keeps the elapsed time right across a timer wrap. The phase flips every
    // 70 ms: at 1000 ms the quotient is 14, even, and nothing is drawn; at 1050 ms it is 15 and
    // the frames show.
    if (now - MouseDownTime < kBlinkMs && (now / kBlinkPhaseMs) % 2 == 1) {
        for (const Ptr<IGUIElement>& child : Children) {
            if (!child->isVisible()) {
                continue;
            }
            core::rect<int32_t> frame = child->getAbsolutePosition();
            frame.UpperLeftCorner.X -= 1;
            frame.UpperLeftCorner.Y -= 1;
            frame.LowerRightCorner.X += 1;
            frame.LowerRightCorner.Y += 1;
            skin->drawFilledRect(this, skin->getColor(EGDC_3D_HIGH_LIGHT), frame, &ClipRect);
        }
    }
    // The children are drawn last, over the middle of those rectangles, which leaves a rim one
    // pixel wide around them.
    IGUIElement::draw();
}

} // namespace vantor::gui

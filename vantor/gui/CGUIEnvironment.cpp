/*
 * Runs the root of the GUI tree: it routes records to elements, keeps the focus, the hovered
 * element and the tool tip, draws the tree, and makes and finds elements. Key records go to the
 * focused element. A pointer record first updates the hovered element, then may move the focus,
 * then goes to the focused element or, without one, to the hovered one. GUI events that reach the
 * root are sent on to the application's event manager. Handlers can change the focus or remove
 * elements, so the routing code holds a Ptr to the element it calls.
 */
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/CGUIBuiltInFont.h"
#include "vantor/gui/CGUIButton.h"
#include "vantor/gui/CGUICheckBox.h"
#include "vantor/gui/CGUIComboBox.h"
#include "vantor/gui/CGUIContextMenu.h"
#include "vantor/gui/CGUIEditBox.h"
#include "vantor/gui/CGUIListBox.h"
#include "vantor/gui/CGUIMenu.h"
#include "vantor/gui/CGUIMessageBox.h"
#include "vantor/gui/CGUIModalScreen.h"
#include "vantor/gui/CGUIScrollBar.h"
#include "vantor/gui/CGUITTFace.h"

#include "bkf/App.h"
#include "bkf/EventManager.h"
#include "vantor/gui/CDefaultGUIElementFactory.h"
#include "vantor/gui/CGUISpriteBank.h"
#include "vantor/gui/CGUIStaticText.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>

namespace vantor::gui {

namespace {

// Sends a GUI event about the caller to the target; the target's answer.
bool sendGUIEvent(IGUIElement* target, E_GUI_EVENT_TYPE type, IGUIElement* caller, IGUIElement* element) {
    GUIEvent event;
    event.Caller = caller;
    event.Element = element;
    event.EventType = type;
    bkf::CoreEvent::DataType record = event.toRecord();
    return target->OnEvent(record);
}

} // namespace

// Without a driver or a render target the result is a default rectangle. The constructor takes the
// root's size from here, and drawElements checks it again while there is a driver.
core::rect<int32_t> CGUIEnvironment::renderTargetRect(const video::IVideoDriver* driver) {
    const video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (target == nullptr) {
        return {};
    }
    return {0, 0, target->getSize().Width, target->getSize().Height};
}

CGUIEnvironment::CGUIEnvironment(const Ptr<io::IFileSystem>& fileSystem, const Ptr<video::IVideoDriver>& driver,
                                 const Ptr<ISystemOperator>& systemOperator)
    : IGUIElement(EGUIET_ROOT, this, nullptr, 0, renderTargetRect(driver.get())), Driver(driver),
      FileSystem(fileSystem), Operator(systemOperator) {
    // Takes index 0, so addElement asks this factory before those added by addFactory.
    Factories.push_back(new CDefaultGUIElementFactory(this));
    Environment = this;
    TabGroup = true;
    BuiltInFont = new CGUIBuiltInFont(this);
    Skin = createSkin(EGST_WINDOWS_METALLIC);
}

CGUIEnvironment::~CGUIEnvironment() {
    // Children first: their destructors may still reach the environment's tables.
    Hovered = nullptr;
    // These references would keep their elements alive past removeAllChildren.
    Focus = nullptr;
    ToolTipElement = nullptr;
    removeAllChildren();
    Skin = nullptr;
    // Skins held elsewhere must not reach back here, nor keep the built-in font's pages past the driver.
    BuiltInFont->detach();
    // The fonts' textures go now, while the driver this environment holds still exists: left to the member
    // order, the driver's reference would be dropped before them.
    Fonts.clear();
    TTFonts.clear();
    Faces.clear();
    SpriteBanks.clear();
}

// HoveredElement may point to the root, but Hovered does not: a Ptr to the root in its own member
// would make the environment hold itself. It also means that no tool tip starts over the root,
// because launchToolTip needs Hovered.
void CGUIEnvironment::setHovered(IGUIElement* element) {
    HoveredElement = element;
    Hovered = element == this ? nullptr : element;
}

bool CGUIEnvironment::OnEvent(bkf::CoreEvent::DataType& event) {
    // An event that comes back through the application's receivers is not handled twice.
    if (!EventsInProgress.empty() && EventsInProgress.back() == &event) {
        return false;
    }
    // Only the innermost record is compared, by address, so a handler may still send other events
    // from inside this one. They nest on this stack, and the pop below has to match each push.
    EventsInProgress.push_back(&event);
    bool handled = false;
    if (static_cast<int>(event.type) == GUIEvent::getTypeId()) {
        bkf::App* application = bkf::App::GetInstance();
        handled = application != nullptr && application->GetEventManager().SendEvent(event);
    } else if (event.type == bkf::CoreEvent::IET_KEY_PRESSED || event.type == bkf::CoreEvent::IET_KEY_RELEASED) {
        handled = routeKeyEvent(event);
    } else if (event.type >= bkf::CoreEvent::IET_MOUSE_BTN_DOWN && event.type <= bkf::CoreEvent::IET_MOUSE_WHEEL) {
        handled = routePointerEvent(event);
    }
    EventsInProgress.pop_back();
    return handled;
}

// Tab tries to move the focus first. When there is no other element to go to, or setFocus refuses,
// it reaches the focused element like another key.
bool CGUIEnvironment::routeKeyEvent(bkf::CoreEvent::DataType& event) {
    const auto& key = event.payload.input.key;
    if (event.type == bkf::CoreEvent::IET_KEY_PRESSED && key.key == kTabKey) {
        const Ptr<IGUIElement> next =
            findNextFocus((key.modifiers & kReverseModifier) != 0, (key.modifiers & kGroupModifier) != 0);
        if (next != nullptr && next != Focus && setFocus(next)) {
            return true;
        }
    }
    const Ptr<IGUIElement> focus = Focus; // held: the handler may move the focus or remove the element
    return focus != nullptr && focus->OnEvent(event);
}

bool CGUIEnvironment::routePointerEvent(bkf::CoreEvent::DataType& event) {
    const auto& input = event.payload.input;
    // Has to come first: the focus change and the delivery below both use HoveredElement.
    updateHovered({input.pointer.x, input.pointer.y});
    if (event.type == bkf::CoreEvent::IET_MOUSE_BTN_DOWN && input.index == 0) {
        if ((HoveredElement != nullptr && HoveredElement != Focus.get()) || Focus == nullptr) {
            // A press on the bare root passes the root here, which setFocus turns into no focus.
            setFocus(HoveredElement);
        }
    }
    // The focused element gets the record wherever the pointer is, which lets an edit box follow a
    // drag outside its area. If it declines, the hovered element is asked only when the handler
    // has left nothing focused.
    if (const Ptr<IGUIElement> focus = Focus) {
        if (focus->OnEvent(event)) {
            return true;
        }
        if (Focus != nullptr) {
            return false;
        }
    }
    if (HoveredElement == nullptr) {
        return false;
    }
    const Ptr<IGUIElement> hovered = HoveredElement;
    return hovered->OnEvent(event);
}

void CGUIEnvironment::updateHovered(const core::vector2d<int32_t>& position) {
    LastHoveredPosition = position;
    IGUIElement* const previous = HoveredElement;
    const Ptr<IGUIElement> previousHold = Hovered; // the previous element may be gone from the tree
    IGUIElement* const now = getElementAt(position);
    setHovered(now);
    if (now == previous || now == nullptr) {
        return;
    }
    if (previous != nullptr) {
        sendGUIEvent(previous, GUI_EVENT_LEFT, previous, nullptr);
    }
    if (ToolTipElement != nullptr) {
        ToolTipElement->remove();
        ToolTipElement = nullptr;
        // After a shown tool tip the wait is not started anew from the present time, so the next
        // one can follow sooner.
        ToolTipLastTime += kToolTipRelaunchMs;
    } else {
        const uint32_t time = os::Timer::getTime();
        ToolTipLastTime = time - ToolTipLastTime < ToolTipLastTime ? ToolTipLastTime + kToolTipRelaunchMs : time;
    }
    const Ptr<IGUIElement> nowHold = Hovered; // the handlers may move the pointer on
    sendGUIEvent(now, GUI_EVENT_HOVERED, now, nullptr);
}

// An element refuses the change by answering true to its event; the result is then false, as it is
// when the element already has the focus. Focus is written only after both events, so the handlers
// still find the old element there.
bool CGUIEnvironment::setFocus(const Ptr<IGUIElement>& element) {
    if (Focus == element) {
        return false;
    }
    // The root counts as no element.
    const Ptr<IGUIElement> next = element.get() == this ? nullptr : element;
    const Ptr<IGUIElement> current = Focus;
    if (current != nullptr && sendGUIEvent(current.get(), GUI_EVENT_FOCUS_LOST, current.get(), next.get())) {
        return false;
    }
    if (next != nullptr && sendGUIEvent(next.get(), GUI_EVENT_FOCUSED, next.get(), current.get())) {
        return false;
    }
    Focus = next;
    return true;
}

// True means that no element has the focus on return. False means that the focused element
// answered true to GUI_EVENT_FOCUS_LOST and keeps it.
bool CGUIEnvironment::removeFocus(const Ptr<IGUIElement>& element) {
    if (Focus == nullptr) {
        return true;
    }
    if (Focus == element) {
        const Ptr<IGUIElement> current = Focus;
        if (sendGUIEvent(current.get(), GUI_EVENT_FOCUS_LOST, current.get(), nullptr)) {
            return false;
        }
    }
    Focus = nullptr;
    return true;
}

// With group set the search covers the whole tree and starts from the current tab group's order;
// otherwise it stays inside the current tab group and starts from the focused element's order.
// closest is preferred to first. When a group search finds neither, the root is returned, and
// setFocus then clears the focus for routeKeyEvent.
Ptr<IGUIElement> CGUIEnvironment::findNextFocus(bool reverse, bool group) {
    IGUIElement* const startElement = Focus != nullptr ? Focus->getTabGroup() : nullptr;
    int32_t startOrder = -1;
    IGUIElement* searchFrom = this;
    if (group) {
        if (startElement != nullptr) {
            startOrder = startElement->getTabOrder();
        }
    } else {
        if (Focus != nullptr && !Focus->isTabGroup()) {
            // An element without an order of its own takes its nearest ordered ancestor's.
            for (const IGUIElement* walk = Focus.get(); walk != nullptr && walk != this; walk = walk->getParent()) {
                // For example, an element of order -1 inside one of order 3 continues from 3.
                startOrder = walk->getTabOrder();
                if (startOrder != -1) {
                    break;
                }
            }
        }
        if (startElement != nullptr) {
            searchFrom = startElement;
        }
    }
    Ptr<IGUIElement> first;
    Ptr<IGUIElement> closest;
    searchFrom->findNextTabStop(startOrder, reverse, group, first, closest, false);
    if (closest != nullptr) {
        return closest;
    }
    if (first != nullptr) {
        return first;
    }
    return group ? Ptr<IGUIElement>(this) : nullptr;
}

void CGUIEnvironment::drawElements() {
    if (Driver != nullptr) {
        const core::rect<int32_t> target = renderTargetRect(Driver.get());
        // The root has no parent to size it, so after a change of the render target its rectangles
        // are set here by hand, before updateAbsoluteRect.
        if (target.LowerRightCorner != AbsoluteRect.LowerRightCorner) {
            DesiredRect.LowerRightCorner = target.LowerRightCorner;
            AbsoluteRect = {DesiredRect.UpperLeftCorner.X, DesiredRect.UpperLeftCorner.Y, target.LowerRightCorner.X,
                            target.LowerRightCorner.Y};
            ClipRect = AbsoluteRect;
            updateAbsoluteRect();
        }
    }
    if (ToolTipElement != nullptr) {
        bringToFront(ToolTipElement);
    }
    draw();
    // Runs after draw, so a tool tip made here is first drawn by the next drawElements.
    postRender(os::Timer::getTime());
}

void CGUIEnvironment::postRender(uint32_t timeMs) {
    launchToolTip(timeMs);
    IGUIElement::postRender(timeMs);
}

void CGUIEnvironment::launchToolTip(uint32_t timeMs) {
    // Tool tips are shown as static texts in the skin's colours; without a skin none appears.
    if (timeMs - ToolTipLastTime < ToolTipLaunchTime || Hovered == nullptr || ToolTipElement != nullptr ||
        Hovered->getToolTip().empty() || Skin == nullptr) {
        return;
    }
    const Ptr<IGUIFont> font = Skin->getFont(GUI_SKIN_FONT_TOOLTIP);
    if (font == nullptr) {
        return;
    }
    const core::stringw text = Hovered->getToolTip();
    const core::dimension2d<int32_t> size = font->getTextDimension(text.c_str());
    const int32_t width = size.Width + 2 * Skin->getSize(EGDS_TEXT_DISTANCE_X);
    const int32_t height = size.Height + 2 * Skin->getSize(EGDS_TEXT_DISTANCE_Y);
    const core::vector2d<int32_t> at = LastHoveredPosition;
    // Lies above the pointer: at (100, 50) with width 66 and height 26 the area is (100, 23) to
    // (166, 48). That is 25 high, which is why the test below uses height - 1.
    core::rect<int32_t> area(at.X, at.Y - height - 1, at.X + width, at.Y - 2);
    // Kept on the screen when it fits: moved left or up off the far edges, then right or down off the near ones.
    if (width <= AbsoluteRect.getWidth() && height - 1 <= AbsoluteRect.getHeight()) {
        const auto move = [&area](int32_t x, int32_t y) {
            area = {area.UpperLeftCorner.X + x, area.UpperLeftCorner.Y + y, area.LowerRightCorner.X + x,
                    area.LowerRightCorner.Y + y};
        };
        // Since the area fits, the second move cannot push it off the far edges again. On a screen
        // 800 wide, a right edge at 830 moves it by -30; a top edge at -7 then moves it down by 7.
        move(std::min(AbsoluteRect.LowerRightCorner.X - area.LowerRightCorner.X, 0),
             std::min(AbsoluteRect.LowerRightCorner.Y - area.LowerRightCorner.Y, 0));
        move(std::max(AbsoluteRect.UpperLeftCorner.X - area.UpperLeftCorner.X, 0),
             std::max(AbsoluteRect.UpperLeftCorner.Y - area.UpperLeftCorner.Y, 0));
    }
    const Ptr<IGUIStaticText> tip = addStaticText(text.c_str(), area, true, true, this, -1, true);
    tip->setOverrideColor(Skin->getColor(EGDC_TOOLTIP));
    tip->setBackgroundColor(Skin->getColor(EGDC_TOOLTIP_BACKGROUND));
    tip->setOverrideFont(font);
    tip->setSubElement(true);
    // The text may wrap, so the lower edge comes from the text height, which is asked for only
    // after the font is set.
    tip->setRelativeRect({area.UpperLeftCorner.X, area.UpperLeftCorner.Y, area.LowerRightCorner.X,
                          area.UpperLeftCorner.Y + tip->getTextHeight()});
    ToolTipElement = tip;
}

// A null parent means the root, here and in the other add functions. A null text or toolTipText
// leaves that property unset.
Ptr<IGUIButton> CGUIEnvironment::addButton(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                           int32_t id, const wchar_t* text, const wchar_t* toolTipText) {
    const Ptr<IGUIButton> button = new CGUIButton(this, parent != nullptr ? parent.get() : this, id, rectangle, false);
    if (text != nullptr) {
        button->setCaption(text);
    }
    if (toolTipText != nullptr) {
        button->setToolTip(toolTipText);
    }
    return button;
}

Ptr<IGUIScrollBar> CGUIEnvironment::addScrollBar(bool horizontal, const core::rect<int32_t>& rectangle,
                                                 const Ptr<IGUIElement>& parent, int32_t id) {
    return new CGUIScrollBar(horizontal, this, parent != nullptr ? parent.get() : this, id, rectangle, false);
}

Ptr<IGUICheckBox> CGUIEnvironment::addCheckBox(bool checked, const core::rect<int32_t>& rectangle,
                                               const Ptr<IGUIElement>& parent, int32_t id, const wchar_t* text) {
    const Ptr<IGUICheckBox> box =
        new CGUICheckBox(checked, this, parent != nullptr ? parent.get() : this, id, rectangle);
    if (text != nullptr) {
        box->setCaption(text);
    }
    return box;
}

Ptr<IGUIEditBox> CGUIEnvironment::addEditBox(const wchar_t* text, const core::rect<int32_t>& rectangle, bool border,
                                             const Ptr<IGUIElement>& parent, int32_t id) {
    return new CGUIEditBox(text, border, this, parent != nullptr ? parent.get() : this, id, rectangle);
}

Ptr<IGUIListBox> CGUIEnvironment::addListBox(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                             int32_t id, bool drawBackground) {
    return new CGUIListBox(this, parent != nullptr ? parent.get() : this, id, rectangle, true, drawBackground, false);
}

Ptr<IGUIContextMenu> CGUIEnvironment::addContextMenu(const core::rect<int32_t>& rectangle,
                                                     const Ptr<IGUIElement>& parent, int32_t id) {
    return new CGUIContextMenu(this, parent != nullptr ? parent.get() : this, id, rectangle, true, true);
}

Ptr<IGUIContextMenu> CGUIEnvironment::addMenu(const Ptr<IGUIElement>& parent, int32_t id) {
    IGUIElement* const under = parent != nullptr ? parent.get() : this;
    // The menu covers its parent, counted from the parent's own corner: a parent from (50, 40) to
    // (250, 140) gives {0, 0, 200, 100}.
    const core::rect<int32_t>& area = under->getAbsolutePosition();
    return new CGUIMenu(this, under, id, {0, 0, area.getWidth(), area.getHeight()});
}

Ptr<IGUIComboBox> CGUIEnvironment::addComboBox(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                               int32_t id) {
    return new CGUIComboBox(this, parent != nullptr ? parent.get() : this, id, rectangle);
}

Ptr<IGUIWindow> CGUIEnvironment::addWindow(const core::rect<int32_t>& rectangle, bool modal, const wchar_t* text,
                                           const Ptr<IGUIElement>& parent, int32_t id) {
    Ptr<IGUIElement> under = parent != nullptr ? parent : Ptr<IGUIElement>(this);
    // The modal screen comes between the given parent and the window, so the window is then made
    // under the screen.
    if (modal) {
        under = addModalScreen(under);
    }
    const Ptr<IGUIWindow> window = new CGUIWindow(this, under.get(), id, rectangle);
    if (text != nullptr) {
        window->setCaption(text);
    }
    return window;
}

Ptr<IGUIElement> CGUIEnvironment::addModalScreen(const Ptr<IGUIElement>& parent) {
    return new CGUIModalScreen(this, parent != nullptr ? parent.get() : this, -1);
}

Ptr<IGUIWindow> CGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal, int32_t flags,
                                               const Ptr<IGUIElement>& parent, int32_t id) {
    // The box's size comes from the skin, so without one there is no message box and callers get
    // null.
    if (getSkin() == nullptr) {
        return nullptr;
    }
    Ptr<IGUIElement> under = parent != nullptr ? parent : Ptr<IGUIElement>(this);
    const int32_t width = getSkin()->getSize(EGDS_MESSAGE_BOX_WIDTH);
    const int32_t height = getSkin()->getSize(EGDS_MESSAGE_BOX_HEIGHT);
    const core::rect<int32_t>& area = under->getAbsolutePosition();
    // Centred in the parent as given, before a modal screen takes that parent's place: a 300 by
    // 100 box in 800 by 600 goes to (250, 250). A parent smaller than the box gives negative
    // offsets.
    const int32_t x = (area.getWidth() - width) / 2;
    const int32_t y = (area.getHeight() - height) / 2;
    if (modal) {
        under = addModalScreen(under);
    }
    return new CGUIMessageBox(this, caption, text, flags, under.get(), id, {x, y, x + width, y + height});
}

Ptr<IGUIStaticText> CGUIEnvironment::addStaticText(const wchar_t* text, const core::rect<int32_t>& rectangle,
                                                   bool border, bool wordWrap, const Ptr<IGUIElement>& parent,
                                                   int32_t id, bool fillBackground) {
    const Ptr<IGUIStaticText> staticText =
        new CGUIStaticText(text, border, this, parent != nullptr ? parent.get() : this, id, rectangle, fillBackground);
    staticText->setWordWrap(wordWrap);
    return staticText;
}

void CGUIEnvironment::clear() {
    // Both are dropped directly, without GUI_EVENT_FOCUS_LOST or GUI_EVENT_LEFT.
    Focus = nullptr;
    setHovered(nullptr);
    while (!Children.empty()) {
        // The Ptr keeps the element alive during its own remove, which has to take it out of
        // Children or the loop would not end.
        const Ptr<IGUIElement> last = Children.back();
        last->remove();
    }
}

// Tests the start element, then each child's subtree in order, so of several matches the first one
// in that walk wins. The callback is a plain function pointer and cannot capture, so the searched
// value travels through what, which has to stay valid during the search.
Ptr<IGUIElement> CGUIEnvironment::findInTree(const Ptr<IGUIElement>& start,
                                             bool (*matches)(const IGUIElement&, const void*), const void* what) {
    const Ptr<IGUIElement> from = start != nullptr ? start : Ptr<IGUIElement>(this);
    if (matches(*from, what)) {
        return from;
    }
    for (const Ptr<IGUIElement>& child : from->getChildren()) {
        if (Ptr<IGUIElement> found = findInTree(child, matches, what)) {
            return found;
        }
    }
    return nullptr;
}

Ptr<IGUIElement> CGUIEnvironment::findElementById(int32_t id, const Ptr<IGUIElement>& start) {
    return findInTree(
        start,
        [](const IGUIElement& element, const void* what) {
            return element.getId() == *static_cast<const int32_t*>(what);
        },
        &id);
}

Ptr<IGUIElement> CGUIEnvironment::findElementByName(const char* name, const Ptr<IGUIElement>& start) {
    // strcmp needs two real strings, so a null name ends here; the comparison is exact, case
    // included.
    if (name == nullptr) {
        return nullptr;
    }
    return findInTree(
        start,
        [](const IGUIElement& element, const void* what) {
            return std::strcmp(element.getName(), static_cast<const char*>(what)) == 0;
        },
        name);
}

void CGUIEnvironment::addFactory(const Ptr<IGUIElementFactory>& factory) {
    // Nulls are kept out because addElement calls each factory without a test.
    if (factory != nullptr) {
        Factories.push_back(factory);
    }
}

Ptr<IGUIElementFactory> CGUIEnvironment::getFactory(uint32_t index) const {
    return index < Factories.size() ? Factories[index] : nullptr;
}

Ptr<IGUIElement> CGUIEnvironment::addElement(const char* typeName, const Ptr<IGUIElement>& parent) {
    const Ptr<IGUIElement> under = parent != nullptr ? parent : Ptr<IGUIElement>(this);
    // The first factory that returns an element wins, so one added later only gets type names that
    // the earlier ones answer with null.
    for (const Ptr<IGUIElementFactory>& factory : Factories) {
        if (Ptr<IGUIElement> element = factory->createElement(typeName, under)) {
            return element;
        }
    }
    return nullptr;
}

} // namespace vantor::gui

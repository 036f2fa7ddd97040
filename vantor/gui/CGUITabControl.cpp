/*
 * Keeps a row of tab headers above or below a shared page area, shows the page of the active one
 * and scrolls the row when it is too wide. Tabs is indexed by tab number and may hold empty
 * entries while a layout is read; ActiveTab and FirstVisibleTab are indexes into it, and -1 in
 * ActiveTab means no active tab. Clicks go from OnEvent through selectTabAt to setActiveTab, which
 * switches the pages and tells the parent. Drawing, hit testing and overflow all walk the headers
 * from the same start with headerWidth, so a change to one walk must be made in all three.
 */
#include "vantor/gui/CGUITabControl.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/CGUITab.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::gui {

CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent,
                               const core::rect<int32_t>& rectangle, bool fillBackground, bool border, int32_t id)
    : IGUITabControl(EGUIET_TAB_CONTROL, environment, parent, id, rectangle), Border(border),
      FillBackground(fillBackground) {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    // Set before the buttons are made, because setTabVerticalAlignment derives their size and
    // position from it.
    TabHeight = skin != nullptr ? skin->getSize(EGDS_BUTTON_HEIGHT) + 2 : 32;
    const Ptr<IGUISpriteBank> sprites = skin != nullptr ? skin->getSpriteBank() : nullptr;
    const video::SColor symbol = skin != nullptr ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(0xFFFFFFFF);

    const auto makeButton = [&](E_GUI_SKIN_ICON icon) {
        const Ptr<IGUIButton> button = Environment->addButton({0, 0, 10, 10}, this, -1);
        // Without a skin there are no icons to show: the buttons stay plain.
        if (sprites != nullptr) {
            const auto index = static_cast<int32_t>(skin->getIcon(icon));
            button->setSpriteBank(sprites);
            button->setSprite(GUI_BUTTON_STATE_RELEASED, index, symbol, false);
            button->setSprite(GUI_BUTTON_STATE_PRESSED, index, symbol, false);
        }
        // Hidden until updateScrollButtons finds that the headers need scrolling. The 10 by 10
        // rectangle is a placeholder that setTabVerticalAlignment replaces.
        button->setVisible(false);
        button->setSubElement(true);
        button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        button->setOverrideFont(Environment->getDefaultFont());
        return button;
    };
    UpButton = makeButton(EGDI_CURSOR_LEFT);
    DownButton = makeButton(EGDI_CURSOR_RIGHT);
    // Must come after both buttons exist: it moves them and sets their visibility without checking
    // for null.
    setTabVerticalAlignment(EGUIA_UPPERLEFT);
}

CGUITabControl::~CGUITabControl() = default;

// Appends a new page and returns it, or null without a skin. The page leaves one pixel at the
// sides and room for the headers: in a 200 by 100 control with TabHeight 32 it spans (1, 32) to
// (199, 99), or (1, 1) to (199, 68) with the headers below.
Ptr<IGUITab> CGUITabControl::addTab(const wchar_t* caption, int32_t id) {
    if (Environment->getSkin() == nullptr) {
        return nullptr;
    }
    const int32_t width = AbsoluteRect.getWidth();
    const int32_t height = AbsoluteRect.getHeight();
    const core::rect<int32_t> page = TabVerticalAlignment == EGUIA_UPPERLEFT
                                         ? core::rect<int32_t>(1, TabHeight, width - 1, height - 1)
                                         : core::rect<int32_t>(1, 1, width - 1, height - TabHeight);
    const Ptr<CGUITab> tab = new CGUITab(getTabCount(), Environment, this, page, id);
    tab->setCaption(caption);
    tab->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    tab->setVisible(false);
    Tabs.push_back(tab);
    // The first tab becomes active directly, not through setActiveTab, so the parent gets no
    // tab-changed event for it.
    if (ActiveTab == -1) {
        ActiveTab = 0;
        tab->setVisible(true);
    }
    updateScrollButtons();
    return tab;
}

// Places a tab that already exists as a child, as CGUITab does when it is read from a layout. The
// tab's own number picks the entry; null and tabs already listed are ignored.
void CGUITabControl::addTab(CGUITab* tab) {
    if (tab == nullptr || std::find(Tabs.begin(), Tabs.end(), tab) != Tabs.end()) {
        return;
    }
    // A tab's number comes from a layout file and sizes the table: every tab is a child of this control, so a
    // number at or past the child count would open more holes than there can be tabs. Such a tab goes to the end.
    const auto childCount = static_cast<int32_t>(getChildren().size());
    if (tab->getTabNumber() >= childCount) {
        os::Printer::log("Tab number past the tab control's children: the tab goes to the end", ELL_WARNING);
        tab->setTabNumber(-1);
    }
    // A negative number, whether from the layout or set just above, means the next free place at
    // the end.
    if (tab->getTabNumber() < 0) {
        tab->setTabNumber(getTabCount());
    }
    const int32_t number = tab->getTabNumber();
    // Tabs may arrive out of order. Number 3 in a table of one grows it to four and leaves entries
    // 1 and 2 empty for later tabs, which is why loops over Tabs check for null.
    while (number >= getTabCount()) {
        Tabs.emplace_back();
    }
    // If the place is taken, the newcomer gets it and the earlier tab moves to the end: adding a
    // second number 0 to a table of two sends the old one to 2. Its stored number is changed to
    // match.
    if (Tabs[number] != nullptr) {
        Tabs.push_back(Tabs[number]);
        Tabs.back()->setTabNumber(getTabCount() - 1);
    }
    Tabs[number] = tab;
    if (ActiveTab == -1) {
        ActiveTab = number;
    }
    if (number == ActiveTab) {
        // The index equals ActiveTab already, so this sends no event; it just shows the new tab
        // and hides the others, including one displaced from this place.
        setActiveTab(ActiveTab);
    }
}

Ptr<IGUITab> CGUITabControl::getTab(int32_t index) const {
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends. An empty entry also gives null.
    return static_cast<uint32_t>(index) < Tabs.size() ? Ptr<IGUITab>(Tabs[index]) : nullptr;
}

// The event goes straight to the parent, with this control as the caller. setActiveTab calls it
// last, so a handler that asks for the active tab sees the new state.
void CGUITabControl::sendTabChanged() {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent changed;
    changed.Caller = this;
    changed.Element = nullptr;
    changed.EventType = GUI_EVENT_TAB_CHANGED;
    bkf::CoreEvent::DataType record = changed.toRecord();
    Parent->OnEvent(record);
}

// Returns false and changes nothing for an index outside the table. Choosing the current tab again
// succeeds and refreshes which page is visible, but sends no event.
bool CGUITabControl::setActiveTab(int32_t index) {
    if (static_cast<uint32_t>(index) >= Tabs.size()) {
        return false;
    }
    const bool changed = index != ActiveTab;
    ActiveTab = index;
    for (int32_t i = 0; i < getTabCount(); ++i) {
        if (Tabs[i] != nullptr) {
            Tabs[i]->setVisible(i == ActiveTab);
        }
    }
    if (changed) {
        sendTabChanged();
    }
    return true;
}

// Finds the tab by identity and returns false when it is not listed. Null never matches, since
// empty entries are skipped.
bool CGUITabControl::setActiveTab(IGUITab* tab) {
    for (int32_t i = 0; i < getTabCount(); ++i) {
        if (Tabs[i] != nullptr && static_cast<IGUITab*>(Tabs[i].get()) == tab) {
            return setActiveTab(i);
        }
    }
    return false;
}

void CGUITabControl::setTabHeight(int32_t height) {
    TabHeight = std::max(height, 0);
    // The buttons are not moved here: setTabVerticalAlignment works out their place from TabHeight
    // and replaces this reserved width.
    ScrollButtonsWidth = TabHeight * 2;
    updateScrollButtons();
}

void CGUITabControl::setTabExtraWidth(int32_t extraWidth) {
    TabExtraWidth = std::max(extraWidth, 0);
    updateScrollButtons();
}

// Places the scroll buttons at the right end of the header row. Any alignment other than
// EGUIA_UPPERLEFT puts the row at the bottom, and the buttons are then anchored to the lower edge
// so that they follow it when the control is resized.
void CGUITabControl::setTabVerticalAlignment(E_GUI_ALIGNMENT alignment) {
    TabVerticalAlignment = alignment;
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const int32_t size = skin != nullptr ? std::min(TabHeight, skin->getSize(EGDS_WINDOW_BUTTON_WIDTH)) : 16;
    // Two buttons plus half a button of slack. With size 16 in a control 200 wide this reserves
    // 40, so x is 160 and the buttons span 159 to 175 and 176 to 192.
    ScrollButtonsWidth = static_cast<int32_t>(static_cast<float>(size) * 2.5f);
    const int32_t x = RelativeRect.getWidth() - ScrollButtonsWidth;
    int32_t y = 0;
    if (alignment == EGUIA_UPPERLEFT) {
        y = TabHeight / 2 - size / 2;
        UpButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        DownButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    } else {
        y = RelativeRect.getHeight() - TabHeight / 2 - size / 2;
        UpButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
        DownButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    }
    UpButton->setRelativeRect({x - 1, y, x - 1 + size, y + size});
    DownButton->setRelativeRect({x + size, y, x + 2 * size, y + size});
    updateScrollButtons();
}

// Caption width plus the extra width: 40 and 20 give 60. An empty entry, or a missing font, still
// takes the extra width. The index must lie inside Tabs, as it is not checked here.
int32_t CGUITabControl::headerWidth(int32_t index) const {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    int32_t textWidth = 0;
    if (font != nullptr && Tabs[index] != nullptr) {
        textWidth = font->getTextDimension(Tabs[index]->getCaption()).Width;
    }
    return textWidth + TabExtraWidth;
}

// Tells whether the headers from start on run past the right edge, or past the scroll buttons when
// reserveButtons is set. With four headers of 60 in a control from x 0 to 200, starting at 0 ends
// at 242 and overflows. Starting at 1 ends at 182, which fits, but not within the 160 left beside
// 40 pixels of buttons. Without a skin, font or tabs it is false.
bool CGUITabControl::tabsOverflow(int32_t start, bool reserveButtons) const {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin == nullptr || skin->getFont(GUI_SKIN_FONT_DEFAULT) == nullptr || Tabs.empty()) {
        return false;
    }
    // A start equal to the tab count is drawn back to the last tab.
    if (start >= getTabCount()) {
        start -= 1;
    }
    start = std::max(start, 0);
    const int32_t limit = AbsoluteRect.LowerRightCorner.X - (reserveButtons ? ScrollButtonsWidth : 0);
    int32_t position = AbsoluteRect.UpperLeftCorner.X + 2;
    for (int32_t i = start; i < getTabCount(); ++i) {
        position += headerWidth(i);
        if (position > limit) {
            return true;
        }
    }
    return false;
}

void CGUITabControl::updateScrollButtons() {
    // Overflow is measured from the first tab without reserving room, since the buttons are needed
    // only if the whole row does not fit. A scrolled row keeps them even when it would fit, or the
    // user could not scroll back.
    ScrollControl = tabsOverflow(0, false) || FirstVisibleTab > 0;
    UpButton->setVisible(ScrollControl);
    DownButton->setVisible(ScrollControl);
    // Pages added later would otherwise lie in front of the buttons.
    bringToFront(UpButton);
    bringToFront(DownButton);
}

void CGUITabControl::updateAbsoluteRect() {
    // The new rectangle must be in place first, because the overflow test below reads
    // AbsoluteRect.
    IGUIElement::updateAbsoluteRect();
    if (UpButton != nullptr) { // the base constructor positions the control before the buttons exist
        updateScrollButtons();
    }
}

// Runs for any child, so Tabs is searched first and renumbered only if the child was a tab. Empty
// entries do not match and stay.
void CGUITabControl::removeChild(const Ptr<IGUIElement>& child) {
    const auto isChild = [&](const Ptr<CGUITab>& tab) {
        return tab != nullptr && static_cast<IGUIElement*>(tab.get()) == child.get();
    };
    const auto removed = std::remove_if(Tabs.begin(), Tabs.end(), isChild);
    const bool anyRemoved = removed != Tabs.end();
    Tabs.erase(removed, Tabs.end());
    if (anyRemoved) {
        // Keeps each tab's number equal to its index after the entries have moved down.
        for (int32_t i = 0; i < getTabCount(); ++i) {
            if (Tabs[i] != nullptr) {
                Tabs[i]->setTabNumber(i);
            }
        }
        // The active index stays where it was unless it now lies past the last tab; either way the tab it names
        // is the one shown.
        ActiveTab = std::min(ActiveTab, getTabCount() - 1);
        for (int32_t i = 0; i < getTabCount(); ++i) {
            if (Tabs[i] != nullptr) {
                Tabs[i]->setVisible(i == ActiveTab);
            }
        }
    }
    IGUIElement::removeChild(child);
    if (UpButton != nullptr) {
        updateScrollButtons();
    }
}

// The caption comes after the button so that it lies on top, centred both ways in the frame and
// cut to the control's clip rectangle.
void CGUITabControl::drawHeader(IGUISkin& skin, IGUIFont& font, const CGUITab& tab, bool active,
                                const core::rect<int32_t>& frame) {
    skin.drawTabButton(this, active, frame, &ClipRect, TabVerticalAlignment);
    font.draw(tab.getCaption(), frame, tab.getTextColor(), true, true, &ClipRect);
}

void CGUITabControl::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (!Visible || skin == nullptr) {
        return;
    }
    video::IVideoDriver* driver = Environment->getDriver();
    core::rect<int32_t> frame = AbsoluteRect;
    if (Tabs.empty() && driver != nullptr) {
        driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT), frame, &ClipRect);
    }
    const Ptr<IGUIFont> font = skin->getFont(GUI_SKIN_FONT_DEFAULT);
    if (font == nullptr) {
        return;
    }
    const bool top = TabVerticalAlignment == EGUIA_UPPERLEFT;
    // Inactive headers stop two pixels short of the control's outer edge, which the active one
    // fills later. With TabHeight 32, a top row in a control starting at y 10 spans 12 to 44; a
    // bottom row in one ending at 300 spans 267 to 298.
    if (top) {
        frame.UpperLeftCorner.Y += 2;
        frame.LowerRightCorner.Y = frame.UpperLeftCorner.Y + TabHeight;
    } else {
        frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - TabHeight - 1;
        frame.LowerRightCorner.Y -= 2;
    }

    // The active header is drawn last, over its neighbours. Whether it was met is its own flag: a header whose
    // left edge is at screen x = 0 is still drawn.
    bool activeMet = false;
    int32_t activeLeft = 0;
    int32_t activeRight = 0;
    // The two pixels leave room for an active first header to widen to the control's left edge.
    // tabsOverflow and selectTabAt start at the same x and must keep doing so.
    int32_t position = AbsoluteRect.UpperLeftCorner.X + 2;
    for (int32_t i = std::max(FirstVisibleTab, 0); i < getTabCount(); ++i) {
        frame.UpperLeftCorner.X = position;
        frame.LowerRightCorner.X = position + headerWidth(i);
        if (i == ActiveTab && Tabs[i] != nullptr) {
            activeMet = true;
            activeLeft = frame.UpperLeftCorner.X;
            activeRight = frame.LowerRightCorner.X;
        } else if (Tabs[i] != nullptr) { // an empty entry keeps its place but draws nothing
            drawHeader(*skin, *font, *Tabs[i], false, frame);
        }
        position = frame.LowerRightCorner.X;
    }

    const int32_t left = AbsoluteRect.UpperLeftCorner.X;
    const int32_t right = AbsoluteRect.LowerRightCorner.X;
    if (activeMet) {
        // The active header grows two pixels to each side and two towards the outer edge, so it
        // overlaps its neighbours and looks raised.
        frame.UpperLeftCorner.X = activeLeft - 2;
        frame.LowerRightCorner.X = activeRight + 2;
        if (top) {
            frame.UpperLeftCorner.Y -= 2;
        } else {
            frame.LowerRightCorner.Y += 2;
        }
        drawHeader(*skin, *font, *Tabs[ActiveTab], true, frame);
        if (driver != nullptr) {
            // The line between headers and page is drawn in two pieces, left and right of the
            // active header, so that the header opens onto its page.
            const video::SColor line = skin->getColor(top ? EGDC_3D_HIGH_LIGHT : EGDC_3D_DARK_SHADOW);
            const int32_t y0 = top ? frame.LowerRightCorner.Y - 1 : frame.UpperLeftCorner.Y - 1;
            driver->draw2DRectangle(line, {left, y0, activeLeft - 1, y0 + 1}, &ClipRect);
            driver->draw2DRectangle(line, {activeRight, y0, right, y0 + 1}, &ClipRect);
        }
    } else if (driver != nullptr) {
        if (top) {
            driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT),
                                    {left, frame.LowerRightCorner.Y - 1, right, frame.LowerRightCorner.Y}, &ClipRect);
        } else {
            // The bottom-aligned line runs to the absolute x 1000, as layouts drawn so far show it.
            driver->draw2DRectangle(skin->getColor(EGDC_3D_DARK_SHADOW),
                                    {left, frame.UpperLeftCorner.Y - 1, 1000, frame.UpperLeftCorner.Y}, &ClipRect);
        }
    }
    skin->drawTabBody(this, Border, FillBackground, AbsoluteRect, &ClipRect, TabHeight, TabVerticalAlignment);
    // Last, so that what the base draws lies over the body.
    IGUIElement::draw();
}

// Selects the header under the point and returns whether one was hit, which is also true for the
// tab already active. It needs the font, since header widths come from the captions.
bool CGUITabControl::selectTabAt(const core::vector2d<int32_t>& point) {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    if (font == nullptr) {
        return false;
    }
    core::rect<int32_t> band = AbsoluteRect;
    if (TabVerticalAlignment == EGUIA_UPPERLEFT) {
        band.UpperLeftCorner.Y += 2;
        band.LowerRightCorner.Y = band.UpperLeftCorner.Y + TabHeight;
    } else {
        band.UpperLeftCorner.Y = band.LowerRightCorner.Y - TabHeight;
    }
    // Points outside the header row are rejected before any caption is measured.
    if (!containsInclusive(band, point)) {
        return false;
    }
    int32_t position = AbsoluteRect.UpperLeftCorner.X + 2;
    for (int32_t i = std::max(FirstVisibleTab, 0); i < getTabCount(); ++i) {
        // Headers that begin past the right edge are clipped away when drawn, so they must not be
        // clickable either.
        if (ScrollControl && position > AbsoluteRect.LowerRightCorner.X) {
            return false;
        }
        const int32_t headerRight = position + headerWidth(i);
        const core::rect<int32_t> header(position, band.UpperLeftCorner.Y, headerRight, band.LowerRightCorner.Y);
        // Neighbouring headers share the x of their common edge; the left one is tested first.
        if (containsInclusive(header, point)) {
            setActiveTab(i);
            return true;
        }
        position = headerRight;
    }
    return false;
}

// Sorts events into three kinds: clicks from its own two scroll buttons, other GUI events, which
// go to the base, and raw input. A disabled control handles none of them itself.
bool CGUITabControl::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller == UpButton.get()) {
            if (FirstVisibleTab > 0) {
                --FirstVisibleTab;
            }
            // Back at the first tab the buttons may no longer be needed, so their visibility is
            // worked out again.
            updateScrollButtons();
            return true;
        }
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller == DownButton.get()) {
            // Scrolling stops once the remaining headers fit beside the buttons. With four headers
            // of 60 in a width of 200 and 40 reserved, the starts 0 and 1 still overflow 160, but
            // 2 ends at 122, so the row goes no further.
            if (FirstVisibleTab < getTabCount() - 1 && tabsOverflow(FirstVisibleTab, true)) {
                ++FirstVisibleTab;
            }
            updateScrollButtons();
            return true;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    // A tab is chosen when the button is released over its header; a release elsewhere goes on to
    // the base.
    if (input.index == 0 && event.type == bkf::CoreEvent::IET_MOUSE_BTN_UP &&
        selectTabAt({input.pointer.x, input.pointer.y})) {
        return true;
    }
    // The press is claimed without any action, as the choice waits for the release.
    if (input.index == 0 && event.type == bkf::CoreEvent::IET_MOUSE_BTN_DOWN) {
        return true;
    }
    return IGUIElement::OnEvent(event);
}

void CGUITabControl::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addInt("ActiveTab", ActiveTab);
    out->addBool("Border", Border);
    out->addBool("FillBackground", FillBackground);
    out->addInt("TabHeight", TabHeight);
    out->addEnumByIndex("TabVerticalAlignment", static_cast<int32_t>(TabVerticalAlignment), GetGUIAlignmentNames());
}

void CGUITabControl::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    Border = in->getBool("Border");
    FillBackground = in->getBool("FillBackground");
    // Cleared so that an index from before the read cannot survive. If the saved index names no
    // entry yet, setActiveTab below refuses it and -1 remains, and the first tab to join through
    // addTab becomes active.
    ActiveTab = -1;
    setTabHeight(in->getInt("TabHeight"));
    IGUIElement::deserializeAttributes(in, options);
    setActiveTab(in->getInt("ActiveTab"));
    // Comes last because the button positions depend on the TabHeight and RelativeRect in force
    // after the steps above. It also replaces the reserved width that setTabHeight set.
    setTabVerticalAlignment(
        static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("TabVerticalAlignment", GetGUIAlignmentNames())));
}

} // namespace vantor::gui

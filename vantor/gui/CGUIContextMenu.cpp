/*
 * Runs a pop-up menu whose entries sit in one vector and may own nested menus of the same class.
 * Edits that affect layout end in recalculateSize, which gives the rows their offsets and heights;
 * drawing and hit testing read those numbers back. Mouse movement sets HighLighted through
 * highlight, and a button release acts on HighLighted through sendClick, so a move has to come
 * before a click. Both go into the open nested menu first. Nested menus give up the focus, so the
 * menu that owns them handles the input for the whole tree.
 */
#include "vantor/gui/CGUIContextMenu.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/GUIItemAttributeNames.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"

#include <algorithm>

namespace vantor::gui {

// Pos keeps the corner as it was passed in, and serializeAttributes writes it out as Position. The
// width and height of the rectangle are replaced as soon as the skin offers a menu font.
CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                                 const core::rect<int32_t>& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(EGUIET_CONTEXT_MENU, environment, parent, id, rectangle), Pos(rectangle.UpperLeftCorner),
      AllowFocus(allowFocus) {
    // There are no entries yet, so with a font this gives the minimum of 100 by 10: y stays 3, and
    // the larger of 3 + 5 and 10 is 10.
    recalculateSize();
    if (getFocus) {
        Environment->setFocus(this);
    }
    // Nested menus start near the right edge and reach out past it, so clipping to the parent's
    // rectangle would cut them off. The draw calls below pass a null clip rectangle to match.
    setNotClipped(true);
}

CGUIContextMenu::~CGUIContextMenu() = default;

// A null text makes a separator, stored with an empty string. The returned index holds only until
// an earlier entry is removed, which moves the later ones down.
uint32_t CGUIContextMenu::addItem(const wchar_t* text, int32_t commandId, bool enabled, bool hasSubMenu, bool checked) {
    SItem item;
    item.IsSeparator = text == nullptr;
    item.Text = text != nullptr ? text : L"";
    item.Enabled = enabled;
    item.Checked = checked;
    item.CommandId = commandId;
    if (hasSubMenu) {
        // The 100 by 100 rectangle is a starting value: the nested constructor sizes itself, and
        // recalculateSize below moves it beside its row. It neither takes nor allows the focus,
        // because OnEvent follows the mouse only in the menu that has it.
        item.SubMenu = new CGUIContextMenu(Environment, this, commandId, {0, 0, 100, 100}, false, false);
        item.SubMenu->setVisible(false);
    }
    Items.push_back(std::move(item));
    recalculateSize();
    return static_cast<uint32_t>(Items.size() - 1);
}

// The pointer refers to text held in Items, so it is good only until that entry or the vector
// changes. A separator gives an empty string; null means the index is out of range.
const wchar_t* CGUIContextMenu::getItemText(uint32_t index) const {
    return index < Items.size() ? Items[index].Text.c_str() : nullptr;
}

// Text given to a separator is stored, but the entry stays a separator, because IsSeparator is
// left alone.
void CGUIContextMenu::setItemText(uint32_t index, const wchar_t* text) {
    if (index < Items.size()) {
        Items[index].Text = text != nullptr ? text : L"";
        recalculateSize();
    }
}

bool CGUIContextMenu::isItemEnabled(uint32_t index) const {
    return index < Items.size() && Items[index].Enabled;
}

void CGUIContextMenu::setItemEnabled(uint32_t index, bool enabled) {
    if (index < Items.size()) {
        Items[index].Enabled = enabled;
    }
}

void CGUIContextMenu::setItemChecked(uint32_t index, bool checked) {
    if (index < Items.size()) {
        Items[index].Checked = checked;
    }
}

bool CGUIContextMenu::isItemChecked(uint32_t index) const {
    return index < Items.size() && Items[index].Checked;
}

void CGUIContextMenu::removeItem(uint32_t index) {
    if (index >= Items.size()) {
        return;
    }
    // A nested menu made by addItem is also a child element, so dropping the pointer in Items
    // would leave it in the element tree. It is removed there first.
    if (Items[index].SubMenu != nullptr) {
        Items[index].SubMenu->remove();
    }
    Items.erase(Items.begin() + index);
    recalculateSize();
}

void CGUIContextMenu::removeAllItems() {
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr) {
            item.SubMenu->remove();
        }
    }
    Items.clear();
    recalculateSize();
}

// The answer -1 has two meanings: the index is out of range, or the entry still has the default
// id.
int32_t CGUIContextMenu::getItemCommandId(uint32_t index) const {
    return index < Items.size() ? Items[index].CommandId : -1;
}

void CGUIContextMenu::setItemCommandId(uint32_t index, int32_t id) {
    if (index < Items.size()) {
        Items[index].CommandId = id;
    }
}

Ptr<IGUIContextMenu> CGUIContextMenu::getSubMenu(uint32_t index) const {
    return index < Items.size() ? Items[index].SubMenu : nullptr;
}

void CGUIContextMenu::setSubMenu(uint32_t index, const Ptr<CGUIContextMenu>& menu) {
    if (index >= Items.size() || menu == nullptr) {
        return;
    }
    // A replaced menu leaves the element tree, but passing the menu that is already attached must
    // not remove it, hence the second test.
    if (Items[index].SubMenu != nullptr && Items[index].SubMenu != menu) {
        Items[index].SubMenu->remove();
    }
    Items[index].SubMenu = menu;
    menu->setVisible(false);
    menu->AllowFocus = false;
    // The nested menu may have held the focus from its time as a separate menu; it moves here so
    // that mouse tracking goes on.
    if (Environment->hasFocus(menu.get())) {
        Environment->setFocus(this);
    }
    recalculateSize();
}

// closeAllSubMenus calls setVisible on the nested menus, so the reset runs down through all
// levels. ChangeTime restarts as well, since draw times the icons from it.
void CGUIContextMenu::setVisible(bool visible) {
    HighLighted = -1;
    ChangeTime = os::Timer::getTime();
    closeAllSubMenus();
    IGUIElement::setVisible(visible);
}

void CGUIContextMenu::closeAllSubMenus() {
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr) {
            item.SubMenu->setVisible(false);
        }
    }
}

// Hands the fallback receiver down the whole menu tree. sendClick turns to it only in a menu that
// has no Parent. The pointer is plain and does not keep the element alive.
void CGUIContextMenu::setEventParent(IGUIElement* parent) {
    EventParent = parent;
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr) {
            item.SubMenu->setEventParent(parent);
        }
    }
}

bool CGUIContextMenu::hasOpenSubMenu() const {
    return std::any_of(Items.begin(), Items.end(),
                       [](const SItem& item) { return item.SubMenu != nullptr && item.SubMenu->isVisible(); });
}

// Comparing the fonts themselves catches both a new skin and a new menu font in the same skin. No
// font before and none now counts as unchanged.
bool CGUIContextMenu::refreshFont() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_MENU) : nullptr;
    if (font == LastFont) {
        return false;
    }
    LastFont = font;
    return true;
}

// Stacks the rows and resizes the menu around them; the upper left corner stays put. A 30 by 12
// text followed by a separator gives a row at 3 that is 70 wide, the separator at 15 and the end
// at 25, so the menu becomes 100 by 30. Without a font the old layout remains.
void CGUIContextMenu::recalculateSize() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_MENU) : nullptr;
    if (font == nullptr) {
        return;
    }
    int32_t width = 100;
    int32_t y = 3;
    for (SItem& item : Items) {
        if (item.IsSeparator) {
            item.Dim = {100, 10};
        } else {
            item.Dim = font->getTextDimension(item.Text.c_str());
            item.Dim.Width += 40;
            width = std::max(width, item.Dim.Width);
        }
        item.PosY = y;
        y += item.Dim.Height;
    }
    const int32_t height = std::max(y + 5, 10);
    const core::vector2d<int32_t> corner = RelativeRect.UpperLeftCorner;
    setRelativeRect({corner.X, corner.Y, corner.X + width, corner.Y + height});
    // This needs a second pass, because the width is final only after the last row is measured. A
    // nested menu keeps its size and overlaps the right edge by 5 pixels: with width 100 and a row
    // at 15, its corner is (95, 15).
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr) {
            const core::rect<int32_t>& sub = item.SubMenu->getAbsolutePosition();
            item.SubMenu->setRelativeRect(
                {width - 5, item.PosY, width - 5 + sub.getWidth(), item.PosY + sub.getHeight()});
        }
    }
}

// PosY counts from the top of the menu, so callers pass the absolute rectangle to get absolute
// rows. With the top at 20, an offset of 3 and a height of 12, the row runs from 23 to 35.
core::rect<int32_t> CGUIContextMenu::getHRect(const SItem& item, const core::rect<int32_t>& parentRect) const {
    return {parentRect.UpperLeftCorner.X, parentRect.UpperLeftCorner.Y + item.PosY, parentRect.LowerRightCorner.X,
            parentRect.UpperLeftCorner.Y + item.PosY + item.Dim.Height};
}

// The 20 pixels on the left hold the check mark. They are half of the 40 that recalculateSize adds
// to the text width; the rest leaves room for the arrow on the right.
core::rect<int32_t> CGUIContextMenu::getRect(const SItem& item, const core::rect<int32_t>& parentRect) const {
    core::rect<int32_t> r = getHRect(item, parentRect);
    r.UpperLeftCorner.X += 20;
    return r;
}

// The open nested menu is asked first because it overlaps this menu's rows. When it takes the
// point, the entry that owns it stays marked here, so the path down to the pointer remains lit.
bool CGUIContextMenu::highlight(const core::vector2d<int32_t>& point, bool canOpenSubMenu) {
    int32_t openItem = -1;
    for (uint32_t i = 0; i < Items.size(); ++i) {
        if (Items[i].SubMenu != nullptr && Items[i].SubMenu->isVisible()) {
            openItem = static_cast<int32_t>(i);
            if (Items[i].SubMenu->highlight(point, canOpenSubMenu)) {
                HighLighted = openItem;
                ChangeTime = os::Timer::getTime();
                return true;
            }
            break; // only the first open sub-menu is asked
        }
    }
    for (uint32_t i = 0; i < Items.size(); ++i) {
        // The first matching row wins, so a point on the edge shared by two rows goes to the upper
        // one if both accept it. Separators and disabled entries can be marked too; draw and
        // sendClick tell them apart.
        if (!containsInclusive(getHRect(Items[i], AbsoluteRect), point)) {
            continue;
        }
        HighLighted = static_cast<int32_t>(i);
        ChangeTime = os::Timer::getTime();
        for (uint32_t j = 0; j < Items.size(); ++j) {
            if (Items[j].SubMenu == nullptr) {
                continue;
            }
            // When opening is allowed, the marked entry's menu is shown and the others are hidden.
            // Otherwise the others still close, but the marked entry's own menu is left as it is.
            if (canOpenSubMenu) {
                Items[j].SubMenu->setVisible(j == i);
            } else if (j != i) {
                Items[j].SubMenu->setVisible(false);
            }
        }
        return true;
    }
    // No row was hit: the entry with the open nested menu stays marked, or -1 is set if none is
    // open.
    HighLighted = openItem;
    return false;
}

// The entry is chosen by HighLighted, not by the row under the point; the point only has to lie
// inside the menu. If the nested menu answers anything but CLICK_NOTHING, that answer is final.
uint32_t CGUIContextMenu::sendClick(const core::vector2d<int32_t>& point) {
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr && item.SubMenu->isVisible()) {
            const uint32_t result = item.SubMenu->sendClick(point);
            if (result != CLICK_NOTHING) {
                return result;
            }
            break;
        }
    }
    if (!containsPoint(point) || HighLighted < 0 || HighLighted >= static_cast<int32_t>(Items.size())) {
        return CLICK_NOTHING;
    }
    const SItem& item = Items[HighLighted];
    if (!item.Enabled || item.IsSeparator || item.SubMenu != nullptr) {
        return CLICK_NOT_CHOOSABLE;
    }
    // A nested menu reports to its parent menu. The receiver learns the choice from Caller, whose
    // getSelectedItem still gives the clicked index during this call.
    IGUIElement* receiver = Parent != nullptr ? Parent : EventParent;
    if (receiver != nullptr) {
        GUIEvent gui;
        gui.Caller = this;
        gui.Element = nullptr;
        gui.EventType = GUI_EVENT_MENU_ITEM_SELECTED;
        bkf::CoreEvent::DataType record = gui.toRecord();
        receiver->OnEvent(record);
    }
    return CLICK_CHOSEN;
}

bool CGUIContextMenu::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    // The menu may remove itself (or be removed by whoever hears its click) inside this call.
    const Ptr<IGUIElement> self(this);
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // A focus event for a menu that may not hold the focus is consumed here and does not reach
        // the base class.
        if (gui.EventType == GUI_EVENT_FOCUSED && gui.Caller == this && !AllowFocus) {
            return true;
        }
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this && AllowFocus && !isAncestorOf(gui.Element)) {
            // A click chosen in a sub-menu that outlives this menu still reaches the application.
            setEventParent(Parent);
            // This comes after setEventParent, because removal detaches the menu and Parent could
            // then no longer name the receiver.
            remove();
            return false;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        // The press is consumed without acting; the choice is made on release.
        if (input.index == 0) {
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index == 0) {
            const uint32_t result = sendClick(pointer);
            // Clicking a separator, a disabled entry or one with a nested menu leaves the menu
            // open. Otherwise the focus is given up, which leads to the focus-lost branch above,
            // and only after sendClick has delivered the choice.
            if ((result == CLICK_NOTHING || result == CLICK_CHOSEN) && Environment->hasFocus(this)) {
                Environment->removeFocus(this);
            }
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (Environment->hasFocus(this)) {
            highlight(pointer, true);
        }
        return true;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIContextMenu::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (!Visible || skin == nullptr) {
        return;
    }
    // Row sizes come from the font, so a new one must be measured before drawing. The first draw
    // with a font gets here too, since LastFont starts out null.
    if (refreshFont()) {
        recalculateSize();
    }
    const Ptr<IGUISpriteBank> sprites = skin->getSpriteBank();
    skin->drawMenuPane(this, AbsoluteRect, nullptr);
    const core::rect<int32_t>& r = AbsoluteRect;
    const uint32_t now = os::Timer::getTime();
    for (uint32_t i = 0; i < Items.size(); ++i) {
        const SItem& item = Items[i];
        if (item.IsSeparator) {
            core::rect<int32_t> line(r.UpperLeftCorner.X + 5, r.UpperLeftCorner.Y + item.PosY + 3,
                                     r.LowerRightCorner.X - 5, r.UpperLeftCorner.Y + item.PosY + 4);
            skin->drawFilledRect(this, skin->getColor(EGDC_3D_SHADOW), line, nullptr);
            line.UpperLeftCorner.X += 1;
            line.LowerRightCorner.X += 1;
            skin->drawFilledRect(this, skin->getColor(EGDC_3D_HIGH_LIGHT), line, nullptr);
            continue;
        }
        const core::rect<int32_t> text = getRect(item, r);
        // A disabled entry can be the marked one; it then gets no bar and keeps its grey text.
        const bool highlighted = static_cast<int32_t>(i) == HighLighted && item.Enabled;
        if (highlighted) {
            skin->drawFilledRect(
                this, skin->getColor(EGDC_HIGH_LIGHT),
                {r.UpperLeftCorner.X + 5, text.UpperLeftCorner.Y, r.LowerRightCorner.X - 5, text.LowerRightCorner.Y},
                nullptr);
        }
        const video::SColor color = skin->getColor(highlighted    ? EGDC_HIGH_LIGHT_TEXT
                                                   : item.Enabled ? EGDC_BUTTON_TEXT
                                                                  : EGDC_GRAY_TEXT);
        if (LastFont != nullptr) {
            LastFont->draw(item.Text.c_str(), text, color, false, true, nullptr);
        }
        if (sprites == nullptr) {
            continue;
        }
        const int32_t middle = (text.UpperLeftCorner.Y + text.LowerRightCorner.Y) / 2;
        // Icons animate only on the marked row, timed from ChangeTime. The other rows pass 0
        // twice, so no time has passed for them.
        const uint32_t start = highlighted ? ChangeTime : 0;
        const uint32_t current = highlighted ? now : 0;
        if (item.SubMenu != nullptr) {
            // The centre lies 7.5 pixels left of the edge, doubled first to stay in integers: an
            // edge at 110 gives (220 - 15) / 2 = 102. The check mark uses the same sum on the left
            // edge of the text, where 30 gives 22.
            sprites->drawSprite(skin->getIcon(EGDI_CURSOR_RIGHT), {(2 * text.LowerRightCorner.X - 15) / 2, middle},
                                nullptr, color, start, current, highlighted, true);
        }
        if (item.Checked) {
            sprites->drawSprite(skin->getIcon(EGDI_CHECK_BOX_CHECKED), {(2 * text.UpperLeftCorner.X - 15) / 2, middle},
                                nullptr, color, start, current, highlighted, true);
        }
    }
    // This runs last so that an open nested menu, being a child element, is painted over the rows.
    IGUIElement::draw();
}

void CGUIContextMenu::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addVector2DI("Position", Pos);
    // A nested menu records which entry owns it. If none does, the loop ends at the parent's entry
    // count, which is no valid index there.
    if (const auto* parentMenu = dynamic_cast<const CGUIContextMenu*>(Parent)) {
        uint32_t parentItem = 0;
        while (parentItem < parentMenu->Items.size() && parentMenu->Items[parentItem].SubMenu.get() != this) {
            ++parentItem;
        }
        out->addInt("ParentItem", static_cast<int32_t>(parentItem));
    }
    out->addInt("ItemCount", static_cast<int32_t>(Items.size()));
    for (uint32_t i = 0; i < Items.size(); ++i) {
        const SItem& item = Items[i];
        out->addBool(itemAttributeName("IsSeparator", i).c_str(), item.IsSeparator);
        if (!item.IsSeparator) {
            out->addStringW(itemAttributeName("Text", i).c_str(), item.Text.c_str());
            out->addInt(itemAttributeName("CommandID", i).c_str(), item.CommandId);
            out->addBool(itemAttributeName("Enabled", i).c_str(), item.Enabled);
            out->addBool(itemAttributeName("Checked", i).c_str(), item.Checked);
        }
    }
}

void CGUIContextMenu::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    Pos = in->getVector2DI("Position");
    // setSubMenu ignores an index the parent does not have, so the parent's entries must be read
    // before its nested menus.
    if (auto* parentMenu = dynamic_cast<CGUIContextMenu*>(Parent)) {
        parentMenu->setSubMenu(static_cast<uint32_t>(in->getInt("ParentItem")), this);
    }
    removeAllItems();
    // Files of the older naming hold item 0 under the bare names, which the decimal naming never writes.
    const ItemAttributeNaming nameOf(in->contains("IsSeparator"));
    const int32_t stated = in->getInt("ItemCount");
    // The stated count only bounds the loop: it ends at the first item that is missing.
    for (uint32_t i = 0; stated > 0 && i < static_cast<uint32_t>(stated) && i < nameOf.limit(); ++i) {
        const std::string separatorName = nameOf("IsSeparator", i);
        if (!in->contains(separatorName.c_str())) {
            break;
        }
        if (in->getBool(separatorName.c_str())) {
            addSeparator();
        } else {
            // No nested menu is made here, and none is recorded with the entry: a saved one
            // attaches itself through ParentItem when its own attributes are read.
            addItem(in->getStringW(nameOf("Text", i).c_str()).c_str(), in->getInt(nameOf("CommandID", i).c_str()),
                    in->getBool(nameOf("Enabled", i).c_str()), false, in->getBool(nameOf("Checked", i).c_str()));
        }
    }
    recalculateSize();
}

} // namespace vantor::gui

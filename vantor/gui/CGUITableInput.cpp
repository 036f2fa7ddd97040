/*
 * Sizes the table's scroll bars and turns mouse input into resizing, column activation, selection
 * and scrolling. refreshControls() measures the contents and then lets checkScrollBars() decide
 * which bars are needed. Hit tests for columns start from columnsLeft(), as drawing does, so a
 * click lands on the column that is seen. A press sets ResizedColumn or MousePressed, later moves
 * act on them, and a release or a loss of focus clears both.
 */
#include "vantor/gui/CGUITable.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"

#include <algorithm>

namespace vantor::gui {

// The order matters: checkScrollBars() compares the content sizes with the absolute rectangle, so
// both must be current by then. Hiding the bars first makes a bar that is still needed count as
// newly shown, which puts it back to 0.
void CGUITable::refreshControls() {
    updateAbsoluteRect();
    VerticalScrollBar->setVisible(false);
    HorizontalScrollBar->setVisible(false);
    recalculateRowHeight();
    recalculateContentWidth();
    checkScrollBars();
}

void CGUITable::checkScrollBars() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (VerticalScrollBar == nullptr || HorizontalScrollBar == nullptr || skin == nullptr) {
        return;
    }
    const int32_t size = skin->getSize(EGDS_SCROLLBAR_SIZE);
    // Read before both bars are hidden below. Only a bar that was hidden until now is set back to
    // 0, so a plain recheck does not lose the scroll position.
    const bool wasVertical = VerticalScrollBar->isVisible();
    const bool wasHorizontal = HorizontalScrollBar->isVisible();
    VerticalScrollBar->setVisible(false);
    HorizontalScrollBar->setVisible(false);

    const int32_t clientWidth = AbsoluteRect.getWidth() - 1;
    int32_t bottom = AbsoluteRect.LowerRightCorner.Y;
    // Decided before the vertical bar, because a horizontal bar takes its height from the rows. A
    // table 200 wide has 199 pixels for columns, so a content width of 250 gives a maximum of 51.
    if (ContentWidth > clientWidth) {
        HorizontalScrollBar->setVisible(true);
        HorizontalScrollBar->setMax(ContentWidth - clientWidth);
        bottom -= size;
    }
    // The header and two border pixels are not available to rows: a height of 200 with a RowHeight
    // of 20 and no horizontal bar leaves 178, so a content height of 300 gives a maximum of 122.
    const int32_t clientHeight = bottom - AbsoluteRect.UpperLeftCorner.Y - RowHeight - 2;
    if (ContentHeight > clientHeight) {
        VerticalScrollBar->setVisible(true);
        VerticalScrollBar->setMax(ContentHeight - clientHeight);
        // The vertical bar takes width from the rows, which may now need the horizontal bar too.
        if (!HorizontalScrollBar->isVisible() && ContentWidth > clientWidth - size) {
            // For example, a content width of 190 fits into 199 pixels, but not into the 183 left
            // beside a 16-pixel bar, so the maximum becomes 7.
            HorizontalScrollBar->setVisible(true);
            HorizontalScrollBar->setMax(ContentWidth - (clientWidth - size));
        }
    }

    const int32_t w = RelativeRect.getWidth();
    const int32_t h = RelativeRect.getHeight();
    const bool vertical = VerticalScrollBar->isVisible();
    const bool horizontal = HorizontalScrollBar->isVisible();
    if (vertical) {
        if (!wasVertical) {
            VerticalScrollBar->setValue(0);
        }
        // When both bars show, each stops short of the corner so that they do not overlap. At 200
        // by 150 with a bar size of 16, this one covers 184 to 199 across and 1 to 133 down, the
        // other 1 to 183 across and 134 to 149 down.
        VerticalScrollBar->setRelativeRect({w - size, 1, w - 1, horizontal ? h - size - 1 : h - 1});
    }
    if (horizontal) {
        if (!wasHorizontal) {
            HorizontalScrollBar->setValue(0);
        }
        HorizontalScrollBar->setRelativeRect({1, h - size, vertical ? w - size - 1 : w - 1, h - 1});
    }
}

// Absolute x of the first column's left edge. A hidden bar can still hold an old value, so it
// counts as 0.
int32_t CGUITable::columnsLeft() const {
    const int32_t scroll = HorizontalScrollBar->isVisible() ? HorizontalScrollBar->getValue() : 0;
    return AbsoluteRect.UpperLeftCorner.X + 1 - scroll;
}

int32_t CGUITable::verticalScroll() const {
    return VerticalScrollBar->isVisible() ? VerticalScrollBar->getValue() : 0;
}

// A column owns its left edge but not its right one. With the first edge at 10 and widths of 50
// and 30, x = 60 is column 1 and x = 90 gives -1. A column of width 0 cannot be hit.
int32_t CGUITable::columnAt(int32_t x, bool fromLast) const {
    int32_t left = columnsLeft();
    int32_t found = -1;
    for (int32_t i = 0; i < getColumnCount(); ++i) {
        const int32_t right = left + static_cast<int32_t>(Columns[i].Width);
        if (x >= left && x < right) {
            found = i;
            if (!fromLast) {
                return found;
            }
        }
        left = right;
    }
    return found;
}

// Leaves both outputs untouched over the header, and the column also when x meets none, so callers
// should preset them. Below the header, row becomes -1 where there is no row. Either pointer may
// be null.
void CGUITable::getCellAt(int32_t x, int32_t y, int32_t* row, int32_t* column) const {
    if (Environment->getSkin() == nullptr || y < AbsoluteRect.UpperLeftCorner.Y + RowHeight) {
        return;
    }
    if (row != nullptr) {
        // Unsigned, as the offset is: the pixel row just under the header wraps to a huge row and names none.
        uint32_t r = 0;
        if (RowHeight != 0) {
            // With a table top of 100, a RowHeight of 20 and a scroll of 30, y = 145 gives an
            // offset of 54 and so row 2.
            const auto offset = static_cast<uint32_t>(y - 1 - AbsoluteRect.UpperLeftCorner.Y - RowHeight +
                                                      VerticalScrollBar->getValue());
            r = offset / static_cast<uint32_t>(RowHeight);
        }
        // The sign test matters when RowHeight is 1: the wrapped offset then stays at its largest
        // value and turns into -1 here.
        const auto signedRow = static_cast<int32_t>(r);
        *row = signedRow >= 0 && signedRow < getRowCount() ? signedRow : -1;
    }
    if (const int32_t found = columnAt(x, true); found >= 0 && column != nullptr) {
        *column = found;
    }
}

// Only records which column is dragged and from where; the mouse moves in OnEvent() change the
// width.
bool CGUITable::startColumnResize(int32_t x, int32_t y) {
    if (!ResizableColumns || y > AbsoluteRect.UpperLeftCorner.Y + RowHeight) {
        return false;
    }
    // From the last border leftwards, so that where grips overlap the rightmost column wins.
    int32_t border = columnsLeft() + ContentWidth;
    for (int32_t i = getColumnCount() - 1; i >= 0; --i) {
        if (x >= border - kResizeGrip && x < border + kResizeGrip) {
            ResizedColumn = i;
            ResizeStart = x;
            return true;
        }
        // Steps to the right border of the column before. This holds only while ContentWidth is
        // the sum of the widths: from a left edge of 101, widths of 50 and 30 give borders at 181
        // and then 151.
        border -= static_cast<int32_t>(Columns[i].Width);
    }
    return false;
}

// False lets OnEvent() treat the press as one on the rows. True ends it there, so MousePressed
// stays unset and dragging on from a header does not by itself select rows.
bool CGUITable::activateColumnAt(int32_t x, int32_t y) {
    if (y > AbsoluteRect.UpperLeftCorner.Y + RowHeight) {
        return false;
    }
    const int32_t column = columnAt(x, false);
    if (column < 0) {
        return false;
    }
    setActiveColumn(column, true);
    return true;
}

// Clamps instead of missing: with five rows of 20 pixels, an offset of 130 gives row 6 and is cut
// to row 4. Without rows the upper clamp yields -1. With hover set, the selection changes without
// an event.
void CGUITable::selectRowAt(int32_t y, bool hover) {
    if (Environment->getSkin() == nullptr || y < AbsoluteRect.UpperLeftCorner.Y + RowHeight) {
        return;
    }
    const int32_t previous = Selected;
    if (RowHeight != 0) {
        Selected =
            (y - 1 - AbsoluteRect.UpperLeftCorner.Y - RowHeight + VerticalScrollBar->getValue()) / RowHeight;
        if (Selected >= getRowCount()) {
            Selected = getRowCount() - 1;
        } else if (Selected < 0) {
            Selected = 0;
        }
    }
    if (!hover) {
        sendEvent(Selected == previous ? GUI_EVENT_TABLE_SELECTED_AGAIN : GUI_EVENT_TABLE_CHANGED);
    }
}

// A miss keeps the old column and sends nothing. OnEvent() calls this after selectRowAt(), so one
// click can send an event for the row and another for the column.
void CGUITable::selectColumnAt(int32_t x, bool hover) {
    if (!ColumnSelection) {
        return;
    }
    const int32_t column = columnAt(x, false);
    if (column < 0) {
        return;
    }
    const int32_t previous = SelectedColumn;
    SelectedColumn = column;
    if (!hover) {
        sendEvent(column == previous ? GUI_EVENT_TABLE_SELECTED_AGAIN : GUI_EVENT_TABLE_CHANGED);
    }
}

// Asks only a visible bar under the pointer, and a bar may still decline the event.
bool CGUITable::offerToScrollBars(bkf::CoreEvent::DataType& event) {
    const core::vector2d<int32_t> point(event.payload.input.pointer.x, event.payload.input.pointer.y);
    for (IGUIScrollBar* bar : {VerticalScrollBar.get(), HorizontalScrollBar.get()}) {
        if (bar->isVisible() && containsInclusive(bar->getAbsolutePosition(), point) && bar->OnEvent(event)) {
            return true;
        }
    }
    return false;
}

bool CGUITable::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // The release may never arrive once focus is gone, so a drag under way is dropped here.
        if (gui.EventType == GUI_EVENT_FOCUS_LOST) {
            ResizedColumn = -1;
            MousePressed = false;
        } else if (gui.EventType == GUI_EVENT_SCROLL_BAR_CHANGED &&
                   (gui.Caller == VerticalScrollBar.get() || gui.Caller == HorizontalScrollBar.get())) {
            return true; // the next draw follows the bars
        }
        return IGUIElement::OnEvent(event);
    }

    const auto& input = event.payload.input;
    const core::vector2d<int32_t> point(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index != 0) {
            break;
        }
        // Comes before the header checks because the vertical bar starts at the table's top and so
        // shares the header's height.
        if (Environment->hasFocus(this) && offerToScrollBars(event)) {
            return true;
        }
        // Tried before activation: the grips lie within the header, and a press near a border
        // should drag it rather than activate the column.
        if (startColumnResize(point.X, point.Y)) {
            Environment->setFocus(this);
            return true;
        }
        if (activateColumnAt(point.X, point.Y)) {
            return true;
        }
        MousePressed = true;
        Environment->setFocus(this);
        return true;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index != 0) {
            break;
        }
        // Cleared before the bars are asked, so the early return below cannot leave a drag
        // running.
        ResizedColumn = -1;
        MousePressed = false;
        if (!containsInclusive(AbsoluteRect, point)) {
            Environment->removeFocus(this);
        }
        if (Environment->hasFocus(this) && offerToScrollBars(event)) {
            return true;
        }
        selectRowAt(point.Y, false);
        selectColumnAt(point.X, false);
        return true;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (ResizedColumn >= 0) {
            if (ResizableColumns && ResizedColumn < getColumnCount()) {
                // Adds the movement since the last event: a width of 50, a start of 200 and a
                // pointer at 190 give 40. The floor of 0 keeps a negative width from wrapping in
                // the unsigned cast below.
                const int32_t width =
                    std::max(point.X - ResizeStart + static_cast<int32_t>(Columns[ResizedColumn].Width), 0);
                setColumnWidth(static_cast<uint32_t>(ResizedColumn), static_cast<uint32_t>(width));
                ResizeStart = point.X;
            } else {
                // The column vanished or resizing was switched off during the drag.
                ResizedColumn = -1;
            }
        }
        if ((MousePressed || MoveOverSelect) && containsInclusive(AbsoluteRect, point)) {
            selectRowAt(point.Y, false);
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_WHEEL:
        // A delta of 1 lowers the value by 10, which moves the view 10 pixels towards the first
        // row.
        VerticalScrollBar->setValue(VerticalScrollBar->getValue() - static_cast<int32_t>(input.pointer.wheelDelta) * 10);
        return true;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

} // namespace vantor::gui

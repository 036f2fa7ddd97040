/*
 * Paints the table from back to front: the sunken pane, the visible rows, the header with its
 * column marks, and last the children through the base class. Nothing here changes the table, so
 * row height, content width and shortened cell texts have to be up to date before a draw. Scroll
 * positions are read afresh through columnsLeft() and verticalScroll(), so moving a bar needs no
 * new layout.
 */
#include "vantor/gui/CGUITable.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::gui {

void CGUITable::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (!Visible || skin == nullptr) {
        return;
    }
    const Ptr<IGUIFont> font = skin->getFont(GUI_SKIN_FONT_DEFAULT);
    if (font == nullptr) {
        return;
    }
    video::IVideoDriver* driver = Environment->getDriver();
    const int32_t barSize = skin->getSize(EGDS_SCROLLBAR_SIZE);

    // The area inside the one-pixel border and beside the visible bars. It clips the header, while
    // the narrower client area clips the rows so that they cannot run into the header.
    core::rect<int32_t> table = AbsoluteRect;
    table.UpperLeftCorner.X += 1;
    table.UpperLeftCorner.Y += 1;
    if (VerticalScrollBar->isVisible()) {
        table.LowerRightCorner.X -= barSize;
    }
    if (HorizontalScrollBar->isVisible()) {
        table.LowerRightCorner.Y -= barSize;
    }
    // With a table top of 100 and a RowHeight of 20, the header runs from 101 to 121 and the rows
    // start at 122.
    const int32_t headerBottom = table.UpperLeftCorner.Y + RowHeight;
    const core::rect<int32_t> client(table.UpperLeftCorner.X, headerBottom + 1, table.LowerRightCorner.X,
                                     table.LowerRightCorner.Y);

    skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, AbsoluteRect,
                         Clip ? &ClipRect : nullptr);

    // Rows, under the header.
    const int32_t left = columnsLeft();
    // Row 0 starts above the client area once scrolled: with a client top of 122 and a scroll of
    // 30 it lies at 92 to 112, and row 1 at 112 to 132 shows only from 122 down.
    core::rect<int32_t> rowArea(left, client.UpperLeftCorner.Y - verticalScroll(), left + ContentWidth, 0);
    rowArea.LowerRightCorner.Y = rowArea.UpperLeftCorner.Y + RowHeight;
    for (int32_t i = 0; i < getRowCount(); ++i) {
        // Skips rows wholly outside the table. The test is coarser than the client area; clipping
        // cuts what is left over.
        if (rowArea.LowerRightCorner.Y >= AbsoluteRect.UpperLeftCorner.Y &&
            rowArea.UpperLeftCorner.Y <= AbsoluteRect.LowerRightCorner.Y) {
            if ((DrawFlags & TABLE_DRAW_ROW_LINES) != 0 && driver != nullptr) {
                core::rect<int32_t> line = rowArea;
                line.UpperLeftCorner.Y = line.LowerRightCorner.Y - 1;
                driver->draw2DRectangle(skin->getColor(EGDC_3D_SHADOW), line, &client);
            }
            const bool selected = i == Selected;
            if (selected && (DrawFlags & TABLE_DRAW_SELECTED_ROW) != 0 && driver != nullptr) {
                driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT), rowArea, &client);
            }
            core::rect<int32_t> cellArea = rowArea;
            int32_t cellLeft = rowArea.UpperLeftCorner.X;
            for (int32_t j = 0; j < getColumnCount(); ++j) {
                // Relies on each row holding at least as many cells as there are columns.
                const SCell& cell = Rows[i].Cells[j];
                cellArea.UpperLeftCorner.X = cellLeft + CellWidthPadding;
                cellArea.LowerRightCorner.X = cellLeft + static_cast<int32_t>(Columns[j].Width) - CellWidthPadding;
                // The disabled colour wins over the selection colour, which wins over the cell's
                // own.
                const video::SColor color = !isEnabled() ? skin->getColor(EGDC_GRAY_TEXT)
                                            : selected   ? skin->getColor(EGDC_HIGH_LIGHT_TEXT)
                                                         : cell.Color;
                font->draw(cell.BrokenText.c_str(), cellArea, color, false, true, &client);
                cellLeft += static_cast<int32_t>(Columns[j].Width);
            }
        }
        // Moves on for skipped rows too, otherwise the rows after them would be drawn too high.
        rowArea.UpperLeftCorner.Y += RowHeight;
        rowArea.LowerRightCorner.Y += RowHeight;
    }

    // Header, over the rows.
    int32_t columnLeft = left;
    for (int32_t i = 0; i < getColumnCount(); ++i) {
        const SColumn& column = Columns[i];
        const int32_t columnRight = columnLeft + static_cast<int32_t>(column.Width);
        const core::rect<int32_t> header(columnLeft, table.UpperLeftCorner.Y, columnRight, headerBottom);
        skin->drawRaisedPane(this, header, &table);
        if ((DrawFlags & TABLE_DRAW_COLUMN_LINES) != 0 && driver != nullptr) {
            driver->draw2DRectangle(skin->getColor(EGDC_3D_SHADOW),
                                    {columnLeft, client.UpperLeftCorner.Y, columnLeft + 1, client.LowerRightCorner.Y},
                                    &table);
        }
        // Painted after the header pane and before the caption, so the column's name stays
        // readable on top.
        if (ColumnSelection && i == SelectedColumn && driver != nullptr) {
            driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT),
                                    {columnLeft, table.UpperLeftCorner.Y, columnRight, table.LowerRightCorner.Y},
                                    &table);
        }
        core::rect<int32_t> caption = header;
        caption.UpperLeftCorner.X += CellWidthPadding;
        font->draw(column.Name.c_str(), caption, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT),
                   false, true, &table);
        // An ActiveColumn of -1 matches no column, so no arrow is drawn until one is active.
        if (i == ActiveColumn) {
            skin->drawIcon(this, CurrentOrdering == EGOM_ASCENDING ? EGDI_CURSOR_UP : EGDI_CURSOR_DOWN,
                           {columnRight - 5 - CellWidthPadding, table.UpperLeftCorner.Y + 7}, 0, 0, false, &table);
        }
        columnLeft = columnRight;
    }
    // Fills the header from the last column's right edge to the table's right edge.
    skin->drawRaisedPane(this, {columnLeft, table.UpperLeftCorner.Y, table.LowerRightCorner.X, headerBottom}, &table);

    IGUIElement::draw();
}

} // namespace vantor::gui

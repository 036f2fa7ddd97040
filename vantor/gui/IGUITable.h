#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

// What a click on a column header does; names as layout files write them ("none", "custom", "ascend", "descend",
// "ascend_descend").
enum E_GUI_COLUMN_ORDERING : int32_t {
    EGCO_NONE = 0,                     // nothing
    EGCO_CUSTOM = 1,                   // the parent is told; the rows stay
    EGCO_ASCENDING = 2,                // rows ordered ascending
    EGCO_DESCENDING = 3,               // rows ordered descending
    EGCO_FLIP_ASCENDING_DESCENDING = 4 // alternates, starting ascending
};

// How the rows are ordered at present ("none", "ascending", "descending").
enum E_GUI_ORDERING_MODE : int32_t {
    EGOM_NONE = 0,
    EGOM_ASCENDING = 1,
    EGOM_DESCENDING = 2,
};

// What a table draws besides its cells.
enum E_GUI_TABLE_DRAW_FLAGS : int32_t {
    TABLE_DRAW_ROW_LINES = 1,    // a line under each row
    TABLE_DRAW_COLUMN_LINES = 2, // a line at each column's left edge
    TABLE_DRAW_SELECTED_ROW = 4, // the selected row filled with the highlight colour
};

// A table (element type "table"): text cells under column headers, with column widths the user can drag and rows
// ordered by a column's text.
class IGUITable : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // Inserts a column before the index (appends for a negative index or one past the end).
    virtual void addColumn(const wchar_t* caption, int32_t index = -1) = 0;
    virtual void removeColumn(uint32_t index) = 0;
    virtual int32_t getColumnCount() const = 0;
    // With doOrder the column's ordering mode is applied to the rows.
    virtual bool setActiveColumn(int32_t index, bool doOrder = false) = 0;
    virtual int32_t getActiveColumn() const = 0;
    virtual E_GUI_ORDERING_MODE getActiveColumnOrdering() const = 0;
    // Never narrower than the caption plus the cell padding on both sides.
    virtual void setColumnWidth(uint32_t index, uint32_t width) = 0;
    virtual void setResizableColumns(bool resizable) = 0;
    virtual bool hasResizableColumns() const = 0;
    virtual void setColumnOrdering(uint32_t index, E_GUI_COLUMN_ORDERING mode) = 0;
    virtual int32_t getSelected() const = 0;
    virtual int32_t getSelectedColumn() const = 0;
    virtual int32_t getRowCount() const = 0;
    virtual void addRow(uint32_t index) = 0;
    virtual void removeRow(uint32_t index) = 0;
    virtual void clearRows() = 0;
    virtual void swapRows(uint32_t rowA, uint32_t rowB) = 0;
    // A column of -1 orders by the active column.
    virtual void orderRows(int32_t column = -1, E_GUI_ORDERING_MODE mode = EGOM_NONE) = 0;
    // The cell under a screen point; row and column are left alone where the point names none.
    virtual void getCellAt(int32_t x, int32_t y, int32_t* row, int32_t* column) const = 0;
    virtual void setCellText(uint32_t row, uint32_t column, const wchar_t* text) = 0;
    virtual void setCellText(uint32_t row, uint32_t column, const wchar_t* text, video::SColor color) = 0;
    // User data, never owned nor read by the table.
    virtual void setCellData(uint32_t row, uint32_t column, void* data) = 0;
    virtual void setCellColor(uint32_t row, uint32_t column, video::SColor color) = 0;
    virtual const wchar_t* getCellText(uint32_t row, uint32_t column) const = 0;
    virtual void* getCellData(uint32_t row, uint32_t column) const = 0;
    virtual void clear() = 0;
    virtual void setDrawFlags(int32_t flags) = 0;
    virtual int32_t getDrawFlags() const = 0;
    virtual void setColumnSelection(bool select) = 0;
    virtual bool isColumnSelection() const = 0;
};

} // namespace vantor::gui

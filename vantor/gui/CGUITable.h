#pragma once

#include "vantor/gui/IGUITable.h"

#include <vector>

namespace vantor::gui {

class IGUIFont;
class IGUIScrollBar;

// The table widget. Cell texts are shortened to their column's width with "..." when they do not fit; rows are
// ordered by a stable bubble sort so that equal texts keep their order and the selection stays on its row.
class CGUITable : public IGUITable {
public:
    struct SColumn {
        core::stringw Name;
        video::SColor TextColor;
        uint32_t Width = 0;
        E_GUI_COLUMN_ORDERING OrderingMode = EGCO_NONE;
    };
    struct SCell {
        core::stringw Text;
        core::stringw BrokenText; // what is drawn
        video::SColor Color;
        void* Data = nullptr;
    };
    struct SRow {
        std::vector<SCell> Cells; // one per column
    };

    // Pixels either side of a header border that grab it for resizing.
    static constexpr int32_t kResizeGrip = 3;

    CGUITable(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle,
              bool clip = true, bool drawBack = false, bool moveOverSelect = true);
    ~CGUITable() override;

    void addColumn(const wchar_t* caption, int32_t index = -1) override;
    void removeColumn(uint32_t index) override;
    int32_t getColumnCount() const override { return static_cast<int32_t>(Columns.size()); }
    bool setActiveColumn(int32_t index, bool doOrder = false) override;
    int32_t getActiveColumn() const override { return ActiveColumn; }
    E_GUI_ORDERING_MODE getActiveColumnOrdering() const override { return CurrentOrdering; }
    void setColumnWidth(uint32_t index, uint32_t width) override;
    void setResizableColumns(bool resizable) override { ResizableColumns = resizable; }
    bool hasResizableColumns() const override { return ResizableColumns; }
    void setColumnOrdering(uint32_t index, E_GUI_COLUMN_ORDERING mode) override;
    int32_t getSelected() const override { return Selected; }
    int32_t getSelectedColumn() const override { return SelectedColumn; }
    int32_t getRowCount() const override { return static_cast<int32_t>(Rows.size()); }
    void addRow(uint32_t index) override;
    void removeRow(uint32_t index) override;
    void clearRows() override;
    void swapRows(uint32_t rowA, uint32_t rowB) override;
    void orderRows(int32_t column = -1, E_GUI_ORDERING_MODE mode = EGOM_NONE) override;
    void getCellAt(int32_t x, int32_t y, int32_t* row, int32_t* column) const override;
    void setCellText(uint32_t row, uint32_t column, const wchar_t* text) override;
    void setCellText(uint32_t row, uint32_t column, const wchar_t* text, video::SColor color) override;
    void setCellData(uint32_t row, uint32_t column, void* data) override;
    void setCellColor(uint32_t row, uint32_t column, video::SColor color) override;
    const wchar_t* getCellText(uint32_t row, uint32_t column) const override;
    void* getCellData(uint32_t row, uint32_t column) const override;
    void clear() override;
    void setDrawFlags(int32_t flags) override { DrawFlags = flags; }
    int32_t getDrawFlags() const override { return DrawFlags; }
    void setColumnSelection(bool select) override { ColumnSelection = select; }
    bool isColumnSelection() const override { return ColumnSelection; }

    // Lays the table out again: row height, content width and scroll bars.
    virtual void refreshControls();
    // Shows the scroll bars the content needs and places them.
    virtual void checkScrollBars();

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const SColumn& getColumn(uint32_t index) const { return Columns[index]; }
    const wchar_t* getBrokenCellText(uint32_t row, uint32_t column) const;
    int32_t getRowHeight() const { return RowHeight; }
    const Ptr<IGUIScrollBar>& getVerticalScrollBar() const { return VerticalScrollBar; }
    const Ptr<IGUIScrollBar>& getHorizontalScrollBar() const { return HorizontalScrollBar; }

private:
    bool hasCell(uint32_t row, uint32_t column) const { return row < Rows.size() && column < Columns.size(); }
    void recalculateRowHeight();
    void recalculateContentWidth();
    void shortenCellText(SCell& cell, uint32_t width) const;
    // Width of the caption in the measured font, or 0 without one.
    uint32_t captionWidth(const SColumn& column) const;
    // Screen x of column 0's left edge: one pixel in, less the horizontal scroll.
    int32_t columnsLeft() const;
    // The column whose span holds x, -1 for none (searching from the first or from the last).
    int32_t columnAt(int32_t x, bool fromLast) const;
    int32_t verticalScroll() const;
    bool startColumnResize(int32_t x, int32_t y);
    bool activateColumnAt(int32_t x, int32_t y);
    void selectRowAt(int32_t y, bool hover);
    void selectColumnAt(int32_t x, bool hover);
    // Offers a pointer event to a visible scroll bar under the point.
    bool offerToScrollBars(bkf::CoreEvent::DataType& event);
    void sendEvent(int32_t eventType);

    std::vector<SColumn> Columns;
    std::vector<SRow> Rows;
    Ptr<IGUIFont> Font;
    Ptr<IGUIScrollBar> VerticalScrollBar;
    Ptr<IGUIScrollBar> HorizontalScrollBar;
    bool Clip;
    bool DrawBack;
    bool MoveOverSelect;
    bool MousePressed = false;
    int32_t ResizedColumn = -1;
    int32_t ResizeStart = 0;
    bool ResizableColumns = true;
    bool ColumnSelection = false;
    int32_t RowHeight = 0;
    int32_t ContentHeight = 0;
    int32_t ContentWidth = 0;
    int32_t Selected = -1;
    int32_t SelectedColumn = 0;
    int32_t CellHeightPadding = 2;
    int32_t CellWidthPadding = 5;
    int32_t ActiveColumn = -1;
    E_GUI_ORDERING_MODE CurrentOrdering = EGOM_NONE;
    int32_t DrawFlags = TABLE_DRAW_ROW_LINES | TABLE_DRAW_COLUMN_LINES | TABLE_DRAW_SELECTED_ROW;
};

} // namespace vantor::gui

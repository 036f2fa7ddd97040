/*
 * Keeps the table's data: columns, rows of cells, the selected row and the sizes derived from
 * them. Column edits give or take one cell in each row, so a column index is also a cell index.
 * Size changes then flow through recalculateRowHeight or recalculateContentWidth into
 * checkScrollBars. recalculateRowHeight also stores the skin font that captionWidth measures with,
 * so it has to run before captions have a width. Header choices go through setActiveColumn, which
 * orders the rows and notifies the parent.
 */
#include "vantor/gui/CGUITable.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"

#include <algorithm>
#include <utility>

namespace vantor::gui {

namespace {

// Character codes compared from the first on; when equal so far the shorter text is smaller.
bool textLess(const core::stringw& a, const core::stringw& b) {
    // Both loops and the final length test depend on this common prefix: "ab" and "abc" agree over
    // two characters, so the shorter one sorts first. Case counts, as codes are compared: "Z" (90)
    // comes before "a" (97).
    const std::size_t shared = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < shared; ++i) {
        const auto ca = static_cast<uint32_t>(a[i]);
        const auto cb = static_cast<uint32_t>(b[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

} // namespace

CGUITable::CGUITable(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                     const core::rect<int32_t>& rectangle, bool clip, bool drawBack, bool moveOverSelect)
    : IGUITable(EGUIET_TABLE, environment, parent, id, rectangle), Clip(clip), DrawBack(drawBack),
      MoveOverSelect(moveOverSelect) {
    VerticalScrollBar = Environment->addScrollBar(false, {0, 0, 100, 100}, this, -1);
    HorizontalScrollBar = Environment->addScrollBar(true, {0, 0, 100, 100}, this, -1);
    for (IGUIScrollBar* bar : {VerticalScrollBar.get(), HorizontalScrollBar.get()}) {
        bar->setNotClipped(false);
        bar->setSubElement(true);
    }
    // A virtual call in a constructor runs this class's version, so an override in a derived class
    // does not take part here. Both scroll bars must already exist.
    refreshControls();
}

CGUITable::~CGUITable() = default;

// The notice goes straight to the parent and is handled before this returns, so state the handler
// may read has to be set first. Without a parent it is dropped.
void CGUITable::sendEvent(int32_t eventType) {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent notice;
    notice.Caller = this;
    notice.Element = nullptr;
    notice.EventType = static_cast<E_GUI_EVENT_TYPE>(eventType);
    bkf::CoreEvent::DataType record = notice.toRecord();
    Parent->OnEvent(record);
}

uint32_t CGUITable::captionWidth(const SColumn& column) const {
    return Font != nullptr ? static_cast<uint32_t>(Font->getTextDimension(column.Name.c_str()).Width) : 0;
}

void CGUITable::addColumn(const wchar_t* caption, int32_t index) {
    SColumn column;
    column.Name = caption != nullptr ? caption : L"";
    // Caption width plus 25 pixels: 5 of padding on either side and 15 spare. A 40 pixel caption
    // gives a column of 65.
    column.Width = captionWidth(column) + static_cast<uint32_t>(2 * CellWidthPadding + 15);
    const Ptr<IGUISkin> skin = Environment->getSkin();
    column.TextColor = skin != nullptr ? skin->getColor(EGDC_BUTTON_TEXT) : video::SColor(0);

    // An index equal to the column count appends too, as does any other index out of range. Either
    // way each row gets an empty cell at the same place, because hasCell checks the column against
    // Columns alone.
    if (index < 0 || index >= getColumnCount()) {
        Columns.push_back(std::move(column));
        for (SRow& row : Rows) {
            row.Cells.emplace_back();
        }
    } else {
        Columns.insert(Columns.begin() + index, std::move(column));
        for (SRow& row : Rows) {
            row.Cells.insert(row.Cells.begin() + index, SCell{});
        }
    }
    if (ActiveColumn == -1) {
        ActiveColumn = 0;
    }
    recalculateContentWidth();
    checkScrollBars();
}

void CGUITable::removeColumn(uint32_t index) {
    if (index < Columns.size()) {
        Columns.erase(Columns.begin() + index);
        for (SRow& row : Rows) {
            row.Cells.erase(row.Cells.begin() + index);
        }
    }
    // Compared in 64 bits so that an ActiveColumn of -1 stays below every index instead of
    // wrapping to a huge unsigned value. With column 2 active, removing column 1 makes column 0
    // active, while removing column 3 changes nothing.
    if (static_cast<int64_t>(ActiveColumn) >= static_cast<int64_t>(index)) {
        ActiveColumn = Columns.empty() ? -1 : 0;
    }
    recalculateContentWidth();
    checkScrollBars();
}

// Returns false and changes nothing for an index out of range. Without doOrder only the active
// column moves; the rows and CurrentOrdering stay as they are.
bool CGUITable::setActiveColumn(int32_t index, bool doOrder) {
    if (index < 0 || index >= getColumnCount()) {
        return false;
    }
    const int32_t previous = ActiveColumn;
    ActiveColumn = index;
    if (doOrder) {
        switch (Columns[index].OrderingMode) {
        case EGCO_CUSTOM:
            // With EGOM_NONE the orderRows call below leaves the rows alone, so their order is up
            // to whoever receives the event.
            CurrentOrdering = EGOM_NONE;
            sendEvent(GUI_EVENT_TABLE_HEADER_CHANGED);
            break;
        case EGCO_ASCENDING:
            CurrentOrdering = EGOM_ASCENDING;
            break;
        case EGCO_DESCENDING:
            CurrentOrdering = EGOM_DESCENDING;
            break;
        case EGCO_FLIP_ASCENDING_DESCENDING:
            // Anything but ascending turns into ascending, so the first flip from EGOM_NONE sorts
            // upwards and the next one downwards.
            CurrentOrdering = CurrentOrdering == EGOM_ASCENDING ? EGOM_DESCENDING : EGOM_ASCENDING;
            break;
        default:
            CurrentOrdering = EGOM_NONE;
            break;
        }
        orderRows(ActiveColumn, CurrentOrdering);
    }
    if (index != previous) {
        sendEvent(GUI_EVENT_TABLE_HEADER_CHANGED);
    }
    return true;
}

void CGUITable::setColumnWidth(uint32_t index, uint32_t width) {
    if (index >= Columns.size()) {
        return;
    }
    SColumn& column = Columns[index];
    // The caption and its padding set the minimum: with a 40 pixel caption, a request for 30 gives
    // 50. The width therefore never drops below 10, which the unsigned subtraction in
    // shortenCellText needs.
    column.Width = std::max(width, captionWidth(column) + static_cast<uint32_t>(2 * CellWidthPadding));
    for (SRow& row : Rows) {
        shortenCellText(row.Cells[index], column.Width);
    }
    recalculateContentWidth();
    checkScrollBars();
}

void CGUITable::setColumnOrdering(uint32_t index, E_GUI_COLUMN_ORDERING mode) {
    if (index < Columns.size()) {
        Columns[index].OrderingMode = mode;
    }
}

void CGUITable::addRow(uint32_t index) {
    if (index > Rows.size()) {
        return;
    }
    SRow row;
    row.Cells.resize(Columns.size());
    Rows.insert(Rows.begin() + index, std::move(row));
    recalculateRowHeight();
}

void CGUITable::removeRow(uint32_t index) {
    if (index >= Rows.size()) {
        return;
    }
    Rows.erase(Rows.begin() + index);
    // Keeps the selection inside the table: with five rows and row 4 selected, removing a row
    // selects row 3. Removing the only row leaves -1, no selection.
    if (Selected >= getRowCount()) {
        Selected = getRowCount() - 1;
    }
    recalculateRowHeight();
}

void CGUITable::clearRows() {
    Rows.clear();
    VerticalScrollBar->setValue(0);
    recalculateRowHeight();
}

void CGUITable::swapRows(uint32_t rowA, uint32_t rowB) {
    if (rowA >= Rows.size() || rowB >= Rows.size()) {
        return;
    }
    std::swap(Rows[rowA], Rows[rowB]);
    if (Selected == static_cast<int32_t>(rowA)) {
        Selected = static_cast<int32_t>(rowB);
    } else if (Selected == static_cast<int32_t>(rowB)) {
        Selected = static_cast<int32_t>(rowA);
    }
}

void CGUITable::orderRows(int32_t column, E_GUI_ORDERING_MODE mode) {
    if (column == -1) {
        // ActiveColumn can itself be -1 when there are no columns, so the range check has to come
        // after this.
        column = ActiveColumn;
    }
    if (column < 0 || column >= getColumnCount() || (mode != EGOM_ASCENDING && mode != EGOM_DESCENDING)) {
        return;
    }
    const int32_t count = getRowCount();
    // A bubble sort exchanges only neighbours that are out of order: equal texts keep their order.
    for (int32_t pass = 0; pass + 1 < count; ++pass) {
        // Each pass carries the row that sorts last to the end of the unsorted part, so the next
        // pass can stop one earlier. Four rows take three, two and then one comparison.
        for (int32_t j = 0; j + 1 < count - pass; ++j) {
            const core::stringw& upper = Rows[j].Cells[column].Text;
            const core::stringw& lower = Rows[j + 1].Cells[column].Text;
            // The arguments swap places for descending order instead of negating the result; a
            // negated test would also exchange equal texts.
            const bool exchange = mode == EGOM_ASCENDING ? textLess(lower, upper) : textLess(upper, lower);
            if (!exchange) {
                continue;
            }
            std::swap(Rows[j], Rows[j + 1]);
            if (Selected == j) {
                Selected = j + 1;
            } else if (Selected == j + 1) {
                Selected = j;
            }
        }
    }
}

void CGUITable::setCellText(uint32_t row, uint32_t column, const wchar_t* text) {
    if (!hasCell(row, column)) {
        return;
    }
    SCell& cell = Rows[row].Cells[column];
    cell.Text = text != nullptr ? text : L"";
    // Text keeps the full string for sorting and getCellText; only BrokenText is cut to the column
    // width.
    shortenCellText(cell, Columns[column].Width);
    if (const Ptr<IGUISkin> skin = Environment->getSkin(); skin != nullptr) {
        cell.Color = skin->getColor(EGDC_BUTTON_TEXT);
    }
}

void CGUITable::setCellText(uint32_t row, uint32_t column, const wchar_t* text, video::SColor color) {
    if (!hasCell(row, column)) {
        return;
    }
    SCell& cell = Rows[row].Cells[column];
    cell.Text = text != nullptr ? text : L"";
    shortenCellText(cell, Columns[column].Width);
    cell.Color = color;
}

void CGUITable::setCellData(uint32_t row, uint32_t column, void* data) {
    if (hasCell(row, column)) {
        // Only the pointer is stored. Erasing the cell does not free what it points to, so that
        // stays with the caller.
        Rows[row].Cells[column].Data = data;
    }
}

void CGUITable::setCellColor(uint32_t row, uint32_t column, video::SColor color) {
    if (hasCell(row, column)) {
        Rows[row].Cells[column].Color = color;
    }
}

const wchar_t* CGUITable::getCellText(uint32_t row, uint32_t column) const {
    // Null means there is no such cell, while an empty cell gives an empty string. The pointer
    // refers to the cell's own string, so it must not be kept past a change of text or the cell's
    // removal.
    return hasCell(row, column) ? Rows[row].Cells[column].Text.c_str() : nullptr;
}

const wchar_t* CGUITable::getBrokenCellText(uint32_t row, uint32_t column) const {
    return hasCell(row, column) ? Rows[row].Cells[column].BrokenText.c_str() : nullptr;
}

void* CGUITable::getCellData(uint32_t row, uint32_t column) const {
    return hasCell(row, column) ? Rows[row].Cells[column].Data : nullptr;
}

void CGUITable::clear() {
    Rows.clear();
    Columns.clear();
    VerticalScrollBar->setValue(0);
    HorizontalScrollBar->setValue(0);
    recalculateRowHeight();
    ContentWidth = 0;
    // recalculateRowHeight has already checked the bars, but with the old ContentWidth; this
    // second check sees the zero.
    checkScrollBars();
}

void CGUITable::recalculateRowHeight() {
    ContentHeight = 0;
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    // Measured again only when the font changes.
    if (font != Font) {
        Font = font;
        // A font 14 pixels high gives rows of 18, and ten such rows a ContentHeight of 180.
        // Without a font both are 0.
        RowHeight = font != nullptr ? font->getTextDimension(L"A").Height + 2 * CellHeightPadding : 0;
    }
    ContentHeight = RowHeight * getRowCount();
    checkScrollBars();
}

void CGUITable::recalculateContentWidth() {
    // Does not touch the scroll bars, so callers follow it with checkScrollBars.
    ContentWidth = 0;
    for (const SColumn& column : Columns) {
        ContentWidth += static_cast<int32_t>(column.Width);
    }
}

void CGUITable::shortenCellText(SCell& cell, uint32_t width) const {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    // Without a font to measure with, BrokenText keeps its previous value.
    if (font == nullptr || Font == nullptr) {
        return;
    }
    const uint32_t maxLength = width - static_cast<uint32_t>(2 * CellWidthPadding);
    // Signed, because in a narrow column the dots alone can be wider than the room and the result
    // goes negative.
    const int32_t maxLengthDots = static_cast<int32_t>(maxLength) - font->getTextDimension(L"...").Width;

    uint32_t sum = 0;
    core::stringw line;
    core::stringw cut;
    bool stopped = false;
    // The scan ends at a line break or at the character that takes the sum past maxLength; a text
    // with neither is kept whole. In a column of 58 the room is 48, so six characters of 8 pixels
    // fit and a seventh ends the scan.
    for (const wchar_t c : cell.Text) {
        if (c == L'\n') {
            stopped = true;
            break;
        }
        const wchar_t single[2] = {c, L'\0'};
        sum += static_cast<uint32_t>(font->getTextDimension(single).Width);
        if (sum > maxLength) {
            stopped = true;
            break;
        }
        line.push_back(c);
        if (font->getTextDimension(line.c_str()).Width > maxLengthDots) {
            cut.assign(line, 0, line.size() - 1);
        }
    }
    cell.BrokenText = stopped ? cut + L"..." : line;
}

} // namespace vantor::gui

#include "vantor/gui/CGUITable.h"

#include "vantor/gui/EGUIElementTypes.h"
#include "vantor/gui/GUIItemAttributeNames.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/io/IAttributes.h"

#include <string>

namespace vantor::gui {

namespace {

// Names of a table's per-column and per-cell attributes ("Column3name", "Row2cell0text"). Files of the older
// naming put one character of code index mod 256 in place of each number, and that name ends at a zero code.
class TableAttributeNaming {
public:
    explicit TableAttributeNaming(bool oldNames) : Old(oldNames) {}

    std::string column(uint32_t index, const char* suffix) const {
        return Old ? oldItemAttributeName("Column", index, suffix) : itemAttributeName("Column", index, suffix);
    }
    std::string cell(uint32_t row, uint32_t column, const char* suffix) const {
        if (!Old) {
            return itemAttributeName(itemAttributeName("Row", row, "cell").c_str(), column, suffix);
        }
        std::string name = "Row";
        name.push_back(static_cast<char>(row % 256));
        name += "cell";
        name.push_back(static_cast<char>(column % 256));
        name += suffix;
        return name.substr(0, name.find('\0'));
    }
    uint32_t limit() const { return Old ? ItemAttributeNaming::kOldNamingLimit : UINT32_MAX; }

private:
    bool Old;
};

} // namespace

void CGUITable::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    const TableAttributeNaming name(false);
    out->addInt("ColumnCount", getColumnCount());
    for (uint32_t i = 0; i < Columns.size(); ++i) {
        const SColumn& column = Columns[i];
        out->addStringW(name.column(i, "name").c_str(), column.Name.c_str());
        out->addColor(name.column(i, "color").c_str(), column.TextColor);
        out->addInt(name.column(i, "width").c_str(), static_cast<int32_t>(column.Width));
        out->addEnumByIndex(name.column(i, "OrderingMode").c_str(), column.OrderingMode,
                            GetGUITableOrderingModeNames());
    }
    out->addInt("RowCount", getRowCount());
    for (uint32_t i = 0; i < Rows.size(); ++i) {
        for (uint32_t j = 0; j < Rows[i].Cells.size(); ++j) {
            out->addStringW(name.cell(i, j, "text").c_str(), Rows[i].Cells[j].Text.c_str());
            out->addColor(name.cell(i, j, "color").c_str(), Rows[i].Cells[j].Color);
        }
    }
    out->addBool("Clip", Clip);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("ResizableColumns", ResizableColumns);
    out->addInt("CellWidthPadding", CellWidthPadding);
    out->addInt("CellHeightPadding", CellHeightPadding);
    out->addEnumByIndex("CurrentOrdering", CurrentOrdering, GetGUIOrderingModeNames());
    out->addInt("DrawFlags", DrawFlags);
}

void CGUITable::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    // Older files hold column 0 or row 0 under the bare prefix, which the decimal naming never writes.
    const TableAttributeNaming name(in->contains("Column") || in->contains("Row"));

    // The stated counts only bound the loops: columns end at the first one without a name, rows at the first
    // without its first cell, so a count far past the file's contents allocates nothing.
    Columns.clear();
    const int32_t statedColumns = in->getInt("ColumnCount");
    for (uint32_t i = 0; statedColumns > 0 && i < static_cast<uint32_t>(statedColumns) && i < name.limit(); ++i) {
        const std::string nameAttribute = name.column(i, "name");
        if (!in->contains(nameAttribute.c_str())) {
            break;
        }
        SColumn column;
        column.Name = in->getStringW(nameAttribute.c_str());
        column.TextColor = in->getColor(name.column(i, "color").c_str());
        column.Width = static_cast<uint32_t>(in->getInt(name.column(i, "width").c_str()));
        const int32_t mode =
            in->getEnumIndex(name.column(i, "OrderingMode").c_str(), GetGUITableOrderingModeNames());
        column.OrderingMode = mode >= 0 ? static_cast<E_GUI_COLUMN_ORDERING>(mode) : EGCO_NONE;
        Columns.push_back(std::move(column));
    }

    Rows.clear();
    const int32_t statedRows = in->getInt("RowCount");
    // Without columns a row leaves nothing in the file; the file's own size then bounds the count.
    const uint32_t rowLimit = Columns.empty() ? static_cast<uint32_t>(in->getCount()) : name.limit();
    for (uint32_t i = 0; statedRows > 0 && i < static_cast<uint32_t>(statedRows) && i < rowLimit; ++i) {
        if (!Columns.empty() && !in->contains(name.cell(i, 0, "text").c_str())) {
            break;
        }
        SRow& row = Rows.emplace_back();
        for (uint32_t j = 0; j < Columns.size(); ++j) {
            SCell& cell = row.Cells.emplace_back();
            cell.Text = in->getStringW(name.cell(i, j, "text").c_str());
            cell.Color = in->getColor(name.cell(i, j, "color").c_str());
            shortenCellText(cell, Columns[j].Width);
        }
    }

    // The font is measured again by the next layout.
    RowHeight = 0;
    ContentHeight = 0;
    ContentWidth = 0;
    Font = nullptr;
    Clip = in->getBool("Clip");
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    ResizedColumn = -1;
    ResizeStart = 0;
    ResizableColumns = in->getBool("ResizableColumns");
    Selected = -1;
    CellWidthPadding = in->getInt("CellWidthPadding");
    CellHeightPadding = in->getInt("CellHeightPadding");
    ActiveColumn = -1;
    MousePressed = false;
    CurrentOrdering = static_cast<E_GUI_ORDERING_MODE>(in->getEnumIndex("CurrentOrdering", GetGUIOrderingModeNames()));
    DrawFlags = in->getInt("DrawFlags");
    refreshControls();
}

} // namespace vantor::gui

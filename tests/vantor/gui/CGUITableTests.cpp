/*
 * Checks a table widget through its public calls and through pointer events sent straight to it. A
 * recording parent collects the table's events, and a font of fixed character width makes column
 * widths predictable by hand. The tests go through column sizing, ordering, selection, indices
 * outside the table and the cutting of long texts, and end with a layout that is saved and read
 * back. Pointer positions start from the table's corner at 10, one pixel of frame and a header
 * band as high as a row.
 */
#include "vantor/gui/CGUITable.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::FixedFont;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// The fixed font, noting each text it is asked to draw.
class RecordingFont : public FixedFont {
public:
    void draw(const wchar_t* text, const rect<int>&, vantor::video::SColor, bool, bool, const rect<int>*) override {
        drawn.emplace_back(text);
    }
    std::vector<std::wstring> drawn;
};

class CGUITableTest : public ::testing::Test {
protected:
    // One line of text plus 4 pixels. The header band has the same height, so row n begins at 11 +
    // (n + 1) * kRowHeight on screen.
    static constexpr int32_t kRowHeight = FixedFont::kLineHeight + 4;

    CGUITableTest() : parent(gui.add({0, 0, 256, 256})), font(new RecordingFont) {
        gui.environment->getSkin()->setFont(font, GUI_SKIN_FONT_DEFAULT);
    }

    Ptr<CGUITable> addTable(const rect<int32_t>& area = {10, 10, 210, 160}) {
        return static_cast<CGUITable*>(gui.environment->addTable(area, parent).get());
    }
    // A one-column table with the texts as its rows.
    Ptr<CGUITable> rowsOf(std::initializer_list<const wchar_t*> texts) {
        const Ptr<CGUITable> table = addTable();
        table->addColumn(L"abc");
        for (const wchar_t* text : texts) {
            const auto row = static_cast<uint32_t>(table->getRowCount());
            table->addRow(row);
            table->setCellText(row, 0, text);
        }
        return table;
    }
    // The loop stays below the row count because getCellText gives null past it, which must not be
    // appended to a string.
    static std::wstring column0(const CGUITable& table) {
        std::wstring out;
        for (int32_t i = 0; i < table.getRowCount(); ++i) {
            out += table.getCellText(static_cast<uint32_t>(i), 0);
        }
        return out;
    }
    // Taking the record by value gives OnEvent a named object, so calls can pass a temporary.
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    int count(int32_t kind) const {
        int n = 0;
        for (const auto& seen : parent->guiEvents) {
            n += seen.kind == kind ? 1 : 0;
        }
        return n;
    }

    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
    Ptr<RecordingFont> font;
};

TEST_F(CGUITableTest, ColumnsAreAsWideAsTheirCaptionWithPadding) {
    const Ptr<CGUITable> table = addTable();
    table->addColumn(L"abc"); // 30 pixels
    // The 30 pixels of "abc" plus 25 make 55. A width set by hand cannot go below the caption plus
    // 10, so 10 becomes 40.
    EXPECT_EQ(table->getColumn(0).Width, 55u);
    table->setColumnWidth(0, 10);
    EXPECT_EQ(table->getColumn(0).Width, 40u);
    EXPECT_EQ(table->getActiveColumn(), 0);
    EXPECT_EQ(table->getRowHeight(), kRowHeight);
}

TEST_F(CGUITableTest, OrderingIsStableAndTheSelectionStaysOnItsRow) {
    struct SCase {
        E_GUI_ORDERING_MODE mode;
        std::wstring order;
        int32_t selected;
    };
    // The rows start as b, a, b with the last one selected. Ascending gives a, b, b and equal
    // texts keep their order, so the selected b stays last at 2; descending gives b, b, a and it
    // lands at 1; no ordering leaves it at 2.
    const SCase cases[] = {{EGOM_ASCENDING, L"abb", 2}, {EGOM_DESCENDING, L"bba", 1}, {EGOM_NONE, L"bab", 2}};
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.mode);
        const Ptr<CGUITable> table = rowsOf({L"b", L"a", L"b"});
        // The pointer marks row 2, whose text equals that of row 0, so the check below can tell
        // the two apart.
        table->setCellData(2, 0, table.get());
        // Select row 2 by a release over it.
        send(*table, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 20, 11 + kRowHeight + 2 * kRowHeight + 3));
        ASSERT_EQ(table->getSelected(), 2);
        table->orderRows(0, test.mode);
        EXPECT_EQ(column0(*table), test.order);
        EXPECT_EQ(table->getSelected(), test.selected);
        EXPECT_EQ(table->getCellData(static_cast<uint32_t>(test.selected), 0), table.get());
        table->remove();
    }
}

TEST_F(CGUITableTest, HeaderClicksOrderByTheColumnsMode) {
    const Ptr<CGUITable> table = rowsOf({L"b", L"c", L"a"});
    table->setColumnOrdering(0, EGCO_FLIP_ASCENDING_DESCENDING);
    const std::wstring expected[] = {L"abc", L"cba", L"abc"};
    for (const std::wstring& order : expected) {
        // Each press on the header flips the direction, the first one giving ascending.
        send(*table, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 20, 15));
        EXPECT_EQ(column0(*table), order);
    }
    // A custom column tells the parent, once for the click and once for becoming active.
    table->addColumn(L"x");
    table->setColumnOrdering(1, EGCO_CUSTOM);
    parent->guiEvents.clear();
    EXPECT_TRUE(table->setActiveColumn(1, true));
    EXPECT_EQ(count(GUI_EVENT_TABLE_HEADER_CHANGED), 2);
    EXPECT_EQ(table->getActiveColumnOrdering(), EGOM_NONE);
}

TEST_F(CGUITableTest, DraggingAHeaderBorderResizesDownToTheCaption) {
    const Ptr<CGUITable> table = addTable();
    table->addColumn(L"abc");
    // 10 for the table, 1 for the frame and 55 for the column put the border at 66.
    const int32_t border = 11 + 55;
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, static_cast<int16_t>(border - 2), 15));
    // From the press at 64 to 84 the pointer moves 20, so the width goes from 55 to 75. What
    // counts is the distance moved, not where the pointer stands relative to the border.
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_MOVED, static_cast<int16_t>(border + 18), 15));
    EXPECT_EQ(table->getColumn(0).Width, 75u);
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_MOVED, -300, 15));
    EXPECT_EQ(table->getColumn(0).Width, 40u);
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, -300, 15));
    // The release ended the drag, so this move must change nothing.
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 100, 15));
    EXPECT_EQ(table->getColumn(0).Width, 40u);
}

TEST_F(CGUITableTest, RowsAndCellsAnswerOutOfRangeIndicesSafely) {
    const Ptr<CGUITable> table = rowsOf({L"a", L"b", L"c", L"d"});
    send(*table, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 20, 11 + kRowHeight + 3 * kRowHeight + 3));
    ASSERT_EQ(table->getSelected(), 3);
    table->removeRow(4); // the row count: nothing changes
    EXPECT_EQ(table->getRowCount(), 4);
    EXPECT_EQ(table->getSelected(), 3);
    EXPECT_EQ(table->getCellText(4, 0), nullptr);
    EXPECT_EQ(table->getCellText(0, 1), nullptr);
    // Writing past both counts is ignored; reads there give null.
    table->setCellText(9, 9, L"x");
    table->removeRow(3);
    // Removing the selected last row moves the selection to the new last row.
    EXPECT_EQ(table->getSelected(), 2);
    table->clearRows();
    EXPECT_EQ(table->getSelected(), 2); // left as it was

    // 77 is no index in the table, so it shows when an output was left unwritten.
    int32_t row = 77;
    int32_t column = 77;
    table->getCellAt(20, 15, &row, &column); // the header band
    EXPECT_EQ(row, 77);
    table->getCellAt(20, 10 + kRowHeight, &row, &column); // the pixel row under the band
    // Row 0 begins one pixel lower, at 11 + kRowHeight, so this point has a column but no row.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, 0);
}

TEST_F(CGUITableTest, LongTextsAreCutWithDotsAndBothBarsDraw) {
    const Ptr<CGUITable> table = addTable({10, 10, 110, 70});
    // "abc" takes 55 pixels and the second column 90 + 25 = 115, together 170 in a table 100 wide,
    // which calls for the horizontal bar.
    table->addColumn(L"abc");
    table->addColumn(L"defghijkl");
    for (uint32_t i = 0; i < 6; ++i) {
        table->addRow(i);
        table->setCellText(i, 0, L"abcdefghij");
        table->setCellText(i, 1, L"ab\ncd");
    }
    EXPECT_STREQ(table->getBrokenCellText(0, 0), L"abc...");
    // A text with a line break becomes bare dots, although its five characters would fit the
    // column of 115 pixels.
    EXPECT_STREQ(table->getBrokenCellText(0, 1), L"...");
    table->setCellText(0, 0, L"abcd");
    EXPECT_STREQ(table->getBrokenCellText(0, 0), L"abcd");

    EXPECT_TRUE(table->getVerticalScrollBar()->isVisible());
    EXPECT_TRUE(table->getHorizontalScrollBar()->isVisible());
    const int32_t size = gui.environment->getSkin()->getSize(EGDS_SCROLLBAR_SIZE);
    // Each bar stops one pixel short of the corner where the two would meet, and both keep one
    // pixel from the table's outer edge.
    EXPECT_EQ(table->getVerticalScrollBar()->getRelativePosition(), rect<int32_t>(100 - size, 1, 99, 60 - size - 1));
    EXPECT_EQ(table->getHorizontalScrollBar()->getRelativePosition(), rect<int32_t>(1, 60 - size, 100 - size - 1, 59));

    gui.device->recorder->draws.clear();
    parent->draw();
    EXPECT_EQ(std::count(font->drawn.begin(), font->drawn.end(), L"abc..."), 2); // rows 1 and 2 show; row 0 fits
    EXPECT_EQ(std::count(font->drawn.begin(), font->drawn.end(), L"..."), 3);
    // Both bars draw their panes inside their own rectangles.
    const auto drewInside = [&](const IGUIElement& bar) {
        // One draw that lies wholly within the bar's rectangle is enough.
        for (const auto& draw : gui.device->recorder->draws) {
            const rect<int32_t>& area = bar.getAbsolutePosition();
            if (draw.destination.UpperLeftCorner.X >= area.UpperLeftCorner.X &&
                draw.destination.UpperLeftCorner.Y >= area.UpperLeftCorner.Y &&
                draw.destination.LowerRightCorner.X <= area.LowerRightCorner.X &&
                draw.destination.LowerRightCorner.Y <= area.LowerRightCorner.Y) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(drewInside(*table->getVerticalScrollBar()));
    EXPECT_TRUE(drewInside(*table->getHorizontalScrollBar()));
}

TEST_F(CGUITableTest, ALayoutRoundTripsEveryColumnAndCapsTheStatedCounts) {
    const Ptr<CGUITable> table = rowsOf({L"r0", L"r1", L"r2"});
    table->addColumn(L"second");
    table->setColumnOrdering(0, EGCO_DESCENDING);
    table->setColumnOrdering(1, EGCO_CUSTOM);
    table->setCellText(1, 1, L"cell", vantor::video::SColor(0xFF00FF00));
    const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("table.xml");
    ASSERT_TRUE(gui.environment->saveLayout(file.get(), table.get()));
    table->remove();
    const Ptr<vantor::io::IReadFile> in = vantor::io::createMemoryReadFile(
        file->bytes.data(), static_cast<int32_t>(file->bytes.size()), "table.xml", false);
    ASSERT_TRUE(gui.environment->loadLayout(in.get()));
    Ptr<CGUITable> copy;
    for (const auto& child : gui.environment->getRoot()->getChildren()) {
        copy = copy != nullptr ? copy : Ptr<CGUITable>(dynamic_cast<CGUITable*>(child.get()));
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getColumnCount(), 2);
    EXPECT_EQ(copy->getColumn(0).Name, L"abc");
    EXPECT_EQ(copy->getColumn(0).OrderingMode, EGCO_DESCENDING);
    EXPECT_EQ(copy->getColumn(1).OrderingMode, EGCO_CUSTOM);
    EXPECT_EQ(column0(*copy), L"r0r1r2");
    EXPECT_STREQ(copy->getCellText(1, 1), L"cell");

    // Counts far past the entries present allocate nothing more.
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    copy->serializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->contains("Column0name"));
    EXPECT_TRUE(attributes->contains("Row2cell1text"));
    // The attributes hold entries for three rows and two columns, so the stated million of each
    // has to end at those, or a damaged layout could ask for a huge allocation.
    attributes->setInt("RowCount", 1000000);
    attributes->setInt("ColumnCount", 1000000);
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(copy->getRowCount(), 3);
    EXPECT_EQ(copy->getColumnCount(), 2);

    // The older naming (one character per index, column 0 under the bare prefix) still reads.
    const Ptr<vantor::io::CAttributes> old = new vantor::io::CAttributes;
    old->addInt("ColumnCount", 2);
    old->addStringW("Column", L"first");
    // The index is a single character here: \001 stands for column 1, and the three octal digits
    // end the escape, so "name" and "width" stay plain text.
    old->addStringW("Column\001name", L"next");
    old->addInt("Column\001width", 70);
    old->addInt("RowCount", 1);
    old->addStringW("Row", L"cell 0");
    old->addStringW("Row\001cell\001text", L"unread"); // row 1 is past the count
    copy->deserializeAttributes(old.get(), nullptr);
    ASSERT_EQ(copy->getColumnCount(), 2);
    EXPECT_EQ(copy->getColumn(0).Name, L"first");
    EXPECT_EQ(copy->getColumn(1).Width, 70u);
    ASSERT_EQ(copy->getRowCount(), 1);
    EXPECT_STREQ(copy->getCellText(0, 0), L"cell 0");
}

} // namespace

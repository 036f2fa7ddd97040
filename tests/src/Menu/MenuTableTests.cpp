// The table: its record and rectangle, taps that select rows with the sound and hook only on a change,
// taps that only stop rows coasting away, the spring at both edges, rows made and remade with their
// cell buttons, and the mends for a missing row frame, a frame of no time and indices outside the table.
#include "Menu/CMenuTable.h"

#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CMenuWalk.h"
#include "Menu/MenuWidgetText.h"

#include "BoxFont.h"
#include "MenuWidgetTestSupport.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// The hook's name in the record's script, Obj30_OnSelChanged, contains this id; the two must
// change together.
constexpr int32_t kTableId = 30;
constexpr int32_t kPrototypeId = 31;
// Layout frame 0: frame-module 0 places the visual, 1 and 2 mark the table rectangle (10, 20) to
// (210, 220). Frame 1 is the 200 x 40 row frame, frame 2 a 16 x 24 icon.
constexpr int32_t kRowFrame = 1;
constexpr int32_t kIconFrame = 2;
constexpr float kLeft = 10.0f;
constexpr float kTop = 20.0f;
constexpr float kRowHeight = 40.0f;

SpriteSheet TableSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 200, 40}, {0, 0, 16, 24}};
    // The end mark is one pixel large and stands at (209, 219), so the rectangle ends at 209 + 1 =
    // 210 and 219 + 1 = 220.
    sheet.AddFrame({{1, 10, 20, 0}, {0, 10, 20, 0}, {0, 209, 219, 0}});
    sheet.AddFrame({{1, 0, 0, 0}});
    sheet.AddFrame({{2, 0, 0, 0}});
    return sheet;
}

// The y of the middle of a row while the table is not scrolled.
float RowY(int32_t row) {
    // For row 1 this gives 20 + 40 + 20 = 80. Row 3 gives 160, which is still above the table's
    // bottom at 220, so a tap there can miss a short list and yet hit the table.
    return kTop + kRowHeight * static_cast<float>(row) + kRowHeight / 2.0f;
}

class MenuTableTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(TableSheet());
    }

    // The tests change single fields of this record before loading it, so a new default here
    // reaches nearly all of them.
    static CTemplateMenuTable Record() {
        CTemplateMenuTable record;
        record.fonts.fonts = {{0}, {1}};
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        CContainerColumn name;
        name.name = "STR_NAME";
        // The last value is the id of the button that is copied into the column's cells. The score
        // column has -1 there and so gets no buttons. The leading 120 and 80 add up to the 200
        // pixels of the table's width.
        name.values = {120, 0, 0, 0, kMenuSpriteId, kPrototypeId};
        CContainerColumn score;
        score.values = {80, 2, 0, 0, kMenuSpriteId, -1};
        record.columns.columns = {name, score};
        record.layoutFrame = 0;
        record.layoutModule = 0;
        record.rowFrame = kRowFrame;
        record.soundName = "click";
        record.clipStartModule = 1;
        record.clipEndModule = 2;
        // The hook keeps the row it was given and counts its calls, so a test can tell a repeated
        // call from none.
        record.script = "function Obj30_OnSelChanged(row) selected = row; changes = (changes or 0) + 1 end";
        record.id = kTableId;
        record.parentId = 1;
        return record;
    }

    // Screen 1 with the table and a button to copy into cells.
    CMenuTable* LoadTable(const CTemplateMenuTable& record = Record()) {
        CTemplateMenuAnimatedButton prototype;
        prototype.fonts.fonts = {{0}};
        // This is the id the first column names; without a widget of that id there would be
        // nothing to copy into the cells.
        prototype.id = kPrototypeId;
        prototype.parentId = 1;
        CMenusWriter writer;
        writer.AddScreen(1);
        writer.AddWidget(CMenuAnimatedButton::kKind, prototype);
        writer.AddWidget(CMenuTable::kKind, record);
        LoadMenus(writer);
        // The result is null when the record was refused, so callers check it before use.
        return ResolvedWidget<CMenuTable>(record.id);
    }

    CMenuTable* TableWithRows(int32_t rows) {
        CMenuTable* table = LoadTable();
        // A null table is passed on, so that the calling test fails at its own check and does not
        // crash here.
        if (table != nullptr) {
            table->SetRowCount(rows);
        }
        return table;
    }

    static void Tap(CMenuTable& table, float y) {
        // Press and release fall on the same point with no update between them, so rows that have
        // a velocity do not travel during the tap.
        table.OnTouchBegan(50.0f, y);
        table.OnTouchEnded(50.0f, y);
    }
};

TEST_F(MenuTableTest, TheRecordGivesColumnsRowHeightAndRectangle) {
    CMenuTable* table = LoadTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetColumnCount(), 2);
    // The height comes from the row frame, whose one module is 200 x 40.
    EXPECT_EQ(table->GetRowHeight(), 40);
    EXPECT_EQ(table->GetLeft(), 10);
    EXPECT_EQ(table->GetTop(), 20);
    EXPECT_EQ(table->GetRight(), 210);
    EXPECT_EQ(table->GetBottom(), 220);
    EXPECT_EQ(table->GetSelectedRow(), -1);
    EXPECT_EQ(table->GetTappedRow(), -1);
    // The record sets no rowFrames, so index 0 reads as -1, just as index 4 does, which lies past
    // the four entries.
    EXPECT_EQ(table->GetTableFrame(0), -1);
    EXPECT_EQ(table->GetTableFrame(4), -1);
}

TEST_F(MenuTableTest, ARecordWithFewerThanTwoFontsIsRefused) {
    CTemplateMenuTable record = Record();
    record.fonts.fonts = {{0}};
    EXPECT_EQ(LoadTable(record), nullptr);
}

TEST_F(MenuTableTest, TapsSelectRowsWithSoundAndHookOnlyOnAChange) {
    // The steps share this one table, and each starts from the selection the step before it left,
    // so their order matters. A tap below the last row clears the selection without sound or hook,
    // and after that row 2 counts as a change again although it was the last row chosen.
    CMenuTable* table = TableWithRows(3);
    ASSERT_NE(table, nullptr);
    const struct {
        const char* name;
        float y;
        int32_t selected;
        int32_t tapped;
        bool changed;
    } steps[] = {
        {"row 1", RowY(1), 1, 1, true},
        {"row 1 again", RowY(1), 1, 1, false},
        {"row 2", RowY(2), 2, 2, true},
        {"past the last row", RowY(3), -1, -1, false},
        {"row 2 after the clear", RowY(2), 2, 2, true},
    };
    int expectedChanges = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        sounds.played.clear();
        Tap(*table, step.y);
        // The Lua counter is not reset between steps, so the expected count runs along with it: 1,
        // 1, 2, 2, 3.
        expectedChanges += step.changed ? 1 : 0;
        EXPECT_EQ(table->GetSelectedRow(), step.selected);
        EXPECT_EQ(table->GetTappedRow(), step.tapped);
        EXPECT_EQ(sounds.played, step.changed ? std::vector<std::string>{"4"} : std::vector<std::string>{});
        EXPECT_EQ(LuaNumber("changes"), expectedChanges);
        // Without a change the hook has not run, and its variable still holds the row of an
        // earlier step.
        if (step.changed) {
            EXPECT_EQ(LuaNumber("selected"), step.selected);
        }
    }
}

TEST_F(MenuTableTest, SetSelectedMovesOnlyTheHighlight) {
    CMenuTable* table = TableWithRows(3);
    ASSERT_NE(table, nullptr);
    Tap(*table, RowY(0));
    float two = 2.0f;
    int word = 0;
    // The command takes its number as the bits of a float packed into an int, so 2.0f travels as
    // 0x40000000. Passing a plain 2 would be read as a tiny fraction. Copying the bytes keeps the
    // bits without a conversion.
    std::memcpy(&word, &two, sizeof(word));
    table->OnCommand("SetSelected", word);
    EXPECT_EQ(table->GetTappedRow(), 2);
    EXPECT_EQ(table->GetSelectedRow(), 0);
    // The one change is the hook call from the tap on row 0; the command adds none.
    EXPECT_EQ(LuaNumber("changes"), 1);
}

TEST_F(MenuTableTest, ATapOnRowsCoastingTowardLargerScrollOnlyStopsThem) {
    const struct {
        const char* name;
        float velocity;
        int32_t selected;
    } cases[] = {
        {"coasting toward larger scroll", 0.05f, -1},
        {"coasting fast the other way", -2.0f, 1},
        {"slowly", 0.04f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuTable* table = TableWithRows(3);
        ASSERT_NE(table, nullptr);
        // Velocity has a sign, and only the positive direction can use up a tap. At 0.05 the tap
        // just stops the rows; at 0.04 they count as standing, and at -2 the tap stops them and
        // still selects row 1.
        table->SetVelocity(c.velocity);
        Tap(*table, RowY(1));
        EXPECT_EQ(table->GetSelectedRow(), c.selected);
        // The press stops the rows in all three cases, whether or not the tap goes on to select.
        EXPECT_EQ(table->GetVelocity(), 0.0f);
    }
}

TEST_F(MenuTableTest, RowsPulledPastAnEdgeSpringBack) {
    // The spring may carry a long list past its edge into its range, where friction stops it; a list
    // shorter than the table has no range but 0.
    const struct {
        const char* name;
        int32_t rows;
        float scroll;
        // Ten rows are 400 high in a table of 200, so scroll runs from 0 at the first row to 200 -
        // 400 = -200 at the last. Two rows are 80 high and fit, which leaves 0 as the only resting
        // place.
        float edge;
        float restMin;
        float restMax;
    } cases[] = {
        {"pulled 100 past the first row", 10, 100.0f, 0.0f, -200.0f, 0.5f},
        {"long list pushed past its last row", 10, -300.0f, -200.0f, -200.5f, 0.0f},
        {"short list pulled down", 2, 60.0f, 0.0f, -0.5f, 0.5f},
        {"short list pushed up", 2, -60.0f, 0.0f, -0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuTable* table = TableWithRows(c.rows);
        ASSERT_NE(table, nullptr);
        table->SetScroll(c.scroll);
        table->UpdateScroll(16.0f);
        // One frame must already bring the rows nearer to the edge, so a spring that pulls the
        // wrong way fails here and not only after the long run.
        EXPECT_LT(std::fabs(table->GetScroll() - c.edge), std::fabs(c.scroll - c.edge)) << "moves toward the edge";
        // The 600 frames of 16 ms are 9.6 seconds, time enough for spring and friction to bring
        // the rows to rest.
        for (int frame = 0; frame < 600; ++frame) {
            table->UpdateScroll(16.0f);
        }
        // The half pixel of tolerance lies on the outer side of an edge. The inner side is wide
        // for the long list, as the spring may throw it well into its range.
        EXPECT_GE(table->GetScroll(), c.restMin);
        EXPECT_LE(table->GetScroll(), c.restMax);
        // The velocity must be exactly 0: the rows stop for good and do not creep on ever more
        // slowly.
        EXPECT_EQ(table->GetVelocity(), 0.0f);
    }
}

TEST_F(MenuTableTest, DraggedRowsCoastWithFriction) {
    // Twenty rows are 800 high, so a scroll of about -32 stays far from both ends and the spring
    // has no part in the velocities below.
    CMenuTable* table = TableWithRows(20);
    ASSERT_NE(table, nullptr);
    table->OnTouchBegan(50.0f, RowY(3));
    table->OnTouchMoved(50.0f, RowY(3) - 32.0f);
    table->UpdateScroll(16.0f);
    // The finger moved the rows by -32 pixels within a frame of 16 ms, and -32 / 16 = -2 pixels
    // per millisecond.
    EXPECT_FLOAT_EQ(table->GetVelocity(), -2.0f);
    // A frame of no time keeps the velocity the finger gave.
    table->UpdateScroll(0.0f);
    EXPECT_FLOAT_EQ(table->GetVelocity(), -2.0f);
    table->OnTouchEnded(50.0f, RowY(3) - 32.0f);
    // The release is at y = 128. With the rows scrolled by -32 that is (128 - 20 + 32) / 40 = 3.5,
    // so row 3; without the scroll it would be 2.7 and name row 2.
    EXPECT_EQ(table->GetSelectedRow(), 3) << "the row that moved with the finger";
    const float before = table->GetScroll();
    table->UpdateScroll(16.0f);
    // Friction takes away a share of the velocity that grows with the frame's time, so the rows
    // slow down but keep their direction.
    EXPECT_FLOAT_EQ(table->GetVelocity(), -2.0f * (1.0f - 16.0f * CMenuTable::kFriction));
    EXPECT_LT(table->GetScroll(), before);
}

TEST_F(MenuTableTest, VisibleRowsAreDrawnInsideTheTableWithTheTappedRowLit) {
    RecordDraws();
    CTemplateMenuTable record = Record();
    // Only the first of the four row frames is set, so the even rows have a background and the odd
    // ones have none. That leaves the highlight as the only thing drawn for row 1.
    record.rowFrames = {kRowFrame, -1, -1, -1};
    record.highlightTappedRow = true;
    CMenuTable* table = LoadTable(record);
    ASSERT_NE(table, nullptr);
    table->SetRowCount(10);
    table->SetTappedRow(1);
    // A row's top is now 20 - 30 + 40 * row, so row 0 starts at -10, partly above the table, and
    // row 6 would start at 230, below its bottom.
    table->SetScroll(-30.0f);
    const SClipRect savedClip = SpriteClipRect;
    auto& draws = device->recorder->draws;
    // What loading may have drawn must not be counted among the table's own draws.
    draws.clear();
    table->Draw();
    // Rows 0 to 5 stand 40 pixels apart from y = -10: the even ones on their background, row 1 lit
    // additively; rows from 6 on lie below the table. The visual has no frame to draw.
    std::vector<int> rowTops;
    for (const auto& draw : draws) {
        rowTops.push_back(static_cast<int>(draw.destination.UpperLeftCorner.Y));
        // The draw's clip is optional, so it has to be there before the next lines read it. It
        // cuts row 0, which starts at -10, off at the table's top.
        ASSERT_TRUE(draw.clip.has_value());
        EXPECT_EQ(draw.clip->UpperLeftCorner.Y, 20);
        EXPECT_EQ(draw.clip->LowerRightCorner.Y, 220);
    }
    // The draws are compared in the order they were made: backgrounds of rows 0, 2 and 4 at -10,
    // 70 and 150, with row 1's highlight at 30 in its turn. The check must stop the test on
    // failure, as the lines below index the list.
    ASSERT_EQ(rowTops, (std::vector<int>{-10, 30, 70, 150}));
    EXPECT_NE(draws[0].colorBlend, 0x14);
    EXPECT_EQ(draws[1].colorBlend, 0x14) << "the highlight is added";
    EXPECT_EQ(SpriteClipRect.top, savedClip.top) << "the clip comes back";
    // The blend mode is shared by the sprites, so if the highlight's mode stayed set, later
    // sprites would be added to the picture too.
    EXPECT_EQ(SpriteBlendMode, 0);
}

TEST_F(MenuTableTest, ANewRowCountDeletesCellButtonsAndKeepsKeptTexts) {
    CMenuTable* table = TableWithRows(2);
    ASSERT_NE(table, nullptr);
    table->SetCellText(0, 0, "alice");
    // The two texts stand in cells that exist both before and after the change from two rows to
    // three, so both must survive it.
    table->SetCellText(1, 1, "12");
    table->SetCellWidgetVisible(0, 0, true);
    table->SetCellWidgetVisible(0, 1, true);
    ASSERT_NE(table->GetCell(0, 0)->widget, nullptr);
    // A copied button gets an id from the range kept for clones and does not share the prototype's
    // 31, so a search by id can still tell them apart.
    EXPECT_GE(table->GetCell(0, 0)->widget->GetId(), IMenuObject::kFirstCloneId);
    EXPECT_EQ(table->GetCell(0, 1)->widget, nullptr) << "the column has no button";
    table->SetRowCount(3);
    // Buttons go on a change of the count even when their row stays; one that is still wanted must
    // be made visible again afterwards.
    EXPECT_EQ(table->GetCell(0, 0)->widget, nullptr);
    EXPECT_STREQ(table->GetCellText(0, 0), "alice");
    EXPECT_STREQ(table->GetCellText(1, 1), "12");
    EXPECT_STREQ(table->GetCellText(2, 0), "");
    EXPECT_EQ(table->GetCell(2, 0)->font, 1) << "new cells take the record's second font";
}

TEST_F(MenuTableTest, ACellButtonClickedNamesItsRow) {
    CMenuTable* table = TableWithRows(2);
    ASSERT_NE(table, nullptr);
    table->SetCellText(1, 0, "carol");
    table->SetCellText(1, 1, "7");
    table->SetCellWidgetVisible(1, 0, true);
    auto* button = dynamic_cast<CMenuAnimatedButton*>(table->GetCell(1, 0)->widget.get());
    ASSERT_NE(button, nullptr);
    // The button's layout is the row frame, standing where row 1 is drawn.
    button->GetVisual()->Setup(sprites.GetSprite(kMenuSpriteName), nullptr, kRowFrame, 0);
    // Row 1 of the unscrolled table starts at 20 + 40 = 60, so the button's frame covers y from 60
    // to 100 and the tap at 80 hits it.
    button->GetVisual()->SetOffset(0, 60);
    // No state has an animation now, so a change of state leaves the visual on the frame set
    // above, which the hit test needs.
    button->SetStateAnimations(-1, -1, -1, -1, -1);
    button->SetEnabled(true);
    button->SetState(CMenuAnimatedButton::kIdle);
    Tap(*table, RowY(1));
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kPressed);
    // Cells are numbered row by row: row 1 times 2 columns plus column 0 is 2.
    EXPECT_EQ(table->GetClickedCell(), 2);
    // The argument is a column of the clicked button's row, so column 1 gives the score, "7".
    EXPECT_STREQ(table->GetClickedRowText(1), "7");
    // The button does not use up the tap: the table selects the row as well.
    EXPECT_EQ(table->GetSelectedRow(), 1);
}

TEST_F(MenuTableTest, CellButtonsLetGoDuringAWalkLiveUntilTheTablesNextUpdate) {
    CMenuTable* table = TableWithRows(1);
    ASSERT_NE(table, nullptr);
    table->SetCellWidgetVisible(0, 0, true);
    // The plain pointer is kept because the cell gives up its own one below, while the button
    // itself must still be there to ask.
    IMenuObject* button = table->GetCell(0, 0)->widget.get();
    ASSERT_NE(button, nullptr);
    {
        // As when the button's own click hook sets the row count.
        CMenuWalk walk;
        // Deleting the button at once would pull it away from under the code that is still running
        // its click. While the walk exists the table only lets go of it.
        table->SetRowCount(2);
        EXPECT_EQ(table->GetCell(0, 0)->widget, nullptr);
        EXPECT_EQ(button->GetKind(), CMenuAnimatedButton::kKind) << "still alive (address sanitizer)";
    }
    // The walk has ended, so the update may delete the button; the plain pointer must not be used
    // from here on.
    table->Update(16);
}

TEST_F(MenuTableTest, ACopyOwnsItsOwnCellButtons) {
    CMenuTable* table = TableWithRows(1);
    ASSERT_NE(table, nullptr);
    table->SetCellText(0, 0, "bob");
    table->SetCellWidgetVisible(0, 0, true);
    std::unique_ptr<IMenuObject> copy(CMenuManager::CreateMenuObject(CMenuTable::kKind, table));
    auto* copied = dynamic_cast<CMenuTable*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetCell(0, 0)->widget, nullptr);
    EXPECT_NE(copied->GetCell(0, 0)->widget.get(), table->GetCell(0, 0)->widget.get());
    // The copy's button has an id of its own too, so an id found in one table never names a button
    // of the other.
    EXPECT_NE(copied->GetCell(0, 0)->widget->GetId(), table->GetCell(0, 0)->widget->GetId());
    EXPECT_STREQ(copied->GetCellText(0, 0), "bob");
    // Each deletes its own buttons (checked by the address sanitizer).
    table->SetRowCount(0);
    // The original gave up its buttons in the line above. Had the two tables shared them, the copy
    // would now delete them a second time.
    copy.reset();
}

TEST_F(MenuTableTest, IconsTakeTheFrameSizeAndTexturesAreCentred) {
    CMenuTable* table = TableWithRows(1);
    ASSERT_NE(table, nullptr);
    // The last argument asks the cell to take its icon size from the frame, here 16 x 24.
    table->SetCellFrame(0, 0, kIconFrame, true);
    // The pointer is read again after the texture is set. That works because the row count, and
    // with it the set of cells, does not change in between.
    const SMenuTableCell* cell = table->GetCell(0, 0);
    EXPECT_EQ(cell->iconW, 16);
    EXPECT_EQ(cell->iconH, 24);
    table->SetCellTexture(0, 0, nullptr);
    // Setting a texture ends the use of a frame even when the texture is null. The icon's size
    // stays, so the centred y is (40 - 24) / 2 = 8.
    EXPECT_EQ(cell->frame, -1);
    EXPECT_EQ(cell->iconW, 16);
    EXPECT_EQ(cell->iconY, (40 - 24) / 2);
}

// A row takes one of the record's four row frames by its style; a frame of its own, or a style outside them,
// is no style.
TEST_F(MenuTableTest, RowStylesNameTheRecordsRowFrames) {
    CTemplateMenuTable record = Record();
    // All four styles use the same frame, so a style worked out from the frame could not be told
    // apart; reading back 2 shows that the table keeps the number itself.
    record.rowFrames = {kRowFrame, kRowFrame, kRowFrame, kRowFrame};
    CMenuTable* table = LoadTable(record);
    ASSERT_NE(table, nullptr);
    table->SetRowCount(2);
    EXPECT_EQ(table->GetRowStyle(0), -1) << "a new row";
    table->SetRowStyle(0, 2);
    EXPECT_EQ(table->GetRowStyle(0), 2);
    table->SetRowStyle(0, 4);
    table->SetRowStyle(0, -1);
    EXPECT_EQ(table->GetRowStyle(0), 2) << "only styles 0 to 3";
    table->SetRowStyle(1, 0);
    // The frame is the very one that style 0 has, yet setting it directly still ends the style.
    table->SetRowFrame(1, kRowFrame);
    EXPECT_EQ(table->GetRowStyle(1), -1) << "a frame of its own";
    EXPECT_EQ(table->GetRowStyle(2), -1);
    EXPECT_EQ(table->GetRowStyle(-1), -1);
    // Row 5 does not exist, and nothing is left to compare: the call just has to return without
    // touching a cell or row.
    table->SetRowStyle(5, 1);
}

TEST_F(MenuTableTest, OutOfRangeIndicesAndAMissingRowFrameAreHarmless) {
    CMenuTable* table = TableWithRows(2);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetClickedRowText(0), "") << "no cell button clicked yet";
    table->SetCellText(2, 0, "x");
    table->SetCellText(0, 2, "x");
    table->SetCellText(-1, 0, "x");
    table->SetCellFrame(5, 0, kIconFrame, true);
    table->SetCellWidgetVisible(0, -1, true);
    table->SetRowFrame(9, 1);
    // A negative count is ignored and does not empty the table, so both rows are still there.
    table->SetRowCount(-1);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_STREQ(table->GetCellText(7, 7), "");
    EXPECT_EQ(table->GetCell(0, 2), nullptr);

    CTemplateMenuTable record = Record();
    // The sheet has frames 0 to 2 only, so no height can be measured and it becomes 0.
    record.rowFrame = 99;
    CMenuTable* flat = LoadTable(record);
    ASSERT_NE(flat, nullptr);
    flat->SetRowCount(3);
    EXPECT_EQ(flat->GetRowHeight(), 0);
    // With rows of height 0 a y names no row, so the tap must not try to work one out by dividing
    // by the height.
    Tap(*flat, RowY(1));
    EXPECT_EQ(flat->GetSelectedRow(), -1) << "without rows to hit the tap is ignored";
    flat->UpdateScroll(16.0f);
}

// The box font, its cut-to-width draws noted as whole ones.
class CellFont : public BoxFont {
public:
    uint32_t DrawStringTruncated(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                 const char* caret, bool fade, int /*maxWidth*/) override {
        // The width limit is dropped, so the noted text is the cell's whole text and can be
        // compared without knowing how wide the letters are.
        return DrawString(text, x, y, anchor, alpha, first, end, caret, fade);
    }
};

TEST_F(MenuTableTest, ACellsTextColourDrawsItsTextAndLeavesTheFontAsItWas) {
    auto owned = std::make_unique<CellFont>();
    CellFont* font = owned.get();
    // The sprite store takes over the font before the table is loaded, so the table's text goes to
    // it; the plain pointer only reads what was drawn.
    sprites.AdoptSprite(GetFontName(0, false), std::move(owned));
    CMenuTable* table = TableWithRows(1);
    ASSERT_NE(table, nullptr);
    table->SetCellText(0, 0, "plain");
    table->SetCellText(0, 1, "won");
    table->SetCellTextColour(0, 1, {0, 255, 0, 255});
    // There is no row 3, so this colour must show up nowhere in the draws.
    table->SetCellTextColour(3, 1, {1, 2, 3, 4});
    const SClipRect saved = SpriteClipRect;
    // The clip rectangle is shared, so the test widens it to hold the whole table, which would
    // otherwise risk having its text cut, and puts it back after the draw.
    SetClipRect(0, 0, 480, 320);
    table->Draw();
    SetClipRectFrom(saved);
    ASSERT_EQ(font->drawn.size(), 2u);
    // A cell without a colour of its own uses the colour of its font id, which is 1 for new cells.
    EXPECT_EQ(font->drawn[0].colour, menutext::ColourWord(CMenuManager::GetFontColor(1)));
    EXPECT_EQ(font->drawn[1].text, "won");
    EXPECT_EQ(font->drawn[1].colour, menutext::ColourWord({0, 255, 0, 255}));
    // The font is shared by what draws with it, so a cell's colour left set would tint later text.
    EXPECT_EQ(font->colour, 0x11111111u) << "the font's colour comes back";
}

} // namespace
} // namespace menutest

// The list's rows built from its row templates: each row a copy with its own columns and widgets, found by
// the template widgets' ids; rows stacked under each other and scrolled; cleared rows freed.
#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuText.h"

#include "BoxFont.h"
#include "MenuWidgetTestSupport.h"
#include "tools/menus/MenuRowLists.h"

#include <string>

namespace menutest {
namespace {

constexpr int32_t kList = 245042;
constexpr int32_t kItemRow = 245043;
constexpr int32_t kSeparatorRow = 245045;
constexpr int32_t kCheck = 245113;

// Frame 0, the item rows': a 100 x 40 picture and marks at x 5, 60 and 95, so that column 0 (at module 0)
// has a box 60 wide and column 1 (at module 1) one of 90. Frame 1, the separators': 100 x 10, no boxes.
tools::SpriteSheet RowSheet() {
    tools::SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 100, 40, 0}, {0, 0, 1, 1, 0}, {0, 0, 100, 10, 0}};
    sheet.AddFrame({{0, 0, 0, 0}, {1, 5, 0, 0}, {1, 60, 0, 0}, {1, 95, 0, 0}});
    sheet.AddFrame({{2, 0, 0, 0}});
    return sheet;
}

class MenuListRowsTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(RowSheet());
        LoadRows();
    }
    // Screen 1 with the list and its two row templates, through a fresh manager.
    void LoadRows() {
        CMenusWriter writer;
        writer.AddScreen(1);
        CTemplateMenuList record;
        record.spriteId = kMenuSpriteId;
        record.visible = true;
        record.enabled = true;
        record.viewTopLeftModule = -1;
        record.scrollY = true;
        record.id = kList;
        record.parentId = 1;
        writer.AddWidget(CMenuList::kKind, record);
        tools::AddRowTemplate(writer, kItemRow, kList, 2, 0, 0);
        tools::AddRowText(writer, kCheck, kItemRow);
        tools::AddRowTemplate(writer, kSeparatorRow, kList, 0, 0, 1);
        LoadMenus(writer);
        list = ResolvedWidget<CMenuList>(kList);
        ASSERT_NE(list, nullptr);
    }

    CMenuList* list = nullptr;
};

TEST_F(MenuListRowsTest, RowsCopiedFromATemplateHoldTheirOwnTextsAndWidgets) {
    for (int32_t index = 0; index < 3; ++index) {
        CMenuSlide* row = list->AddRowFromTemplate(kItemRow);
        ASSERT_NE(row, nullptr);
        row->SetTextCustom(0, "title " + std::to_string(index));
        row->SetTextStringId(1, 100 + index);
    }
    ASSERT_EQ(list->GetRowCount(), 3);
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list->GetRow(index)->GetTextCustom(0), "title " + std::to_string(index));
        EXPECT_EQ(list->GetRow(index)->GetTextStringId(1), 100 + index);
        EXPECT_NE(list->GetRow(index)->GetId(), kItemRow) << "a copy has an id of its own";
    }

    IMenuObject* check = list->FindRowWidget(2, kCheck);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetParent(), list->GetRow(2)) << "row 2's own copy";
    EXPECT_NE(check, list->FindRowWidget(1, kCheck));
    EXPECT_NE(check, manager->FindWidget(kCheck)) << "not the template's widget";
    EXPECT_EQ(check->GetTemplateId(), kCheck);
    // A copy's text stays its own.
    dynamic_cast<CMenuText&>(*check).SetText("row 2");
    EXPECT_EQ(dynamic_cast<CMenuText&>(*list->FindRowWidget(1, kCheck)).GetCustomText(), "");

    EXPECT_EQ(list->FindRowWidget(3, kCheck), nullptr) << "past the rows";
    EXPECT_EQ(list->FindRowWidget(-1, kCheck), nullptr);
    EXPECT_EQ(list->FindRowWidget(0, 999), nullptr);
    EXPECT_EQ(list->AddRowFromTemplate(kCheck), nullptr) << "a widget that is no row template";
    EXPECT_EQ(list->AddRowFromTemplate(1), nullptr);
    EXPECT_EQ(list->GetRowCount(), 3);

    // Cleared rows are gone at once and freed at the next update (the sanitizer sees any leak or reuse).
    list->ClearRows();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->GetCurrentRow(), -1);
    list->Update(16);
    EXPECT_NE(list->AddRowFromTemplate(kSeparatorRow), nullptr);
    EXPECT_EQ(list->GetRowCount(), 1);
}

TEST_F(MenuListRowsTest, RowsStackDownwardsAndTheCurrentRowFollowsTheScroll) {
    // Separator (10), item (40), separator, item: tops at 0, 10, 50, 60 below the view's top.
    for (const int32_t rowTemplate : {kSeparatorRow, kItemRow, kSeparatorRow, kItemRow}) {
        ASSERT_NE(list->AddRowFromTemplate(rowTemplate), nullptr);
    }
    list->Update(0);
    const float top = static_cast<float>(list->GetViewTop());
    const float tops[] = {0.0f, 10.0f, 50.0f, 60.0f};
    for (int32_t index = 0; index < 4; ++index) {
        EXPECT_FLOAT_EQ(list->GetRow(index)->GetY(), top + tops[index]) << index;
    }
    EXPECT_EQ(list->GetContentBounds().bottom, 100);
    const struct {
        float scroll;
        int32_t current;
    } cases[] = {{0.0f, 0}, {-9.0f, 0}, {-10.0f, 1}, {-55.0f, 2}, {-99.0f, 3}, {-500.0f, 3}};
    for (const auto& c : cases) {
        list->ScrollByY(c.scroll - list->GetScrollY());
        EXPECT_EQ(list->GetCurrentRow(), c.current) << c.scroll;
    }
}

// The rows paint their frames one under the other inside the view (the default one, from (200, 200));
// the templates never paint.
TEST_F(MenuListRowsTest, RowsAreDrawnStackedAndTheTemplatesNever) {
    RecordDraws();
    LoadRows();
    for (const int32_t rowTemplate : {kSeparatorRow, kItemRow, kItemRow}) {
        ASSERT_NE(list->AddRowFromTemplate(rowTemplate), nullptr);
    }
    list->Update(0);
    auto& draws = device->recorder->draws;
    draws.clear();
    list->Draw();
    std::vector<int> tops;
    for (const auto& draw : draws) {
        if (draw.kind == tests::Recording2DDriver::kRectangle) {
            tops.push_back(static_cast<int>(draw.destination.UpperLeftCorner.Y));
        }
    }
    // The separator's picture, then each item's picture and its three marks.
    EXPECT_EQ(tops, (std::vector<int>{200, 210, 210, 210, 210, 250, 250, 250, 250}));
}

// A column's box is the room from its place to the right of the module after next; a text wrapped into it
// becomes the column's text, and a box without width leaves the column alone.
TEST_F(MenuListRowsTest, AColumnFitsATextIntoItsBox) {
    CMenuSlide* row = list->AddRowFromTemplate(kItemRow);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetTextBoxWidth(0), 60);
    EXPECT_EQ(row->GetTextBoxWidth(1), 90);
    EXPECT_FALSE(row->FitTextToBox(1, "no font")) << "no menu font is loaded to measure with";

    BoxFont font;
    row->SetFontOverride(&font);
    EXPECT_EQ(row->GetDrawFont(1), &font);
    ASSERT_TRUE(row->FitTextToBox(0, "two words here"));
    EXPECT_EQ(row->GetTextCustom(0), "two\nwords\nhere");
    ASSERT_TRUE(row->FitTextToBox(1, "two words here"));
    EXPECT_EQ(row->GetTextCustom(1), "two words\nhere");

    CMenuSlide* separator = list->AddRowFromTemplate(kSeparatorRow);
    ASSERT_NE(separator, nullptr);
    separator->SetFontOverride(&font);
    EXPECT_EQ(separator->GetTextBoxWidth(0), 0) << "outside the texts";
    EXPECT_FALSE(separator->FitTextToBox(0, "text"));
    EXPECT_EQ(separator->GetDrawFont(0), nullptr);
    row->SetFontOverride(nullptr);
    separator->SetFontOverride(nullptr);
}

} // namespace
} // namespace menutest

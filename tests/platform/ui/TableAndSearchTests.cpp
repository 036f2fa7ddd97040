// Tables: counts and titles from the data source, cells made for the rows in the frame and reused as
// rows leave it, taps the delegate may refuse; search fields and the keyboard's notifications.
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::NSIndexPath;
using platform::ui::UITableView;
using platform::ui::UITableViewCell;

// Serves as both data source and delegate for the table tests: it answers from sizes, counts the
// cells it had to create and records the rows that were selected. Tables get a plain pointer to
// it, so it is declared before them and outlives them.
class Rows final : public platform::ui::UITableViewDataSource, public platform::ui::UITableViewDelegate {
public:
    // The empty middle section shows that a section without rows still takes up its header's
    // height.
    std::vector<int> sizes{30, 0, 5};
    bool refuse = false;
    int made = 0;
    std::vector<NSIndexPath> selected;

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(sizes.size()); }
    int tableViewNumberOfRowsInSection(UITableView&, int section) override {
        return sizes[static_cast<size_t>(section)];
    }
    std::string tableViewTitleForHeaderInSection(UITableView&, int section) override {
        // An empty title gives section 0 no header, which is why the content height includes two
        // headers and not three.
        return section == 0 ? "" : "S" + std::to_string(section);
    }
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) override {
        return std::vector<std::string>{"x", "y", "z"};
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        // Asks for a cell that has left the frame first and creates one only when there is none,
        // so made measures reuse and not the number of rows shown.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            ++made;
            cell = std::make_shared<UITableViewCell>(platform::ui::UITableViewCellStyle::Default, "Cell");
        }
        // Set on new and reused cells alike, since a reused one still carries the text of its
        // former row.
        cell->textLabel().setText(std::to_string(path.section) + ":" + std::to_string(path.row));
        return cell;
    }
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        // Returning no path refuses the selection, and the did-select call must then not follow.
        return refuse ? std::nullopt : std::optional<NSIndexPath>(path);
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override { selected.push_back(path); }
};

TEST(UITableView, MakesCellsForVisibleRowsAndReusesThem) {
    Rows rows;
    auto table = std::make_shared<UITableView>();
    table->initWithFrame({0, 0, 320, 440});
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->sectionTitles(), (std::vector<std::string>{"", "S1", "S2"}));
    ASSERT_TRUE(table->sectionIndexTitles());
    // 30 rows of 44, then two titled headers of 22 and 5 rows.
    EXPECT_EQ(table->contentSize().height, 30 * 44.0f + 2 * 22.0f + 5 * 44.0f);
    // The frame is 440 high and rows are 44, so exactly ten fit: 0:0 to 0:9 have cells and 0:10
    // has none.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(rows.made, 10);
    ASSERT_NE(table->cellForRowAtIndexPath({0, 9}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);

    // Row 2:4 spans 1540 to 1584 in the content. Any offset that shows it is above 1100, so all
    // ten rows of the first view, which end at 440, have left and their cells can be reused.
    table->scrollToRowAtIndexPath({2, 4});
    ASSERT_NE(table->cellForRowAtIndexPath({2, 4}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 4})->textLabel().text(), "2:4");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_LE(rows.made, 12) << "cells of rows that left are handed out again";
    // Section 0 ends at 1320 and two headers of 22 follow, so 1365 lies one point inside row 2:0.
    // The next point, 1325, falls on the header of section 1 and belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 30 * 44.0f + 22.0f + 22.0f + 1.0f}), (NSIndexPath{2, 0}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({5, 30 * 44.0f + 5.0f}));
}

TEST(UITableView, TapsReachTheDelegateUnlessItRefuses) {
    Rows rows;
    auto screen = std::make_shared<platform::app::UIView>();
    screen->initWithFrame({0, 0, 320, 480});
    auto table = std::make_shared<UITableView>();
    table->initWithFrame({0, 40, 320, 440});
    screen->addSubview(table);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    // The tap is at y 138 on the screen. The table starts at 40, leaving 98 inside it, and 98 / 44
    // falls in row 2.
    ASSERT_TRUE(platform::ui::Tap(*screen, {100, 40 + 44 * 2 + 10}));
    // Dragging up by one row height sets the offset to 44. The next tap is 10 below the table's
    // top, which is 54 in the content and therefore row 1, not row 0.
    ASSERT_TRUE(platform::ui::Drag(*table, {0, -44}));
    ASSERT_TRUE(platform::ui::Tap(*screen, {100, 40 + 10}));
    EXPECT_EQ(rows.selected, (std::vector<NSIndexPath>{{0, 2}, {0, 1}}));
    rows.refuse = true;
    // Sends the tap straight to the table; the delegate refuses it, so the two earlier selections
    // remain the whole list.
    table->selectRowByTap({0, 3});
    EXPECT_EQ(rows.selected.size(), 2u);
}

// Writes each callback as a word into one list, so a test can compare both which calls came and
// their order.
class Field final : public platform::ui::UISearchBarDelegate {
public:
    std::vector<std::string> heard;
    void searchBarTextDidBeginEditing(platform::ui::UISearchBar&) override { heard.push_back("begin"); }
    void searchBarTextDidChange(platform::ui::UISearchBar&, const std::string& text) override {
        heard.push_back("text " + text);
    }
    void searchBarTextDidEndEditing(platform::ui::UISearchBar&) override { heard.push_back("end"); }
    void searchBarCancelButtonClicked(platform::ui::UISearchBar&) override { heard.push_back("cancel"); }
};

TEST(UISearchBar, EditingTellsTheDelegateAndMovesTheKeyboard) {
    Field field;
    std::vector<std::string> notes;
    // Observers are registered with the keyboard class, not with the bar, so the token is needed
    // to remove this one before its captured list goes away.
    const int token = platform::ui::UIKeyboard::addObserver([&](const std::string& name) { notes.push_back(name); });
    platform::ui::UISearchBar bar;
    bar.setDelegate(&field);
    // Typing into an idle bar first begins editing, hence "begin" before "text an" and one show
    // notification.
    bar.typeText("an");
    bar.pressCancelButton(); // no cancel button shown: nothing
    bar.setShowsCancelButton(true);
    bar.pressCancelButton();
    // Text set by the program is not reported as a change, so "quiet" must not turn up in the
    // list.
    bar.setText("quiet");
    bar.resignFirstResponder();
    // The second call finds editing already over and must add neither another "end" nor another
    // hide notification.
    bar.resignFirstResponder();
    platform::ui::UIKeyboard::removeObserver(token);
    // With the observer removed, editing starts again: the delegate hears a second "begin", but
    // notes gains no second show.
    bar.becomeFirstResponder();
    EXPECT_EQ(field.heard, (std::vector<std::string>{"begin", "text an", "cancel", "end", "begin"}));
    EXPECT_EQ(notes, (std::vector<std::string>{platform::ui::UIKeyboard::kWillShowNotification,
                                               platform::ui::UIKeyboard::kWillHideNotification}));
    EXPECT_TRUE(platform::ui::UIKeyboard::isShown());
    // The keyboard's shown state is static, so editing is ended here to leave it hidden for
    // whatever runs next.
    bar.resignFirstResponder();
    EXPECT_FALSE(platform::ui::UIKeyboard::isShown());
}

} // namespace

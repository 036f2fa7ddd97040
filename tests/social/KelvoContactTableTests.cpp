// The contact selection table on both builds: its sections, its live search, its picks and the grey
// overlay that cancels a search.
#include "social/KelvoPeople.h"
#include "social/TableViewController.h"
#include "social/TableViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/social/KelvoTestBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::social::ABRecordRef;
using platform::ui::NSIndexPath;

// Exercises the contact selection table by itself, without the composer that owns it, on a fixed
// list of twelve people. Loading the view sorts the list into lettered sections; typing in the
// search bar swaps these for one section of matches, and cancelling brings the sections back.
// Picks are held apart from both, as a list of people in the order of picking, so they outlast
// these switches. The list has to be set before the view is first asked for, since the sections
// are built at that moment. Frames are compared as text, so a mismatch prints all four numbers.
std::string R(const platform::app::CGRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A missing name part is nullopt. A first name alone gives a display name with a trailing space
// ("Ann "), a last name alone gives just that name, and neither gives "No Name".
ABRecordRef Person(std::optional<std::string> first, std::optional<std::string> last) {
    auto person = platform::social::ABPersonCreate();
    person->firstName = std::move(first);
    person->lastName = std::move(last);
    person->emails = {"someone@example.org"};
    return person;
}

template <class Table> class KelvoContactTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // Both builds' folders get the check mark image, so one setup serves either table type.
        // Its width of 20 is checked once the view has loaded.
        for (const char* folder : {"KELVO_RES", "KELVO_RES_IPAD"}) {
            sandbox.Write(std::string("Vesk3.app/") + folder + "/selected_check.png", kelvo_tests::Png(20, 16));
        }
        // The composer's order: sorted by display name.
        people = {
            Person(std::nullopt, "1x"),    Person(std::nullopt, " y"),         Person("Ann", std::nullopt),
            Person(std::nullopt, "bob"),   Person(std::nullopt, "Carl"),       Person(std::nullopt, "Lee"),
            Person("Nan", "Ho"),           Person(std::nullopt, std::nullopt), Person(std::nullopt, "Zed"),
            Person(std::nullopt, "Émile"), Person(std::nullopt, "Юрий"),       Person(std::nullopt, std::nullopt)};
        // The iPad table in portrait reaches down to 50 + 974 = 1024, so the screen is just tall
        // enough to hold it.
        screen->initWithFrame({0, 0, 1024, 1024});
    }
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(""); }

    // The owner's steps: the list first, then the view into the owner's view (which loads it).
    void Open(std::vector<ABRecordRef> list) {
        // In the reverse order the sections would be built from an empty list and stay empty.
        table.setListOfItems(std::move(list));
        screen->addSubview(table.view());
    }
    // Reads the search matches in the order of tableData; the sections play no part.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (const ABRecordRef& person : table.tableData()) {
            names.push_back(KelvoDisplayName(*person));
        }
        return names;
    }
    bool Checked(const NSIndexPath& path) {
        // A cell is at hand just for a row on screen, so the row is scrolled into view first. This
        // changes the table's scroll offset for the steps that follow.
        table.myTableView().scrollToRowAtIndexPath(path);
        platform::ui::UITableViewCell* cell = table.myTableView().cellForRowAtIndexPath(path);
        EXPECT_NE(cell, nullptr);
        return cell != nullptr && cell->contentView().viewWithTag(Table::kCheckMarkTag) != nullptr;
    }
    // The row of a person in the sections.
    NSIndexPath SectionRow(const ABRecordRef& person) {
        const auto& sections = table.listOfItemsBySections();
        for (size_t s = 0; s < sections.size(); ++s) {
            for (size_t r = 0; r < sections[s].size(); ++r) {
                // Compares the record and not the name, so the two people shown as "No Name" stay
                // distinct.
                if (sections[s][r] == person) {
                    return {static_cast<int>(s), static_cast<int>(r)};
                }
            }
        }
        // Marks the test as failed but lets it go on with a default path.
        ADD_FAILURE() << "not in a section";
        return {};
    }

    tests::TempSandbox sandbox;
    std::vector<ABRecordRef> people;
    std::shared_ptr<platform::app::UIView> screen = std::make_shared<platform::app::UIView>();
    Table table;
};

using Tables = ::testing::Types<TableViewController, TableViewControllerIPad>;
TYPED_TEST_SUITE(KelvoContactTableTest, Tables);

// A section's index is its letter's place in the alphabet, so N is 13. Accents are ignored, which
// files Émile under E, index 4. Section 26 takes names that do not begin with a Latin letter: here
// a digit, a space and a Cyrillic one. Within a section the order of the list is kept.
TYPED_TEST(KelvoContactTableTest, SectionsAreBuiltOnceWhenTheViewLoads) {
    this->Open(this->people);
    auto& table = this->table;
    ASSERT_EQ(table.alphabet().size(), 27u);
    EXPECT_EQ(table.alphabet().front(), "A");
    EXPECT_EQ(table.alphabet()[25], "Z");
    EXPECT_EQ(table.alphabet().back(), "#");
    const auto& sections = table.listOfItemsBySections();
    ASSERT_EQ(sections.size(), 27u);
    const auto names = [&](size_t section) {
        std::vector<std::string> out;
        for (const ABRecordRef& person : sections[section]) {
            out.push_back(KelvoDisplayName(*person));
        }
        return out;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"Ann "}));
    EXPECT_EQ(names(4), (std::vector<std::string>{"Émile"}));
    EXPECT_EQ(names(13), (std::vector<std::string>{"Nan Ho", "No Name", "No Name"}));
    EXPECT_EQ(names(26), (std::vector<std::string>{"1x", " y", "Юрий"}));
    // Twelve people must give twelve rows; one person dropped or filed twice would change the sum.
    size_t total = 0;
    for (const auto& section : sections) {
        total += section.size();
    }
    EXPECT_EQ(total, this->people.size()) << "each person once";

    platform::ui::UITableView& view = table.myTableView();
    EXPECT_EQ(view.numberOfSections(), 27);
    EXPECT_EQ(view.sectionTitles()[4], "E");
    ASSERT_TRUE(view.sectionIndexTitles());
    EXPECT_EQ(*view.sectionIndexTitles(), table.alphabet());
    EXPECT_TRUE(table.letUserSelectRow());
    EXPECT_FALSE(table.searching());
    ASSERT_TRUE(table.checkBoxImage());
    EXPECT_EQ(table.checkBoxImage()->width(), 20u);

    // A list set later changes no section.
    table.setListOfItems({});
    EXPECT_EQ(table.listOfItemsBySections()[26].size(), 3u);

    // The argument true asks for the portrait frames, which a new table uses until told otherwise.
    const auto frames = TypeParam::FramesFor(true);
    EXPECT_EQ(R(table.view()->frame()), R(frames.root));
    EXPECT_EQ(R(view.frame()), R(frames.table));
    EXPECT_EQ(R(table.mySearchBar().frame()), R(frames.searchBar));
}

// The sections do not depend on the people: all 27 exist without rows. Typing still switches to
// the single result section, even when nothing matches.
TYPED_TEST(KelvoContactTableTest, AnEmptyListGivesEmptySectionsAndNoResults) {
    this->Open({});
    EXPECT_EQ(this->table.myTableView().numberOfSections(), 27);
    for (int s = 0; s < 27; ++s) {
        EXPECT_EQ(this->table.myTableView().numberOfRowsInSection(s), 0);
    }
    this->table.mySearchBar().typeText("a");
    EXPECT_EQ(this->table.myTableView().numberOfSections(), 1);
    EXPECT_EQ(this->table.myTableView().numberOfRowsInSection(0), 0);
}

// Typed text replaces the earlier text: "an" after "NAME" finds two people, whereas "NAMEan" would
// find none. A match may lie anywhere in the name, as in "Nan Ho".
TYPED_TEST(KelvoContactTableTest, SearchFindsNamesInListOrderIgnoringCaseAndAccents) {
    this->Open(this->people);
    auto& table = this->table;
    auto& bar = table.mySearchBar();
    bar.typeText("NAME");
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"No Name", "No Name"}));
    bar.typeText("an");
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Ann ", "Nan Ho"}));
    EXPECT_TRUE(table.searching());
    platform::ui::UITableView& view = table.myTableView();
    EXPECT_EQ(view.numberOfSections(), 1);
    // Results form one section with an empty title and no letter index.
    EXPECT_EQ(view.sectionTitles(), (std::vector<std::string>{""}));
    EXPECT_FALSE(view.sectionIndexTitles());
    ASSERT_NE(view.cellForRowAtIndexPath({0, 1}), nullptr);
    EXPECT_EQ(view.cellForRowAtIndexPath({0, 1})->textLabel().text(), "Nan Ho");
    EXPECT_EQ(view.cellForRowAtIndexPath({0, 1})->selectionStyle(), platform::ui::UITableViewCellSelectionStyle::None);
    bar.typeText("EMI");
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Émile"}));
    // Ignoring case also works outside the Latin letters: a small ю finds a capital one.
    bar.typeText("юр");
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Юрий"}));
}

// A pick belongs to the person and not to the row: Nan is section 13, row 0 in the sections but
// section 0, row 1 in the results, and is checked in both.
TYPED_TEST(KelvoContactTableTest, PicksStayAcrossSearchAndCancel) {
    this->Open(this->people);
    auto& table = this->table;
    const ABRecordRef ann = this->people[2];
    const ABRecordRef nan = this->people[6];
    platform::ui::UITableView& view = table.myTableView();
    view.selectRowByTap(this->SectionRow(ann));
    view.selectRowByTap(this->SectionRow(nan));
    EXPECT_TRUE(this->Checked(this->SectionRow(ann)));
    ASSERT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{ann, nan}));

    table.mySearchBar().typeText("an");
    EXPECT_TRUE(this->Checked({0, 0}));
    EXPECT_TRUE(this->Checked({0, 1}));
    view.selectRowByTap({0, 0}); // Ann unpicked in the results
    EXPECT_FALSE(this->Checked({0, 0}));
    // The overlay's touch cancels (here through the table's own operation).
    table.searchBarCancelButtonClicked(table.mySearchBar());
    EXPECT_FALSE(table.searching());
    EXPECT_EQ(view.numberOfSections(), 27);
    EXPECT_FALSE(this->Checked(this->SectionRow(ann)));
    EXPECT_TRUE(this->Checked(this->SectionRow(nan)));
    EXPECT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{nan}));

    // Picked again: at the end, after Nan.
    view.selectRowByTap(this->SectionRow(ann));
    EXPECT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{nan, ann}));
    EXPECT_TRUE(this->Checked(this->SectionRow(ann)));

    // A reused cell carries no check mark of its earlier row.
    for (const auto& [path, cell] : view.visibleCells()) {
        // The paths can be looked up in the sections because the search was cancelled; while
        // results show, a row stands for an entry of tableData.
        const bool picked =
            table.listOfItemsBySections()[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)] == ann ||
            table.listOfItemsBySections()[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)] == nan;
        EXPECT_EQ(cell->contentView().viewWithTag(TypeParam::kCheckMarkTag) != nullptr, picked);
    }
}

// Bob, Carl, Bob and Bob are tapped in turn, so the picks go from Bob to Bob and Carl, then Carl,
// then Carl and Bob.
TYPED_TEST(KelvoContactTableTest, TappingAPickedRowUnpicksItAndAgainAppendsIt) {
    this->Open(this->people);
    auto& table = this->table;
    platform::ui::UITableView& view = table.myTableView();
    const NSIndexPath bob = this->SectionRow(this->people[3]);
    const NSIndexPath carl = this->SectionRow(this->people[4]);
    // Through the screen: a finger on Bob's row.
    view.scrollToRowAtIndexPath(bob);
    platform::ui::UITableViewCell* cell = view.cellForRowAtIndexPath(bob);
    ASSERT_NE(cell, nullptr);
    // Turns the row's place in the scrolled content into a screen point. With root and table both
    // at y 50, a row at 400 and an offset of 100, the tap lands at 50 + 50 + 400 - 100 + 10 = 410,
    // ten points into the row. The offset is read after the scroll above, which may have changed
    // it.
    const platform::app::CGRect root = table.view()->frame();
    const platform::app::CGRect row = cell->frame();
    ASSERT_TRUE(
        platform::ui::Tap(*this->screen, {100.0f, root.y + view.frame().y + row.y - view.contentOffset().y + 10.0f}));
    EXPECT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{this->people[3]}));
    ASSERT_NE(cell->contentView().viewWithTag(TypeParam::kCheckMarkTag), nullptr);
    const platform::app::UIView* mark = cell->contentView().viewWithTag(TypeParam::kCheckMarkTag);
    // The mark's horizontal place comes from the build's frames, its vertical place from the
    // cell's own height.
    EXPECT_EQ(mark->center().x, TypeParam::FramesFor(true).checkMarkCentreX);
    EXPECT_EQ(mark->center().y, cell->frame().height / 2.0f);

    view.selectRowByTap(carl);
    view.selectRowByTap(bob);
    EXPECT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{this->people[4]}));
    EXPECT_FALSE(this->Checked(bob));
    view.selectRowByTap(bob);
    EXPECT_EQ(table.selectedItems(), (std::vector<ABRecordRef>{this->people[4], this->people[3]}));
}

// Goes through three states: field entered but empty, text typed, and text cleared. Picks are
// blocked in the first and third, where the overlay covers the table.
TYPED_TEST(KelvoContactTableTest, AnActiveEmptySearchIgnoresRowsAndItsOverlayCancels) {
    this->Open(this->people);
    auto& table = this->table;
    platform::ui::UITableView& view = table.myTableView();
    auto& bar = table.mySearchBar();
    // Taken before the field gets the focus, so that a reload caused by entering it would show.
    const int reloads = view.reloadCount();
    bar.becomeFirstResponder();
    EXPECT_TRUE(platform::ui::UIKeyboard::isShown());
    EXPECT_TRUE(table.searching());
    EXPECT_FALSE(table.letUserSelectRow());
    EXPECT_FALSE(view.isScrollEnabled());
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_EQ(bar.autocorrectionType(), platform::ui::UITextAutocorrectionType::No);
    EXPECT_EQ(view.reloadCount(), reloads) << "entering the field reloads nothing";
    ASSERT_NE(table.ovController(), nullptr);
    const auto& cover = table.ovController()->view();
    EXPECT_EQ(cover->superview(), table.view().get());
    // The cover starts 50 points down, where the search bar ends, so the bar stays within reach
    // while the table is grey.
    EXPECT_EQ(R(cover->frame()), R({0, 50, table.view()->frame().width, table.view()->frame().height}));
    EXPECT_EQ(cover->alpha(), 0.5f);
    EXPECT_EQ(cover->backgroundColor(), (platform::app::UIColor{0.5f, 0.5f, 0.5f, 1.0f}));

    view.selectRowByTap(this->SectionRow(this->people[3]));
    EXPECT_TRUE(table.selectedItems().empty()) << "taps are ignored";
    EXPECT_FALSE(view.drag({0, -100}));

    // Typed, then cleared again: the overlay is back, the sections show greyed.
    bar.typeText("b");
    // Typing takes the cover off the table but keeps it for the next time. The overlay controller
    // is gone after the cancel, so cover is not read past that point.
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_TRUE(table.letUserSelectRow());
    bar.typeText("");
    EXPECT_EQ(cover->superview(), table.view().get());
    // Clearing the text leaves searching false, while entering the empty field made it true. In
    // both states it is letUserSelectRow that tells whether a tap may pick.
    EXPECT_FALSE(table.searching());
    EXPECT_FALSE(table.letUserSelectRow());
    EXPECT_EQ(view.numberOfSections(), 27);

    // A finger on the grey cover cancels the search and takes the overlay away.
    const platform::app::CGRect root = table.view()->frame();
    // A point 200 below the root's top is well past the 50 where the cover begins, so the finger
    // meets the cover and not the search bar.
    ASSERT_TRUE(platform::ui::Tap(*this->screen, {root.x + 20.0f, root.y + 200.0f}));
    EXPECT_EQ(table.ovController(), nullptr);
    EXPECT_FALSE(table.searching());
    EXPECT_TRUE(table.letUserSelectRow());
    EXPECT_TRUE(view.isScrollEnabled());
    EXPECT_FALSE(bar.isFirstResponder());
    EXPECT_FALSE(platform::ui::UIKeyboard::isShown());
    EXPECT_EQ(bar.text(), "");
    // The same tap that was ignored under the overlay now picks Bob.
    view.selectRowByTap(this->SectionRow(this->people[3]));
    EXPECT_EQ(table.selectedItems().size(), 1u);
}

// Leaving the field clears the searching flag but not the matches, and reloads nothing. A false
// flag therefore does not mean that the sections are showing.
TYPED_TEST(KelvoContactTableTest, LeavingTheFieldKeepsResultsAndTaps) {
    this->Open(this->people);
    auto& table = this->table;
    auto& bar = table.mySearchBar();
    bar.typeText("zed");
    const int reloads = table.myTableView().reloadCount();
    bar.resignFirstResponder();
    EXPECT_FALSE(table.searching());
    EXPECT_TRUE(table.letUserSelectRow());
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Zed"}));
    EXPECT_EQ(table.myTableView().reloadCount(), reloads);
}

// The orientation is set before the view is first asked for, so the view loads in landscape. The
// heights follow from the screen: 768 - 50 = 718 for the root and 718 - 50 = 668 for the table
// under its search bar; in portrait 1024 - 50 = 974 and 974 - 50 = 924.
TEST(KelvoContactTablePad, RotationSetsTheFramesOfTheOrientation) {
    TableViewControllerIPad table;
    table.setM_isPortrait(false);
    table.setListOfItems({Person(std::nullopt, "Zed")});
    EXPECT_EQ(R(table.view()->frame()), R({0, 50, 1024, 718}));
    EXPECT_EQ(R(table.myTableView().frame()), R({0, 50, 1024, 668}));
    table.updateOrientation(true);
    EXPECT_EQ(R(table.view()->frame()), R({0, 50, 768, 974}));
    EXPECT_EQ(R(table.mySearchBar().frame()), R({0, 0, 768, 50}));
    EXPECT_EQ(R(table.myTableView().frame()), R({0, 50, 768, 924}));
    // In landscape the check mark's centre lies 44 points in from the right edge: 1024 - 44 = 980.
    EXPECT_EQ(TableViewControllerIPad::FramesFor(false).checkMarkCentreX, 980.0f);
    // The phone's root is 320 by 480 even when landscape is asked for.
    EXPECT_EQ(R(TableViewController::FramesFor(false).root), R({0, 50, 320, 480}));
}

} // namespace

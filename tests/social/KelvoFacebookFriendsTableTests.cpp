// The Facebook friends table on both builds: its bar and frames, its sections, its search with the grey
// overlay, rows that change nothing when tapped, and the friends' pictures.
#include "social/FaceBookFriendsTableViewController.h"
#include "social/FaceBookFriendsTableViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/UIDevice.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/social/KelvoTestBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::NSIndexPath;

// Rectangles are compared as text so that a failed check prints all four numbers at once.
// std::to_string writes six decimals, so a width of 320 reads "320.000000", and both sides of a
// check go through here to get the same form.
std::string FriendsRect(const platform::app::CGRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// With the default width of 0 the record gets no pictureImage at all, which is the case of a
// friend without a picture. A width needs a height with it, since the pixel buffer holds width
// times height times four bytes.
std::shared_ptr<FaceBookUsersFields> MakeFriend(const std::string& name, uint32_t pictureWidth = 0,
                                                uint32_t pictureHeight = 0) {
    auto record = std::make_shared<FaceBookUsersFields>();
    record->name = name;
    if (pictureWidth > 0) {
        // Left half red, right half blue: the squeeze keeps the halves.
        std::vector<uint8_t> pixels(static_cast<size_t>(pictureWidth) * pictureHeight * 4, 255);
        for (uint32_t y = 0; y < pictureHeight; ++y) {
            for (uint32_t x = 0; x < pictureWidth; ++x) {
                // Pixels lie row by row with four bytes each, so in an 80-wide picture the pixel
                // at (5, 1) starts at byte (80 + 5) * 4 = 340. The cast keeps the product in
                // size_t.
                uint8_t* pixel = &pixels[(static_cast<size_t>(y) * pictureWidth + x) * 4];
                pixel[0] = x < pictureWidth / 2 ? 255 : 0;
                // Just the colours are written here. The fourth byte keeps the 255 of the fill, so
                // each pixel stays opaque.
                pixel[1] = 0;
                pixel[2] = x < pictureWidth / 2 ? 0 : 255;
            }
        }
        record->pictureImage =
            std::make_shared<platform::ui::UIImage>(pictureWidth, pictureHeight, std::move(pixels), "picture");
    }
    return record;
}

// The fixture is written once for both controllers and Table is the one under test. The table is
// built with the fixture, before SetUp has written the bundle, so what it reads from the bundle
// must wait until its view is loaded in Open.
template <class Table> class KelvoFacebookFriendsTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // Both resource folders get the check image, so the same fixture works whichever folder
        // the controller under test reads. Its width of 20 is what the first test looks for in
        // checkBoxImage.
        for (const char* folder : {"KELVO_RES", "KELVO_RES_IPAD"}) {
            sandbox.Write(std::string("Vesk3.app/") + folder + "/selected_check.png", kelvo_tests::Png(20, 16));
        }
        // The six names cover the sorting cases: an accent, a digit, an empty name, a lower-case
        // initial, a plain name and a leading space. They are deliberately out of alphabetical
        // order, so a result in list order can be told from a sorted one. Émile's picture is not
        // square, which the squeeze test needs.
        friends = {MakeFriend("Émile", 80, 60),  MakeFriend("7up"), MakeFriend(""), MakeFriend("andrew"),
                   MakeFriend("Joanna", 40, 40), MakeFriend(" Zed")};
        // The screen is larger than the frame of either build, so a tap sent through it at a point
        // of the table lands inside both.
        screen->initWithFrame({0, 0, 1024, 1024});
        // The device object is shared by the whole process and one test sets an old system version
        // on it. The value is kept here and put back in TearDown, or later tests would run as that
        // old system.
        systemVersion = platform::app::UIDevice::currentDevice().systemVersion();
    }
    void TearDown() override {
        platform::app::UIDevice::currentDevice().setSystemVersion(systemVersion);
        platform::app::NSBundle::setSandboxDirectory("");
    }
    // The owner's steps: the list first, then the view into the owner's view (which loads it).
    void Open(std::vector<std::shared_ptr<FaceBookUsersFields>> list) {
        // The list comes in by value, so moving its pointers into the table leaves the fixture's
        // own friends vector whole for later comparisons. The records themselves are shared
        // between the two.
        table.listOfItems().clear();
        for (auto& record : list) {
            table.listOfItems().push_back(std::move(record));
        }
        screen->addSubview(table.view());
    }
    // Gives the names in tableData in their order. That is the list of matches after a search, and
    // the whole list again once the search is cancelled.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const auto& record : table.tableData()) {
            names.push_back(record->name);
        }
        return names;
    }
    // A title's place in the alphabet is also its section number: "A" is 0, "E" is 4 and "#" is
    // 26. A title that is not there gives the alphabet's size, and at() then throws instead of
    // reading past the last section.
    std::vector<std::string> Section(const std::string& title) const {
        const auto& alphabet = table.alphabet();
        const size_t index = static_cast<size_t>(std::find(alphabet.begin(), alphabet.end(), title) - alphabet.begin());
        std::vector<std::string> names;
        for (const auto& record : table.listOfItemsBySections().at(index)) {
            names.push_back(record->name);
        }
        return names;
    }
    // The row is scrolled into view first because, in the manner of UIKit, a table hands out cells
    // for the rows on screen. Without the scroll a row further down could come back null.
    platform::ui::UITableViewCell* Cell(const NSIndexPath& path) {
        table.myTableView().scrollToRowAtIndexPath(path);
        return table.myTableView().cellForRowAtIndexPath(path);
    }

    tests::TempSandbox sandbox;
    std::vector<std::shared_ptr<FaceBookUsersFields>> friends;
    std::shared_ptr<platform::app::UIView> screen = std::make_shared<platform::app::UIView>();
    std::string systemVersion;
    // Declared last, so it is destroyed first, while the screen that holds its view and the
    // sandbox still exist.
    Table table;
};

using FriendsTables = ::testing::Types<FaceBookFriendsTableViewController, FaceBookFriendsTableViewControllerIPad>;
// Each test below runs once for each controller in the list, with TypeParam naming the controller.
TYPED_TEST_SUITE(KelvoFacebookFriendsTableTest, FriendsTables);

TYPED_TEST(KelvoFacebookFriendsTableTest, TheBarAndTheFramesAreTheBuilds) {
    this->Open(this->friends);
    auto& table = this->table;
    // The expected size is the one thing here that depends on the build. The other frames follow
    // from the width: two bars of 50 stacked from the top, then the list at 100.
    const float width = std::is_same_v<TypeParam, FaceBookFriendsTableViewControllerIPad> ? 768.0f : 320.0f;
    const float height = std::is_same_v<TypeParam, FaceBookFriendsTableViewControllerIPad> ? 1024.0f : 480.0f;
    EXPECT_EQ(FriendsRect(table.view()->frame()), FriendsRect({0, 0, width, height}));
    EXPECT_EQ(FriendsRect(table.navigationBar().frame()), FriendsRect({0, 0, width, 50}));
    EXPECT_EQ(FriendsRect(table.mySearchBar().frame()), FriendsRect({0, 50, width, 50}));
    // The list is 380 high on both builds. On the phone that reaches the bottom edge, 100 + 380 =
    // 480, while on the iPad it ends well above 1024.
    EXPECT_EQ(FriendsRect(table.myTableView().frame()), FriendsRect({0, 100, width, 380}));
    // This is an ASSERT because the next line indexes the subviews, and a shorter vector would be
    // read past its end.
    ASSERT_EQ(table.view()->subviews().size(), 3u);
    EXPECT_EQ(table.view()->subviews()[1].get(), &table.mySearchBar()) << "the search field, then the list";
    ASSERT_NE(table.navigationBar().topItem(), nullptr);
    EXPECT_EQ(table.navigationBar().topItem()->title, "Facebook friends");
    ASSERT_NE(table.navigationBar().titleLabel(), nullptr);
    EXPECT_EQ(table.navigationBar().titleLabel()->text(), "Facebook friends");
    ASSERT_NE(table.navigationBar().topItem()->leftBarButtonItem, nullptr);
    EXPECT_EQ(table.navigationBar().topItem()->leftBarButtonItem->title, "Back");
    EXPECT_EQ(table.navigationBar().topItem()->leftBarButtonItem->style, platform::ui::UIBarButtonItemStyle::Bordered);
    ASSERT_TRUE(table.checkBoxImage());
    EXPECT_EQ(table.checkBoxImage()->width(), 20u);
    EXPECT_TRUE(table.selectedItems().empty());

    // Back takes the table's view away.
    ASSERT_NE(table.navigationBar().leftButton(), nullptr);
    table.navigationBar().leftButton()->sendTouchUpInside();
    EXPECT_EQ(table.view()->superview(), nullptr);
}

// Checks which section each friend falls into and that the sections are built once, when the view
// loads.
TYPED_TEST(KelvoFacebookFriendsTableTest, FriendsGoUnderTheirAccentBlindFirstLetterOnceEach) {
    this->Open(this->friends);
    auto& table = this->table;
    ASSERT_EQ(table.alphabet().size(), 27u);
    EXPECT_EQ(table.alphabet().back(), "#");
    EXPECT_EQ(this->Section("E"), (std::vector<std::string>{"Émile"}));
    EXPECT_EQ(this->Section("A"), (std::vector<std::string>{"andrew"}));
    EXPECT_EQ(this->Section("J"), (std::vector<std::string>{"Joanna"}));
    // The three keep the order of the list rather than being sorted, and a name that does not
    // begin with a letter goes under "#", the last section.
    EXPECT_EQ(this->Section("#"), (std::vector<std::string>{"7up", "", " Zed"})) << "digits, empty, a space first";
    // The name " Zed" is not trimmed before its first character is taken, so the space sends it to
    // "#" and "Z" stays empty.
    EXPECT_TRUE(this->Section("Z").empty());
    size_t total = 0;
    for (const auto& section : table.listOfItemsBySections()) {
        total += section.size();
    }
    // The sections hold 1 + 1 + 1 + 3 = 6 friends. The sum catches a friend who is dropped or put
    // under two titles, which the checks of single sections could miss.
    EXPECT_EQ(total, this->friends.size()) << "each friend once";

    platform::ui::UITableView& view = table.myTableView();
    EXPECT_EQ(view.numberOfSections(), 27);
    EXPECT_EQ(view.sectionTitles()[4], "E");
    ASSERT_TRUE(view.sectionIndexTitles());
    EXPECT_EQ(*view.sectionIndexTitles(), table.alphabet());
    EXPECT_TRUE(table.letUserSelectRow());
    EXPECT_FALSE(table.searching());

    // Friends added after the view loaded are not sectioned.
    table.listOfItems().push_back(MakeFriend("Amy"));
    EXPECT_EQ(this->Section("A"), (std::vector<std::string>{"andrew"}));
}

TYPED_TEST(KelvoFacebookFriendsTableTest, AnEmptyListGivesEmptySectionsAndNoResults) {
    this->Open({});
    auto& view = this->table.myTableView();
    EXPECT_EQ(view.numberOfSections(), 27);
    // All 27 sections exist even with nobody in them. Typing then replaces them with a single
    // result section, which is there even when it has no rows.
    for (int section = 0; section < 27; ++section) {
        EXPECT_EQ(view.numberOfRowsInSection(section), 0);
    }
    this->table.mySearchBar().typeText("a");
    EXPECT_EQ(view.numberOfSections(), 1);
    EXPECT_EQ(view.numberOfRowsInSection(0), 0);
}

TYPED_TEST(KelvoFacebookFriendsTableTest, SearchFindsTheTextAnywhereInListOrderIgnoringCaseAndAccents) {
    this->Open(this->friends);
    auto& table = this->table;
    auto& bar = table.mySearchBar();
    bar.typeText("an");
    // "andrew" matches at its start and "Joanna" in the middle. Each typeText replaces the field's
    // whole text, so "EMI" below is searched for by itself and not as "anEMI".
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"andrew", "Joanna"}));
    EXPECT_TRUE(table.searching());
    platform::ui::UITableView& view = table.myTableView();
    EXPECT_EQ(view.numberOfSections(), 1);
    EXPECT_EQ(view.sectionTitles(), (std::vector<std::string>{""}));
    // Results have one untitled section, so the letter index at the side is taken away while they
    // show.
    EXPECT_FALSE(view.sectionIndexTitles());
    ASSERT_NE(view.cellForRowAtIndexPath({0, 1}), nullptr);
    EXPECT_EQ(view.cellForRowAtIndexPath({0, 1})->textLabel().text(), "Joanna");
    bar.typeText("EMI");
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Émile"}));
    bar.typeText("zz");
    EXPECT_TRUE(this->Shown().empty());
}

TYPED_TEST(KelvoFacebookFriendsTableTest, AnActiveEmptySearchIgnoresRowsAndItsOverlayCancels) {
    this->Open(this->friends);
    auto& table = this->table;
    platform::ui::UITableView& view = table.myTableView();
    auto& bar = table.mySearchBar();
    // Taken before the field is entered, so the later check sees just the reloads that entering
    // causes.
    const int reloads = view.reloadCount();
    bar.becomeFirstResponder();
    EXPECT_TRUE(table.searching());
    // Entering the field counts as searching at once, but with no text yet the rows are blocked
    // and the list is fixed in place.
    EXPECT_FALSE(table.letUserSelectRow());
    EXPECT_FALSE(view.isScrollEnabled());
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_EQ(bar.autocorrectionType(), platform::ui::UITextAutocorrectionType::No);
    EXPECT_EQ(view.reloadCount(), reloads) << "entering the field reloads nothing";
    ASSERT_NE(table.ovController(), nullptr);
    // The cover is held here because the table takes it off and puts it back while typing, and the
    // checks below ask this same view where it is.
    const auto cover = table.ovController()->view();
    EXPECT_EQ(cover->superview(), table.view().get());
    // The cover starts under the two bars but has the full height of the table's view, so on the
    // phone it runs from 100 to 580, past the bottom edge.
    EXPECT_EQ(FriendsRect(cover->frame()),
              FriendsRect({0, 100, table.view()->frame().width, table.view()->frame().height}));
    EXPECT_EQ(cover->alpha(), 0.5f);
    EXPECT_EQ(cover->backgroundColor(), (platform::app::UIColor{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FALSE(view.drag({0, -100})) << "the list does not scroll";

    // Typed, then cleared again: the overlay is back.
    bar.typeText("jo");
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_TRUE(table.letUserSelectRow());
    bar.typeText("");
    EXPECT_EQ(cover->superview(), table.view().get());
    // Emptying the field is not the same state as entering it: the overlay and the row block
    // return, but searching is false here while it was true on entry.
    EXPECT_FALSE(table.searching());
    EXPECT_FALSE(table.letUserSelectRow());

    // A finger on the grey cover cancels the search: every section is back.
    ASSERT_TRUE(platform::ui::Tap(*this->screen, {20.0f, 300.0f}));
    EXPECT_EQ(table.ovController(), nullptr);
    EXPECT_FALSE(table.searching());
    EXPECT_TRUE(table.letUserSelectRow());
    EXPECT_TRUE(view.isScrollEnabled());
    EXPECT_FALSE(bar.isFirstResponder());
    EXPECT_FALSE(platform::ui::UIKeyboard::isShown());
    EXPECT_EQ(bar.text(), "");
    EXPECT_EQ(view.numberOfSections(), 27);
    EXPECT_EQ(table.tableData().size(), this->friends.size());
}

TYPED_TEST(KelvoFacebookFriendsTableTest, TappingARowChangesNothingWhileBrowsingOrSearching) {
    this->Open(this->friends);
    auto& table = this->table;
    platform::ui::UITableView& view = table.myTableView();
    // This is a copy, so it still holds the old state after the tap. The entries are pointers, so
    // equality means the very same records in the same places.
    const auto sections = table.listOfItemsBySections();
    view.selectRowByTap({4, 0});
    EXPECT_EQ(table.listOfItemsBySections(), sections);
    EXPECT_FALSE(table.searching());
    EXPECT_TRUE(table.selectedItems().empty());
    EXPECT_EQ(view.cellForRowAtIndexPath({0, 0})->selectionStyle(), platform::ui::UITableViewCellSelectionStyle::None);

    table.mySearchBar().typeText("an");
    const auto results = table.tableData();
    // While searching, section 0 row 1 is the second match, Joanna. Browsing, the tap above at {4,
    // 0} was on Émile.
    view.selectRowByTap({0, 1});
    EXPECT_EQ(table.tableData(), results);
    EXPECT_TRUE(table.searching());
    EXPECT_TRUE(table.selectedItems().empty());
}

TYPED_TEST(KelvoFacebookFriendsTableTest, LeavingTheFieldReleasesTheOverlayAndKeepsTheResults) {
    this->Open(this->friends);
    auto& table = this->table;
    auto& bar = table.mySearchBar();
    bar.becomeFirstResponder();
    bar.typeText("jo");
    // Counted after the typing has done its own reloads, so a difference later could come just
    // from leaving the field.
    const int reloads = table.myTableView().reloadCount();
    bar.resignFirstResponder();
    EXPECT_EQ(table.ovController(), nullptr) << "the next entry makes a new overlay";
    EXPECT_FALSE(table.searching());
    EXPECT_TRUE(table.letUserSelectRow());
    // Leaving the field switches searching off but does not refill tableData, so the match stays.
    // Cancelling through the overlay, by contrast, brings the whole list back.
    EXPECT_EQ(this->Shown(), (std::vector<std::string>{"Joanna"}));
    EXPECT_EQ(table.myTableView().reloadCount(), reloads);
    bar.becomeFirstResponder();
    EXPECT_NE(table.ovController(), nullptr);
}

TYPED_TEST(KelvoFacebookFriendsTableTest, PicturesAreSqueezedToFortyPointsAndOldSystemsShowNone) {
    this->Open(this->friends);
    platform::ui::UITableViewCell* emile = this->Cell({4, 0});
    ASSERT_NE(emile, nullptr);
    EXPECT_EQ(emile->style(), platform::ui::UITableViewCellStyle::Subtitle);
    EXPECT_EQ(emile->textLabel().text(), "Émile");
    const auto picture = emile->image();
    ASSERT_NE(picture, nullptr);
    // The picture went in as 80 by 60 and comes out square, so the sides are scaled separately and
    // its proportions are not kept.
    EXPECT_EQ(picture->width(), 40u);
    EXPECT_EQ(picture->height(), 40u);
    // The 40 is the width just checked, so pixel(5, 20) reads at byte (20 * 40 + 5) * 4 = 3220.
    // The sample points lie well away from the seam at 20, where scaling may mix red and blue.
    const auto pixel = [&](uint32_t x, uint32_t y) { return &picture->pixels()[(y * 40 + x) * 4]; };
    EXPECT_EQ(pixel(5, 20)[0], 255) << "left half red";
    EXPECT_EQ(pixel(35, 20)[2], 255) << "right half blue";
    platform::ui::UITableViewCell* andrew = this->Cell({0, 0});
    ASSERT_NE(andrew, nullptr);
    EXPECT_EQ(andrew->image(), nullptr) << "no picture, no image";

    // The version is set before the second table is made and loaded. The fixture's table has
    // already built its cells as a newer system, so it cannot show this case.
    platform::app::UIDevice::currentDevice().setSystemVersion("2.2.1");
    TypeParam old;
    old.listOfItems().push_back(MakeFriend("Émile", 80, 60));
    this->screen->addSubview(old.view());
    platform::ui::UITableViewCell* cell = old.myTableView().cellForRowAtIndexPath({4, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel().text(), "Émile");
    EXPECT_EQ(cell->style(), platform::ui::UITableViewCellStyle::Default) << "made with a frame, not a style";
    // The record does carry a picture, so the missing image comes from the old system version and
    // not from the data.
    EXPECT_EQ(cell->image(), nullptr);
}

} // namespace

/*
 * Shows a list of people in a table that can be read in two ways: by letter, from
 * m_listOfItemsBySections, or as one flat run of search results, from m_tableData. m_searching
 * picks between them, so the row and section methods and personAt test the same flag and must
 * agree. loadView makes the views and fills both lists; the search-bar methods then switch the
 * flag, refill m_tableData and put the overlay on or off. Picks live apart in m_selectedItems and
 * cells draw their marks from it, so a reload does not lose them.
 */
#include "social/KelvoContactTable.h"

#include "social/KelvoLetterSections.h"
#include "social/KelvoMainController.h"
#include "social/KelvoPeople.h"

#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <cmath>

using platform::app::CGRect;
using platform::app::UIColor;
using platform::ui::NSIndexPath;

namespace {

constexpr const char* kCellIdentifier = "Cell";

} // namespace

// A table whose view never loaded has no list or search bar, hence the null tests. Members are
// destroyed after this body, so the overlay still exists when its pointer back to the table is
// cleared.
template <class Build> KelvoContactTable<Build>::~KelvoContactTable() {
    // The views may outlive the table in their parents: they stop asking it.
    if (m_myTableView) {
        m_myTableView->setDataSource(nullptr);
        m_myTableView->setDelegate(nullptr);
    }
    if (m_mySearchBar) {
        m_mySearchBar->setDelegate(nullptr);
    }
    if (m_ovController) {
        m_ovController->setTableController(nullptr);
    }
}

// The list starts at 50, where the 50-point search bar ends. On the iPad it fills the rest of the
// root, 974 - 50 = 924 upright and 718 - 50 = 668 sideways; on the phone it is 380 tall in a
// 480-point root. The last number is the x of the check mark's centre, near the right edge of the
// row.
template <class Build> typename KelvoContactTable<Build>::Frames KelvoContactTable<Build>::FramesFor(bool portrait) {
    if constexpr (!Build::kIsPad) {
        (void)portrait;
        return {{0, 50, 320, 480}, {0, 0, 320, 50}, {0, 50, 320, 380}, 270};
    } else if (portrait) {
        return {{0, 50, 768, 974}, {0, 0, 768, 50}, {0, 50, 768, 924}, 720};
    } else {
        return {{0, 50, 1024, 718}, {0, 0, 1024, 50}, {0, 50, 1024, 668}, 980};
    }
}

// The root, the search bar and the list must exist by now: loadView calls this after making them,
// updateOrientation after testing isViewLoaded.
template <class Build> void KelvoContactTable<Build>::applyFrames() {
    const Frames frames = FramesFor(m_isPortrait);
    view()->initWithFrame(frames.root);
    m_mySearchBar->initWithFrame(frames.searchBar);
    m_myTableView->initWithFrame(frames.table);
}

template <class Build> void KelvoContactTable<Build>::loadView() {
    auto root = std::make_shared<platform::app::UIView>();
    setView(root);
    m_myTableView = std::make_shared<platform::ui::UITableView>(m_style);
    m_myTableView->setDataSource(this);
    m_myTableView->setDelegate(this);
    m_mySearchBar = std::make_shared<platform::ui::UISearchBar>();
    m_mySearchBar->setDelegate(this);
    applyFrames();
    root->addSubview(m_mySearchBar);
    root->addSubview(m_myTableView);

    // Loading the view drops earlier picks and starts the flat list as a full copy.
    m_selectedItems.clear();
    m_tableData = m_listOfItems;
    m_checkBoxImage = KelvoMainController<Build>::sharedSingleton().loadImageFromRes(kCheckMarkImage);
    // The order matters: buildSections files people under this alphabet, and the reload at the end
    // counts rows in the sections it made.
    m_alphabet = KelvoSectionAlphabet();
    buildSections();
    m_letUserSelectRow = true;
    m_searching = false;
    m_myTableView->reloadData();
}

template <class Build> void KelvoContactTable<Build>::buildSections() {
    // Each person lands in the letter sections its name begins with (case and accents ignored); one in none
    // of them goes under "#".
    m_listOfItemsBySections = KelvoLetterSections(
        m_alphabet, m_listOfItems, [](const Person& person) { return KelvoDisplayName(*person); }, true);
}

template <class Build> void KelvoContactTable<Build>::refillTableData() {
    m_tableData = m_listOfItems;
}

// Finds the person behind a row in the mode the table is in now. at() throws std::out_of_range for
// an index past the end, and for a negative one too, since the cast makes it huge. The reference
// holds only until the list behind it is refilled or rebuilt.
template <class Build>
const typename KelvoContactTable<Build>::Person& KelvoContactTable<Build>::personAt(const NSIndexPath& path) const {
    if (m_searching) {
        return m_tableData.at(static_cast<size_t>(path.row));
    }
    return m_listOfItemsBySections.at(static_cast<size_t>(path.section)).at(static_cast<size_t>(path.row));
}

// A linear scan of the picks, run once for each row that is filled.
template <class Build> bool KelvoContactTable<Build>::isSelected(const Person& person) const {
    return std::find(m_selectedItems.begin(), m_selectedItems.end(), person) != m_selectedItems.end();
}

// Adds a mark without looking for an old one, so callers make sure that the cell has none.
template <class Build> void KelvoContactTable<Build>::addCheckMark(platform::ui::UITableViewCell& cell) const {
    auto mark = std::make_shared<platform::ui::UIImageView>();
    auto image = KelvoMainController<Build>::sharedSingleton().loadImageFromRes(kCheckMarkImage);
    // Read before the image is moved away below. Without an image the mark gets an empty frame but
    // is still added, so its tag can be found.
    const CGRect bounds = image ? image->bounds() : CGRect{};
    mark->initWithFrame(bounds);
    mark->setImage(std::move(image));
    // The centre is set after the frame, which gives the mark its size. In a cell 60 points high
    // the mark is centred at y = 30.
    mark->setCenter({FramesFor(m_isPortrait).checkMarkCentreX, cell.frame().height / 2.0f});
    mark->setTag(kCheckMarkTag);
    cell.contentView().addSubview(mark);
}

// Search results form a single section; otherwise there is one for each entry of the alphabet,
// even if nobody is filed under it.
template <class Build> int KelvoContactTable<Build>::numberOfSectionsInTableView(platform::ui::UITableView&) {
    return m_searching ? 1 : static_cast<int>(m_alphabet.size());
}

// While searching, the section number is ignored. Otherwise a section outside the lists counts as
// empty instead of throwing.
template <class Build>
int KelvoContactTable<Build>::tableViewNumberOfRowsInSection(platform::ui::UITableView&, int section) {
    if (m_searching) {
        return static_cast<int>(m_tableData.size());
    }
    return section >= 0 && static_cast<size_t>(section) < m_listOfItemsBySections.size()
               ? static_cast<int>(m_listOfItemsBySections[static_cast<size_t>(section)].size())
               : 0;
}

template <class Build>
std::string KelvoContactTable<Build>::tableViewTitleForHeaderInSection(platform::ui::UITableView&, int section) {
    if (m_searching || section < 0 || static_cast<size_t>(section) >= m_alphabet.size()) {
        return {};
    }
    return m_alphabet[static_cast<size_t>(section)];
}

// The index is withheld during a search, because its letters would point at sections the flat list
// does not have.
template <class Build>
std::optional<std::vector<std::string>>
KelvoContactTable<Build>::sectionIndexTitlesForTableView(platform::ui::UITableView&) {
    if (m_searching) {
        return std::nullopt;
    }
    return m_alphabet;
}

template <class Build>
std::shared_ptr<platform::ui::UITableViewCell>
KelvoContactTable<Build>::tableViewCellForRowAtIndexPath(platform::ui::UITableView& table, const NSIndexPath& path) {
    // This flag decides both how a new cell is made and how its text is set, so the two branches
    // have to stay paired.
    const bool fw3 = KelvoMainController<Build>::sharedSingleton().isFW3();
    std::shared_ptr<platform::ui::UITableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fw3 ? std::make_shared<platform::ui::UITableViewCell>(platform::ui::UITableViewCellStyle::Default,
                                                                     kCellIdentifier)
                   : std::make_shared<platform::ui::UITableViewCell>(CGRect{0, 0, 320, 60}, kCellIdentifier);
    }
    const Person& person = personAt(path);
    if (fw3) {
        cell->textLabel().setText(KelvoDisplayName(*person));
    } else {
        cell->setText(KelvoDisplayName(*person));
    }
    // Rows never highlight: the check mark is the only sign of a pick.
    cell->setSelectionStyle(platform::ui::UITableViewCellSelectionStyle::None);
    // A reused cell may still carry the mark of the person it showed before. Old marks are taken
    // off first and one is added back only for a pick; without this an unpicked person could look
    // picked.
    while (platform::app::UIView* old = cell->contentView().viewWithTag(kCheckMarkTag)) {
        old->removeFromSuperview();
    }
    if (isSelected(person)) {
        addCheckMark(*cell);
    }
    return cell;
}

// Returning no path refuses the tap. Taps are refused while the field is in use without text, when
// the overlay covers the list.
template <class Build>
std::optional<NSIndexPath> KelvoContactTable<Build>::tableViewWillSelectRowAtIndexPath(platform::ui::UITableView&,
                                                                                       const NSIndexPath& path) {
    if (!m_letUserSelectRow) {
        return std::nullopt;
    }
    return path;
}

// A tap toggles the pick: with A and B picked, a tap on A leaves B, and a second one gives B, A,
// since a new pick goes to the end.
template <class Build>
void KelvoContactTable<Build>::tableViewDidSelectRowAtIndexPath(platform::ui::UITableView& table,
                                                                const NSIndexPath& path) {
    const Person person = personAt(path);
    platform::ui::UITableViewCell* cell = table.cellForRowAtIndexPath(path);
    const auto picked = std::find(m_selectedItems.begin(), m_selectedItems.end(), person);
    // The cell is null when the row is not on screen. The pick changes all the same, and the row
    // gets its proper mark when it is next filled.
    if (picked == m_selectedItems.end()) {
        if (cell != nullptr) {
            addCheckMark(*cell);
        }
        m_selectedItems.push_back(person);
    } else {
        m_selectedItems.erase(picked);
        if (cell != nullptr) {
            if (platform::app::UIView* mark = cell->contentView().viewWithTag(kCheckMarkTag)) {
                mark->removeFromSuperview();
            }
        }
    }
}

// Freezes the list and covers it until text arrives; searchBarTextDidChange lifts both. The rows
// are not reloaded here.
template <class Build>
void KelvoContactTable<Build>::searchBarTextDidBeginEditing(platform::ui::UISearchBar& searchBar) {
    m_searching = true;
    searchBar.setShowsCancelButton(false);
    searchBar.setAutocorrectionType(platform::ui::UITextAutocorrectionType::No);
    m_myTableView->setScrollEnabled(false);
    m_letUserSelectRow = false;
    KelvoCoverListForSearch(m_ovController, *view(), *m_myTableView, *this);
}

// Text shows the flat results and lets the user scroll and pick. Emptied text brings back the
// sections under the cover, with scrolling and picking off. Flag and list are both set before the
// reload, which reads them.
template <class Build>
void KelvoContactTable<Build>::searchBarTextDidChange(platform::ui::UISearchBar&, const std::string& text) {
    if (!text.empty()) {
        m_searching = true;
        m_letUserSelectRow = true;
        m_myTableView->setScrollEnabled(true);
        removeOverlayView();
        // The display name of every person is made and searched again at each keystroke; results keep
        // the list's order.
        m_tableData =
            KelvoRecordsMatching(m_listOfItems, text, [](const Person& person) { return KelvoDisplayName(*person); });
    } else {
        // There is no overlay before the field is first entered or after a cancel.
        if (m_ovController) {
            view()->addSubview(m_ovController->view());
        }
        m_searching = false;
        m_letUserSelectRow = false;
        m_myTableView->setScrollEnabled(false);
        refillTableData();
    }
    m_myTableView->reloadData();
}

// The flag and the list go back first, so that the reload asks for the lettered sections. The
// overlay's view is removed before its controller is released, because removeOverlayView does
// nothing once the pointer is null. Picks stay.
template <class Build>
void KelvoContactTable<Build>::searchBarCancelButtonClicked(platform::ui::UISearchBar& searchBar) {
    m_searching = false;
    m_letUserSelectRow = true;
    m_myTableView->setScrollEnabled(true);
    refillTableData();
    try {
        m_myTableView->reloadData();
    } catch (const std::exception&) {
        // A failed reload leaves the old rows; the rest of the cancel still runs.
    }
    searchBar.resignFirstResponder();
    searchBar.setText("");
    removeOverlayView();
    m_ovController.reset();
}

// Only the overlay's view goes here; its controller is kept until a cancel releases it.
template <class Build> void KelvoContactTable<Build>::searchBarTextDidEndEditing(platform::ui::UISearchBar& searchBar) {
    searchBar.setShowsCancelButton(false);
    m_searching = false;
    removeOverlayView();
}

// The isViewLoaded test avoids asking for a view merely to remove it.
template <class Build> void KelvoContactTable<Build>::removeOverlayView() {
    if (m_ovController && m_ovController->isViewLoaded()) {
        m_ovController->view()->removeFromSuperview();
    }
}

// Before the view loads only the orientation is stored, and loadView applies it. Later, refilled
// rows put their marks at the new centre, 720 upright or 980 sideways, and applyFrames resizes the
// views.
template <class Build> void KelvoContactTable<Build>::updateOrientation(bool portrait) requires(Build::kIsPad) {
    m_isPortrait = portrait;
    if (!isViewLoaded()) {
        return;
    }
    m_myTableView->reloadData();
    applyFrames();
}

// The member bodies live in this .cpp, so both builds are instantiated here. The phone build gets
// no updateOrientation, because its requires clause is false there.
template class KelvoContactTable<KelvoPhoneBuild>;
template class KelvoContactTable<KelvoPadBuild>;

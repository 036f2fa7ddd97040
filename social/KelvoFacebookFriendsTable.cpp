/*
 * Shows friend records under a navigation bar and a search field, grouped by first letter or,
 * while m_searching is set, as one flat run of results. loadView builds the views, copies
 * m_listOfItems into m_tableData and files it into sections; the data-source methods and friendAt
 * then choose between the two by the same flag. The search-bar methods move the flag, the flat
 * list, the overlay and the permission to scroll and pick together. The Back button only takes the
 * view off its parent, leaving the lists and picks in place.
 */
#include "social/KelvoFacebookFriendsTable.h"

#include "social/KelvoImageResize.h"
#include "social/KelvoLetterSections.h"
#include "social/KelvoMainController.h"
#include "social/KelvoPeople.h"

#include <algorithm>
#include <cmath>

using platform::app::CGRect;
using platform::app::UIColor;
using platform::ui::NSIndexPath;

namespace {

constexpr const char* kFriendsCellIdentifier = "Cell";
constexpr const char* kFriendsTitle = "Facebook friends";
constexpr const char* kBackTitle = "Back";

// The record's name and picture; a missing record reads as a friend without either.
const std::string& FriendName(const std::shared_ptr<FaceBookUsersFields>& record) {
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller read it.
    static const std::string kNoName;
    return record ? record->name : kNoName;
}

std::shared_ptr<const platform::ui::UIImage> FriendPicture(const std::shared_ptr<FaceBookUsersFields>& record) {
    return record ? record->pictureImage : nullptr;
}

} // namespace

// Each pointer is tested because the views exist only after loadView, and the overlay only between
// entering the search field and leaving it.
template <class Build> KelvoFacebookFriendsTable<Build>::~KelvoFacebookFriendsTable() {
    // The views may outlive the table in their parents: they stop asking it.
    if (m_myTableView) {
        m_myTableView->setDataSource(nullptr);
        m_myTableView->setDelegate(nullptr);
    }
    if (m_mySearchBar) {
        m_mySearchBar->setDelegate(nullptr);
    }
    if (m_navigationBar) {
        m_navigationBar->setDelegate(nullptr);
    }
    if (m_ovController) {
        m_ovController->setTableController(nullptr);
    }
}

// The bars and the list are stacked: navigation bar 0 to 50, search bar 50 to 100, list 100 to
// 480. That ends exactly at the phone's height of 480 and leaves 1024 - 480 = 544 points free
// below it on the iPad. The last frame, 60 points high, is for cells made without a style.
template <class Build>
typename KelvoFacebookFriendsTable<Build>::Frames KelvoFacebookFriendsTable<Build>::FramesOfBuild() {
    // The list is 380 points tall on both builds.
    const float width = Build::kIsPad ? 768.0f : 320.0f;
    const float height = Build::kIsPad ? 1024.0f : 480.0f;
    return {{0, 0, width, height}, {0, 0, width, 50}, {0, 50, width, 50}, {0, 100, width, 380}, {0, 0, width, 60}};
}

template <class Build> void KelvoFacebookFriendsTable<Build>::loadView() {
    const Frames frames = FramesOfBuild();
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame(frames.root);
    setView(root);

    m_navigationBar = std::make_shared<platform::ui::UINavigationBar>();
    m_navigationBar->initWithFrame(frames.navigationBar);
    m_navigationBar->setDelegate(this);
    root->addSubview(m_navigationBar);
    auto back = std::make_shared<platform::ui::UIBarButtonItem>();
    back->title = kBackTitle;
    back->style = platform::ui::UIBarButtonItemStyle::Bordered;
    back->action = [this] { goBack(); };
    auto item = std::make_shared<platform::ui::UINavigationItem>();
    // The item goes onto the bar empty and gets its title and button afterwards, so refresh is
    // called once both are set.
    m_navigationBar->pushNavigationItem(item, true);
    item->title = kFriendsTitle;
    item->leftBarButtonItem = back;
    m_navigationBar->refresh();

    m_myTableView = std::make_shared<platform::ui::UITableView>(m_style);
    m_myTableView->initWithFrame(frames.table);
    m_myTableView->setDataSource(this);
    m_myTableView->setDelegate(this);
    m_mySearchBar = std::make_shared<platform::ui::UISearchBar>();
    m_mySearchBar->initWithFrame(frames.searchBar);
    m_mySearchBar->setDelegate(this);
    root->addSubview(m_mySearchBar);
    root->addSubview(m_myTableView);

    // A view load clears the picks and starts the flat list as a full copy of the friends.
    m_selectedItems.clear();
    m_tableData = m_listOfItems;
    m_checkBoxImage = KelvoMainController<Build>::sharedSingleton().loadImageFromRes(kCheckBoxImage);
    // The alphabet has to be there before buildSections, which files by it, and the sections
    // before the reload, which counts their rows.
    m_alphabet = KelvoSectionAlphabet();
    buildSections();
    m_letUserSelectRow = true;
    m_searching = false;
    m_myTableView->reloadData();
}

template <class Build> void KelvoFacebookFriendsTable<Build>::buildSections() {
    // A friend goes under the letter its name begins with, case and accents ignored ("É" is an E); a name
    // that begins with anything else, or is empty, goes under "#".
    m_listOfItemsBySections = KelvoLetterSections(m_alphabet, m_listOfItems, FriendName, false);
}

// Turns a row into a friend. During a search only path.row counts; otherwise the section selects
// the letter and the row the friend within it. A path that does not fit the current lists makes
// at() throw std::out_of_range, so the rows on show and m_searching must match.
template <class Build>
const typename KelvoFacebookFriendsTable<Build>::Friend&
KelvoFacebookFriendsTable<Build>::friendAt(const NSIndexPath& path) const {
    if (m_searching) {
        return m_tableData.at(static_cast<size_t>(path.row));
    }
    return m_listOfItemsBySections.at(static_cast<size_t>(path.section)).at(static_cast<size_t>(path.row));
}

// This count and the row count must follow the same flag: one section for results, otherwise one
// for each alphabet entry, empty ones included.
template <class Build> int KelvoFacebookFriendsTable<Build>::numberOfSectionsInTableView(platform::ui::UITableView&) {
    return m_searching ? 1 : static_cast<int>(m_alphabet.size());
}

// During a search the whole flat list is the answer for whatever section is asked. Otherwise an
// unknown section has 0 rows.
template <class Build>
int KelvoFacebookFriendsTable<Build>::tableViewNumberOfRowsInSection(platform::ui::UITableView&, int section) {
    if (m_searching) {
        return static_cast<int>(m_tableData.size());
    }
    return section >= 0 && static_cast<size_t>(section) < m_listOfItemsBySections.size()
               ? static_cast<int>(m_listOfItemsBySections[static_cast<size_t>(section)].size())
               : 0;
}

// Results have no header, and a section outside the alphabet gets an empty title instead of an
// exception.
template <class Build>
std::string KelvoFacebookFriendsTable<Build>::tableViewTitleForHeaderInSection(platform::ui::UITableView&,
                                                                               int section) {
    if (m_searching || section < 0 || static_cast<size_t>(section) >= m_alphabet.size()) {
        return {};
    }
    return m_alphabet[static_cast<size_t>(section)];
}

// No value means no index strip: the flat results have no lettered sections to jump to.
template <class Build>
std::optional<std::vector<std::string>>
KelvoFacebookFriendsTable<Build>::sectionIndexTitlesForTableView(platform::ui::UITableView&) {
    if (m_searching) {
        return std::nullopt;
    }
    return m_alphabet;
}

template <class Build>
std::shared_ptr<platform::ui::UITableViewCell>
KelvoFacebookFriendsTable<Build>::tableViewCellForRowAtIndexPath(platform::ui::UITableView& table,
                                                                 const NSIndexPath& path) {
    // Read once, as it governs three things that must agree: how the cell is made, where the name
    // goes and whether a picture is set.
    const bool fw3 = KelvoMainController<Build>::sharedSingleton().isFW3();
    std::shared_ptr<platform::ui::UITableViewCell> cell =
        table.dequeueReusableCellWithIdentifier(kFriendsCellIdentifier);
    if (!cell) {
        cell = fw3 ? std::make_shared<platform::ui::UITableViewCell>(platform::ui::UITableViewCellStyle::Subtitle,
                                                                     kFriendsCellIdentifier)
                   : std::make_shared<platform::ui::UITableViewCell>(FramesOfBuild().oldCell, kFriendsCellIdentifier);
    }
    // The record itself may be null; FriendName and FriendPicture both handle that, so the row
    // then shows an empty name.
    const Friend& record = friendAt(path);
    if (fw3) {
        cell->textLabel().setText(FriendName(record));
    } else {
        cell->setText(FriendName(record));
    }
    cell->setSelectionStyle(platform::ui::UITableViewCellSelectionStyle::None);
    // The picture is set on each fill, as a reused cell still has the one from its former row.
    // FriendPicture returns a temporary shared pointer that lives to the end of the statement,
    // long enough for the raw pointer given to KelvoResizeImage, which is null for a friend
    // without a picture.
    if (fw3) {
        // Scaled again each time the row is filled: nothing is cached.
        cell->imageView().setImage(KelvoResizeImage(FriendPicture(record).get(), static_cast<int>(kPictureSize),
                                                    static_cast<int>(kPictureSize)));
    }
    return cell;
}

// Refuses the tap by returning no path while m_letUserSelectRow is off, that is, while the field
// is being edited and holds no text.
template <class Build>
std::optional<NSIndexPath>
KelvoFacebookFriendsTable<Build>::tableViewWillSelectRowAtIndexPath(platform::ui::UITableView&,
                                                                    const NSIndexPath& path) {
    if (!m_letUserSelectRow) {
        return std::nullopt;
    }
    return path;
}

// Until something is typed, the list can neither scroll nor be picked from and lies under the
// overlay. The flag changes without a reload, so the rows already on screen stay.
template <class Build>
void KelvoFacebookFriendsTable<Build>::searchBarTextDidBeginEditing(platform::ui::UISearchBar& searchBar) {
    m_searching = true;
    searchBar.setShowsCancelButton(false);
    searchBar.setAutocorrectionType(platform::ui::UITextAutocorrectionType::No);
    m_myTableView->setScrollEnabled(false);
    m_letUserSelectRow = false;
    KelvoCoverListForSearch(m_ovController, *view(), *m_myTableView, *this);
}

// With text, the results replace the sections and the list is free again. With the text emptied,
// the sections return under the overlay and the list is locked. Either way the reload comes last,
// because it reads the flag and the list set above.
template <class Build>
void KelvoFacebookFriendsTable<Build>::searchBarTextDidChange(platform::ui::UISearchBar&, const std::string& text) {
    if (!text.empty()) {
        m_searching = true;
        m_letUserSelectRow = true;
        m_myTableView->setScrollEnabled(true);
        removeOverlayView();
        // Every name is searched again at each keystroke; results keep the list's order.
        m_tableData = KelvoRecordsMatching(m_listOfItems, text, FriendName);
    } else {
        // The overlay is gone once editing has ended, so a change of text after that has nothing
        // to put back.
        if (m_ovController) {
            view()->addSubview(m_ovController->view());
        }
        m_searching = false;
        m_letUserSelectRow = false;
        m_myTableView->setScrollEnabled(false);
        m_tableData = m_listOfItems;
    }
    m_myTableView->reloadData();
}

// Restores the unlocked, lettered list. The flag and m_tableData are set before the reload, so the
// rows are asked for in the restored mode. Giving up the field may already have released the
// overlay through searchBarTextDidEndEditing; the last two calls do no harm then, as both accept a
// null pointer.
template <class Build>
void KelvoFacebookFriendsTable<Build>::searchBarCancelButtonClicked(platform::ui::UISearchBar& searchBar) {
    m_searching = false;
    m_letUserSelectRow = true;
    m_myTableView->setScrollEnabled(true);
    m_tableData = m_listOfItems;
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

// The view is removed before the controller is released, since after the reset removeOverlayView
// could no longer reach it.
template <class Build>
void KelvoFacebookFriendsTable<Build>::searchBarTextDidEndEditing(platform::ui::UISearchBar& searchBar) {
    searchBar.setShowsCancelButton(false);
    m_searching = false;
    // The next entry into the field makes a new overlay.
    removeOverlayView();
    m_ovController.reset();
}

// Can be called at any time: it does nothing without an overlay or when the overlay's view was not
// loaded.
template <class Build> void KelvoFacebookFriendsTable<Build>::removeOverlayView() {
    if (m_ovController && m_ovController->isViewLoaded()) {
        m_ovController->view()->removeFromSuperview();
    }
}

// Only detaches the view. The table object, its lists and its search state stay as they are for
// the owner to read.
template <class Build> void KelvoFacebookFriendsTable<Build>::goBack() {
    if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
}

// Both builds are instantiated here because the template's bodies are in this .cpp and other
// sources cannot generate them.
template class KelvoFacebookFriendsTable<KelvoPhoneBuild>;
template class KelvoFacebookFriendsTable<KelvoPadBuild>;

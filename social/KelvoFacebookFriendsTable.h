#pragma once

#include "social/FaceBookUsersFields.h"
#include "social/KelvoBuilds.h"
#include "social/KelvoSearchOverlay.h"

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The full-screen list of the player's Facebook friends who use the social application: a navigation
// bar titled "Facebook friends" with a "Back" button, a search field, and the friends in 27 sections
// ("A" to "Z", then "#") with a section index, each row with the friend's picture scaled to 40 x 40
// beside the name. It is for looking only: a row tap changes nothing. The owner hands in the list
// before it adds the view (the sections are built once, when the view loads). The search matches the
// text anywhere in a name, case and accents ignored, keeping the list's order. Main thread only.
template <class Build>
class KelvoFacebookFriendsTable final : public platform::ui::UIViewController,
                                        public KelvoSearchTable,
                                        private platform::ui::UITableViewDataSource,
                                        private platform::ui::UITableViewDelegate,
                                        private platform::ui::UISearchBarDelegate,
                                        private platform::ui::UINavigationBarDelegate {
public:
    using Friend = std::shared_ptr<FaceBookUsersFields>;
    static constexpr int kSectionCount = 27;
    static constexpr float kPictureSize = 40.0f;
    static constexpr const char* kCheckBoxImage = "selected_check.png";

    explicit KelvoFacebookFriendsTable(platform::ui::UITableViewStyle style = platform::ui::UITableViewStyle::Plain)
        : m_style(style) {}
    ~KelvoFacebookFriendsTable() override;

    const std::vector<Friend>& listOfItems() const { return m_listOfItems; }
    std::vector<Friend>& listOfItems() { return m_listOfItems; }
    void setListOfItems(std::vector<Friend> items) { m_listOfItems = std::move(items); }
    const std::vector<std::vector<Friend>>& listOfItemsBySections() const { return m_listOfItemsBySections; }
    const std::vector<Friend>& selectedItems() const { return m_selectedItems; }
    const std::vector<Friend>& tableData() const { return m_tableData; }
    platform::ui::UISearchBar& mySearchBar() override { return *m_mySearchBar; }
    platform::ui::UITableView& myTableView() { return *m_myTableView; }
    const std::shared_ptr<const platform::ui::UIImage>& checkBoxImage() const { return m_checkBoxImage; }
    const std::vector<std::string>& alphabet() const { return m_alphabet; }
    bool searching() const { return m_searching; }
    bool letUserSelectRow() const { return m_letUserSelectRow; }
    KelvoSearchOverlay<Build>* ovController() const { return m_ovController.get(); }
    platform::ui::UINavigationBar& navigationBar() { return *m_navigationBar; }

    // The search states: entering the field, its text changing, cancel (the overlay's touch), leaving
    // the field.
    void searchBarTextDidBeginEditing(platform::ui::UISearchBar& searchBar) override;
    void searchBarTextDidChange(platform::ui::UISearchBar& searchBar, const std::string& text) override;
    void searchBarCancelButtonClicked(platform::ui::UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(platform::ui::UISearchBar& searchBar) override;
    // The "Back" button: the table's view leaves its parent.
    void goBack();

    // The frames of the build.
    struct Frames {
        platform::app::CGRect root, navigationBar, searchBar, table, oldCell;
    };
    static Frames FramesOfBuild();

private:
    void loadView() override;
    void buildSections();
    const Friend& friendAt(const platform::ui::NSIndexPath& path) const;
    void removeOverlayView();

    int numberOfSectionsInTableView(platform::ui::UITableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::UITableView&, int section) override;
    std::string tableViewTitleForHeaderInSection(platform::ui::UITableView&, int section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(platform::ui::UITableView&) override;
    std::shared_ptr<platform::ui::UITableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& path) override;
    std::optional<platform::ui::NSIndexPath>
    tableViewWillSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath&) override {}

    platform::ui::UITableViewStyle m_style;
    std::vector<Friend> m_listOfItems;
    std::vector<std::vector<Friend>> m_listOfItemsBySections;
    std::vector<Friend> m_selectedItems;
    std::vector<Friend> m_tableData;
    std::shared_ptr<platform::ui::UISearchBar> m_mySearchBar;
    std::shared_ptr<platform::ui::UITableView> m_myTableView;
    std::shared_ptr<const platform::ui::UIImage> m_checkBoxImage;
    std::vector<std::string> m_alphabet;
    bool m_searching = false;
    bool m_letUserSelectRow = false;
    std::unique_ptr<KelvoSearchOverlay<Build>> m_ovController;
    std::shared_ptr<platform::ui::UINavigationBar> m_navigationBar;
};

extern template class KelvoFacebookFriendsTable<KelvoPhoneBuild>;
extern template class KelvoFacebookFriendsTable<KelvoPadBuild>;

#pragma once

#include "social/KelvoBuilds.h"
#include "social/KelvoSearchOverlay.h"

#include "platform/social/ABAddressBook.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The picker over address-book people: a search field on top, the people in 27 sections ("A" to
// "Z", then "#") with a section index, a check mark on every picked row, and a live search of the
// display names. The owner hands in the list before it adds the view (the sections are built when
// the view loads, once) and reads selectedItems, in pick order, when the user is done. Picks are
// records, kept by identity across searches and cancels. Main thread only.
template <class Build>
class KelvoContactTable final : public platform::ui::UIViewController,
                                public KelvoSearchTable,
                                private platform::ui::UITableViewDataSource,
                                private platform::ui::UITableViewDelegate,
                                private platform::ui::UISearchBarDelegate {
public:
    using Person = platform::social::ABRecordRef;
    static constexpr int kSectionCount = 27;
    // The tag of the check-mark view in a cell's content view; no other subview of a cell uses it.
    static constexpr int kCheckMarkTag = 0x636B;
    static constexpr const char* kCheckMarkImage = "selected_check.png";

    explicit KelvoContactTable(platform::ui::UITableViewStyle style = platform::ui::UITableViewStyle::Plain)
        : m_style(style) {}
    ~KelvoContactTable() override;

    const std::vector<Person>& listOfItems() const { return m_listOfItems; }
    void setListOfItems(std::vector<Person> items) { m_listOfItems = std::move(items); }
    const std::vector<std::vector<Person>>& listOfItemsBySections() const { return m_listOfItemsBySections; }
    const std::vector<Person>& selectedItems() const { return m_selectedItems; }
    const std::vector<Person>& tableData() const { return m_tableData; }
    platform::ui::UISearchBar& mySearchBar() override { return *m_mySearchBar; }
    platform::ui::UITableView& myTableView() { return *m_myTableView; }
    const std::shared_ptr<const platform::ui::UIImage>& checkBoxImage() const { return m_checkBoxImage; }
    const std::vector<std::string>& alphabet() const { return m_alphabet; }
    bool searching() const { return m_searching; }
    bool letUserSelectRow() const { return m_letUserSelectRow; }
    KelvoSearchOverlay<Build>* ovController() const { return m_ovController.get(); }
    // The detail a row shows under the name: 0 none, 1 first e-mail, 2 first phone number.
    int cellDetailField() const { return m_cellDetailField; }
    void setCellDetailField(int field) { m_cellDetailField = field; }
    // iPad: the orientation the frames are chosen for; set before the view loads.
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad);

    // The search states: entering the field, its text changing, cancel (the overlay's touch),
    // leaving the field.
    void searchBarTextDidBeginEditing(platform::ui::UISearchBar& searchBar) override;
    void searchBarTextDidChange(platform::ui::UISearchBar& searchBar, const std::string& text) override;
    void searchBarCancelButtonClicked(platform::ui::UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(platform::ui::UISearchBar& searchBar) override;

    // The frames of the build (iPad: of the orientation).
    struct Frames {
        platform::app::CGRect root, searchBar, table;
        float checkMarkCentreX;
    };
    static Frames FramesFor(bool portrait);

private:
    void loadView() override;
    void applyFrames();
    void buildSections();
    void refillTableData();
    const Person& personAt(const platform::ui::NSIndexPath& path) const;
    bool isSelected(const Person& person) const;
    void addCheckMark(platform::ui::UITableViewCell& cell) const;
    void removeOverlayView();

    int numberOfSectionsInTableView(platform::ui::UITableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::UITableView&, int section) override;
    std::string tableViewTitleForHeaderInSection(platform::ui::UITableView&, int section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(platform::ui::UITableView&) override;
    std::shared_ptr<platform::ui::UITableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& path) override;
    std::optional<platform::ui::NSIndexPath>
    tableViewWillSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& path) override;

    platform::ui::UITableViewStyle m_style;
    std::vector<Person> m_listOfItems;
    std::vector<std::vector<Person>> m_listOfItemsBySections;
    std::vector<Person> m_selectedItems;
    std::vector<Person> m_tableData;
    std::shared_ptr<platform::ui::UISearchBar> m_mySearchBar;
    std::shared_ptr<platform::ui::UITableView> m_myTableView;
    std::shared_ptr<const platform::ui::UIImage> m_checkBoxImage;
    std::vector<std::string> m_alphabet;
    bool m_searching = false;
    bool m_letUserSelectRow = false;
    std::unique_ptr<KelvoSearchOverlay<Build>> m_ovController;
    int m_cellDetailField = 0;
    bool m_isPortrait = true;
};

extern template class KelvoContactTable<KelvoPhoneBuild>;
extern template class KelvoContactTable<KelvoPadBuild>;

#pragma once

#include "social/KelvoBuilds.h"

#include "platform/ui/UISearchBar.h"
#include "platform/ui/UIViewController.h"

#include <cmath>
#include <memory>

// A table with a search field that a grey overlay can cancel: the contact table and the Facebook
// friends table.
class KelvoSearchTable {
public:
    virtual ~KelvoSearchTable() = default;
    virtual platform::ui::UISearchBar& mySearchBar() = 0;
    virtual void searchBarCancelButtonClicked(platform::ui::UISearchBar& searchBar) = 0;
};

// The grey cover over a table's list while its search field is active and empty. Its view is a plain
// view of a zero frame, which the table places, colours and adds; a touch on it cancels the table's
// search. The table is a back reference, not owned. Main thread only.
template <class Build> class KelvoSearchOverlay final : public platform::ui::UIViewController {
public:
    KelvoSearchTable* tableController() const { return m_tableController; }
    void setTableController(KelvoSearchTable* table) { m_tableController = table; }
    // The touch goes no further. The table releases the overlay while it cancels, so nothing of the
    // overlay is used after the call.
    void touchesBegan();

private:
    void loadView() override;

    KelvoSearchTable* m_tableController = nullptr;
};

// The searching table's grey cover: made on first use, over the root view from the table's top down, half
// transparent, cancelling the table's search when touched.
template <class Build>
void KelvoCoverListForSearch(std::unique_ptr<KelvoSearchOverlay<Build>>& overlay, platform::app::UIView& root,
                             const platform::app::UIView& table, KelvoSearchTable& owner) {
    if (!overlay) {
        overlay = std::make_unique<KelvoSearchOverlay<Build>>();
    }
    const platform::app::CGRect frame = root.frame();
    const auto& cover = overlay->view();
    cover->initWithFrame({0.0f, std::floor(table.frame().y), frame.width, frame.height});
    cover->setBackgroundColor(platform::app::UIColor{0.5f, 0.5f, 0.5f, 1.0f});
    cover->setAlpha(0.5f);
    overlay->setTableController(&owner);
    root.addSubview(cover);
}

extern template class KelvoSearchOverlay<KelvoPhoneBuild>;
extern template class KelvoSearchOverlay<KelvoPadBuild>;

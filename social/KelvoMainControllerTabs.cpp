// The social controller's footer tabs and page links: a tab loads its section of the web application
// as a fresh page stack and becomes the selected one; the edit, add-friends and info buttons push their
// page on the current stack.
#include "social/KelvoMainController.h"

#include "social/KelvoTexts.h"

namespace {

// The section each tab opens: home, inbox, friends, games.
constexpr const char* kTabPaths[4] = {"/kelvo/", "/kelvo/messages/", "/kelvo/friends/", "/kelvo/games/"};
// The slide of a page a page button opens: from the top.
constexpr int32_t kPageLinkTransition = 3;

} // namespace

template <class Build> void KelvoMainController<Build>::footerActionMethod(const platform::app::UIButton* sender) {
    KelvoViews& v = m_views;
    if (!v.content) {
        return;
    }
    m_connectionWasOk = true;
    v.backLabel->setHidden(true);
    v.backButton->setHidden(true);
    v.backButton->setEnabled(false);
    removePageButtons(true);

    int32_t tab = 0;
    for (int32_t candidate = 0; candidate < 4; ++candidate) {
        if (sender != nullptr && sender == v.tabButton[candidate].get()) {
            tab = candidate;
            if (candidate == 0) {
                // Home keeps the slide it has and the close button.
                v.content->addSubview(v.closeButton);
                m_showCloseButton = true;
            } else {
                m_transition = 0;
            }
            setPendingPageAddress(webAddress() + kTabPaths[candidate]);
            gotoUrlAddress(true);
            break;
        }
    }

    for (int32_t backdrop = 0; backdrop < 4; ++backdrop) {
        v.unselectedImage[backdrop]->setHidden(backdrop == tab);
    }
    if (tab == m_currentPage) {
        return;
    }
    resetButtonsImage(m_currentPage);
    v.tabIcon[tab]->setImage(loadImageFromRes(kKelvoTabs[tab].icon));
    v.selectedImage->setCenter(v.tabButton[tab]->center());
    v.tabCaption[tab]->setTextColor(platform::app::UIColor::whiteColor());
    v.title->setText(KelvoText(kKelvoTabs[tab].captionRow, currentLanguage()));
    m_currentPage = tab;
}

template <class Build> void KelvoMainController<Build>::resetButtonsImage(int32_t tab) {
    if (tab < 0 || tab > 3 || !m_views.tabCaption[tab]) {
        return;
    }
    m_views.tabCaption[tab]->setTextColor(kKelvoCaptionBlue);
}

template <class Build> void KelvoMainController<Build>::openLink(const platform::app::UIButton* sender) {
    KelvoViews& v = m_views;
    const struct {
        platform::app::UIButton* button;
        const char* path;
    } links[] = {
        {v.editButton.get(), "/kelvo/account/edit/"},
        {v.addFriendsButton.get(), "/kelvo/friends/add-friends/"},
        {v.infoButton.get(), "/kelvo/info/"},
    };
    for (const auto& link : links) {
        if (sender != nullptr && sender == link.button) {
            m_transition = kPageLinkTransition;
            setPendingPageAddress(webAddress() + link.path);
            gotoUrlAddress(false);
            link.button->removeFromSuperview();
        }
    }
}

template <class Build> void KelvoMainController<Build>::reloadHomePage() {
    footerActionMethod(m_views.tabButton[0].get());
}

// The tab and link operations of both builds (the rest of the class is instantiated with the controller).
template void KelvoMainController<KelvoPhoneBuild>::footerActionMethod(const platform::app::UIButton*);
template void KelvoMainController<KelvoPhoneBuild>::resetButtonsImage(int32_t);
template void KelvoMainController<KelvoPhoneBuild>::openLink(const platform::app::UIButton*);
template void KelvoMainController<KelvoPhoneBuild>::reloadHomePage();
template void KelvoMainController<KelvoPadBuild>::footerActionMethod(const platform::app::UIButton*);
template void KelvoMainController<KelvoPadBuild>::resetButtonsImage(int32_t);
template void KelvoMainController<KelvoPadBuild>::openLink(const platform::app::UIButton*);
template void KelvoMainController<KelvoPadBuild>::reloadHomePage();

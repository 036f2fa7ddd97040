// The social controller's page stack: each page the user opens gets a web view of its own on top of
// the stack; going back shows the page below again without reloading it. A finished page tells the
// native frame its title, the page button it wants, the unread counts and a login it just accepted,
// through the variables it declares.
#include "social/KelvoMainController.h"

#include "social/KelvoActionSheet.h"
#include "social/KelvoPlayRequest.h"

#include "social/KelvoSettings.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/UIApplication.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Runs a stack of web views in step with a list of titles that holds one entry for each covered
// page. A load starts from gotoUrlAddress, which takes the stored pending address, or from a
// clicked link that webViewShouldStartLoadWithRequest turns into a pushed page. The start callback
// then covers the old page and slides, and the finish callback shows the new page, trims the stack
// and reads the page's script variables. The transition, background and pages-to-remove fields
// carry choices from the request to those later callbacks. Going back pops one page and one title
// and does the finish work itself, because nothing reloads.
constexpr double kSlideSeconds = 0.3;
// The search-friends page's address begins with the web address and this path.
constexpr char kSearchFriendsPath[] = "/kelvo/friends/sear";
constexpr int32_t kMostFacebookFriends = 5000;
// The App Store's HTTP link prefix.
constexpr char kAppStoreLinkPrefix[] = "http://itunes.apple.com/";

// The invitation composer's page: the invite path over HTTPS on the web application's host.
std::string InviteEmailPageAddress(const std::string& webAddress) {
    // For an http address the separator is found at index 4, so the host begins at index 7. A
    // setting without a scheme is taken whole as the host.
    const size_t scheme = webAddress.find("://");
    const std::string authority = scheme == std::string::npos ? webAddress : webAddress.substr(scheme + 3);
    return "https://" + authority + "/kelvo/friends/show-invite-email";
}

// The leading decimal integer of a page value, as the page's scripts mean it; 0 for none.
int32_t IntegerValue(const std::string& text) {
    // Parsing stops at the first character that is not part of a number, so "12 new" gives 12, and
    // an empty or non-numeric text gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Clamping comes before the narrowing cast, so a page value of 3000000000 becomes 2147483647
    // instead of wrapping to a negative count.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

std::string LowerCaseText(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path of a page's address, without its host or its query (which may carry the player's data).
std::string PagePath(const std::string& address) {
    const size_t scheme = address.find("://");
    // The search starts after the scheme separator, so its two slashes are not mistaken for the
    // start of the path. An address without a scheme is treated as a path from index 0.
    const size_t start = scheme == std::string::npos ? 0 : address.find('/', scheme + 3);
    if (start == std::string::npos) {
        return "/";
    }
    // Without a query or fragment, find_first_of gives npos and the length stays far beyond the
    // text, so substr runs to the end. A path of /kelvo/info/?id=5 is cut to /kelvo/info/.
    return address.substr(start, address.find_first_of("?#", start) - start);
}

// Maps the transition number carried in m_transition to a slide direction. Any number outside 1 to
// 4, including the 0 that the tabs set, gives null, which addSlide takes as no slide.
const char* SlideSubtype(int32_t transition) {
    switch (transition) {
    case 1:
        return "fromRight";
    case 2:
        return "fromLeft";
    case 3:
        return "fromTop";
    case 4:
        return "fromBottom";
    default:
        return nullptr;
    }
}

} // namespace

// Callers append paths that begin with a slash, so the setting has to end at the host, without a
// trailing slash.
template <class Build> std::string KelvoMainController<Build>::webAddress() {
    return KelvoBundleSetting(kKelvoWebAddressSetting, kKelvoDefaultWebAddress);
}

// Only stores the address; gotoUrlAddress does the loading. Callers therefore set the address
// first and call gotoUrlAddress after it, as the footer tabs do. The lock guards the string
// because it is shared by the whole class and not held per controller.
template <class Build> void KelvoMainController<Build>::setPendingPageAddress(const std::string& address) {
    std::lock_guard<std::mutex> hold(s_addressLock);
    s_pendingPageAddress = address;
}

// The frame follows the orientation at the moment of creation. The page comes back with no
// delegate and no request: the caller sets the delegate first and then loads, so that the load's
// callbacks reach the controller.
template <class Build> std::shared_ptr<platform::ui::UIWebView> KelvoMainController<Build>::makePage() const {
    auto page = std::make_shared<platform::ui::UIWebView>();
    page->initWithFrame(KelvoLayout::For(Build::kIsPad, m_isPortrait).webView);
    page->setBackgroundColor(kKelvoPageBackground);
    return page;
}

// Opens the pending address in a new web view. With clearStack the old stack and its titles are
// dropped, as for a tab; without it the current page stays below and its title is kept for the way
// back.
template <class Build> void KelvoMainController<Build>::gotoUrlAddress(bool clearStack) {
    KelvoViews& v = m_views;
    if (!v.content) {
        return;
    }
    m_noBackground = false;
    // The spinner restarts hidden: it keeps turning until a page asks for it.
    v.activityIndicator->stopAnimating();
    v.activityIndicator->setHidden(true);
    v.activityIndicator->startAnimating();
    if (m_popups) {
        m_popups->hideForPageLoad();
    }
    // Stays set until a page finishes; the popups read it through their host as the sign that a
    // page is loading.
    m_browserHaveActivity = true;
    if (!v.webViews.empty()) {
        // A covered page must not report to the controller any more, or its late callbacks would
        // be taken for those of the new top page. goBack sets the delegate again.
        v.webViews.back()->setDelegate(nullptr);
        m_webPagesTitles.push_back(v.webViews.back()->stringByEvaluatingJavaScriptFromString("document.title"));
    }
    auto page = makePage();
    page->setDelegate(this);
    page->loadRequest(pendingPageAddress());
    if (clearStack && !v.webViews.empty()) {
        platform::ui::UIWebView& top = *v.webViews.back();
        top.setDelegate(nullptr);
        top.stopLoading();
        top.removeFromSuperview();
        v.webViews.clear();
        // This also drops the title pushed a few lines above, so a fresh stack starts with one
        // page and no titles, and the back button stays hidden.
        m_webPagesTitles.clear();
    }
    v.webViews.push_back(page);
    // Removing and adding again makes the blank view the last subview, so it lies over everything
    // else while the page loads.
    v.blankView->removeFromSuperview();
    view()->addSubview(v.blankView);
}

template <class Build> void KelvoMainController<Build>::goBack() {
    KelvoViews& v = m_views;
    // A removal count asked for by the page being left must not be applied to the next page that
    // finishes.
    m_pagesToRemove = 0;
    m_noBackground = false;
    m_isStillConnected = true;
    // Back while a popup shows only closes the popup.
    if (m_popups && m_popups->closeQuickly()) {
        return;
    }
    const std::size_t pages = v.webViews.size();
    // Going back needs both a page below and its title; on the bottom page the call does nothing.
    if (pages < 2 || m_webPagesTitles.empty()) {
        return;
    }
    v.activityIndicator->stopAnimating();
    // Transition 2 slides the page below in from the left. It is put back to 1 further down, so
    // the next forward page comes from the right again.
    m_transition = 2;
    // This copy keeps the page alive after it is popped from the stack, since the reference below
    // may point at it.
    const std::shared_ptr<platform::ui::UIWebView> top = v.webViews.back();
    top->stopLoading();
    top->setDelegate(nullptr);
    // What is on screen is the blank view if the top page was still loading, otherwise the page
    // itself. Whichever it is gets replaced in its own parent.
    platform::app::UIView& away =
        v.blankView->superview() != nullptr ? static_cast<platform::app::UIView&>(*v.blankView) : *top;
    // The parent has to be read before the view is removed, because the page below is added to
    // that same parent.
    platform::app::UIView* parent = away.superview();
    away.removeFromSuperview();
    const std::shared_ptr<platform::ui::UIWebView> below = v.webViews[pages - 2];
    below->setDelegate(this);
    v.webViews.pop_back();
    if (parent != nullptr) {
        parent->addSubview(below);
        addSlide(*parent);
    }
    m_transition = 1;
    // The last title belongs to the page now shown, and the one before it names the page the back
    // button leads to. With titles Home and Friends, the heading becomes Friends, the back caption
    // Home, and only Home is left in the list.
    v.title->setText(m_webPagesTitles.back());
    showBackButton(m_webPagesTitles.size() >= 2 ? &m_webPagesTitles[m_webPagesTitles.size() - 2] : nullptr);
    removePageButtons(true);
    // The page below is not loaded again, so no finish callback will ask it for its button; it is
    // asked here.
    showPageButton(below->stringByEvaluatingJavaScriptFromString("sButton"));
    m_webPagesTitles.pop_back();
}

template <class Build> void KelvoMainController<Build>::reloadCurrentWebView() {
    if (!m_views.webViews.empty()) {
        m_views.webViews.back()->reload();
    }
}

// Posts the reload to the main run loop instead of touching the web view on the caller's thread.
// The controller is looked up when the task runs. Without a main run loop nothing happens.
template <class Build> void KelvoMainController<Build>::reloadPage() {
    if (platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop()) {
        main->perform([] { sharedSingleton().reloadCurrentWebView(); });
    }
}

// Decides what happens to each address a page is about to load. True lets the load go on in the
// same web view; false cancels it because the controller has acted on it. The order matters: the
// controller's own load is let through before signals are looked for, markers are read before any
// page is pushed, and only an address that is no signal can become a new page.
template <class Build>
bool KelvoMainController<Build>::webViewShouldStartLoadWithRequest(platform::ui::UIWebView&,
                                                                   const platform::net::NSURLRequest& request,
                                                                   platform::ui::UIWebViewNavigationType type) {
    KelvoViews& v = m_views;
    m_noBackground = false;
    restartConnectionTimer();
    if (m_popups) {
        m_popups->hideForPageLoad();
    }
    m_browserHaveActivity = true;
    const std::string& address = request.url;
    if constexpr (!Build::kIsPad) {
        // The query may carry the login: only scheme, host and path are logged.
        bkf::DebugPrintf("\nshould start load with url:%s", KelvoLoggableAddress(address).c_str());
    }
    if (address.empty()) {
        return false;
    }
    if (!m_ownPageLoad.empty() && address == m_ownPageLoad) {
        // The controller's own load of a page under a signal's path goes on as a page.
        m_ownPageLoad.clear();
        return true;
    }
    const KelvoAddressMarkers markers = KelvoReadMarkers(address);
    if (markers.transition) {
        m_transition = *markers.transition;
    }
    // A marker that is absent leaves the earlier value in place, so a redirect without markers
    // keeps the count until the page finishes or the user goes back.
    if (markers.pagesToRemove) {
        m_pagesToRemove = *markers.pagesToRemove;
    }
    m_noBackground = m_noBackground || markers.noBackground;

    const bool linkClicked = type == platform::ui::UIWebViewNavigationType::LinkClicked;
    const KelvoSignal signal = KelvoClassifySignal(address, KelvoServiceDomain(webAddress()), linkClicked);
    if (signal == KelvoSignal::Logout) {
        // The logout page itself goes on like any other address.
        forgetStayLoggedIn();
    } else if (signal != KelvoSignal::None) {
        return actOnSignal(signal, address);
    }
    // Once a page has loaded successfully, this marks the connection as unconfirmed until the
    // finish callback sets it again. Before the first success it stays true.
    m_isStillConnected = !m_connectionWasOk;
    if (v.activityIndicator) {
        v.activityIndicator->stopAnimating();
        v.activityIndicator->setHidden(true);
        v.activityIndicator->startAnimating();
    }
    if (!linkClicked) {
        // A store link the page sends itself to also opens in the system's store.
        if (address.rfind(kAppStoreLinkPrefix, 0) == 0) {
            if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
                application->openURL(address);
            }
        }
        // Redirects, form posts and the controller's own loads stay in the same page.
        return true;
    }
    // The clicked link opens in a page of its own and the load here is cancelled, so the current
    // page keeps its content for when the user comes back.
    pushLink(address);
    return false;
}

// Runs the native action behind a signal address. The result is false in every case, so the page
// that sent the signal stays where it is.
template <class Build> bool KelvoMainController<Build>::actOnSignal(KelvoSignal signal, const std::string&) {
    switch (signal) {
    case KelvoSignal::Upload:
        uploadSaveFile(m_saveFileName);
        break;
    case KelvoSignal::Download:
        downloadSaveFile(m_saveFileName);
        break;
    case KelvoSignal::InviteEmail:
        sendMail(true, "1", InviteEmailPageAddress(webAddress()));
        m_isStillConnected = true;
        break;
    case KelvoSignal::EmailSearch:
        sendMails();
        m_isStillConnected = true;
        break;
    case KelvoSignal::FacebookSearch:
        getFacebookFriends();
        m_isStillConnected = true;
        break;
    case KelvoSignal::FacebookLogin:
        facebookLogin(true);
        break;
    case KelvoSignal::FacebookLogout:
        facebookLogin(false);
        break;
    case KelvoSignal::FacebookInvite:
        if (const std::string invite = topPageVariable("strFacebookInvite"); !invite.empty()) {
            setFaceBookStatus(invite);
        }
        break;
    case KelvoSignal::ChoosePhoto:
    case KelvoSignal::UseCamera: {
        // The chooser's view joins the controller's while its picker is up.
        KelvoAvatarChooser<Build>& chooser = avatarViewController();
        chooser.setMakePhoto(signal == KelvoSignal::UseCamera);
        const std::shared_ptr<platform::app::UIView>& chooserView = chooser.view();
        if (view() != nullptr && chooserView != nullptr) {
            view()->addSubview(chooserView);
        }
        // The chooser's view is added before the picker starts and is taken off again if the
        // picker cannot start, so that no empty chooser is left over the page.
        if (!chooser.startPhotoLibraryPiker(view().get(), chooser.makePhoto()) && chooserView != nullptr) {
            chooserView->removeFromSuperview();
        }
        break;
    }
    default:
        // Nothing will load for this signal, so no finish callback would clear the flag.
        m_browserHaveActivity = false;
        break;
    }
    return false;
}

// Reads the stored login and saves the same name and password again with the stay-logged-in flag
// off, so the login is kept but no longer marked for automatic use.
template <class Build> void KelvoMainController<Build>::forgetStayLoggedIn() {
    char name[KelvoBridge::kLoginFieldBytes] = {};
    char password[KelvoBridge::kLoginFieldBytes] = {};
    ReadUserInfo(name, sizeof(name), password, sizeof(password));
    // strnlen stops at the end of the buffer even if a stored field fills it without a terminator.
    m_userName.assign(name, strnlen(name, sizeof(name)));
    m_password.assign(password, strnlen(password, sizeof(password)));
    std::fill(std::begin(password), std::end(password), '\0');
    SaveUserInfo(false, m_userName.c_str(), m_password.c_str());
}

// Puts a clicked link on top of the stack. The old top loses its delegate, stops loading and
// leaves its title in the list, which keeps one title for each covered page.
template <class Build> void KelvoMainController<Build>::pushLink(const std::string& address) {
    KelvoViews& v = m_views;
    if (!v.webViews.empty()) {
        platform::ui::UIWebView& top = *v.webViews.back();
        top.setDelegate(nullptr);
        top.stopLoading();
        m_webPagesTitles.push_back(top.stringByEvaluatingJavaScriptFromString("document.title"));
    }
    auto page = makePage();
    page->setDelegate(this);
    page->loadRequest(address);
    v.webViews.push_back(page);
    if constexpr (!Build::kIsPad) {
        v.blankView->removeFromSuperview();
        view()->addSubview(v.blankView);
    }
}

// Swaps the view on screen for the blank one as a load begins. With one page on the stack that
// view is the page itself; with more it is the page right below the new top.
template <class Build> void KelvoMainController<Build>::webViewDidStartLoad(platform::ui::UIWebView& page) {
    KelvoViews& v = m_views;
    if constexpr (!Build::kIsPad) {
        bkf::DebugPrintf("\nweb view did start load");
    }
    // The home tab adds the close button before its load starts and sets this flag, so the button
    // survives one start. The flag is then cleared and the next load removes the button.
    removePageButtons(!m_showCloseButton);
    m_showCloseButton = false;
    const std::size_t pages = v.webViews.size();
    platform::ui::UIWebView* covered = &page;
    if (pages < 2) {
        v.activityIndicator->startAnimating();
    } else {
        covered = v.webViews[pages - 2].get();
    }
    if constexpr (Build::kIsPad) {
        // The button and label were added by readFinishedPage when the search-friends page listed
        // missing friends; they go when that page is covered or loads again.
        if (covered->address().rfind(webAddress() + kSearchFriendsPath, 0) == 0 &&
            IntegerValue(covered->stringByEvaluatingJavaScriptFromString("iIdsNo")) > 0) {
            v.facebookFriendsButton->removeFromSuperview();
            v.facebookFriendsLabel->removeFromSuperview();
        }
    }
    platform::app::UIView* parent = covered->superview();
    // With the no-background marker the covered page stays visible until the new one has finished.
    if (!m_noBackground && parent != nullptr) {
        covered->removeFromSuperview();
        parent->addSubview(v.blankView);
    }
    // The first page of a stack has nothing to slide over, and transition 0 asks for no slide.
    if (pages > 1 && m_transition != 0 && parent != nullptr) {
        addSlide(*parent);
    }
    // A transition holds for one load only; 1, from the right, is the default for the next.
    m_transition = 1;
    // Added again last, so the spinner is drawn above the blank view.
    v.activityIndicator->removeFromSuperview();
    view()->addSubview(v.activityIndicator);
}

template <class Build> void KelvoMainController<Build>::webViewDidFinishLoad(platform::ui::UIWebView& page) {
    KelvoViews& v = m_views;
    // A run's log follows the pages the feature shows.
    bkf::Printf("[social] page %s", PagePath(page.address()).c_str());
    if constexpr (!Build::kIsPad) {
        bkf::DebugPrintf("\ndid finish load");
    }
    v.activityIndicator->stopAnimating();
    m_connectionWasOk = true;
    m_isStillConnected = true;
    v.title->setText(page.stringByEvaluatingJavaScriptFromString("document.title"));
    v.blankView->removeFromSuperview();
    // shared_from_this shares ownership with the stack's pointer, so the page must be held by a
    // shared_ptr, as makePage creates it.
    v.content->addSubview(std::static_pointer_cast<platform::ui::UIWebView>(page.shared_from_this()));

    // The pages right below the top one go, with as many titles from the end of the list.
    if (!m_webPagesTitles.empty()) {
        const long pages = static_cast<long>(v.webViews.size());
        const long titles = static_cast<long>(m_webPagesTitles.size());
        // With 4 pages, 3 titles and a count of 2, pages 2 and 1 and titles 2 and 1 go, leaving
        // the bottom page, the top page and one title. Erasing downwards keeps the lower indexes
        // valid. The signed indexes fall below zero when the count is too large, and the checks
        // then skip the erase; the top page is never removed.
        for (long i = 0; i < m_pagesToRemove; ++i) {
            if (pages - 2 - i >= 0) {
                v.webViews.erase(v.webViews.begin() + (pages - 2 - i));
            }
            if (titles - 1 - i >= 0) {
                m_webPagesTitles.erase(m_webPagesTitles.begin() + (titles - 1 - i));
            }
        }
    }
    // Runs after the trimming, so the caption names the page that going back will really show.
    showBackButton(m_webPagesTitles.empty() ? nullptr : &m_webPagesTitles.back());
    showPageButton(page.stringByEvaluatingJavaScriptFromString("sButton"));
    readFinishedPage(page);
    m_noBackground = false;
    m_pagesToRemove = 0;
    m_browserHaveActivity = false;
}

template <class Build>
void KelvoMainController<Build>::webViewDidFailLoadWithError(platform::ui::UIWebView&,
                                                             const platform::app::NSError& error) {
    // The spinner and the loading background stay until the connection checks act.
    bkf::DebugPrintf("Error:%s", error.description.c_str());
}

// Passes on what the finished page declares. Each variable is read by evaluating its name as a
// script, and an empty text or a 0 is taken as nothing to report.
template <class Build> void KelvoMainController<Build>::readFinishedPage(platform::ui::UIWebView& page) {
    const auto value = [&page](const char* name) { return page.stringByEvaluatingJavaScriptFromString(name); };
    // The search-friends page lists the Facebook friends the service did not find.
    const int32_t notFound = IntegerValue(value("iIdsNo"));
    if (page.address().find(webAddress() + kSearchFriendsPath) != std::string::npos && notFound >= 1) {
        if constexpr (Build::kIsPad) {
            m_views.content->addSubview(m_views.facebookFriendsButton);
            m_views.content->addSubview(m_views.facebookFriendsLabel);
        }
        // The list is replaced, not extended, each time the page finishes. A reported count of
        // 7000 reads entries 0 to 4999.
        m_idsFromFBFriends.clear();
        // The count comes from the page: bounded by the most friends a Facebook account can have.
        if (notFound > kMostFacebookFriends) {
            bkf::DebugPrintf("search-friends page lists %d ids; %d are read", notFound, kMostFacebookFriends);
        }
        for (int32_t i = 0; i < std::min(notFound, kMostFacebookFriends); ++i) {
            m_idsFromFBFriends.push_back(value(("aNotFoundIds[" + std::to_string(i) + "]").c_str()));
        }
    }
    const std::string userUid = value("sUserUid");
    if (!userUid.empty() && m_mustUploadTrophies) {
        Bridge& bridge = this->bridge();
        bridge.SetUserUid(userUid.c_str());
        bridge.SetUserId(value("iUserId").c_str());
        // The release store comes after both ids are set, so a thread that sees the flag with an
        // acquire load also sees the ids. The request is made once, as m_mustUploadTrophies is
        // cleared.
        bridge.uploadTrophiesPending.store(1, std::memory_order_release);
        m_mustUploadTrophies = false;
    }
    const std::string password = value("strPassword");
    // A page declares a password only with a login to remember, so an empty one leaves the stored
    // login untouched.
    if (!password.empty()) {
        m_password = password;
        m_userName = value("strUserName");
        m_autologin = IntegerValue(value("blnRememberMe")) == 1;
        SaveUserInfo(m_autologin, m_userName.c_str(), m_password.c_str());
    }
    const struct {
        int tab;
        // The tab numbers follow the footer's order: 1 inbox, 2 friends, 3 games. Home has no
        // count. A variable the page lacks is drawn as 0.
        const char* variable;
    } counts[] = {{1, "iInboxMessages"}, {3, "iGamesMessages"}, {2, "iFriendsMessages"}};
    for (const auto& count : counts) {
        m_views.badge[count.tab]->drawWithCount(IntegerValue(value(count.variable)));
    }
    if (const std::string message = value("strFacebookMessage"); !message.empty()) {
        setFaceBookStatus(message);
    }
    // An invitation to play was sent from the action sheet: the game takes the request and the
    // feature closes, once this page's callbacks are over.
    if (value("bHasSentInvitation") == "1" && m_interactViewController) {
        KelvoRecordPlayRequest(kKelvoPlayRequestFromSocialViews, m_interactViewController->settings().userNameString);
        if (!platform::app::NSRunLoop::currentRunLoop().perform([] { sharedSingleton().quitKELVO(); })) {
            bkf::DebugPrintf("[social] no run loop: the feature stays open after an invitation");
        }
    }
}

// The close button is handled apart from the others because the home tab needs it to stay through
// the start of its load.
template <class Build> void KelvoMainController<Build>::removePageButtons(bool closeButtonToo) {
    KelvoViews& v = m_views;
    for (platform::app::UIView* button : {static_cast<platform::app::UIView*>(v.editButton.get()),
                                          static_cast<platform::app::UIView*>(v.editLabel.get()),
                                          static_cast<platform::app::UIView*>(v.addFriendsButton.get()),
                                          static_cast<platform::app::UIView*>(v.newMessageButton.get()),
                                          static_cast<platform::app::UIView*>(v.interactFriendButton.get()),
                                          static_cast<platform::app::UIView*>(v.recommendGameButton.get()),
                                          static_cast<platform::app::UIView*>(v.infoButton.get())}) {
        button->removeFromSuperview();
    }
    if (closeButtonToo) {
        v.closeButton->removeFromSuperview();
    }
}

// Adds the views that belong to the name a page gives in sButton, ignoring case. It removes
// nothing, so the earlier buttons must be gone already: goBack removes them just before, and a
// load does so when it starts. An unknown or empty name shows no button.
template <class Build> void KelvoMainController<Build>::showPageButton(const std::string& button) {
    KelvoViews& v = m_views;
    using Views = std::initializer_list<std::shared_ptr<platform::app::UIView>>;
    const std::string wanted = LowerCaseText(button);
    const struct {
        const char* name;
        Views views;
    } rules[] = {
        {"edit-account", Views{v.editButton, v.editLabel}},   {"add-friend", Views{v.addFriendsButton}},
        {"send-message", Views{v.newMessageButton}},          {"interact-friend", Views{v.interactFriendButton}},
        {"close-window", Views{v.closeButton, v.infoButton}}, {"login", Views{v.closeButton}},
        {"recommend-game", Views{v.recommendGameButton}},
    };
    for (const auto& rule : rules) {
        // The names in the table have to be in lower case, since they are compared with the
        // lowered text.
        if (wanted == rule.name) {
            for (const auto& shown : rule.views) {
                v.content->addSubview(shown);
            }
            return;
        }
    }
}

template <class Build> void KelvoMainController<Build>::addSlide(platform::app::UIView& parent) const {
    if (const char* subtype = SlideSubtype(m_transition)) {
        parent.addLayerTransition({"push", subtype, kSlideSeconds, "", ""});
    }
}

// A null caption means there is no page to go back to: label and button are hidden and the button
// is disabled, while the old caption text stays in the hidden label.
template <class Build> void KelvoMainController<Build>::showBackButton(const std::string* caption) {
    KelvoViews& v = m_views;
    if (caption != nullptr) {
        v.backLabel->setText(*caption);
    }
    v.backLabel->setHidden(caption == nullptr);
    v.backButton->setHidden(caption == nullptr);
    v.backButton->setEnabled(caption != nullptr);
}

// The page operations of both builds (the rest of the class is instantiated with the controller).
template std::string KelvoMainController<KelvoPhoneBuild>::webAddress();
// The template bodies are in this source file, so other sources can link to them only through
// these lines. A new page method called from elsewhere needs one line for each build.
template void KelvoMainController<KelvoPhoneBuild>::setPendingPageAddress(const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::gotoUrlAddress(bool);
template void KelvoMainController<KelvoPhoneBuild>::goBack();
template void KelvoMainController<KelvoPhoneBuild>::reloadCurrentWebView();
template void KelvoMainController<KelvoPhoneBuild>::reloadPage();
template void KelvoMainController<KelvoPhoneBuild>::webViewDidStartLoad(platform::ui::UIWebView&);
template void KelvoMainController<KelvoPhoneBuild>::webViewDidFinishLoad(platform::ui::UIWebView&);
template void KelvoMainController<KelvoPhoneBuild>::webViewDidFailLoadWithError(platform::ui::UIWebView&,
                                                                                const platform::app::NSError&);
template std::shared_ptr<platform::ui::UIWebView> KelvoMainController<KelvoPhoneBuild>::makePage() const;
template void KelvoMainController<KelvoPhoneBuild>::removePageButtons(bool);
template void KelvoMainController<KelvoPhoneBuild>::showPageButton(const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::addSlide(platform::app::UIView&) const;
template void KelvoMainController<KelvoPhoneBuild>::showBackButton(const std::string*);
template void KelvoMainController<KelvoPhoneBuild>::readFinishedPage(platform::ui::UIWebView&);
template bool KelvoMainController<KelvoPhoneBuild>::webViewShouldStartLoadWithRequest(
    platform::ui::UIWebView&, const platform::net::NSURLRequest&, platform::ui::UIWebViewNavigationType);
template bool KelvoMainController<KelvoPhoneBuild>::actOnSignal(KelvoSignal, const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::forgetStayLoggedIn();
template void KelvoMainController<KelvoPhoneBuild>::pushLink(const std::string&);
template std::string KelvoMainController<KelvoPadBuild>::webAddress();
template void KelvoMainController<KelvoPadBuild>::setPendingPageAddress(const std::string&);
template void KelvoMainController<KelvoPadBuild>::gotoUrlAddress(bool);
template void KelvoMainController<KelvoPadBuild>::goBack();
template void KelvoMainController<KelvoPadBuild>::reloadCurrentWebView();
template void KelvoMainController<KelvoPadBuild>::reloadPage();
template void KelvoMainController<KelvoPadBuild>::webViewDidStartLoad(platform::ui::UIWebView&);
template void KelvoMainController<KelvoPadBuild>::webViewDidFinishLoad(platform::ui::UIWebView&);
template void KelvoMainController<KelvoPadBuild>::webViewDidFailLoadWithError(platform::ui::UIWebView&,
                                                                              const platform::app::NSError&);
template std::shared_ptr<platform::ui::UIWebView> KelvoMainController<KelvoPadBuild>::makePage() const;
template void KelvoMainController<KelvoPadBuild>::removePageButtons(bool);
template void KelvoMainController<KelvoPadBuild>::showPageButton(const std::string&);
template void KelvoMainController<KelvoPadBuild>::addSlide(platform::app::UIView&) const;
template void KelvoMainController<KelvoPadBuild>::showBackButton(const std::string*);
template void KelvoMainController<KelvoPadBuild>::readFinishedPage(platform::ui::UIWebView&);
template bool KelvoMainController<KelvoPadBuild>::webViewShouldStartLoadWithRequest(
    platform::ui::UIWebView&, const platform::net::NSURLRequest&, platform::ui::UIWebViewNavigationType);
template bool KelvoMainController<KelvoPadBuild>::actOnSignal(KelvoSignal, const std::string&);
template void KelvoMainController<KelvoPadBuild>::forgetStayLoggedIn();
template void KelvoMainController<KelvoPadBuild>::pushLink(const std::string&);

/*
 * Puts a native frame around a stack of web pages: a header, a page area and a footer with four
 * tabs. A start launches the bridge's service thread, reads the stored login, builds the views and
 * composes the address of the first page, which it then loads. The views live in m_views, which is
 * replaced as a whole on each start, so pointers into it go stale at the next one. The pending
 * address is shared under a lock, and the service thread reaches back through callbacks handed to
 * the bridge. Order matters: login and token before the query, the query before the load, and the
 * views before they are laid out for an orientation.
 */
#include "social/KelvoMainController.h"

#include "social/KelvoActionSheet.h"
#include "social/KelvoFacebookSession.h"
#include "social/KelvoMailComposer.h"
#include "social/KelvoMessageComposer.h"
#include "social/KelvoResources.h"
#include "social/KelvoTexts.h"
#include "social/KelvoTouchView.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSLocale.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/device/DeviceSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

using platform::app::CGPoint;
using platform::app::CGRect;
using platform::app::UIColor;
using platform::ui::UIFont;
using platform::ui::UILabel;
using platform::ui::UITextAlignment;

// Content for the hidden web view, which is made on the first start and reused by later ones.
constexpr char kFakePage[] = "<html><body>Fake</body></html>";

// The clear background lets the header and footer pictures drawn beneath the text show through.
std::shared_ptr<UILabel> MakeLabel(const CGRect& frame, const std::string& text, float fontSize,
                                   const UIColor& colour) {
    auto label = std::make_shared<UILabel>();
    label->initWithFrame(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(text);
    label->setFont(UIFont::boldSystemFontOfSize(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(UITextAlignment::Center);
    return label;
}

// Keeps the size of the frame and replaces its origin, so the x and y passed in do not matter. An
// 80 by 50 frame centred on (160, 455) gets the origin (120, 430).
CGRect Centred(CGRect frame, CGPoint centre) {
    frame.x = centre.x - frame.width / 2.0f;
    frame.y = centre.y - frame.height / 2.0f;
    return frame;
}

} // namespace

// As static members of a template, this index, the lock and the address below exist once per build
// type, not once for both.
template <class Build> std::atomic<int32_t> KelvoMainController<Build>::s_language{0};
// Guards s_pendingPageAddress. It is not recursive, so a method that takes it must not be called
// by code already holding it.
template <class Build> std::mutex KelvoMainController<Build>::s_addressLock;
template <class Build> std::string KelvoMainController<Build>::s_pendingPageAddress;

template <class Build> KelvoMainController<Build>& KelvoMainController<Build>::sharedSingleton() {
    // Made once, on first use, whichever thread asks first; never freed before the process ends.
    static KelvoMainController instance;
    return instance;
}

// A std::thread destroyed while still joinable ends the process through std::terminate, so the
// loop is stopped and joined before the members go.
template <class Build> KelvoMainController<Build>::~KelvoMainController() {
    stopKelvoManager();
}

// Returns a copy taken under the lock, so the caller can use it while another thread sets a new
// address.
template <class Build> std::string KelvoMainController<Build>::pendingPageAddress() {
    std::lock_guard<std::mutex> hold(s_addressLock);
    return s_pendingPageAddress;
}

// The root starts with the portrait frame whatever the device's orientation. On the iPad the first
// rotation callback turns it, and start lays out its contents.
template <class Build> void KelvoMainController<Build>::loadView() {
    auto root = std::make_shared<KelvoTouchView>([this] { viewTouched(); });
    root->initWithFrame(KelvoLayout::For(Build::kIsPad, true).root);
    setView(root);
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarHidden(true, false);
    }
    // Makes the next rotation callback transform the root view instead of laying out the tree. The
    // phone leaves the flag false, so its callbacks go straight to updateOrientation.
    if constexpr (Build::kIsPad) {
        m_firstRotation = true;
    }
}

// Can run again after an earlier start: the service thread, timer and view tree of that start are
// each replaced, while the root view and the hidden page are reused. Both startKELVO forms end
// here, the phone one with orientation 1.
template <class Build>
void KelvoMainController<Build>::start(int32_t language, platform::app::UIView* parent,
                                       platform::app::UIApplication* application, const std::string& token,
                                       int32_t orientation, bool createAccount, bool addFriends) {
    // Orientations 1 and 2 count as portrait, and any other value as landscape.
    if constexpr (Build::kIsPad) {
        m_deviceOrientation = orientation;
        m_isPortrait = orientation == 1 || orientation == 2;
        if (application != nullptr) {
            application->setStatusBarOrientation(orientation);
        }
    }
    // An index outside 0 to kKelvoLanguages - 1 falls back to 0, so -1 and kKelvoLanguages both
    // select the first language. The text lookups below rely on this range.
    s_language.store(language >= 0 && language < kKelvoLanguages ? language : 0, std::memory_order_release);
    m_isInKelvo.store(true, std::memory_order_release);
    m_mustUploadTrophies = true;
    startKelvoManager();

    if (parent != nullptr) {
        parent->addSubview(view());
    } else {
        // Called for its effect: asking for the view makes the controller load it, and the steps
        // below add subviews to that root even when no parent was given.
        view();
    }
    m_deviceToken = token;
    m_application = application;

    if (!m_fakeWebView) {
        m_fakeWebView = std::make_shared<platform::ui::UIWebView>();
        m_fakeWebView->setHidden(true);
        m_fakeWebView->loadHTMLString(kFakePage);
    }

    m_connectionWasOk = false;
    // The old timer repeats, so dropping the pointer without invalidating it could leave two
    // watchdogs firing side by side.
    if (m_kelvoTimer) {
        m_kelvoTimer->invalidate();
    }
    // The start-up watchdog: closes the views when no page and no tab came by its first firing.
    m_kelvoTimer = platform::app::NSTimer::scheduledTimer(
        kConnectionCheckSeconds, true, [this](platform::app::NSTimer&) { showHTTPErrorConnection(); });

    if (application != nullptr) {
        m_orientationBefore = application->statusBarOrientation();
        if constexpr (!Build::kIsPad) {
            application->setStatusBarOrientation(1);
        }
    }

    // Has to come before fillStartQuery, which copies the name, password and autologin flag into
    // the query.
    readStoredLogin();

    const KelvoLayout& layout = KelvoLayout::For(Build::kIsPad, m_isPortrait);
    // The iPad tree is built from the portrait layout even for a landscape start;
    // updateOrientation near the end moves it to the real one.
    buildViewTree(Build::kIsPad ? KelvoLayout::PadPortrait() : layout);

    // Account creation wins when both flags are set. DATA_DATA is a placeholder that
    // fillStartQuery replaces before the address is loaded.
    const char* path = createAccount ? "/kelvo/account/creation/?data=DATA_DATA&enc=2"
                       : addFriends  ? "/kelvo/friends/add-friends/?data=DATA_DATA&enc=2"
                                     : "/kelvo/?data=DATA_DATA&enc=2";
    {
        // The inner scope releases the lock before fillStartQuery takes the same mutex; holding it
        // across that call would deadlock.
        std::lock_guard<std::mutex> hold(s_addressLock);
        s_pendingPageAddress = webAddress() + path;
    }
    fillStartQuery();
    auto firstPage = makePage();
    m_views.content->addSubview(firstPage);
    // Set before the request goes out, so the callbacks of this first load reach the controller.
    firstPage->setDelegate(this);
    firstPage->loadRequest(pendingPageAddress());
    // Titles are kept for the pages below the top one, so a stack of a single page has none.
    m_webPagesTitles.clear();
    m_views.webViews.assign(1, firstPage);

    // The blank view and the spinner are made after buildViewTree because that call resets m_views
    // and would drop them.
    m_views.blankView = makeImageView("background_loading.png");
    m_views.blankView->initWithFrame(Build::kIsPad ? CGRect{0, 44, 1024, 1024} : layout.webView);
    m_transition = 1;
    m_views.activityIndicator = std::make_shared<platform::app::UIActivityIndicatorView>(0);
    m_views.activityIndicator->initWithFrame(layout.spinner);
    view()->addSubview(m_views.activityIndicator);

    if constexpr (Build::kIsPad) {
        if (m_deviceOrientation == 3 || m_deviceOrientation == 4) {
            m_isPortrait = false;
        }
        // Needs the blank view, the spinner and the page stack in place, since updateOrientation
        // uses them without a null check.
        updateOrientation(m_isPortrait);
    }
    // Must follow buildViewTree, which creates the tab views and sets the current tab back to
    // home.
    if (addFriends) {
        selectFriendsTab();
    }
    startPopupMessages();
}

// Replaces any running service thread with a new one. The callbacks are installed before the
// thread starts, so the loop has them from its first pass. The thread holds a plain pointer to the
// bridge, which therefore has to live until stopKelvoManager has joined it.
template <class Build> void KelvoMainController<Build>::startKelvoManager() {
    Bridge* bridge = Bridge::Instance();
    if (bridge == nullptr) {
        bridge = &Bridge::Obtain();
    }
    // The previous start's loop must have ended before the stop flag is cleared, or two loops would
    // run at once.
    stopKelvoManager();
    // The bridge's alerts and page reloads are posted to the main run loop from its service thread;
    // the chooser's picture is made into PNG bytes there.
    bridge->SetControllerRequests([](const std::string& text) { startAlert(text.c_str()); }, [] { reloadPage(); },
                                  [] {
                                      KelvoAvatarChooser<Build>::UIImageToPNGBuffer(
                                          sharedSingleton().avatarViewController().myImage().get());
                                  });
    // Stopping the previous loop raised this request; it is cleared before the new thread exists,
    // so the new loop does not see the old request.
    bridge->stopRequested.store(0, std::memory_order_release);
    // Assigning to a std::thread that is still joinable terminates the process, which is another
    // reason for the stop above.
    m_manager = std::thread([bridge] { bridge->ServiceLoop(); });
}

// Does nothing when no thread was started or it was already joined, so start, teardown and the
// destructor can all call it. The join blocks the caller until the loop returns, so it must not be
// called from the service thread, which would be waiting for itself.
template <class Build> void KelvoMainController<Build>::stopKelvoManager() {
    if (m_manager.joinable()) {
        bridge().RequestStop();
        m_manager.join();
        bkf::Printf("[social] service loop ended");
    }
}

// Clears the old login first, so a failed read leaves both texts empty and autologin off instead
// of keeping the values of an earlier start.
template <class Build> void KelvoMainController<Build>::readStoredLogin() {
    m_password.clear();
    m_userName.clear();
    m_autologin = false;
    char name[KelvoBridge::kLoginFieldBytes] = {};
    char password[KelvoBridge::kLoginFieldBytes] = {};
    if (ReadUserInfo(name, sizeof(name), password, sizeof(password))) {
        // strnlen stops at the end of the array, so a name that fills the buffer without a
        // terminator is not read past its end.
        m_userName.assign(name, strnlen(name, sizeof(name)));
        m_password.assign(password, strnlen(password, sizeof(password)));
    }
    std::memset(password, 0, sizeof(password));
    // The password alone decides: a stored name with an empty password does not log in by itself.
    m_autologin = !m_password.empty();
}

template <class Build>
std::shared_ptr<platform::ui::UIImageView> KelvoMainController<Build>::makeImageView(const char* name) const {
    return std::make_shared<platform::ui::UIImageView>(loadImageFromRes(name));
}

template <class Build>
std::shared_ptr<platform::app::UIButton>
KelvoMainController<Build>::makeButton(const char* image, const char* pressedImage, const CGRect& frame) const {
    auto button = std::make_shared<platform::app::UIButton>();
    button->initWithFrame(frame);
    button->setImage(loadImageFromRes(image), loadImageFromRes(pressedImage));
    return button;
}

// Starts from an empty KelvoViews, so the page stack, blank view and spinner are null or empty on
// return and the caller has to fill them. Subviews are drawn in the order they are added, which
// puts the footer above the page area.
template <class Build> void KelvoMainController<Build>::buildViewTree(const KelvoLayout& layout) {
    if (m_views.container) {
        m_views.container->removeFromSuperview();
    }
    // The spinner hangs on the root view, not in the container, so removing the container would
    // leave it on screen.
    if (m_views.activityIndicator) {
        m_views.activityIndicator->removeFromSuperview();
    }
    // Only after the old views have left their parents: a parent keeps its subviews alive, so
    // resetting first would lose the pointers needed to remove them.
    m_views = KelvoViews{};
    m_views.container = std::make_shared<platform::app::UIView>();
    m_views.container->initWithFrame(layout.container);
    m_views.container->setBackgroundColor(kKelvoPageBackground);
    view()->addSubview(m_views.container);

    m_views.content = std::make_shared<platform::app::UIView>();
    m_views.content->initWithFrame(layout.content);
    m_views.content->setBackgroundColor(kKelvoPageBackground);
    m_views.container->addSubview(m_views.content);

    buildHeader(layout);
    buildPageButtons(layout);
    buildFooter(layout);
}

// Adds views from back to front: gray bar, header picture, then title and buttons on top.
template <class Build> void KelvoMainController<Build>::buildHeader(const KelvoLayout& layout) {
    const int32_t language = currentLanguage();
    m_views.headerGrayBar = makeImageView("footer.png");
    m_views.headerGrayBar->initWithFrame(layout.header);
    m_views.content->addSubview(m_views.headerGrayBar);
    m_views.header = makeImageView("header.png");
    m_views.header->initWithFrame(layout.header);
    m_views.content->addSubview(m_views.header);

    m_views.title = MakeLabel(layout.title, KelvoText(kKelvoTextTitle, language), 18.0f, UIColor::whiteColor());
    m_views.title->setAdjustsFontSizeToFitWidth(true);
    m_views.content->addSubview(m_views.title);

    m_views.backButton = makeButton("back_button.png", "back_button_on.png", layout.backButton);
    // The first page has nothing below it to go back to, so the button starts hidden and disabled.
    m_views.backButton->setHidden(true);
    m_views.backButton->setEnabled(false);
    m_views.backButton->setTouchUpInsideAction([this] { goBack(); });
    m_views.content->addSubview(m_views.backButton);
    m_views.backLabel = MakeLabel(layout.backLabel, " Home ", 14.0f, UIColor::whiteColor());
    m_views.backLabel->setHidden(true);
    m_views.content->addSubview(m_views.backLabel);

    m_views.closeButton = makeButton("back.png", "back_on.png", layout.closeButton);
    m_views.closeButton->setTouchUpInsideAction([this] { quitKELVO(); });
    m_views.content->addSubview(m_views.closeButton);
    m_showCloseButton = true;
}

// Creates the buttons and their actions without adding them to a parent, so none of them is
// visible yet.
template <class Build> void KelvoMainController<Build>::buildPageButtons(const KelvoLayout& layout) {
    const int32_t language = currentLanguage();
    m_views.editButton = makeButton("interact.png", "interact_on.png", layout.editButton);
    m_views.editLabel = MakeLabel(layout.editLabel, KelvoText(kKelvoTextEdit, language), 14.0f, UIColor::whiteColor());
    m_views.addFriendsButton = makeButton("add.png", "add_on.png", layout.addFriendsButton);
    m_views.newMessageButton = makeButton("inbox-new_msg.png", "inbox-new_msg_on.png", layout.newMessageButton);
    m_views.infoButton = makeButton("info.png", "info_on.png", layout.infoButton);
    for (const auto& link : {m_views.editButton, m_views.addFriendsButton, m_views.infoButton}) {
        // The action holds a plain pointer to its own button. A shared pointer stored there would
        // make the button own itself and never be freed. openLink receives the button to tell the
        // three apart.
        link->setTouchUpInsideAction([this, button = link.get()] { openLink(button); });
    }
    m_views.newMessageButton->setTouchUpInsideAction([this] { sendNewMessage(); });
    m_views.recommendGameButton = makeButton("recommend.png", "recommend_on.png", layout.recommendGameButton);
    m_views.recommendGameButton->setTouchUpInsideAction([this] { recommendGame(); });
    m_views.interactFriendButton = makeButton("interact_new.png", "interact_new_on.png", layout.interactFriendButton);
    m_views.interactFriendButton->setTouchUpInsideAction([this] { friendInteract(); });
    // On the phone both pointers stay null, which is why updateOrientation checks for the button
    // before using the pair.
    if constexpr (Build::kIsPad) {
        m_views.facebookFriendsButton = makeButton("interact.png", "interact_on.png", layout.facebookFriendsButton);
        m_views.facebookFriendsLabel =
            MakeLabel(layout.facebookFriendsLabel, "FBFriends", 14.0f, UIColor::whiteColor());
    }
}

// For each tab the backdrop goes in first, then the button with its icon and badge, then the
// caption. The loop leaves the home tab looking selected, and m_currentPage is set to match.
template <class Build> void KelvoMainController<Build>::buildFooter(const KelvoLayout& layout) {
    const int32_t language = currentLanguage();
    m_views.footer = makeImageView("footer.png");
    m_views.footer->initWithFrame(layout.footer);
    m_views.container->addSubview(m_views.footer);
    for (int tab = 0; tab < 4; ++tab) {
        auto backdrop = makeImageView("unselected.png");
        backdrop->setCenter(layout.tabCentre[tab]);
        // The selected tab's backdrop is hidden. The highlight is added right after the first
        // backdrop and so lies beneath the other three, which would cover it when it moves to
        // their tabs.
        backdrop->setHidden(tab == 0);
        m_views.container->addSubview(backdrop);
        m_views.unselectedImage[tab] = backdrop;
        if (tab == 0) {
            m_views.selectedImage = makeImageView("selected.png");
            m_views.selectedImage->setCenter(layout.tabCentre[tab]);
            m_views.container->addSubview(m_views.selectedImage);
        }

        auto button = std::make_shared<platform::app::UIButton>();
        button->initWithFrame(Centred(kKelvoTabButtonFrame, layout.tabCentre[tab]));
        button->setBackgroundColor(UIColor::clearColor());
        // Tags run from 1 to 4, so the tab index is the tag less one.
        button->setTag(tab + 1);
        button->setTouchUpInsideAction([this, button = button.get()] { footerActionMethod(button); });
        auto icon = makeImageView(kKelvoTabs[tab].icon);
        // An image view made from a picture starts with that picture's size, which is read here
        // before initWithFrame replaces the frame.
        const CGRect iconFrame = icon->frame();
        // The coordinates are relative to the button, since the icon is its subview. With a centre
        // of 40, for instance, an icon 30 wide would start at x 25.
        icon->initWithFrame(CGRect{kKelvoTabIconCentreX - iconFrame.width / 2.0f, kKelvoTabs[tab].iconTop,
                                   iconFrame.width, iconFrame.height});
        button->addSubview(icon);
        if (tab != 0) {
            auto badge = std::make_shared<KelvoBadgeNumber<Build>>();
            badge->initWithFrame(kKelvoTabButtonFrame);
            badge->setTopRightX(static_cast<int32_t>(kKelvoTabButtonFrame.width));
            badge->setOnButton(button);
            badge->setBRed(tab == 1);
            badge->drawWithCount(0);
            button->addSubview(badge);
            m_views.badge[tab] = badge;
        }
        m_views.container->addSubview(button);
        m_views.tabButton[tab] = button;
        m_views.tabIcon[tab] = icon;

        auto caption = MakeLabel(Centred(kKelvoTabCaptionFrame, layout.captionCentre[tab]),
                                 KelvoText(kKelvoTabs[tab].captionRow, language), 10.0f,
                                 tab == 0 ? UIColor::whiteColor() : kKelvoCaptionBlue);
        m_views.container->addSubview(caption);
        m_views.tabCaption[tab] = caption;
    }
    // Starts at 1 because badge[0] is null.
    for (int tab = 1; tab < 4; ++tab) {
        m_views.badge[tab]->setTouchEndTarget(m_views.tabButton[1]);
    }
    m_currentPage = 0;
}

// Changes only the look of the footer and the title; it loads no page. The caller has to load the
// matching one.
template <class Build> void KelvoMainController<Build>::selectFriendsTab() {
    for (int tab = 0; tab < 4; ++tab) {
        m_views.unselectedImage[tab]->setHidden(tab == 2);
    }
    if (m_currentPage == 2) {
        return;
    }
    // Uses the old value of m_currentPage to dim the tab being left, so the field is updated last.
    // The value must be 0 to 3 here, as it indexes the caption array unchecked.
    m_views.tabCaption[m_currentPage]->setTextColor(kKelvoCaptionBlue);
    m_views.tabIcon[2]->setImage(loadImageFromRes(kKelvoTabs[2].icon));
    m_views.selectedImage->setCenter(m_views.unselectedImage[2]->center());
    m_views.tabCaption[2]->setTextColor(UIColor::whiteColor());
    m_views.title->setText(KelvoText(kKelvoTextFriends, currentLanguage()));
    m_currentPage = 2;
}

// Passes the orientation on to the native screens even when no frame exists, then moves the
// existing views in place without rebuilding them, so loaded pages and hidden states survive. Once
// the container exists, the rest of the tree must be complete.
template <class Build> void KelvoMainController<Build>::updateOrientation(bool portrait) {
    m_isPortrait = portrait;
    passOrientationToNativeScreens(portrait);
    if (!m_views.container) {
        return;
    }
    const KelvoLayout& layout = KelvoLayout::For(Build::kIsPad, portrait);
    KelvoViews& v = m_views;
    v.title->initWithFrame(layout.title);
    v.recommendGameButton->initWithFrame(layout.recommendGameButton);
    if (v.facebookFriendsButton) {
        v.facebookFriendsButton->initWithFrame(layout.facebookFriendsButton);
        v.facebookFriendsLabel->initWithFrame(layout.facebookFriendsLabel);
    }
    v.interactFriendButton->initWithFrame(layout.interactFriendButton);
    v.closeButton->initWithFrame(layout.closeButton);
    v.editButton->initWithFrame(layout.editButton);
    v.editLabel->initWithFrame(layout.editLabel);
    v.addFriendsButton->initWithFrame(layout.addFriendsButton);
    v.newMessageButton->initWithFrame(layout.newMessageButton);
    // Tab views keep their size in both orientations, so only their centres move.
    for (int tab = 0; tab < 4; ++tab) {
        v.tabButton[tab]->setCenter(layout.tabCentre[tab]);
        v.tabCaption[tab]->setCenter(layout.captionCentre[tab]);
        v.unselectedImage[tab]->setCenter(layout.tabCentre[tab]);
    }
    v.blankView->initWithFrame(layout.webView);
    v.footer->initWithFrame(layout.footer);
    // Every page of the stack, shown or not, so that going back finds it laid out.
    for (const auto& page : v.webViews) {
        page->initWithFrame(layout.webView);
    }
    v.activityIndicator->initWithFrame(layout.spinner);
    v.container->initWithFrame(layout.container);
    // Runs after the loop above because it copies the centre the current tab's backdrop has just
    // been given. The range check keeps a value that is no tab from indexing the array.
    if (m_currentPage >= 0 && m_currentPage < 4) {
        v.selectedImage->setCenter(v.unselectedImage[m_currentPage]->center());
    }
}

// Accepts every orientation. The first iPad callback turns the root view itself and leaves the
// layout of the tree to start; later callbacks call updateOrientation and leave the root's frame
// and transform alone.
template <class Build> bool KelvoMainController<Build>::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (m_firstRotation && isViewLoaded()) {
        platform::app::UIView& root = *view();
        if (orientation == 1 || orientation == 2) {
            root.initWithFrame(CGRect{0, 0, 768, 1024});
            root.setTransform(platform::app::CGAffineTransform::identity());
        } else if (orientation == 3 || orientation == 4) {
            // The frame is centred on (-128 + 512, 128 + 384) = (384, 512), the middle of a 768 by
            // 1024 portrait screen. A quarter turn about that centre makes the 1024 by 768 view
            // cover exactly 0 to 768 across and 0 to 1024 down.
            root.initWithFrame(CGRect{-128, 128, 1024, 768});
            const float quarter = static_cast<float>(std::numbers::pi / 2.0);
            // Orientations 3 and 4 turn in opposite directions, so the contents are upright
            // whichever way the device is held.
            root.setTransform(platform::app::CGAffineTransform::rotation(orientation == 3 ? quarter : -quarter));
        }
    }
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarOrientation(orientation);
    }
    m_isPortrait = orientation == 1 || orientation == 2;
    m_deviceOrientation = orientation;
    if (m_firstRotation) {
        m_firstRotation = false;
    } else {
        updateOrientation(m_isPortrait);
    }
    return true;
}

// Collects the values without the lock and takes it only to replace the address. m_deviceToken and
// the login fields must already belong to this start.
template <class Build> void KelvoMainController<Build>::fillStartQuery() {
    KelvoStartValues values;
    values.languageCode = KelvoText(kKelvoTextLanguageCode, currentLanguage());
    values.country = platform::app::NSLocale::currentCountryCode();
    std::size_t size = 0;
    // Asked twice: a null buffer returns the needed size, and the second call fills a string of
    // that size. If either call fails, values.device keeps its default.
    if (platform::device::SystemControlByName("hw.machine", nullptr, &size) == 0 && size > 0) {
        std::string machine(size, '\0');
        if (platform::device::SystemControlByName("hw.machine", machine.data(), &size) == 0) {
            // The reported size counts the terminator, so "iPad1,1" gives 8 bytes for 7
            // characters. Assigning from c_str() drops the extra zero byte.
            values.device.assign(machine.c_str());
        }
    }
    values.firmware = platform::app::UIDevice::currentDevice().systemVersion();
    values.udid = macaddress();
    values.gameId = bridge().user().gameId();
    values.deviceToken = m_deviceToken;
    values.userName = m_userName;
    values.password = m_password;
    values.autologin = m_autologin;
    const std::string key = KelvoQueryKey();
    // Held over both the read and the write, so an address set by another thread cannot slip in
    // between and be overwritten.
    std::lock_guard<std::mutex> hold(s_addressLock);
    s_pendingPageAddress = KelvoFillStartQuery(s_pendingPageAddress, values, key);
}

// strtol stops at the first character that is not a digit: "2.2.1" gives 2 and false, "3.1.3"
// gives 3 and true. A text without a leading number gives 0, so it is false too.
template <class Build> bool KelvoMainController<Build>::isFW3(const std::string& systemVersion) {
    // The major version as a whole number: "10.0" is 10, not 1.
    return std::strtol(systemVersion.c_str(), nullptr, 10) > 2;
}

template <class Build> bool KelvoMainController<Build>::isFW3() const {
    return isFW3(platform::app::UIDevice::currentDevice().systemVersion());
}

template <class Build>
std::shared_ptr<const platform::ui::UIImage>
KelvoMainController<Build>::loadImageFromRes(const std::string& name) const {
    return KelvoLoadResourceImage(Build::kResourceFolder, name);
}

template <class Build>
bool KelvoMainController<Build>::SaveUserInfo(bool stayLoggedIn, const char* name, const char* password) {
    return bridge().SaveUserInfo(stayLoggedIn, name, password);
}

template <class Build>
bool KelvoMainController<Build>::ReadUserInfo(char* name, std::size_t nameSize, char* password,
                                              std::size_t passwordSize) {
    return bridge().ReadUserInfo(name, nameSize, password, passwordSize);
}

template <class Build> KelvoAvatarChooser<Build>& KelvoMainController<Build>::avatarViewController() {
    // The main thread and the service thread may both ask first, so the check and the creation
    // share one lock. It covers creation only: the returned reference is used after the lock is
    // released.
    std::lock_guard<std::mutex> hold(m_avatarLock);
    if (!m_avatarViewController) {
        m_avatarViewController = std::make_unique<KelvoAvatarChooser<Build>>();
    }
    return *m_avatarViewController;
}

template <class Build> void KelvoMainController<Build>::NotifyTrophy(int32_t trophy) {
    bridge().NotifyTrophy(trophy);
}

template <class Build> void KelvoMainController<Build>::uploadSaveFile(const std::string& fileName) {
    bridge().RequestUpload(fileName.c_str());
}

template <class Build> void KelvoMainController<Build>::downloadSaveFile(const std::string& fileName) {
    bridge().RequestDownload(fileName.c_str());
}

// These match the extern template lines in the header, so a new build type needs a line in both
// places. They instantiate only the members defined by this point; members defined in other source
// files have to be instantiated there.
template class KelvoMainController<KelvoPhoneBuild>;
template class KelvoMainController<KelvoPadBuild>;

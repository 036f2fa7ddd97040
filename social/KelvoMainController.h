#pragma once

#include "social/BadgeNumber.h"
#include "social/KelvoAddressSignals.h"
#include "social/KelvoAvatarChooser.h"
#include "social/KelvoBuilds.h"
#include "social/KelvoLayout.h"
#include "social/KelvoOwnRequests.h"
#include "social/KelvoPopupMessages.h"
#include "social/KelvoStartQuery.h"

#include "platform/app/NSTimer.h"
#include "platform/app/UIActivityIndicatorView.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIButton.h"
#include "platform/app/UIView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::app {
class UIApplication;
}

template <class Build> class KelvoMailComposer;
template <class Build> class KelvoMessageComposer;
template <class Build> class KelvoActionSheet;
template <class Build> class KelvoFacebookSession;

// The views of the social feature's native frame that the controller keeps.
struct KelvoViews {
    std::shared_ptr<platform::app::UIView> container;
    std::shared_ptr<platform::app::UIView> content;
    std::shared_ptr<platform::ui::UIImageView> headerGrayBar;
    std::shared_ptr<platform::ui::UIImageView> header;
    std::shared_ptr<platform::ui::UILabel> title;
    std::shared_ptr<platform::app::UIButton> backButton;
    std::shared_ptr<platform::ui::UILabel> backLabel;
    std::shared_ptr<platform::app::UIButton> closeButton;
    // Page buttons: made at the start, shown by the pages that ask for them.
    std::shared_ptr<platform::app::UIButton> editButton;
    std::shared_ptr<platform::ui::UILabel> editLabel;
    std::shared_ptr<platform::app::UIButton> addFriendsButton;
    std::shared_ptr<platform::app::UIButton> newMessageButton;
    std::shared_ptr<platform::app::UIButton> infoButton;
    std::shared_ptr<platform::app::UIButton> recommendGameButton;
    std::shared_ptr<platform::app::UIButton> interactFriendButton;
    std::shared_ptr<platform::app::UIButton> facebookFriendsButton; // iPad only
    std::shared_ptr<platform::ui::UILabel> facebookFriendsLabel;    // iPad only
    std::shared_ptr<platform::ui::UIImageView> footer;
    // Per tab, 0 home, 1 inbox, 2 friends, 3 games.
    std::shared_ptr<platform::app::UIButton> tabButton[4];
    std::shared_ptr<platform::ui::UIImageView> tabIcon[4];
    std::shared_ptr<platform::ui::UIImageView> unselectedImage[4];
    std::shared_ptr<platform::ui::UILabel> tabCaption[4];
    // The unread counts on the inbox, friends and games tabs (home has none).
    std::shared_ptr<KelvoBadge> badge[4];
    std::shared_ptr<platform::ui::UIImageView> selectedImage;
    std::shared_ptr<platform::ui::UIImageView> blankView;
    std::shared_ptr<platform::app::UIActivityIndicatorView> activityIndicator;
    // The page stack, bottom first.
    std::vector<std::shared_ptr<platform::ui::UIWebView>> webViews;
};

// The social feature's main view controller: one per process and build, opened by the game's start
// request and closed by quitKELVO. A start lays out the native frame (header, page area, footer with
// four tabs), reads the stored login from the bridge, arms the connection timer and starts the manager
// thread that runs the bridge's service loop. Main thread only, apart from the bridge calls
// (SaveUserInfo, ReadUserInfo, NotifyTrophy), which the game thread makes too, and isInKelvo.
template <class Build>
class KelvoMainController final : public platform::ui::UIViewController,
                                  private platform::ui::UIWebViewDelegate,
                                  private platform::app::UIAlertViewDelegate {
public:
    using Bridge = typename Build::Bridge;
    // The interval of both connection watchdogs, in seconds of the run-loop clock.
    static constexpr double kConnectionCheckSeconds = 25.0;

    static KelvoMainController& sharedSingleton();

    // Starts the social feature. iPhone: language, the game's view, the application, the push token
    // text and create-account. iPad: the same with the interface orientation before create-account.
    void startKELVO(int32_t language, platform::app::UIView* parent, platform::app::UIApplication* application,
                    const std::string& token, bool createAccount, bool addFriends = false) requires(!Build::kIsPad) {
        start(language, parent, application, token, 1, createAccount, addFriends);
    }
    void startKELVO(int32_t language, platform::app::UIView* parent, platform::app::UIApplication* application,
                    const std::string& token, int32_t orientation, bool createAccount,
                    bool addFriends = false) requires(Build::kIsPad) {
        start(language, parent, application, token, orientation, createAccount, addFriends);
    }
    // Closes the feature (releaseAllObjectsFromSuperview). Harmless when closed already.
    void quitKELVO();
    // The teardown: the pages, the frame, the timers and the manager thread go; the game's status-bar
    // orientation comes back. The hidden page and the composers stay for the next start.
    void releaseAllObjectsFromSuperview();
    bool isInKelvo() const { return m_isInKelvo.load(std::memory_order_acquire); }

    // The stored login, trophies and save-file transfers, forwarded to the bridge of the build (made
    // on first use). Any thread.
    bool SaveUserInfo(bool stayLoggedIn, const char* name, const char* password);
    bool ReadUserInfo(char* name, std::size_t nameSize, char* password, std::size_t passwordSize);
    void NotifyTrophy(int32_t trophy);
    void uploadSaveFile(const std::string& fileName);
    void downloadSaveFile(const std::string& fileName);
    // The avatar chooser, made on first use and kept. Any thread: the bridge's service loop reads
    // its picture.
    KelvoAvatarChooser<Build>& avatarViewController();
    // The controller's own web requests, whose replies are collected and dropped. Main thread.
    KelvoOwnRequests& ownRequests() { return m_ownRequests; }

    // The page stack (see KelvoMainControllerPages.cpp). gotoUrlAddress opens the pending page address
    // as a new top page, on a cleared stack when asked; goBack pops the top page; reloadPage asks the
    // main thread, from any thread, to reload the top page.
    void gotoUrlAddress(bool clearStack);
    void goBack();
    void reloadCurrentWebView();
    static void reloadPage();
    static void setPendingPageAddress(const std::string& address);
    // The scheme and host of the social web application ("KelvoWebAddress").
    static std::string webAddress();
    const std::vector<std::string>& webPagesTitles() const { return m_webPagesTitles; }
    int32_t transition() const { return m_transition; }
    void setTransition(int32_t transition) { m_transition = transition; }
    int32_t pagesToRemove() const { return m_pagesToRemove; }
    void setPagesToRemove(int32_t pages) { m_pagesToRemove = pages; }
    void setNoBackground(bool noBackground) { m_noBackground = noBackground; }
    bool connectionWasOk() const { return m_connectionWasOk; }
    bool browserHaveActivity() const { return m_browserHaveActivity; }
    // Set by the screens over the pages while a page of theirs loads.
    void setBrowser_haveActivity(bool active) { m_browserHaveActivity = active; }
    bool isStillConnected() const { return m_isStillConnected; }
    bool noBackground() const { return m_noBackground; }
    bool mustUploadTrophies() const { return m_mustUploadTrophies; }
    // The Facebook friend ids the last search-friends page did not find.
    const std::vector<std::string>& idsFromFBFriends() const { return m_idsFromFBFriends; }

    // The footer's tabs (see KelvoMainControllerTabs.cpp): a tab loads its section as a fresh stack;
    // the edit, add-friends and info buttons push their page.
    void footerActionMethod(const platform::app::UIButton* sender);
    void resetButtonsImage(int32_t tab);
    void openLink(const platform::app::UIButton* sender);
    void reloadHomePage();

    // The native screens over the pages (see KelvoMainControllerComposers.cpp), each made on first use
    // and kept: the message composer for any recipients (the new-message button) or for one fixed
    // friend, the e-mail composer for a page address template and a game, and the action sheet on the
    // user (the interact button) or the game (the recommend button) the top page names.
    void sendNewMessage();
    void sendNewMessageToFriend(const std::string& userId, const std::string& userName);
    void sendMail(bool flag, const std::string& gameId, const std::string& addressTemplate);
    void friendInteract();
    void recommendGame();
    KelvoMessageComposer<Build>* smsController() const { return m_smsController.get(); }
    KelvoMailComposer<Build>* sendMailViewController() const { return m_sendMailViewController.get(); }
    KelvoActionSheet<Build>* interactViewController() const { return m_interactViewController.get(); }

    // The Facebook and friend-search requests to the web application (see
    // KelvoMainControllerFacebook.cpp): the Facebook user saved (two posts), the login page for that
    // user, and the friend searches by Facebook id or by address-book e-mail, posted into the top page.
    // The Facebook flows, carried out by the session controller (made on first use and kept): log in
    // (true) or out, post a status, fetch the friends for the friend search.
    void facebookLogin(bool login);
    void setFaceBookStatus(const std::string& status);
    void getFacebookFriends();
    KelvoFacebookSession<Build>* faceBookViewController() const { return m_faceBookViewController.get(); }
    // The page after a Facebook logout, one page dropped, no transition.
    void openFacebookLogoutPage();
    void sendForSaveFacebookData(const std::string& id, const std::string& name);
    void sendForSaveFacebookDataFromAutoLogin(const std::string& id, const std::string& name);
    void gotoUrlForSaveFacebookData(const std::string& id, const std::string& name);
    void sendForSearchFacebookData(const std::vector<std::string>& friendIds);
    void sendMails();

    // The spinner, the connection watchdogs and the alerts (see KelvoMainControllerWatchdogs.cpp).
    void startActivityTimer();
    void stopActivityTimer();
    void startActivityNotificationMethod();
    void startUploadingPhoto();
    void endUploadingPhoto();
    // The start-up watchdog: no page and no tab since the start closes the views with the alert.
    void showHTTPErrorConnection();
    // The page-load watchdog: a load that has not finished shows the alert once; the views stay.
    void showHTTPNotConnected();
    // An alert with the message and the OK button of the current language.
    void showAlert(const std::string& message);
    // Any thread: the message (copied) is shown by showAlert on the main thread's next pass.
    static void startAlert(const char* message);
    const std::shared_ptr<platform::app::NSTimer>& connectionTimer() const { return m_connectionTimer; }
    const std::shared_ptr<platform::app::NSTimer>& activityNotificationTimer() const {
        return m_activityNotificationTimer;
    }

    // iPad rotation: the tree laid out for the orientation, and the platform's question.
    void updateOrientation(bool portrait);
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

    // The start query put into the pending page address in place of its "DATA_DATA" (see
    // KelvoStartQuery.h), from this start's language, token and login and the device's values.
    void fillStartQuery();
    // The device address, Base64 and single DES of the start query, for the other social screens.
    static std::string macaddress() { return KelvoDeviceAddress(); }
    static std::string encodeBase64WithData(const std::vector<uint8_t>& data) { return KelvoEncodeBase64(data); }
    static std::optional<std::vector<uint8_t>> EncryptAES(const std::string& key, const std::vector<uint8_t>& data) {
        return KelvoEncryptDes(key, data);
    }

    // Whether the device runs system 3 or later ("10.0" is 10).
    bool isFW3() const;
    static bool isFW3(const std::string& systemVersion);
    // The resource image of the build's folder, or the Documents folder; null when found nowhere.
    std::shared_ptr<const platform::ui::UIImage> loadImageFromRes(const std::string& name) const;

    // The language index of the last start, and the page address the next page load goes to.
    static int32_t currentLanguage() { return s_language.load(std::memory_order_acquire); }
    static std::string pendingPageAddress();

    void setSaveFileName(const std::string& name) { m_saveFileName = name; }
    const std::string& saveFileName() const { return m_saveFileName; }
    const std::string& deviceToken() const { return m_deviceToken; }
    const std::string& userName() const { return m_userName; }
    const std::string& password() const { return m_password; }
    bool autologin() const { return m_autologin; }
    int32_t currentPage() const { return m_currentPage; }
    bool isPortrait() const { return m_isPortrait; }
    int32_t deviceOrientation() const { return m_deviceOrientation; }
    const KelvoViews& views() const { return m_views; }
    const platform::ui::UIWebView* fakeWebView() const { return m_fakeWebView.get(); }
    const std::shared_ptr<platform::app::NSTimer>& connectionErrorTimer() const { return m_kelvoTimer; }
    // The popup notices over the pages (see KelvoMainControllerPopups.cpp); null unless the bundle
    // enables them.
    KelvoPopupMessages* popupMessages() const { return m_popups.get(); }

private:
    KelvoMainController() = default;
    ~KelvoMainController() override;

    void loadView() override;
    void start(int32_t language, platform::app::UIView* parent, platform::app::UIApplication* application,
               const std::string& token, int32_t orientation, bool createAccount, bool addFriends);
    void startKelvoManager();
    void stopKelvoManager();
    void startPopupMessages();
    // A touch on the root view itself.
    void viewTouched();
    void readStoredLogin();
    void buildViewTree(const KelvoLayout& layout);
    void buildHeader(const KelvoLayout& layout);
    void buildPageButtons(const KelvoLayout& layout);
    void buildFooter(const KelvoLayout& layout);
    void selectFriendsTab();
    std::shared_ptr<platform::ui::UIImageView> makeImageView(const char* name) const;
    std::shared_ptr<platform::app::UIButton> makeButton(const char* image, const char* pressedImage,
                                                        const platform::app::CGRect& frame) const;
    static Bridge& bridge() { return Bridge::Obtain(); }

    bool webViewShouldStartLoadWithRequest(platform::ui::UIWebView& page, const platform::net::NSURLRequest& request,
                                           platform::ui::UIWebViewNavigationType type) override;
    bool actOnSignal(KelvoSignal signal, const std::string& address);
    void pushLink(const std::string& address);
    void forgetStayLoggedIn();
    void webViewDidStartLoad(platform::ui::UIWebView& page) override;
    void webViewDidFinishLoad(platform::ui::UIWebView& page) override;
    void webViewDidFailLoadWithError(platform::ui::UIWebView& page, const platform::app::NSError& error) override;
    std::shared_ptr<platform::ui::UIWebView> makePage() const;
    void removePageButtons(bool closeButtonToo);
    void showPageButton(const std::string& button);
    void addSlide(platform::app::UIView& parent) const;
    void showBackButton(const std::string* caption);
    void readFinishedPage(platform::ui::UIWebView& page);
    void restartConnectionTimer();
    void alertViewClickedButtonAtIndex(platform::app::UIAlertView&, int) override {}
    // The text the top page gives for a variable; empty without a page or for an undefined one.
    std::string topPageVariable(const std::string& name) const;
    void playComposerTransition(const char* key);
    // Loads the address into the top page as the controller's own load (no signal is read from it).
    void loadOwnPage(const std::string& address, const std::string* formFields);
    KelvoFacebookSession<Build>& facebookSession();
    void showFacebookSession();
    KelvoMessageComposer<Build>& messageComposer();
    KelvoMailComposer<Build>& mailComposer();
    KelvoActionSheet<Build>& actionSheet();
    // At teardown: the composers' views leave, the composers stay; the sheet goes.
    void detachNativeScreens();
    void passOrientationToNativeScreens(bool portrait);

    static std::atomic<int32_t> s_language;
    static std::mutex s_addressLock;
    static std::string s_pendingPageAddress;

    std::atomic<bool> m_isInKelvo{false};
    std::thread m_manager;
    std::shared_ptr<platform::app::NSTimer> m_kelvoTimer;
    std::shared_ptr<platform::app::NSTimer> m_connectionTimer;
    std::shared_ptr<platform::app::NSTimer> m_activityNotificationTimer;
    std::shared_ptr<platform::ui::UIWebView> m_fakeWebView;
    KelvoViews m_views;
    std::shared_ptr<KelvoMessageComposer<Build>> m_smsController;
    std::shared_ptr<KelvoMailComposer<Build>> m_sendMailViewController;
    std::shared_ptr<KelvoActionSheet<Build>> m_interactViewController;
    std::mutex m_avatarLock;
    std::unique_ptr<KelvoAvatarChooser<Build>> m_avatarViewController;
    std::shared_ptr<KelvoFacebookSession<Build>> m_faceBookViewController;
    KelvoOwnRequests m_ownRequests;
    std::unique_ptr<KelvoPopupHost> m_popupHost;
    std::unique_ptr<KelvoPopupMessages> m_popups;
    platform::app::UIApplication* m_application = nullptr;
    std::string m_deviceToken;
    std::string m_saveFileName;
    std::string m_userName;
    std::string m_password;
    bool m_autologin = false;
    bool m_connectionWasOk = false;
    bool m_mustUploadTrophies = false;
    bool m_showCloseButton = false;
    bool m_noBackground = false;
    bool m_browserHaveActivity = false;
    bool m_isStillConnected = false;
    int32_t m_pagesToRemove = 0;
    // The titles of the pages below the top one, bottom first.
    std::vector<std::string> m_webPagesTitles;
    std::vector<std::string> m_idsFromFBFriends;
    // The address the controller itself is loading into the top page: a page, never a signal.
    std::string m_ownPageLoad;
    int32_t m_currentPage = 0;
    int32_t m_transition = 0;
    int32_t m_orientationBefore = 1;
    // iPad: the layout's orientation, the first rotation callback still to come, and the orientation
    // of the start or of the last accepted rotation.
    bool m_isPortrait = true;
    bool m_firstRotation = false;
    int32_t m_deviceOrientation = 1;
};

extern template class KelvoMainController<KelvoPhoneBuild>;
extern template class KelvoMainController<KelvoPadBuild>;

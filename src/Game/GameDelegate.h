#pragma once

#include "bkf/AppDelegate.h"
#include "platform/app/UIAlertView.h"
#include "platform/motion/UIAccelerometer.h"
#include "platform/net/NSURLConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BKDocumentStore;
class GameCloudSaveBridge;
class GameView;

namespace platform::app {
class NSTimer;
class UIActivityIndicatorView;
} // namespace platform::app

// Where the delegate's links and the price list are fetched: the maker's redirect endpoint, the partner
// price-list endpoint and the game's product number. Read at launch from the bundle's "links.cfg"
// (lines "redirect=URL", "prices=URL", "product=NUMBER"); without it no link can be fetched.
struct SLinkEndpoints {
    std::string redirect;
    std::string priceList;
    std::string product;
};

// The endpoints of a "links.cfg" text: a line "KEY=VALUE" (blanks around both trimmed) sets the key's
// endpoint, a later line of the same key wins, and every other line is ignored.
SLinkEndpoints ParseLinkEndpoints(std::string_view text);

// The game's application delegate, the class the process entry names ("GameDelegate"). It creates
// the game's view in place of the framework's main view, forwards the frame driver's ticks to it,
// and turns the application's life cycle into pause and resume requests to the game thread, under
// the frame mutex. It keeps the launch book-keeping, takes push notifications and accelerometer
// samples, and offers the game the services that need the platform's user interface, network or
// storage (GameDelegateServices.h): alerts, the low-disk check, the iCloud conflict choice, the
// review, store, support and social links, the price list and the cross-promotion and social views.
//
// Platform callbacks and alerts run on the main thread. The link and price-list requests run on the
// thread that asks (the game thread) and their connections answer on that thread's run loop; what
// they change on screen (the spinner, the window's touches, alerts) is handed to the main thread.
class GameDelegate : public bkf::AppDelegate,
                     public platform::motion::UIAccelerometerDelegate,
                     public platform::app::UIAlertViewDelegate,
                     public platform::net::NSURLConnectionDelegate {
public:
    static constexpr const char* kClassName = "GameDelegate";
    static constexpr const char* kLinkEndpointsFile = "links.cfg";
    // Title of the delegate's notification alerts and of the conflict alert.
    static constexpr const char* kAlertTitle = "V.E.S.K. 3";
    static constexpr const char* kConflictAlertTitle = "V.E.S.K.3";
    static constexpr int kConflictAlertTag = 101;
    static constexpr double kLinkTimeoutSeconds = 13.0;
    // Request kinds: the price list while it is fetched, none otherwise (links do not change it).
    enum ERequestKind : int32_t { REQUEST_NONE = 0, REQUEST_PRICE_LIST = 2 };

    // Registers the class by its name and installs the game's application factory.
    static void Register();
    // The instance recorded at launch; null before.
    static GameDelegate* sharedInstance();

    // The interface orientation the game wants: 3 (initially) or 4.
    static int GetInterfaceOrientation();
    static void SetInterfaceOrientation(int orientation);

    GameDelegate();
    ~GameDelegate() override;

    // --- Life cycle ---------------------------------------------------------------------------------------
    // The framework's launch, the launch book-keeping, then the launch payload: a play invitation from
    // this game or a promotion sets the launch kind.
    bool applicationDidFinishLaunchingWithOptions(platform::app::UIApplication& application,
                                                  const platform::app::LaunchOptions& options) override;
    void applicationDidFinishLaunching(platform::app::UIApplication& application) override;
    void applicationDidBecomeActive(platform::app::UIApplication& application) override;
    void applicationWillResignActive(platform::app::UIApplication& application) override;
    void applicationWillEnterForeground(platform::app::UIApplication& application) override;
    void applicationDidEnterBackground(platform::app::UIApplication& application) override;
    // The framework's handler, then the game loop is told to stop; returns once the game thread ended.
    void applicationWillTerminate(platform::app::UIApplication& application) override;
    // Replaces the framework's handler: the landscape orientations turn the game.
    void didRotate() override;
    static bool shouldAutorotateToInterfaceOrientation(int orientation);

    // --- Push notifications and the accelerometer ---------------------------------------------------------
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::app::UIApplication& application,
                                                                     const std::vector<uint8_t>& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(platform::app::UIApplication& application,
                                                                     const platform::app::NSError& error) override;
    void applicationDidReceiveRemoteNotification(platform::app::UIApplication& application,
                                                 const platform::app::NotificationPayload& payload) override;
    void accelerometerDidAccelerate(platform::motion::UIAccelerometer& accelerometer,
                                    const platform::motion::UIAcceleration& acceleration) override;

    // --- Views ---------------------------------------------------------------------------------------------
    std::shared_ptr<bkf::GenericGLView> NewGLView(bool isMainScreen) override;
    // Forwards to the game view; the application's frame runs on the game thread, never here.
    void drawView() override;
    std::shared_ptr<GameView> getView() const;
    std::shared_ptr<GameView> glView() const { return getView(); }
    platform::app::UIWindow* window() const { return mainWindow(); }
    bool isMotionRunningAtResign() const { return m_motionRunningAtResign; }
    // On an iPad, a second observation of the device orientation.
    void enableOrientationNotification();
    void activateStatusBar();

    // --- Alerts, low disk, iCloud (main thread) ----------------------------------------------------------
    void showAlert(const std::string& title, const std::string& message, const std::string& button);
    void checkLowMemory();
    // The free bytes of the user's Documents folder; 0 (so the alert follows) when they cannot be read.
    virtual double getTotalDiskSpaceInBytes();
    void showLowMemory();
    // Dates in seconds since 1970. Shown at most once per run; the choice resets first.
    void showiCloudConflict(int64_t iCloudDate, int64_t localDate);
    // The iCloud metadata query's results: gathered, or updated (logged with their count).
    void processQueryResult(const std::vector<std::string>& results, bool updated);
    const std::vector<std::string>& queryResults() const { return m_queryResults; }
    // A store's save or read has completed: the store is let go (after a save a tracking event follows).
    void documentSaveCompleted(const BKDocumentStore* store);
    void documentReadCompleted(const BKDocumentStore* store);
    void setICloudTimer(std::shared_ptr<platform::app::NSTimer> timer);
    platform::app::NSTimer* iCloudTimer() const { return m_iCloudTimer.get(); }
    void ReleaseiCloudTimer();
    // --- The iCloud copy of a save (main thread) ---------------------------------------------------------
    // Copies the local save file (named relative to the bundle, as the saves are) to iCloud, or opens its
    // iCloud copy, which may replace the local file or raise the conflict question. The store works on
    // the document queue and is kept in the list of running stores until its completion reaches the main
    // thread. False, with the error when one is given, when the store could not start.
    bool saveDocumentToICloud(const std::string& fileName, platform::app::NSError* error = nullptr);
    bool readDocumentFromICloud(const std::string& fileName, platform::app::NSError* error = nullptr);
    std::size_t runningCloudStoreCount() const { return m_cloudStores.size(); }
    // Starts the metadata query over the container's documents (once); its results reach
    // processQueryResult on the main thread.
    void startICloudQuery();
    void showInAppPurchaseWaiting(platform::app::UIAlertViewDelegate* delegate);
    void showInAppPurchaseTimeout(platform::app::UIAlertViewDelegate* delegate);
    void dismissInAppPurchaseAlert();
    void alertViewClickedButtonAtIndex(platform::app::UIAlertView& alert, int buttonIndex) override;
    platform::app::UIAlertView* promotionAlert() const { return m_promotionAlert.get(); }
    platform::app::UIAlertView* conflictAlert() const { return m_conflictAlert.get(); }
    platform::app::UIAlertView* inAppPurchaseAlert() const { return m_inAppPurchaseAlert.get(); }

    // --- Links and the price list (the calling thread) --------------------------------------------------
    // Reachability of any route.
    bool hasConnectivity() const;
    void followReviewLink(int32_t language);
    void enterAppStore(int32_t language);
    void enterCustomerCare();
    void enterTwitter(int32_t language);
    void requestPriceData();
    void connectionDidReceiveResponse(platform::net::NSURLConnection& connection,
                                      const platform::net::NSURLResponse& response) override;
    void connectionDidReceiveData(platform::net::NSURLConnection& connection,
                                  const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::NSURLConnection& connection) override;
    void connectionDidFailWithError(platform::net::NSURLConnection& connection,
                                    const platform::app::NSError& error) override;
    const SLinkEndpoints& linkEndpoints() const { return m_endpoints; }
    void setLinkEndpoints(const SLinkEndpoints& endpoints) { m_endpoints = endpoints; }
    int32_t requestKind() const { return m_requestKind; }
    // Whether a link or price-list request waits for its answer.
    bool isRequestPending() const { return m_connection != nullptr; }
    // The URL of the last link request; empty before one.
    const std::string& lastLinkURL() const { return m_lastLinkURL; }
    // Main thread: whether a link spinner is up.
    bool hasLinkSpinner() const { return m_linkSpinner != nullptr; }

    // --- Movies (main thread) -----------------------------------------------------------------------------
    // The interface orientation follows the status bar; the movie is made current, played, and the
    // movie becomes active (even when its file is missing).
    void startMovie(const std::string& fileName);
    // Stops and releases the current movie. When the game thread holds the movie lock the stop is kept
    // for the next pass of the main loop, for that movie only, until it has really stopped.
    void stopMovie();
    void suspendMovie();
    void resumeMovie();

    // --- Cross-promotion and social views (main thread) --------------------------------------------------
    void StartXPM(int32_t code);
    void StartKelvo(int32_t language);
    void QuitKelvo();

    // Queues the work for the delegate on the main thread, not waited for; it is dropped when the
    // delegate is gone by then.
    static void RunOnDelegate(std::function<void(GameDelegate&)> work);

private:
    void handleLaunchPayload(const platform::app::NotificationPayload& payload);
    void updateLaunchMarkers();
    void loadLinkEndpoints();
    // The link template with its words replaced; DEVICE is the machine name unless socialDevice.
    std::string buildLinkURL(std::string linkTemplate, int32_t language, bool socialDevice) const;
    // Starts the spinner and the request; without a connection shows the no-connection alert.
    void fetchLink(const std::string& url, bool hideSpinnerOnFailure);
    void showNoConnectionAlert();
    // Main thread: the spinner goes and the window takes touches again.
    void removeLinkSpinner(bool hide);
    void addLinkSpinner();
    void finishPriceList(const std::string& text);
    void answerInvitationOrNotification(int buttonIndex);
    void stopMovieOfGeneration(uint64_t generation);
    // The bridge answers the iCloud copy's questions from construction to destruction.
    void InstallCloudBridge();
    void RemoveCloudBridge();
    void forgetCloudStore(const BKDocumentStore* store);

    std::shared_ptr<GameView> m_glView;
    bool m_motionRunningAtResign = false;
    int m_iPadOrientationObserver = 0;
    std::shared_ptr<platform::app::NSTimer> m_iCloudTimer;
    std::vector<std::string> m_queryResults;
    // Answers the iCloud copy's questions and completions, and hands them to the main thread.
    std::shared_ptr<GameCloudSaveBridge> m_cloudBridge;
    std::vector<std::shared_ptr<BKDocumentStore>> m_cloudStores;
    std::shared_ptr<BKDocumentStore> m_queryStore;
    SLinkEndpoints m_endpoints;

    // Main thread.
    std::shared_ptr<platform::app::UIAlertView> m_promotionAlert;
    std::shared_ptr<platform::app::UIAlertView> m_conflictAlert;
    std::shared_ptr<platform::app::UIAlertView> m_inAppPurchaseAlert;
    std::shared_ptr<platform::app::UIActivityIndicatorView> m_linkSpinner;

    // The thread that asks for links (the game thread).
    std::shared_ptr<platform::net::NSURLConnection> m_connection;
    std::vector<uint8_t> m_receivedData;
    bool m_hasReceivedData = false;
    int32_t m_requestKind = REQUEST_NONE;
    std::string m_lastLinkURL;
};

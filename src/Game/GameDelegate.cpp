// The game's application delegate: launch, life cycle, rotation, push notifications, the
// accelerometer and the game's views.

#include "Game/GameDelegate.h"

#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegateHelpers.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameView.h"
#include "Game/MoviePlayback.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "IO/Network/Online/OnlineLibrarySetup.h"
#include "Math/GameRandom.h"
#include "Screens/MatchInvite.h"
#include "Script/CScriptSandbox.h"
#include "Store/FreemiumXPMViewController.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSTimer.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIActivityIndicatorView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIApplicationDelegate.h"
#include "platform/app/UIDevice.h"
#include "platform/motion/UIAccelerometer.h"
#include "platform/net/NotificationCenter.h"
#include "social/kelvoViewController.h"
#include "vantor/os/Timer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Atomic so that it can be read and written without the frame mutex: didRotate stores it without
// taking that lock.
std::atomic<int> s_interfaceOrientation{GameView::kLandscapeRight};

constexpr double kAccelerometerInterval = 1.0 / 30.0;
// Badge, sound and alert.
constexpr int kRemoteNotificationTypes = 7;

// "fromPRX" read as an integer: 0 when it is missing or not a number.
int32_t PayloadInteger(const platform::app::NotificationPayload& payload, const char* key) {
    const std::string text = payload.valueForKey(key);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // When no digits were read, strtol leaves end at the start of the text. Digits followed by
    // other characters still count, so "12ab" gives 12.
    return end == text.c_str() ? 0 : static_cast<int32_t>(value);
}

// The run's clock and chance, before any game code reads them: the engine's timer reads the run loop's
// clock (the virtual one under --virtual-time), and the shared generator starts from the run's seed.
// The seed is logged so that the run can be replayed.
void StartRunClockAndSeed() {
    // The clock is set before the seed is drawn, and the launch handler calls this function before
    // anything else.
    vantor::os::Timer::setClock(&GetClockMicroseconds);
    const uint32_t seed = RunRandomSeed(platform::app::RunLoopClock::isVirtual());
    SetRandomSeed(seed);
    std::printf("[game] random seed %u\n", seed);
}

// A payload text cut to what the game keeps of it.
std::string PayloadText(const platform::app::NotificationPayload& payload, const char* key, std::size_t size) {
    std::string text = payload.valueForKey(key);
    // The size counts a terminating zero, so a size of 8 keeps at most 7 characters. It must be at
    // least 1, since size - 1 would wrap round for 0.
    if (text.size() >= size) {
        text.resize(size - 1);
    }
    return text;
}

// A payload without "fromPRX" reads as 0 here and is compared like any other number.
bool IsPlayInvitationOfThisGame(const platform::app::NotificationPayload& payload) {
    return PayloadInteger(payload, "fromPRX") == kGameIdentifierNumber;
}

} // namespace

// Has to run before the application creates its delegate: it ties kClassName to a function that
// builds a new GameDelegate, and sets the factory for the application object.
void GameDelegate::Register() {
    platform::app::RegisterDelegateClass(kClassName, [] {
        return std::unique_ptr<platform::app::UIApplicationDelegate>(std::make_unique<GameDelegate>());
    });
    bkf::AppDelegate::SetApplicationFactory(&CreateGameApplication);
}

// The cast gives null when there is no delegate yet or when it is of another class, so callers
// have to test the result.
GameDelegate* GameDelegate::sharedInstance() {
    return dynamic_cast<GameDelegate*>(bkf::AppDelegate::GetInstance());
}

int GameDelegate::GetInterfaceOrientation() {
    return s_interfaceOrientation.load(std::memory_order_acquire);
}

void GameDelegate::SetInterfaceOrientation(int orientation) {
    s_interfaceOrientation.store(orientation, std::memory_order_release);
}

// The bridge installed here is removed by the destructor, so it lasts as long as the delegate.
GameDelegate::GameDelegate() {
    InstallCloudBridge();
}

GameDelegate::~GameDelegate() {
    // A connection still under way is cancelled before the members it may belong with are
    // destroyed.
    if (m_connection) {
        m_connection->cancel();
    }
    platform::motion::UIAccelerometer& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    // The shared accelerometer outlives this object and would keep a dangling pointer. Another
    // object's registration is left alone.
    if (accelerometer.delegate() == this) {
        accelerometer.setDelegate(nullptr);
    }
    // The observer's callback captures this, so it must be gone before the object is. An id of 0
    // means that none was added.
    if (m_iPadOrientationObserver != 0) {
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_iPadOrientationObserver);
    }
    ReleaseiCloudTimer();
    RemoveCloudBridge();
}

// Launch.

bool GameDelegate::applicationDidFinishLaunchingWithOptions(platform::app::UIApplication& application,
                                                            const platform::app::LaunchOptions& options) {
    StartRunClockAndSeed();
    bkf::AppDelegate::applicationDidFinishLaunchingWithOptions(application, options);
    applicationDidFinishLaunching(application);
    // The game's frames are the game thread's, not the frame driver's ticks.
    application.useProgramFrames();
    // The kind is 0 for a plain launch. It is set before the payload is handled, because
    // handleLaunchPayload may replace it with 1 to 4.
    SetLaunchKind(0);
    // A payload without a "type" entry is ignored and the launch stays a plain one.
    if (options.remoteNotification && options.remoteNotification->find("type") != nullptr) {
        handleLaunchPayload(*options.remoteNotification);
    }
    return true;
}

// Turns the notification that launched the game into a launch kind: 1 for an invitation and 3 for
// a promotion, each raised by one when the background flag is set. An invitation for another game,
// or an unknown type, leaves the kind at 0.
void GameDelegate::handleLaunchPayload(const platform::app::NotificationPayload& payload) {
    const std::string type = payload.valueForKey("type");
    const bool inBackground = HasEnteredBackground();
    if (type == "play") {
        if (!IsPlayInvitationOfThisGame(payload)) {
            return;
        }
        SetInvitationUserName(payload.valueForKey("username"));
        SetLaunchKind(inBackground ? 2 : 1);
        SetPendingMatchInvite(INVITE_FROM_LOBBY, GetInvitationUserName().c_str());
        // Emptied once the invite is pending: applicationDidReceiveRemoteNotification takes a
        // non-empty name as an invitation whose alert is still up and would turn away later ones.
        SetInvitationUserName("");
    } else if (type == "xpmcode") {
        std::printf("didFinishLaunchingWithOptions xpmcode\n");
        SetLaunchedFromPromotion(true);
        SetLaunchKind(inBackground ? 4 : 3);
        // The "PUSH_R" source marks a promotion that launched the game; one that arrives through
        // applicationDidReceiveRemoteNotification is stored with "PUSH".
        SetPromotion(PayloadText(payload, "xpmcode", kPromotionCodeSize), "PUSH_R");
        SetStoreRequest(true);
        std::printf("g_Promoted_game = :%s\n", GetPromotedGame().c_str());
        std::printf("g_Promoted_category = :%s\n", GetPromotionCategory().c_str());
    }
}

void GameDelegate::applicationDidFinishLaunching(platform::app::UIApplication& application) {
    application.setStatusBarHidden(true);
    platform::motion::UIAccelerometer& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    accelerometer.setUpdateInterval(kAccelerometerInterval);
    // The interval is prepared here, but with no delegate set no samples are delivered yet.
    accelerometer.setDelegate(nullptr);

    application.registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    application.setApplicationIconBadgeNumber(0);
    std::printf("registered for notifications !\n");
    RunOnDelegate([](GameDelegate& delegate) { delegate.enableOrientationNotification(); });

    ReadSystemInfo();
    // Before any request: the trust anchors and the reachability check of the online libraries.
    SetUpOnlineLibrary();
    m_iCloudTimer.reset();
    loadLinkEndpoints();
    updateLaunchMarkers();
}

void GameDelegate::updateLaunchMarkers() {
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    // The key is stored in the negative because a missing key reads as false: a fresh installation
    // therefore counts as a first launch.
    if (!defaults.boolForKey("NotFirstLaunch")) {
        SetFirstLaunch(true);
        defaults.setBool("NotFirstLaunch", true);
        defaults.synchronize();
    } else {
        SetFirstLaunch(false);
    }
    if (defaults.boolForKey("PlayedInCampaign")) {
        SetPlayedInCampaign();
    }
    // The calendar time is in milliseconds and time_t here takes seconds, so 86,400,500 becomes
    // 86,400.
    const int32_t today = FormatLaunchDate(static_cast<std::time_t>(GetCalendarTimeMs() / 1000));
    const long long last = defaults.integerForKey("LastLaunchDate");
    // A missing date reads as 0 and counts as a new day. The test is for a different date, not a
    // later one, so a clock set back also gives a new day.
    if (last == 0 || last != today) {
        defaults.setInteger("LastLaunchDate", today);
        defaults.synchronize();
        SetLaunchedOnNewDay(true);
    } else {
        SetLaunchedOnNewDay(false);
    }
}

// Active and background.

void GameDelegate::applicationWillResignActive(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationWillResignActive(application);
    // Raised before the mutex is taken: a frame under way finishes and the next one sees it.
    SetPauseRequest(true);
    // Withdraws a resume that has not been handled yet, so that it does not stand beside the new
    // pause.
    SetResumeRequest(false);
    // From here to the unlock no frame runs, so the movie, the spinner and the motion manager are
    // not changed under a frame's feet.
    LockFrameMutex();
    if (m_linkSpinner) {
        removeLinkSpinner(false);
    }
    SuspendMovie();
    // Remembered for applicationDidBecomeActive. If the frame's pause handling has already
    // released the manager, this is false and the restart is left to
    // RestartDeviceMotionAfterPause, which has a flag of its own.
    m_motionRunningAtResign = HasMotionManager();
    if (m_motionRunningAtResign) {
        StopDeviceMotion();
    }
    UnlockFrameMutex();
}

void GameDelegate::applicationDidBecomeActive(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationDidBecomeActive(application);
    LockFrameMutex();
    // Raised under the frame mutex, so the next frame sees the request together with the restored
    // movie and motion.
    SetResumeRequest(true);
    // Uses the last landscape side that didRotate stored, which may have changed before the game
    // became active again.
    application.setStatusBarOrientation(GetInterfaceOrientation());
    ResumeMovie();
    // The stop released the manager, so this start creates a new one and its first sample is
    // skipped.
    if (m_motionRunningAtResign) {
        StartDeviceMotion();
    }
    if (IsLowMemoryCheckArmed()) {
        checkLowMemory();
    }
    UnlockFrameMutex();
}

void GameDelegate::applicationWillEnterForeground(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationWillEnterForeground(application);
    LockFrameMutex();
    // The spinner may already be gone, since applicationWillResignActive removes it as well.
    if (m_linkSpinner) {
        removeLinkSpinner(false);
    }
    XpmSendGameInfo(true);
    UnlockFrameMutex();
}

void GameDelegate::applicationDidEnterBackground(platform::app::UIApplication& application) {
    bkf::AppDelegate::applicationDidEnterBackground(application);
    LockFrameMutex();
    SetEnteredBackground(true);
    removeLinkSpinner(true);
    UnlockFrameMutex();
}

void GameDelegate::applicationWillTerminate(platform::app::UIApplication& application) {
    // A script running on the game thread now is stopped at its next check, so that the thread gets to
    // the end of its frame and its last saves.
    CScriptSandbox::RequestEnding();
    bkf::AppDelegate::applicationWillTerminate(application);
    // The loop is told to stop before the thread is ended below; in the other order the thread
    // could still be asked to run frames while this handler waits for it.
    StopGameLoop();
    // The process ends after this handler: the game thread finishes its frame, destroys the
    // application object and writes its last line first.
    if (const std::shared_ptr<GameView> view = getView()) {
        // The local shared pointer keeps the view alive for the whole call, even if the member is
        // replaced meanwhile.
        view->endGameThread();
    }
}

// Rotation.

void GameDelegate::didRotate() {
    // The promotion screen is told of every orientation, including portrait, while the game itself
    // reacts to the two landscape ones.
    const platform::app::UIDeviceOrientation orientation = platform::app::UIDevice::currentDevice().orientation();
    FreemiumXPMViewController& promotion = FreemiumXPMViewController::sharedSingleton();
    if (promotion.isInXPM()) {
        promotion.updateOrientation(static_cast<int32_t>(orientation));
    }
    // While the kelvo screen is shown the game's orientation stays as it was, and the stored value
    // is not updated either.
    if (kelvoViewController::sharedSingleton().isInKelvo()) {
        return;
    }
    int interface = 0;
    if (orientation == platform::app::UIDeviceOrientation::LandscapeLeft) {
        // Device and interface sides are opposite: when the device turns left, the interface must
        // turn right to stay upright.
        interface = GameView::kLandscapeRight;
    } else if (orientation == platform::app::UIDeviceOrientation::LandscapeRight) {
        interface = GameView::kLandscapeLeft;
    } else {
        // Portrait, flat and unknown positions keep the last landscape side.
        return;
    }
    CGame* game = GetGameIfCreated();
    // Once startup is done the game flips its own picture. Before that, or without a game object,
    // the status bar orientation is set instead.
    if (IsStartupDone() && game != nullptr) {
        game->SetOrientationFlipped(interface == GameView::kLandscapeRight);
    } else if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarOrientation(interface);
    }
    // Stored in both cases, for GetInterfaceOrientation and the next activation.
    SetInterfaceOrientation(interface);
}

// Both landscape sides are accepted and every other orientation is refused.
bool GameDelegate::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == GameView::kLandscapeRight || orientation == GameView::kLandscapeLeft;
}

void GameDelegate::enableOrientationNotification() {
    platform::app::UIDevice& device = platform::app::UIDevice::currentDevice();
    // Works on an iPad and once: a non-zero observer id shows that the notifications are already
    // on, so repeated calls do not add a second observer.
    if (device.userInterfaceIdiom() != platform::app::UIUserInterfaceIdiom::Pad || m_iPadOrientationObserver != 0) {
        return;
    }
    device.beginGeneratingDeviceOrientationNotifications();
    m_iPadOrientationObserver = platform::net::NotificationCenter::defaultCenter().addObserver(
        platform::app::UIDevice::kOrientationDidChangeNotification,
        platform::net::NotificationCenter::Observer([this] { didRotate(); }));
}

// Hides the status bar, whatever the name suggests, and does nothing when there is no application
// object.
void GameDelegate::activateStatusBar() {
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarHidden(true, true);
    }
}

// Push notifications.

void GameDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::app::UIApplication&,
                                                                               const std::vector<uint8_t>& token) {
    // A refused token is logged with its length and the game carries on without it.
    if (!SetDeviceToken(token.data(), token.size())) {
        bkf::Printf("Reg fail: the device token of %zu bytes does not fit", token.size());
    }
}

void GameDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(platform::app::UIApplication&,
                                                                               const platform::app::NSError& error) {
    bkf::Printf("Reg fail: %s", error.description.c_str());
}

void GameDelegate::applicationDidReceiveRemoteNotification(platform::app::UIApplication&,
                                                           const platform::app::NotificationPayload& payload) {
    const std::string type = payload.valueForKey("type");
    const std::string body = PayloadText(payload, "aps.alert.body", kPushTextSize);
    if (type == "play") {
        // One invitation at a time: its alert is still up.
        if (!GetInvitationUserName().empty() || !IsPlayInvitationOfThisGame(payload)) {
            // Leaves before the tracking event, so an invitation that is turned away is neither
            // shown nor counted.
            return;
        }
        // The stored name also serves as the mark that an invitation alert is up, so it has to be
        // emptied once the alert is answered or later invitations are dropped.
        SetInvitationUserName(payload.valueForKey("username"));
        QueueDelegateTrackingEvent(TRACK_PUSH_NOTIFICATION, {TRACK_PUSH_PLAY});
        platform::app::UIAlertView::create(kAlertTitle, body, this,
                                           PayloadText(payload, "button_ignore", kPushTextSize),
                                           {PayloadText(payload, "button_play", kPushTextSize)})
            ->show();
    } else if (type == "xpmcode") {
        std::printf("Notification Received type: Promotion notification\n");
        SetPromotion(PayloadText(payload, "xpmcode", kPromotionCodeSize), "PUSH");
        std::printf("g_Promoted_game = :%s\n", GetPromotedGame().c_str());
        std::printf("g_Promoted_category = :%s\n", GetPromotionCategory().c_str());
        QueueDelegateTrackingEvent(TRACK_PUSH_NOTIFICATION, {TRACK_PUSH_PROMOTION});
        // This alert is kept in a member, unlike the invitation's and the plain one. Its action
        // button takes its title from the payload's "aps.alert.action-loc-key".
        m_promotionAlert = platform::app::UIAlertView::create(
            kAlertTitle, body, this, PayloadText(payload, "button_ignore", kPushTextSize),
            {PayloadText(payload, "aps.alert.action-loc-key", kPushTextSize)});
        m_promotionAlert->show();
    } else {
        QueueDelegateTrackingEvent(TRACK_PUSH_NOTIFICATION, {TRACK_PUSH_OTHER});
        // Any other type, a missing one included, gets an alert with a single button.
        platform::app::UIAlertView::create(kAlertTitle, body, this, PayloadText(payload, "button_ok", kPushTextSize))
            ->show();
    }
}

// The accelerometer.

void GameDelegate::accelerometerDidAccelerate(platform::motion::UIAccelerometer&,
                                              const platform::motion::UIAcceleration& acceleration) {
    // While device motion is active, ReadDeviceMotion supplies the attitude and these samples are
    // dropped. The test comes before the lock, so a dropped sample does not wait for a frame.
    if (IsDeviceMotionActive() || !IsGameRunning()) {
        return;
    }
    // The tilt processor is the game thread's: the sample waits for the frame to end.
    LockFrameMutex();
    // The processor is looked up under the lock and may be null, in which case the sample is lost.
    if (CGameTiltProcessor* tilt = CGameTiltProcessor::Get()) {
        tilt->OnAcceleration(static_cast<float>(acceleration.x), static_cast<float>(acceleration.y),
                             static_cast<float>(acceleration.z));
    }
    UnlockFrameMutex();
}

// Views.

std::shared_ptr<bkf::GenericGLView> GameDelegate::NewGLView(bool isMainScreen) {
    // The game draws on the main screen; any other screen gets the base class's view and leaves
    // m_glView unchanged.
    if (!isMainScreen) {
        return bkf::AppDelegate::NewGLView(false);
    }
    // The delegate shares ownership with the caller, so drawView and applicationWillTerminate can
    // still reach the view later.
    m_glView = std::make_shared<GameView>();
    return m_glView;
}

void GameDelegate::drawView() {
    if (m_glView) {
        m_glView->drawView();
    }
}

// Null until NewGLView has been called for the main screen.
std::shared_ptr<GameView> GameDelegate::getView() const {
    return m_glView;
}

void GameDelegate::setICloudTimer(std::shared_ptr<platform::app::NSTimer> timer) {
    // The old timer is stopped before the new one is stored, so two never run from this member.
    // Passing the timer already held would leave it invalidated.
    ReleaseiCloudTimer();
    m_iCloudTimer = std::move(timer);
}

void GameDelegate::ReleaseiCloudTimer() {
    if (m_iCloudTimer && m_iCloudTimer->isValid()) {
        // A scheduled timer is also held by the run loop, so dropping the pointer alone would let
        // it go on firing.
        m_iCloudTimer->invalidate();
    }
    // Leaves the member null, so a second release, such as the destructor's, does nothing.
    m_iCloudTimer.reset();
}

void GameDelegate::StartXPM(int32_t code) {
    FreemiumXPMViewController::sharedSingleton().start(code);
}

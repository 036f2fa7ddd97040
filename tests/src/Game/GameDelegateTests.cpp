// The game's application delegate through the platform stand-ins: its launch book-keeping, push
// notifications and their alerts, rotation, the accelerometer, and its services (alerts, low disk,
// iCloud conflict, links, price list, rating prompts, cross-promotion and social views).

#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "Game/ICloudConflictTexts.h"
#include "Game/ScriptedViewClosing.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/MatchInvite.h"
#include "Store/FreemiumXPMViewController.h"
#include "Store/sendInfoInterface.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempSandbox.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "IO/Network/WLan/Reachability.h"
#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"
#include "platform/motion/UIAccelerometer.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/TrustAnchors.h"
#include "social/KelvoPlayRequest.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::app::NotificationPayload;
using platform::app::UIAlertView;

// Moves the map into the payload, so the caller's values are not copied again. The keys are flat:
// the text nested in the push message's alert is written as the single key "aps.alert.body".
NotificationPayload Payload(std::map<std::string, std::string> values) {
    return NotificationPayload(std::move(values));
}

// A delegate whose free disk space the test chooses.
class DiskDelegate : public GameDelegate {
public:
    // The delegate asks for the disk space through this virtual method, so a test sets the answer
    // through freeBytes. The default of 1e12 bytes is far above the 1048576-byte limit, and the
    // low disk check finds enough space unless a test lowers it.
    double getTotalDiskSpaceInBytes() override { return freeBytes; }
    double freeBytes = 1e12;
};

// An application with the game's delegate, launched (the framework's launch and the book-keeping) but
// not activated: no application object, window or game thread.
class GameDelegateTest : public ::testing::Test {
protected:
    // The sandbox directory is set before the user defaults are reset, so that the next read of
    // the defaults comes from this test's empty sandbox and not from an earlier test's. Virtual
    // time must be on before Launch, which takes the date and the random seed from the clock.
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::app::NSUserDefaults::resetStandardUserDefaults();
        platform::app::RunLoopClock::useVirtualTime();
        tracker = std::make_unique<bkot::TrackingManager>();
    }

    // Undoes the process-wide state a test may have set, since the next test runs in the same
    // process. The social views quit while the application is still there, because closing them
    // gives the status bar its orientation back. The application then goes before the tracker its
    // delegate reports to, and the sandbox directory is cleared after the defaults that were read
    // from it.
    void TearDown() override {
        kelvoViewController::sharedSingleton().quitKELVO();
        kelvoViewControllerIPad::sharedSingleton().quitKELVO();
        application.reset();
        tracker.reset();
        bkot::TrackingManager::DestroyInstance();
        ResetGameDelegateServices();
        ResetPendingMatchInvite();
        sendInfoInterface::ResetReports();
        FreemiumXPMViewController::sharedSingleton().reset();
        platform::net::ClearReachabilityScript();
        platform::net::SetTrustAnchorFile("");
        ServerConfigStore::Instance().Clear();
        SockUtility::SetReachabilityCheck(nullptr);
        platform::device::ResetDeviceSettings();
        platform::app::UIDevice::currentDevice().reset();
        // The size decides which build of the social view opens: a 1024 x 768 left over here would
        // send a later test to the iPad build.
        ScreenWidth = -1;
        ScreenHeight = -1;
        platform::app::NSUserDefaults::resetStandardUserDefaults();
        platform::app::NSBundle::setSandboxDirectory("");
        platform::app::RunLoopClock::useSystemTime();
    }

    // Stands for one run of the program and may be called again in a test to play the next run.
    // Process-wide state such as the user defaults and the invitation stays as it was, so a test
    // that wants it fresh resets it first. The returned reference dies at the next Launch or in
    // TearDown.
    GameDelegate& Launch(const platform::app::LaunchOptions& options = {}, platform::app::RunSettings settings = {}) {
        // One application at a time: the previous one closes the main run loop when it goes.
        application.reset();
        auto made = std::make_unique<DiskDelegate>();
        // The plain pointer is taken before the move, as the application owns the delegate from
        // the next line on.
        delegate = made.get();
        application = std::make_unique<platform::app::UIApplication>(std::move(made), std::move(settings));
        // Called by hand, so that a test gets the launch step alone; the foreground and
        // notification steps are called by the tests that need them.
        delegate->applicationDidFinishLaunchingWithOptions(*application, options);
        return *delegate;
    }

    // Runs the work queued for the main thread (the launch's registration answer, alerts queued by
    // the services).
    void RunMainLoop() { platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now()); }

    // Reads the queue without emptying it, in the order the events were recorded, so a test may
    // call it repeatedly and look at back() for the newest event.
    std::vector<int32_t> TrackedTypes() const {
        std::vector<int32_t> types;
        for (const auto& event : tracker->GetQueuedEvents()) {
            types.push_back(event.type);
        }
        return types;
    }

    // Declared first and therefore destroyed last: the directory outlives the tracker and the
    // application, which may still use files in it.
    tests::TempSandbox sandbox;
    std::unique_ptr<bkot::TrackingManager> tracker;
    std::unique_ptr<platform::app::UIApplication> application;
    // Not owned. It is null before the first Launch and points into the application after it.
    DiskDelegate* delegate = nullptr;
};

// --- Launch ---------------------------------------------------------------------------------------------

TEST(LaunchDate, IsTheCalendarDateEvenInTheLastDaysOfTheYear) {
    // The first two dates fall in a week that belongs to the neighbouring year. A format using the
    // week-based year would turn 30 December 2024 into 20251230 and 1 January 2021 into 20200101.
    const struct {
        int year, month, day;
        int32_t expected;
    } cases[] = {
        {2024, 12, 30, 20241230}, // week-based year 2025
        {2021, 1, 1, 20210101},   // week-based year 2020
        {2023, 6, 15, 20230615},
    };
    for (const auto& c : cases) {
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, so 30 December 2024 is stored as 124,
        // 11, 30.
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        // Noon, with daylight saving left to mktime by the -1 below, keeps the date the same even
        // if the local time shifts by an hour.
        local.tm_hour = 12;
        local.tm_isdst = -1;
        EXPECT_EQ(FormatLaunchDate(std::mktime(&local)), c.expected);
    }
}

TEST_F(GameDelegateTest, TheFirstLaunchAndTheFirstLaunchOfADayAreRecorded) {
    Launch();
    EXPECT_TRUE(IsFirstLaunch());
    EXPECT_TRUE(IsLaunchedOnNewDay());
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.boolForKey("NotFirstLaunch"));
    // Under virtual time the calendar is the run's fixed date.
    EXPECT_EQ(defaults.integerForKey("LastLaunchDate"), 20130101);

    // The markers were saved at once: a second run reads them back from the file.
    platform::app::NSUserDefaults::resetStandardUserDefaults();
    // The date is still the fixed 20130101 that the first launch stored, so this launch is neither
    // the first nor on a new day.
    Launch();
    EXPECT_FALSE(IsFirstLaunch());
    EXPECT_FALSE(IsLaunchedOnNewDay());

    // An old stored date alone makes the next launch count as one on a new day, without its being
    // a first launch again.
    platform::app::NSUserDefaults::standardUserDefaults().setInteger("LastLaunchDate", 20000101);
    Launch();
    EXPECT_TRUE(IsLaunchedOnNewDay());
    EXPECT_FALSE(IsPlayedInCampaign());
    SetPlayedInCampaign();
    Launch();
    EXPECT_TRUE(IsPlayedInCampaign());
}

// The launch starts the run's clock and chance before any game code reads them: under virtual time the
// shared generator starts from the fixed seed and the engine's timer reads the virtual clock; in real time
// the seed comes from the wall clock. Either way the seed is logged.
TEST_F(GameDelegateTest, TheLaunchSetsUpTheOnlineLibraryFromTheBundle) {
    // The settings are "key: value" lines. The certificate path in them is relative, and the
    // launch must join it to the bundle's directory, which the check of TrustAnchorFile shows.
    sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\n");
    // Both addresses are scripted as unreachable before the launch, so the result does not depend
    // on the network of the machine running the test.
    platform::net::ScriptReachabilityFlags("0.0.0.0", 0);
    platform::net::ScriptReachabilityFlags("169.254.0.0", 0);
    Launch();
    EXPECT_EQ(ServerConfigStore::Instance().GetBundleSetting("PRX"), "18154");
    EXPECT_EQ(platform::net::TrustAnchorFile(), (sandbox.Bundle() / "certificates/ca.pem").string());
    // The game's Wi-Fi or internet check now decides whether a look-up may start.
    EXPECT_EQ(SockUtility::GetHostByName("127.0.0.1"), nullptr);
    platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                              platform::net::kReachabilityFlagIsDirect);
    EXPECT_NE(SockUtility::GetHostByName("127.0.0.1"), nullptr);
}

TEST_F(GameDelegateTest, TheLaunchSeedsTheGeneratorAndGivesTheEngineTheRunsClock) {
    // A seed unlike the fixed one, so that finding the fixed seed afterwards proves the launch set
    // it.
    SetRandomSeed(12345);
    testing::internal::CaptureStdout();
    Launch();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetRandomSeed(), kFixedRandomSeed);
    EXPECT_NE(log.find("[game] random seed 1\n"), std::string::npos) << log;
    // Moves the virtual clock away from where the run started before the two clocks are compared.
    // The later step of 0.25 seconds must show up as exactly 250 in the timer's milliseconds,
    // which real time could not promise.
    platform::app::RunLoopClock::advance(2.5);
    EXPECT_EQ(vantor::os::Timer::getMicroseconds(), GetClockMicroseconds());
    const uint64_t before = vantor::os::Timer::getRealTime();
    platform::app::RunLoopClock::advance(0.25);
    EXPECT_EQ(vantor::os::Timer::getRealTime(), before + 250);

    platform::app::RunLoopClock::useSystemTime();
    // Taken before the launch, so the launch's own seed can't be earlier than this one.
    const uint32_t wallClock = RunRandomSeed(false);
    testing::internal::CaptureStdout();
    Launch();
    const std::string realTimeLog = testing::internal::GetCapturedStdout();
    const uint32_t seed = GetRandomSeed();
    // The subtraction is unsigned and wraps, so it stays right when the 32-bit millisecond count
    // overflows between the two readings: 5 - 4294967290 gives 11. A seed from before wallClock
    // would give a huge number and fail the limit of one minute.
    EXPECT_LT(seed - wallClock, 60000u) << "the wall clock's milliseconds";
    EXPECT_NE(realTimeLog.find("[game] random seed " + std::to_string(seed) + "\n"), std::string::npos) << realTimeLog;
    vantor::os::Timer::setClock(nullptr);
}

TEST_F(GameDelegateTest, LaunchPayloadsSetTheLaunchKind) {
    // A play invitation counts when its fromPRX is this game's own number; the row with 77 leaves
    // kind 0 and records nothing. For accepted payloads the background flag raises the kind by
    // one: 1 becomes 2 for an invitation, and 3 becomes 4 for a promotion.
    const std::string us = std::to_string(kGameIdentifierNumber);
    const struct {
        std::map<std::string, std::string> payload;
        bool inBackground;
        int32_t kind;
        bool invitation;
        bool storeRequest;
    } cases[] = {
        {{{"type", "play"}, {"fromPRX", us}, {"username", "Ann"}}, false, 1, true, false},
        {{{"type", "play"}, {"fromPRX", us}, {"username", "Ann"}}, true, 2, true, false},
        {{{"type", "play"}, {"fromPRX", "77"}, {"username", "Ann"}}, false, 0, false, false},
        {{{"type", "xpmcode"}, {"xpmcode", "GAME"}}, false, 3, false, true},
        {{{"type", "xpmcode"}, {"xpmcode", "GAME"}}, true, 4, false, true},
        {{{"type", "other"}}, false, 0, false, false},
        {{{"username", "Ann"}}, false, 0, false, false},
    };
    for (const auto& c : cases) {
        // The invitation and the store request outlive a launch, so without these resets a row
        // that expects neither would still see those of the row before.
        ResetGameDelegateServices();
        ResetPendingMatchInvite();
        // Set after the reset and before the launch, which reads the flag to choose the kind.
        SetEnteredBackground(c.inBackground);
        Launch(platform::app::LaunchOptions{Payload(c.payload)});
        // One row has no type at all, and at() would throw for it.
        const std::string name = c.payload.count("type") ? c.payload.at("type") : "none";
        EXPECT_EQ(GetLaunchKind(), c.kind) << name;
        EXPECT_EQ(GetPendingInviteState() == INVITE_PENDING, c.invitation) << name;
        EXPECT_EQ(IsStoreRequestPending(), c.storeRequest) << name;
        if (c.invitation) {
            EXPECT_EQ(GetPendingInviteKind(), INVITE_FROM_LOBBY);
            EXPECT_EQ(GetPendingInviteUser(), "Ann");
            EXPECT_EQ(GetInvitationUserName(), "") << "emptied once the invitation is recorded";
        }
        if (c.storeRequest) {
            EXPECT_TRUE(IsLaunchedFromPromotion());
            EXPECT_EQ(GetPromotedGame(), "GAME");
            // A promotion that launches the game is filed under "PUSH_R", one that arrives while
            // the game runs under "PUSH", as the promotion alert's test shows.
            EXPECT_EQ(GetPromotionCategory(), "PUSH_R");
        }
    }
    SetEnteredBackground(false);
}

// --- Push notifications -------------------------------------------------------------------------------

TEST(DeviceToken, EveryByteGivesTwoLowerCaseDigitsAndLongTokensAreRefused) {
    // The bytes 0x00 and 0x0f check that leading zeros are kept: dropping them would shorten the
    // text and make it another token.
    const uint8_t token[] = {0x00, 0x0f, 0xab, 0x10, 0xff};
    ASSERT_TRUE(SetDeviceToken(token, sizeof(token)));
    EXPECT_EQ(GetDeviceTokenText(), std::optional<std::string>("000fab10ff"));
    // One byte over the limit must be refused as a whole, not cut, while a token of exactly
    // kMaxDeviceTokenBytes is taken and gives two digits for each byte.
    const std::vector<uint8_t> tooLong(kMaxDeviceTokenBytes + 1, 0x11);
    EXPECT_FALSE(SetDeviceToken(tooLong.data(), tooLong.size()));
    EXPECT_EQ(GetDeviceTokenText(), std::optional<std::string>("000fab10ff")) << "the refused token changes nothing";
    const std::vector<uint8_t> longest(kMaxDeviceTokenBytes, 0x11);
    EXPECT_TRUE(SetDeviceToken(longest.data(), longest.size()));
    EXPECT_EQ(GetDeviceTokenText()->size(), 2 * kMaxDeviceTokenBytes);
    ResetGameDelegateServices();
    // After a reset there is no token, which is distinct from an empty text.
    EXPECT_FALSE(GetDeviceTokenText().has_value());
}

TEST_F(GameDelegateTest, RegistrationKeepsTheTokenOfTheRunAndTheBadgeIsCleared) {
    platform::app::RunSettings settings;
    settings.pushToken = {0xde, 0xad, 0x01};
    settings.hasPushToken = true;
    Launch({}, settings);
    EXPECT_EQ(application->enabledRemoteNotificationTypes(), 7);
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    // The launch merely asks for the token; the answer waits in the main run loop, so the token
    // can't be checked before this turn.
    RunMainLoop();
    EXPECT_EQ(GetDeviceTokenText(), std::optional<std::string>("dead01"));
}

TEST_F(GameDelegateTest, APlayInvitationShowsOneAlertAndItsAnswerRecordsTheInvitation) {
    GameDelegate& game = Launch();
    const std::string us = std::to_string(kGameIdentifierNumber);
    // Forty characters, more than either the invitation's name or the pending invitation's name
    // can hold, so both cuts are exercised.
    const std::string longName(40, 'n');
    // From another game: nothing, and it does not hold back the next invitation.
    game.applicationDidReceiveRemoteNotification(*application, Payload({{"type", "play"}, {"fromPRX", "12"}}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    game.applicationDidReceiveRemoteNotification(*application, Payload({{"type", "play"},
                                                                        {"fromPRX", us},
                                                                        {"username", longName},
                                                                        {"aps.alert.body", "Ann invites you"},
                                                                        {"button_ignore", "Later"},
                                                                        {"button_play", "Play"}}));
    game.applicationDidReceiveRemoteNotification(*application,
                                                 Payload({{"type", "play"}, {"fromPRX", us}, {"username", "Bob"}}));
    // Bob's invitation is dropped, not queued: the kept name below is still the first sender's,
    // and a single push event was recorded for the two invitations.
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "a second invitation waits for the first alert";
    const auto alert = UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(alert->title(), GameDelegate::kAlertTitle);
    EXPECT_EQ(alert->message(), "Ann invites you");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Later");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Play");
    // One character less than the size, which leaves room for the terminating zero.
    EXPECT_EQ(GetInvitationUserName(), longName.substr(0, kInvitationUserNameSize - 1));
    EXPECT_EQ(TrackedTypes(), std::vector<int32_t>{TRACK_PUSH_NOTIFICATION});
    EXPECT_EQ(tracker->GetQueuedEvents()[0].values[0], TRACK_PUSH_PLAY);

    // Button 1 accepts. The name moves from the invitation to the pending match invitation, cut to
    // that one's own size, and the first copy is emptied so that it can't be used twice.
    alert->clickButtonAtIndex(1);
    EXPECT_EQ(GetPendingInviteState(), INVITE_PENDING);
    EXPECT_EQ(GetPendingInviteUser(), longName.substr(0, kPendingInviteUserSize - 1));
    EXPECT_EQ(GetInvitationUserName(), "");
    EXPECT_EQ(TrackedTypes().back(), TRACK_INVITATION_ACCEPTED);
}

TEST_F(GameDelegateTest, PromotionsAndOtherNotificationsShowTheirAlerts) {
    GameDelegate& game = Launch();
    // The code of 100 characters is cut to kPromotionCodeSize - 1. The second button takes its
    // title from the alert's action key, as the payload brings no title of its own for it.
    game.applicationDidReceiveRemoteNotification(*application, Payload({{"type", "xpmcode"},
                                                                        {"xpmcode", std::string(100, 'X')},
                                                                        {"button_ignore", "No"},
                                                                        {"aps.alert.action-loc-key", "Show"}}));
    ASSERT_NE(game.promotionAlert(), nullptr);
    EXPECT_EQ(GetPromotedGame(), std::string(kPromotionCodeSize - 1, 'X'));
    EXPECT_EQ(GetPromotionCategory(), "PUSH");
    EXPECT_EQ(game.promotionAlert()->buttonTitleAtIndex(1), "Show");
    // Unlike a launch from a promotion, which asks for the store at once, the running game waits
    // for the player's click.
    EXPECT_FALSE(IsStoreRequestPending());
    game.promotionAlert()->clickButtonAtIndex(1);
    EXPECT_TRUE(IsStoreRequestPending()) << "the store page opens in the next calm frame";

    game.applicationDidReceiveRemoteNotification(*application,
                                                 Payload({{"aps.alert.body", "News"}, {"button_ok", "OK"}}));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->numberOfButtons(), 1);
    UIAlertView::visibleAlerts()[0]->clickButtonAtIndex(0);
    // Still two events after both alerts were answered: the events come from the notifications,
    // and clicking these alerts adds none, whereas accepting an invitation does.
    ASSERT_EQ(tracker->GetQueuedEvents().size(), 2u);
    EXPECT_EQ(tracker->GetQueuedEvents()[0].values[0], TRACK_PUSH_PROMOTION);
    EXPECT_EQ(tracker->GetQueuedEvents()[1].values[0], TRACK_PUSH_OTHER);
    EXPECT_EQ(GetPendingInviteState(), INVITE_NONE);
}

// --- Rotation and the accelerometer -------------------------------------------------------------------

TEST_F(GameDelegateTest, OnlyTheLandscapeOrientationsTurnTheStatusBarBeforeStartUp) {
    GameDelegate& game = Launch();
    // The order matters, because the status bar keeps its last value. After LandscapeRight has set
    // 4, FaceUp and Portrait must leave the 4 alone, and LandscapeLeft at the end shows that the
    // bar can still turn to 3.
    const struct {
        platform::app::UIDeviceOrientation device;
        int statusBar;
    } cases[] = {
        {platform::app::UIDeviceOrientation::LandscapeRight, 4},
        {platform::app::UIDeviceOrientation::FaceUp, 4},
        {platform::app::UIDeviceOrientation::Portrait, 4},
        {platform::app::UIDeviceOrientation::LandscapeLeft, 3},
    };
    for (const auto& c : cases) {
        platform::app::UIDevice::currentDevice().setOrientation(c.device);
        game.didRotate();
        EXPECT_EQ(application->statusBarOrientation(), c.statusBar) << static_cast<int>(c.device);
        EXPECT_EQ(GameDelegate::GetInterfaceOrientation(), c.statusBar);
    }
    EXPECT_TRUE(GameDelegate::shouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(GameDelegate::shouldAutorotateToInterfaceOrientation(1));
}

TEST_F(GameDelegateTest, AccelerometerSamplesReachTheTiltProcessorOnlyWhenSwitchedOnAndRunning) {
    Launch();
    // The test never hands this processor to the delegate, so it must exist before the first
    // sample is sent.
    CGameTiltProcessor tilt;
    platform::motion::UIAccelerometer& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    // The first number is no axis: it is the 0.5 after it that later appears as sample 0, negated.
    // The same sample is sent three times, so the two switches, input enabled and game running,
    // are what makes the difference.
    accelerometer.deliverAcceleration({0.0, 0.5, 0.25, -1.0});
    EXPECT_EQ(tilt.GetSample()[0], 0.0f) << "no delegate until the game switches the input on";
    SetAccelerometerEnabled(true);
    EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 1.0 / 30.0);
    accelerometer.deliverAcceleration({0.0, 0.5, 0.25, -1.0});
    EXPECT_EQ(tilt.GetSample()[0], 0.0f) << "the game does not run";
    SetGameRunning(true);
    accelerometer.deliverAcceleration({0.0, 0.5, 0.25, -1.0});
    // The running flag belongs to the game thread's state and not to this fixture, so the test
    // puts it back itself.
    SetGameRunning(false);
    EXPECT_EQ(tilt.GetSample()[0], -0.5f) << "the game's processor takes the sample negated";
    SetAccelerometerEnabled(false);
    EXPECT_EQ(accelerometer.delegate(), nullptr);
    EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 1.0);
}

// --- Alerts, low disk, iCloud -------------------------------------------------------------------------

TEST_F(GameDelegateTest, TheLowDiskAlertFollowsBelowOneMebibyte) {
    Launch();
    // 1048576 is exactly one mebibyte and still enough; one byte less raises the alert. The larger
    // value comes first, since the alert it must not raise could not be told from one left by the
    // smaller value.
    for (const double free : {1048576.0, 1048575.0}) {
        delegate->freeBytes = free;
        delegate->checkLowMemory();
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), free < 1048576.0 ? 1u : 0u) << free;
        EXPECT_TRUE(GetLowMemoryCheckDone());
    }
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->buttonTitleAtIndex(0), "Ok");
    EXPECT_TRUE(IsLowMemoryCheckArmed());
    // The real check reads the sandbox's file system.
    EXPECT_GT(delegate->GameDelegate::getTotalDiskSpaceInBytes(), 0.0);
}

TEST_F(GameDelegateTest, TheICloudConflictIsAskedOncePerRunInThePlayersLanguage) {
    // Whether iCloud is supported is decided from the device data read here, so this has to come
    // before the check.
    ReadSystemInfo();
    ASSERT_TRUE(IsICloudSupported());
    GameDelegate& game = Launch();
    // 2013-03-05 07:08:09 and 2013-03-06 10:11:12 GMT; no application object: English.
    game.showiCloudConflict(1362467289, 1362564672);
    ASSERT_NE(game.conflictAlert(), nullptr);
    EXPECT_EQ(game.conflictAlert()->message(),
              "The iCloud save file does not match the local one. Please select which file you want to use:\n\n"
              "iCloud file (05-03-2013 07:08:09 (GMT))\n\nLocal file (06-03-2013 10:11:12 (GMT))\n\n");
    EXPECT_EQ(game.conflictAlert()->tag(), GameDelegate::kConflictAlertTag);
    // Button 0 stands for the iCloud copy. The choice is kept in the services, where the next
    // showiCloudConflict call clears it even though that call shows no alert.
    game.conflictAlert()->clickButtonAtIndex(0);
    EXPECT_TRUE(GetUseICloudData());
    game.showiCloudConflict(1, 2);
    EXPECT_EQ(game.conflictAlert(), nullptr) << "shown once per run";
    EXPECT_FALSE(GetUseICloudData()) << "the choice is reset at every call";
}

TEST(ICloudConflictTexts, BrazilianShowsPortugueseThenEnglishAndUnknownIndicesEnglish) {
    const SICloudConflictTexts& portuguese = GetICloudConflictTexts(8);
    const std::string conflict = portuguese.conflict;
    EXPECT_NE(conflict.find("iCloud"), std::string::npos);
    EXPECT_GT(conflict.find("The iCloud save file"), 0u) << "English follows Portuguese";
    EXPECT_STREQ(portuguese.localButton, "Locais");
    for (int language = 0; language < 10; ++language) {
        const SICloudConflictTexts& texts = GetICloudConflictTexts(language);
        // The line is a date format that the alert fills in. A translation that lost it would show
        // the player two saves without the dates needed to choose between them.
        EXPECT_NE(std::string(texts.iCloudLine).find("%d-%m-%Y %H:%M:%S (GMT)"), std::string::npos) << language;
        EXPECT_NE(std::string(texts.localLine).find("%d-%m-%Y %H:%M:%S (GMT)"), std::string::npos) << language;
    }
    // Compares addresses: an unknown index gives the English entry itself, not a copy of it.
    EXPECT_EQ(&GetICloudConflictTexts(255), &GetICloudConflictTexts(0));
}

TEST_F(GameDelegateTest, AnAlertFromAnotherThreadIsServedWhileTheMainThreadWaitsForTheFrame) {
    Launch();
    // The mutexes exist for this test alone and are destroyed after the join, when neither thread
    // can still be using them.
    CreateFrameMutexes();
    std::atomic<bool> holding{false};
    // The game thread holds the frame mutex and waits for its alert; the main thread wants the mutex
    // (as a resign does) and serves the alert meanwhile.
    std::thread gameThread([&] {
        LockFrameMutex();
        holding.store(true);
        // Returns once the main thread has served the alert, and the frame mutex stays held until
        // then. If the main thread's LockFrameMutex simply blocked, each thread would wait for the
        // other forever.
        ShowAlert("Saved", "V.E.S.K. 3", "OK");
        UnlockFrameMutex();
    });
    // Waits until the game thread really owns the mutex. If the main thread got it first, it would
    // release it and go on to join, where nothing serves the alert.
    while (!holding.load()) {
        std::this_thread::yield();
    }
    LockFrameMutex();
    UnlockFrameMutex();
    gameThread.join();
    DestroyFrameMutexes();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "Saved");
}

// --- Rating prompts ------------------------------------------------------------------------------------

TEST_F(GameDelegateTest, RatingMarksSetTheModesTheyName) {
    // With thisModeOnly the mark goes to the mode being played; without it both modes are marked,
    // whichever one is played.
    const struct {
        bool multiplayer, thisModeOnly, markedMP, markedSP;
    } cases[] = {
        {false, true, false, true},
        {true, true, true, false},
        {false, false, true, true},
        {true, false, true, true},
    };
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        // Both marks go before each case, as one left by the case before would hide a mark that
        // was not set.
        defaults.removeObjectForKey("GameRatedMP");
        defaults.removeObjectForKey("GameRatedSP");
        SetGameRated(c.multiplayer, c.thisModeOnly);
        EXPECT_EQ(defaults.boolForKey("GameRatedMP"), c.markedMP) << c.multiplayer << c.thisModeOnly;
        EXPECT_EQ(defaults.boolForKey("GameRatedSP"), c.markedSP) << c.multiplayer << c.thisModeOnly;
    }
    // With no mark left, the refusal that follows can be put down to the prompts not being armed
    // yet.
    defaults.removeObjectForKey("GameRatedMP");
    defaults.removeObjectForKey("GameRatedSP");
    EXPECT_FALSE(ShouldAskForRating(true)) << "the prompts are not armed";
    RequestGameRating();
    EXPECT_TRUE(ShouldAskForRating(true));
    EXPECT_TRUE(ShouldAskForRating(false));
    Launch();
    // No link endpoint is set here, yet following the review link already counts as rating the
    // game, so the prompt stops.
    FollowReviewLink(0);
    EXPECT_FALSE(ShouldAskForRating(true));
    EXPECT_TRUE(defaults.boolForKey("GameRatedMP"));
}

// --- Links and the price list ---------------------------------------------------------------------------

TEST(Links, ValuesArePercentEncodedAndOnlySecurePagesAndTheStoreOpen) {
    // Encoding works on bytes, so the two-byte UTF-8 letter becomes %C3%A9, while the tilde,
    // underscore, dot and hyphen stay as they are.
    EXPECT_EQ(PercentEncode("A&b=c d/\xC3\xA9~_.-"), "A%26b%3Dc%20d%2F%C3%A9~_.-");
    for (const char* url : {"https://example.com/app", "itms-apps://itunes.example/app/id1"}) {
        EXPECT_TRUE(IsOpenableLink(url)) << url;
    }
    // Besides plain http and other schemes, this refuses a secure prefix with no host after it, a
    // space within the address, and a line break that puts a second address behind an acceptable
    // first one.
    for (const char* url : {"http://example.com/", "javascript:alert(1)", "file:///etc/passwd", "https://",
                            "https://a.example/ b", "itms-apps://x\nhttps://y", ""}) {
        EXPECT_FALSE(IsOpenableLink(url)) << url;
    }
    // An index outside the table falls back to English, as the conflict texts do.
    EXPECT_STREQ(GetLinkLanguageCode(3), "SP");
    EXPECT_STREQ(GetLinkLanguageCode(255), "EN");
}

// Points the delegate's links at a server inside the test, so a whole request runs without the
// internet: a test calls Serve, starts a request, then calls WaitForAnswer and looks at what the
// delegate did with the answer.
class GameDelegateLinkTest : public GameDelegateTest {
protected:
    // Serves the redirect endpoint with the answer, and the price list.
    void Serve(std::string answer, std::string prices = "") {
        // The texts are captured by copy, because the server goes on answering after Serve has
        // returned and its parameters are gone. One server plays both endpoints: paths beginning
        // with /partners/ get the price list, others the redirect answer.
        server = std::make_unique<vesk::testing::LocalHttpServer>([answer, prices](const std::string& path) {
            return std::make_unique<std::string>(path.rfind("/partners/", 0) == 0 ? prices : answer);
        });
        // The endpoints belong to the delegate, and each Launch makes a new one, so they are set
        // after it. The "42" comes back as the product number in the price list's request.
        Launch().setLinkEndpoints({server->base(), server->base(), "42"});
        platform::net::ScriptReachabilityFlags("0.0.0.0", platform::net::kReachabilityFlagReachable);
    }

    // Runs the main loop until the request's answer was handled.
    void WaitForAnswer() {
        platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
        // A request must have been started before this is called: with none pending the condition
        // holds at once and nothing has been waited for. The wait gives up after 20 seconds, and
        // the extra turn of the loop serves work that handling the answer queued.
        EXPECT_TRUE(loop.runQueuedFunctionsUntil([this] { return !delegate->isRequestPending(); }, 20.0));
        RunMainLoop();
    }

    // TearDown closes the application before this member is destroyed, so at the end of a test the
    // server outlives the delegate that asks it.
    std::unique_ptr<vesk::testing::LocalHttpServer> server;
};

TEST_F(GameDelegateLinkTest, TheStoreLinkAsksTheRedirectEndpointAndOpensItsAnswer) {
    // The answer ends with a line break, which must be gone from the address that is opened.
    Serve("itms-apps://itunes.example/app/id1\n");
    // The ampersand in the game's code has to arrive as %26; left as it is, it would end the game
    // parameter early.
    SetPromotion("A&B", "PUSH");
    SetStoreRequest(true);
    EnterAppStore(2);
    // The pending request is used up as soon as the store is entered, before the answer comes, so
    // a later frame does not open the store a second time.
    EXPECT_FALSE(IsStoreRequestPending());
    WaitForAnswer();
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"itms-apps://itunes.example/app/id1"});
    const std::string request = server->lastRequest();
    // Searching backwards from position 0 tests whether the request begins with this text. The
    // text stops at "d=", whose value is not compared here.
    EXPECT_EQ(request.rfind("/redir/?from=VSK3&op=IPHO&game=A%26B&ctg=PUSH&pp=1&ver=1.0.0c&lg=DE&country=US&d=", 0), 0u)
        << request;
    // The sandbox's device address, never the machine's.
    std::string address = platform::device::GetDeviceNetworkAddressText();
    // Encodes the address as the link does: "02:00" becomes "02%3A00". Searching on from the
    // replaced place is sound, since the inserted text holds no colon.
    for (size_t colon = address.find(':'); colon != std::string::npos; colon = address.find(':', colon)) {
        address.replace(colon, 1, "%3A");
    }
    EXPECT_NE(request.find("&f=6.1.3&udid=" + address), std::string::npos) << request;
}

TEST_F(GameDelegateLinkTest, AnAnswerThatIsNoSecurePageIsNotOpened) {
    for (const char* answer : {"http://plain.example/", "javascript:alert(1)"}) {
        // Each round launches a new application, so the list of opened addresses starts empty for
        // both answers.
        Serve(answer);
        OpenCustomerCare();
        WaitForAnswer();
        EXPECT_TRUE(application->openedURLs().empty()) << answer;
        // The request did go out, so it is the answer that was refused and not the link itself.
        EXPECT_EQ(server->lastRequest(), "/redir/?from=VSK3&op=IPHO&ctg=SUPPORT&pp=1");
    }
}

TEST_F(GameDelegateLinkTest, WithoutAnEndpointTheNoConnectionAlertShows) {
    // A plain Launch instead of Serve leaves the delegate without endpoints.
    Launch();
    OpenTwitter(0);
    RunMainLoop();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(application->openedURLs().empty());
    // No answer will ever come to take the spinner down, so it must not be left on the screen.
    EXPECT_FALSE(delegate->hasLinkSpinner());
}

TEST_F(GameDelegateLinkTest, ThePriceListIsReadAsDataNeverOpened) {
    // The price list finds this manager without being given it, so it has to be made before the
    // request.
    GameMpManager multiplayer;
    Serve("unused", "<?xml version=\"1.0\"?><offline_item_prices><items>"
                    "<item><price_value>100</price_value><previous_price_value>150</previous_price_value></item>"
                    "<item><price_value>200</price_value></item>"
                    "</items></offline_item_prices>");
    RequestPriceData();
    EXPECT_EQ(multiplayer.GetPriceListState(), GameMpManager::PRICES_REQUESTED);
    WaitForAnswer();
    EXPECT_EQ(server->lastRequest(), "/partners/offline_ingame/item_list.php?product=42");
    EXPECT_EQ(multiplayer.GetPriceListState(), GameMpManager::PRICES_APPLIED);
    EXPECT_EQ(multiplayer.GetPriceList(), (std::vector<int32_t>{100, 200}));
    // The second item has no previous price and adds no entry, so this list may be shorter than
    // the price list, and the same index need not mean the same item in both.
    EXPECT_EQ(multiplayer.GetPreviousPriceList(), (std::vector<int32_t>{150}));
    EXPECT_EQ(multiplayer.GetPriceListsApplied(), 1);
    EXPECT_TRUE(application->openedURLs().empty());
    // The kind goes back to none once the answer is handled, leaving the delegate free for the
    // next request.
    EXPECT_EQ(delegate->requestKind(), GameDelegate::REQUEST_NONE);
}

TEST_F(GameDelegateLinkTest, AnUnreadablePriceListFailsAndKeepsThePreviousPrices) {
    const char* const answers[] = {
        "<html><body>maintenance</body></html>",
        // Cut inside the second price: the partial tree would give the prices 500 and 0.
        "<?xml version=\"1.0\"?><offline_item_prices><items><item><price_value>500</price_value></item>"
        "<item><price_value>60",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        // A new manager for each answer, so that the failed state and the count of 0 come from
        // this answer and not from the round before.
        GameMpManager multiplayer;
        // A price that neither answer contains: finding it afterwards shows that the old list was
        // kept whole, with nothing of the cut document's 500 mixed in.
        multiplayer.GetPriceList() = {7};
        Serve("unused", answer);
        RequestPriceData();
        WaitForAnswer();
        EXPECT_EQ(multiplayer.GetPriceListState(), GameMpManager::PRICES_FAILED);
        EXPECT_EQ(multiplayer.GetPriceList(), std::vector<int32_t>{7});
        EXPECT_EQ(multiplayer.GetPriceListsApplied(), 0);
    }
}

// --- Cross-promotion and social views --------------------------------------------------------------------

TEST_F(GameDelegateTest, TheForegroundReportsTheGameAndTheSocialViewGetsTheToken) {
    GameDelegate& game = Launch();
    game.applicationWillEnterForeground(*application);
    EXPECT_EQ(sendInfoInterface::ReportCount(), 1);
    EXPECT_TRUE(sendInfoInterface::LastResumeFlag());
    EXPECT_EQ(sendInfoInterface::LastGameCode(), "VSK3");

    const uint8_t token[] = {0xab, 0xcd};
    // The token must be there before StartKelvo, which hands its text to the view.
    SetDeviceToken(token, sizeof(token));
    ScreenWidth = 960; // a phone-shaped screen takes the iPhone build
    ScreenHeight = 640;
    // The start mode is set before the view opens, as it selects the first page: here the one that
    // creates an account.
    SetKelvoStartMode(1);
    StartKelvo(3);
    const kelvoViewController& phone = kelvoViewController::sharedSingleton();
    EXPECT_TRUE(IsInKelvo());
    EXPECT_EQ(phone.deviceToken(), "abcd");
    EXPECT_EQ(kelvoViewController::currentLanguage(), 3);
    EXPECT_NE(kelvoViewController::pendingPageAddress().find("/kelvo/account/creation/"), std::string::npos);
    EXPECT_EQ(phone.saveFileName(), "save.dat");
    // A play invitation sent from the social views becomes the pending match invitation, the name
    // cut to the game's size.
    KelvoRecordPlayRequest(kKelvoPlayRequestFromSocialViews, std::string(30, 'n'));
    EXPECT_EQ(GetPendingInviteState(), INVITE_PENDING);
    EXPECT_EQ(GetPendingInviteKind(), INVITE_FROM_SOCIAL_VIEWS);
    EXPECT_EQ(GetPendingInviteUser(), std::string(16, 'n'));
    QuitKelvo();
    EXPECT_FALSE(IsInKelvo());

    // An iPad-shaped screen takes the iPad build with the status bar's orientation.
    ScreenWidth = 1024;
    ScreenHeight = 768;
    // Set before the start, because the iPad build takes the orientation over when it opens.
    application->setStatusBarOrientation(4);
    StartKelvo(1);
    EXPECT_TRUE(kelvoViewControllerIPad::sharedSingleton().isInKelvo());
    EXPECT_EQ(kelvoViewControllerIPad::sharedSingleton().deviceOrientation(), 4);
    // The phone build was quit above and must stay closed; one start opens one build.
    EXPECT_FALSE(phone.isInKelvo());

    // The iPad's social view is still open at this point; TearDown closes it and resets the
    // promotion view.
    StartXpm(5);
    EXPECT_TRUE(IsInXpm());
}

// The input script's "view-close social" closes the social view of the build the screen takes, as its
// close button would: the service loop ends and the game's status-bar orientation comes back.
TEST_F(GameDelegateTest, TheScriptedCloseOfTheSocialViewEndsItsServiceLoop) {
    GameDelegate& game = Launch();
    (void)game;
    for (const auto& [width, height] : {std::pair{960, 640}, std::pair{1024, 768}}) {
        SCOPED_TRACE(width);
        ScreenWidth = width;
        ScreenHeight = height;
        // Gives the view a known orientation to restore on closing.
        application->setStatusBarOrientation(3);
        StartKelvo(0);
        ASSERT_TRUE(IsInKelvo());
        // The line about an unknown view is debug output. With that output off, its absence from
        // the log would prove nothing. The old setting comes back after the capture.
        const bool was = bkf::SetDebugOutputEnabled(true);
        ::testing::internal::CaptureStdout();
        CloseScriptedView("social");
        const std::string log = ::testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(was);
        EXPECT_FALSE(IsInKelvo());
        EXPECT_EQ(log.find("[views] no view named"), std::string::npos);
        // Adds the loops of both builds, so the same check serves either screen and also catches a
        // loop running in the build that should not have started.
        EXPECT_EQ(KelvoStateKELVO::Obtain().runningLoops() + KelvoStateKELVOIPAD::Obtain().runningLoops(), 0);
        EXPECT_EQ(application->statusBarOrientation(), 3);
    }
}

} // namespace

/*
 * Runs the phone and iPad controllers against a temporary sandbox and checks the view trees, page
 * addresses, stored login, images and trophy record they produce. Both controllers and their
 * bridges are process-wide singletons, so state would carry from one test to the next; the fixture
 * points the bundle at a fresh directory before a test and quits both controllers after it. Within
 * a test, stored settings, device values and bundle contents are put in place first, because
 * startKELVO reads them, and the views are examined after that. The last two tests start nothing
 * and need no fixture.
 */
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIView.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/ViewTreeDump.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using platform::app::CGPoint;
using platform::app::CGRect;

using kelvo_tests::Png;

// Compares field by field, so a failure names the coordinate that moved. The comparison is exact,
// with no tolerance, which suits the whole-point values used throughout.
void ExpectFrame(const platform::app::UIView& view, CGRect expected) {
    const CGRect frame = view.frame();
    EXPECT_EQ(frame.x, expected.x);
    EXPECT_EQ(frame.y, expected.y);
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
}

void ExpectCentre(const platform::app::UIView& view, CGPoint expected) {
    EXPECT_EQ(view.center().x, expected.x);
    EXPECT_EQ(view.center().y, expected.y);
}

class KelvoMainControllerTest : public ::testing::Test {
protected:
    // The sandbox directory must be set before any start, since the bundle and the Documents files
    // are looked up under it. The game view is landscape, 480 by 320, while the phone layout below
    // is expected in portrait, 320 by 480.
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // Nobody listens there: the pages fail at once.
        kelvo_tests::WriteKelvoBundle(sandbox, "http://127.0.0.1:1");
        gameView->initWithFrame(CGRect{0, 0, 480, 320});
    }
    // Both controllers are quit whichever one the test used, so quitKELVO has to accept a
    // controller that was not started or has already quit. This comes before the directory is
    // reset and while the fixture's members are still alive.
    void TearDown() override {
        kelvoViewController::sharedSingleton().quitKELVO();
        kelvoViewControllerIPad::sharedSingleton().quitKELVO();
        platform::app::NSBundle::setSandboxDirectory("");
    }

    tests::TempSandbox sandbox;
    // The controllers are handed the raw pointer from get(), so this owner has to outlive the
    // running feature. The test framework calls TearDown before it destroys members, which gives
    // that order.
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

// The numbers fit together: the content's 418 plus the footer's 62 make 480, and the web view's
// top of 44 plus its 374 ends at 418. Tab centres are 76 apart, and their y of 449 is the footer's
// middle, 418 + 31. The close button spans x 255 to 325 and y 2 to 37, so the tap at (290, 20) at
// the end lands on it.
TEST_F(KelvoMainControllerTest, TheIPhoneFrameIsLaidOutFromItsTable) {
    kelvoViewController& social = kelvoViewController::sharedSingleton();
    social.startKELVO(0, gameView.get(), nullptr, "abcd", false);
    ASSERT_TRUE(social.isInKelvo());
    const KelvoViews& v = social.views();
    ExpectFrame(*social.view(), {0, 0, 320, 480});
    ExpectFrame(*v.content, {0, 0, 320, 418});
    ASSERT_EQ(v.webViews.size(), 1u);
    ExpectFrame(*v.webViews[0], {0, 44, 320, 374});
    ExpectFrame(*v.footer, {0, 418, 320, 62});
    ExpectFrame(*v.title, {70, 7, 180, 30});
    ExpectFrame(*v.closeButton, {255, 2, 70, 35});
    ExpectFrame(*v.activityIndicator, {142, 192, 36, 36});
    const CGPoint tabs[] = {{46, 449}, {122, 449}, {198, 449}, {274, 449}};
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        ExpectCentre(*v.tabButton[tab], tabs[tab]);
        ExpectCentre(*v.unselectedImage[tab], tabs[tab]);
        ExpectCentre(*v.tabCaption[tab], {tabs[tab].x, 469});
        // The selected image lies over tab 0 at the start, so only that tab's plain image is
        // hidden.
        EXPECT_EQ(v.unselectedImage[tab]->isHidden(), tab == 0);
    }
    ExpectCentre(*v.selectedImage, tabs[0]);
    EXPECT_EQ(v.badge[0], nullptr);
    // The first tab has no badge, so the loop begins at 1. Each badge is a child of its tab
    // button, which makes its frame relative to the button: it starts at 0, 0 and its right edge
    // is 62.
    for (int tab = 1; tab < 4; ++tab) {
        ASSERT_NE(v.badge[tab], nullptr);
        EXPECT_EQ(v.badge[tab]->superview(), v.tabButton[tab].get());
        ExpectFrame(*v.badge[tab], {0, 0, 62, 56});
        EXPECT_EQ(v.badge[tab]->topRightX(), 62);
        EXPECT_EQ(v.badge[tab]->bRed(), tab == 1);
        EXPECT_EQ(v.badge[tab]->count(), 0);
    }
    // The home icon keeps its image's size, centred on x = 31, its top 3 points down.
    ExpectFrame(*v.tabIcon[0], {19, 3, 24, 20});
    EXPECT_TRUE(v.backButton->isHidden());
    EXPECT_EQ(v.title->text(), "Brenmark LIVE!");
    const std::string address = v.webViews[0]->address();
    // rfind with position 0 can match only at the beginning, so this is a prefix test. The next
    // two checks show that the placeholder was replaced and that the six characters of the suffix
    // survived the replacement.
    EXPECT_EQ(address.rfind("http://127.0.0.1:1/kelvo/?data=", 0), 0u);
    EXPECT_EQ(address.find("DATA_DATA"), std::string::npos);
    EXPECT_EQ(address.substr(address.size() - 6), "&enc=2");

    // The close button closes the feature.
    EXPECT_TRUE(platform::ui::Tap(*social.view(), CGPoint{290, 20}));
    EXPECT_FALSE(social.isInKelvo());
    // Quitting detaches the root view but keeps it, so view() can still be dereferenced here.
    EXPECT_EQ(social.view()->superview(), nullptr);
}

TEST_F(KelvoMainControllerTest, TheTabCaptionsFollowTheLanguage) {
    const struct {
        int language;
        const char* captions[4];
    } cases[] = {
        {0, {"Home", "Inbox", "Friends", "Games"}},
        {3, {"Home", "Messaggi", "Amici", "Giochi"}},
        {9, {"Дом. ст.", "Входящие", "Друзья", "Игры"}},
    };
    kelvoViewController& social = kelvoViewController::sharedSingleton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        social.startKELVO(c.language, gameView.get(), nullptr, "", false);
        for (int tab = 0; tab < 4; ++tab) {
            EXPECT_EQ(social.views().tabCaption[tab]->text(), c.captions[tab]);
        }
        // Quitting on each pass makes the next language go through a full start from the closed
        // state, instead of a start on top of an open feature.
        social.quitKELVO();
    }
}

// Start, quit, start: one service loop, the same tree, the hidden page made once.
template <class Controller> void ExpectARestartToRunOneLoop(platform::app::UIView& gameView) {
    using Bridge = typename Controller::Bridge;
    Controller& social = Controller::sharedSingleton();
    // The iPad's start takes one more argument, the orientation, ahead of the flag. The constexpr
    // branch compiles just the call that matches the Controller, as the other would not fit its
    // signature.
    const auto start = [&] {
        if constexpr (std::is_same_v<Controller, kelvoViewControllerIPad>) {
            social.startKELVO(0, &gameView, nullptr, "", 1, false);
        } else {
            social.startKELVO(0, &gameView, nullptr, "", false);
        }
    };
    start();
    // The pointer and load count are kept so that the restart can be shown to reuse this very page
    // without loading it again.
    const platform::ui::UIWebView* fake = social.fakeWebView();
    ASSERT_NE(fake, nullptr);
    const int loads = fake->loadCount();
    const std::string first = platform::ui::DumpViewTree(*social.view());
    EXPECT_TRUE(vesk::testing::eventually([] { return Bridge::Obtain().runningLoops() == 1; }));
    social.quitKELVO();
    // The count is awaited after a start but read directly after a quit: quitKELVO must not return
    // until its loop has ended. Making the quit asynchronous would break this check.
    EXPECT_EQ(Bridge::Obtain().runningLoops(), 0);
    start();
    EXPECT_EQ(platform::ui::DumpViewTree(*social.view()), first);
    EXPECT_EQ(social.fakeWebView(), fake);
    EXPECT_EQ(fake->loadCount(), loads);
    EXPECT_EQ(gameView.subviews().size(), 1u);
    // A start while open (no quit between) still leaves one loop.
    start();
    EXPECT_TRUE(vesk::testing::eventually([] { return Bridge::Obtain().runningLoops() == 1; }));
    social.quitKELVO();
    EXPECT_EQ(Bridge::Obtain().runningLoops(), 0);
}

// Both builds use the same game view in turn. The second run's count of one subview holds only
// because the first run's quit removed its root view.
TEST_F(KelvoMainControllerTest, ARestartRunsOneServiceLoopAndBuildsTheSameTree) {
    ExpectARestartToRunOneLoop<kelvoViewController>(*gameView);
    ExpectARestartToRunOneLoop<kelvoViewControllerIPad>(*gameView);
}

// Orientations 1 and 2 are portrait, 3 and 4 landscape. The final true asks for the friends page,
// hence page 2. The web view takes what the 44 point top and 62 point footer leave: 1024 - 106 =
// 918 in portrait, 768 - 106 = 662 in landscape.
TEST_F(KelvoMainControllerTest, TheIPadFollowsRotationAndLaysOutEveryPage) {
    kelvoViewControllerIPad& social = kelvoViewControllerIPad::sharedSingleton();
    social.startKELVO(0, gameView.get(), nullptr, "", 1, false, true);
    const KelvoViews& v = social.views();
    ExpectFrame(*v.container, {0, 0, 768, 1024});
    ExpectFrame(*v.webViews[0], {0, 44, 768, 918});
    ExpectCentre(*v.selectedImage, {430, 993});
    EXPECT_EQ(social.currentPage(), 2);
    EXPECT_EQ(v.title->text(), "Friends");

    // The first callback after the root view was made only places the root view.
    EXPECT_TRUE(platform::ui::Rotate(social, 3));
    // The landscape root is centred on the portrait screen: -128 + 512 = 384 and 128 + 384 = 512,
    // the middle of 768 by 1024. The container stays portrait until the next callback.
    ExpectFrame(*social.view(), {-128, 128, 1024, 768});
    ExpectFrame(*v.container, {0, 0, 768, 1024});

    EXPECT_TRUE(platform::ui::Rotate(social, 4));
    EXPECT_FALSE(social.isPortrait());
    ExpectFrame(*v.container, {0, 0, 1024, 768});
    ExpectFrame(*v.webViews[0], {0, 44, 1024, 662});
    ExpectFrame(*v.footer, {0, 706, 1024, 62});
    // Right-hand items keep their distance from the edge, so the close button starts at 1024 - 65
    // = 959 and the friends button ends at 902 + 122 = 1024. The tabs stay centred instead: the
    // selected image moves by half the extra width, from 430 to 558.
    ExpectFrame(*v.closeButton, {959, 2, 70, 35});
    ExpectFrame(*v.facebookFriendsButton, {902, 4, 122, 34});
    ExpectCentre(*v.selectedImage, {558, 737});

    EXPECT_TRUE(platform::ui::Rotate(social, 2));
    EXPECT_TRUE(social.isPortrait());
    ExpectFrame(*v.webViews[0], {0, 44, 768, 918});
    ExpectFrame(*v.activityIndicator, {366, 496, 36, 36});
}

// The starting orientation alone must give the landscape layout, with no rotation callback. The
// blank view has to cover the web view exactly, so both share one frame.
TEST_F(KelvoMainControllerTest, TheIPadStartedInLandscapeIsLaidOutForIt) {
    kelvoViewControllerIPad& social = kelvoViewControllerIPad::sharedSingleton();
    social.startKELVO(0, gameView.get(), nullptr, "", 3, false);
    ExpectFrame(*social.views().webViews[0], {0, 44, 1024, 662});
    ExpectFrame(*social.views().blankView, {0, 44, 1024, 662});
    ExpectFrame(*social.views().activityIndicator, {496, 366, 36, 36});
}

// Autologin needs both the stay-logged-in flag and a non-empty password; the user name is restored
// in all three cases.
TEST_F(KelvoMainControllerTest, TheStoredLoginIsReadAtTheStart) {
    const struct {
        bool stayLoggedIn;
        const char* password;
        bool autologin;
    } cases[] = {{true, "secret", true}, {false, "secret", false}, {true, "", false}};
    kelvoViewController& social = kelvoViewController::sharedSingleton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        ASSERT_TRUE(social.SaveUserInfo(c.stayLoggedIn, "soldier", c.password));
        social.startKELVO(0, gameView.get(), nullptr, "", false);
        EXPECT_EQ(social.userName(), "soldier");
        EXPECT_EQ(social.autologin(), c.autologin);
        social.quitKELVO();
    }
}

// The first page's address carries this start's language, token and login with the device's values,
// sealed under the bundle's key.
TEST_F(KelvoMainControllerTest, TheFirstPageCarriesTheSealedStartQuery) {
    // Device settings are shared by the whole process, so the earlier values are kept and put back
    // at the end.
    const platform::device::DeviceSettings before = platform::device::GetDeviceSettings();
    platform::device::DeviceSettings device = before;
    device.machine = "iPad2,1";
    device.systemVersion = "5.1";
    device.countryCode = "IT";
    platform::device::SetDeviceSettings(device);
    // Replaces the bundle from SetUp with one that carries a query key. The same key is passed to
    // KelvoFillStartQuery below, and the two must agree for the addresses to match.
    kelvo_tests::WriteKelvoBundle(sandbox, "http://127.0.0.1:1", "PRX: 417\nKelvoQueryKey: Qk3yText\n");
    kelvoViewControllerIPad& social = kelvoViewControllerIPad::sharedSingleton();
    ASSERT_TRUE(social.SaveUserInfo(true, "soldier", "secret"));
    social.startKELVO(4, gameView.get(), nullptr, "0a1b", 1, true, true);

    KelvoStartValues expected;
    expected.languageCode = "SP";
    expected.country = "IT";
    expected.device = "iPad2,1";
    // Firmware, udid and game id are taken from the running objects instead of literals, so the
    // expectation follows whatever the device and bridge report.
    expected.firmware = platform::app::UIDevice::currentDevice().systemVersion();
    expected.udid = platform::device::GetDeviceNetworkAddressText();
    expected.gameId = KelvoStateKELVOIPAD::Obtain().user().gameId();
    expected.deviceToken = "0a1b";
    expected.userName = "soldier";
    expected.password = "secret";
    expected.autologin = true;
    // The expected address comes from the same function the feature's query format relies on, so
    // the check is about which values reach it. Equality also requires that equal values and an
    // equal key give the same sealed text each time.
    const std::string address =
        KelvoFillStartQuery("http://127.0.0.1:1/kelvo/account/creation/?data=DATA_DATA&enc=2", expected, "Qk3yText");
    EXPECT_EQ(kelvoViewControllerIPad::pendingPageAddress(), address);
    EXPECT_EQ(social.views().webViews[0]->address(), address);
    // Account creation wins the page; add-friends still selects the friends tab.
    EXPECT_EQ(social.views().title->text(), "Amigos");
    platform::device::SetDeviceSettings(before);
}

TEST_F(KelvoMainControllerTest, ResourceImagesComeFromTheBundleThenDocuments) {
    sandbox.Write("Documents/only-here.png", Png(3, 5));
    const kelvoViewController& social = kelvoViewController::sharedSingleton();
    const auto found = social.loadImageFromRes("only-here.png");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width(), 3u);
    EXPECT_EQ(found->height(), 5u);
    // Pixels are held as four bytes each, so 3 by 5 gives 60.
    EXPECT_EQ(found->pixels().size(), 3u * 5u * 4u);

    // Debug output has to be on for the missing image to be logged, and capture must begin before
    // the lookup. The former setting is restored before the log is examined: one line, naming the
    // file.
    const bool was = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(social.loadImageFromRes("nowhere.png"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(was);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NE(log.find("nowhere.png"), std::string::npos);
}

// The game thread notes a trophy while the main thread starts the feature: both reach one bridge.
TEST_F(KelvoMainControllerTest, ATrophyDuringAStartReachesTheOneBridge) {
    kelvoViewControllerIPad& social = kelvoViewControllerIPad::sharedSingleton();
    // The thread may run before, during or after the start, so either side can be the first to
    // obtain the bridge. The join must precede the checks, or some of the twenty trophies might
    // not be recorded yet.
    std::thread game([&social] {
        for (int trophy = 0; trophy < 20; ++trophy) {
            social.NotifyTrophy(trophy);
        }
    });
    social.startKELVO(0, gameView.get(), nullptr, "", 1, false);
    game.join();
    EXPECT_EQ(KelvoStateKELVOIPAD::Instance(), &KelvoStateKELVOIPAD::Obtain());
    EXPECT_TRUE(vesk::testing::eventually([] { return KelvoStateKELVOIPAD::Obtain().runningLoops() == 1; }));
    const std::string record = sandbox.Read("Documents/trophy.sav");
    // The size is asserted first because the count starts 19 bytes in. From there on, each of the
    // trophies 0 to 19 leaves one byte of value 1.
    ASSERT_EQ(record.size(), 1024u);
    EXPECT_EQ(std::count(record.begin() + 19, record.end(), '\1'), 20);
}

// The major version is compared as a number: "10.0" counts as at least 3, though as text it would
// sort before "3". An empty version gives false.
TEST(KelvoMainControllerSystem, TheMajorVersionDecidesIsFW3) {
    const struct {
        const char* version;
        bool expected;
    } cases[] = {{"2.2", false}, {"3.1", true}, {"4.0", true}, {"10.0", true}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(kelvoViewController::isFW3(c.version), c.expected) << c.version;
    }
}

// The controllers are compared as untyped addresses because their classes differ, while the
// bridges are compared through their common base, KelvoBridge.
TEST(KelvoMainControllerSystem, EachBuildHasItsOwnControllerAndLanguage) {
    EXPECT_NE(static_cast<void*>(&kelvoViewController::sharedSingleton()),
              static_cast<void*>(&kelvoViewControllerIPad::sharedSingleton()));
    EXPECT_EQ(&kelvoViewController::sharedSingleton(), &kelvoViewController::sharedSingleton());
    EXPECT_NE(static_cast<KelvoBridge*>(&KelvoStateKELVO::Obtain()),
              static_cast<KelvoBridge*>(&KelvoStateKELVOIPAD::Obtain()));
}

} // namespace

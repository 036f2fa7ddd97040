// The social frame's footer tabs and page links, its connection watchdogs on the stepped run-loop
// clock, its alerts, and closing, on both builds.
#include "social/KelvoTexts.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIApplicationDelegate.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/ViewTreeDump.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using kelvo_tests::Page;
using platform::app::NSRunLoop;
using platform::app::RunLoopClock;
using platform::app::UIAlertView;
using vesk::testing::LocalHttpServer;

// Each test here is compiled once per build, with Controller as the phone or the iPad view
// controller. The controller is a singleton that outlives a test, so whatever a test leaves in it
// would reach the next one. Member order matters too: the server's handler uses lock and pages
// through this, so both are declared before the server and are destroyed after it.
template <class Controller> class KelvoTabsWatchdogsClosingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is switched before the controller can make a timer, so the 25 second waits
        // below are stepped through by Pass instead of being waited for in real time.
        RunLoopClock::useVirtualTime();
        platform::app::RunSettings settings;
        settings.sandbox = sandbox.Root().string();
        application = std::make_unique<platform::app::UIApplication>(
            std::make_unique<platform::app::UIApplicationDelegate>(), settings);
        // The value 3 is a marker: the closing test expects the phone build to return to it after
        // the start has forced 1.
        application->setStatusBarOrientation(3);
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // The bundle carries the address of the local server, which already runs because it is a
        // member. It has to be written before Start so that the first load goes there.
        kelvo_tests::WriteKelvoBundle(sandbox, server.base());
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
    }
    void TearDown() override {
        // Closing comes first, while the application and game view handed over as raw pointers
        // still exist. A test that has already closed the frame gets a second quit here, which the
        // closing test shows to be harmless.
        social().quitKELVO();
        UIAlertView::dismissAll();
        application.reset();
        platform::app::NSBundle::setSandboxDirectory("");
        // The clock and the sandbox directory are global settings, so both are put back for the
        // tests that run after this fixture.
        RunLoopClock::useSystemTime();
    }

    static Controller& social() { return Controller::sharedSingleton(); }
    // Known at compile time, so it can choose between start signatures as well as between expected
    // values.
    static constexpr bool kPad = std::is_same_v<Controller, kelvoViewControllerIPad>;
    // The iPad start takes one more argument, the 1 before the final flag. With if constexpr the
    // branch for the other build is not instantiated; with a plain if, both calls would have to
    // compile for each controller.
    void Start(int language = 0) {
        if constexpr (kPad) {
            social().startKELVO(language, gameView.get(), application.get(), "", 1, false);
        } else {
            social().startKELVO(language, gameView.get(), application.get(), "", false);
        }
    }
    // Needs a started frame, since it looks at the last web view of the stack. A failed ASSERT
    // returns from this helper alone, so the test goes on and its own checks fail after it.
    void WaitForTop() {
        ASSERT_TRUE(NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading(); }, 20.0));
    }
    // Lets the stepped clock run to the time from now, firing the timers due meanwhile.
    static void Pass(double seconds) { NSRunLoop::currentRunLoop().runUntilDate(RunLoopClock::now() + seconds); }
    // Cuts the server's base from the front and the query from the end. With a base of 21
    // characters and "/a?x" behind it, the question mark is at 23, the count is 2 and the result
    // is "/a". Without a query, find gives npos, the count becomes huge and substr stops at the
    // end of the address. The address must begin with the base.
    std::string TopPath() const {
        const std::string address = social().views().webViews.back()->address();
        return address.substr(server.base().size(), address.find('?') - server.base().size());
    }
    // Adds a page or replaces a default one. A page wanted on the first load must be served before
    // Start.
    void Serve(const std::string& path, const std::string& html) {
        std::lock_guard<std::mutex> hold(lock);
        pages[path] = html;
    }

    tests::TempSandbox sandbox;
    std::unique_ptr<platform::app::UIApplication> application;
    // Guards pages, which a test may change through Serve while the handler looks up a request.
    std::mutex lock;
    std::map<std::string, std::string> pages{{"/kelvo/", Page("Home")},
                                             {"/kelvo/messages/", Page("Messages")},
                                             {"/kelvo/friends/", Page("Friends list")},
                                             {"/kelvo/account/edit/", Page("Edit")}};
    // Looks a page up by its path without the query; an unknown path gives 404 with an empty body.
    // The path /stall sends the start of a page and then holds the reply open, which keeps a web
    // view loading for as long as a test needs.
    LocalHttpServer server{[this](const LocalHttpServer::Exchange& exchange) {
        LocalHttpServer::Reply reply;
        const std::string path = exchange.target.substr(0, exchange.target.find('?'));
        if (path == "/stall") {
            reply.body = "<html>";
            reply.stallAfterBody = true;
            return reply;
        }
        std::lock_guard<std::mutex> hold(lock);
        const auto found = pages.find(path);
        reply.status = found != pages.end() ? 200 : 404;
        reply.body = found != pages.end() ? found->second : "";
        return reply;
    }};
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoTabsWatchdogsClosingTest, Builds);

// The frame opens on tab 0, so the order 1, 2, 0 makes each tap a real change of tab. Tapping the
// selected tab behaves differently and has its own test below.
TYPED_TEST(KelvoTabsWatchdogsClosingTest, TabsLoadTheirSectionsAsFreshStacks) {
    this->Start();
    this->WaitForTop();
    const KelvoViews& v = this->social().views();
    const struct {
        int tab;
        const char* path;
        const char* title;
    } taps[] = {{1, "/kelvo/messages/", "Inbox"}, {2, "/kelvo/friends/", "Friends"}, {0, "/kelvo/", "Home"}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.path);
        // A value other than 0 is planted before each tap; otherwise a tab that failed to clear
        // the transition would go unnoticed.
        this->social().setTransition(4);
        v.tabButton[tap.tab]->sendTouchUpInside();
        // Home keeps the slide it had; the other tabs slide nothing.
        EXPECT_EQ(this->social().transition(), tap.tab == 0 ? 4 : 0);
        EXPECT_EQ(this->social().currentPage(), tap.tab);
        EXPECT_EQ(v.title->text(), tap.title);
        EXPECT_EQ(v.selectedImage->center().x, v.tabButton[tap.tab]->center().x);
        // Checks the whole footer, not just the tapped tab. After tab 1, unselectedImage[1] is
        // hidden and its caption white, while 0, 2 and 3 show their images with blue captions.
        for (int tab = 0; tab < 4; ++tab) {
            EXPECT_EQ(v.unselectedImage[tab]->isHidden(), tab == tap.tab);
            EXPECT_EQ(v.tabCaption[tab]->textColor(),
                      tab == tap.tab ? platform::app::UIColor::whiteColor() : kKelvoCaptionBlue);
        }
        EXPECT_EQ(v.closeButton->superview() != nullptr, tap.tab == 0);
        this->WaitForTop();
        // One web view after every tap shows that a section replaces the stack instead of being
        // pushed on it.
        ASSERT_EQ(v.webViews.size(), 1u);
        EXPECT_EQ(this->TopPath(), tap.path);
        EXPECT_TRUE(this->social().webPagesTitles().empty());
    }
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, TheSelectedTabReloadsAndPageButtonsPushTheirPage) {
    // The sButton variable in the page's script is what brings the edit button into the content
    // view once the page has loaded.
    this->Serve("/kelvo/", Page("Home", "var sButton = \"edit-account\";"));
    this->Serve("/a", Page("A"));
    this->Start();
    this->WaitForTop();
    const KelvoViews& v = this->social().views();
    EXPECT_EQ(v.editButton->superview(), v.content.get());
    v.webViews.back()->clickLink(this->server.base() + "/a");
    this->WaitForTop();
    ASSERT_EQ(v.webViews.size(), 2u);
    EXPECT_FALSE(v.backButton->isHidden());

    // The selected tab again: a fresh stack, the back and page buttons hidden, the title kept.
    const std::string dump = platform::ui::DumpViewTree(*v.footer->superview());
    // The checks up to the next wait look at the state right after the tap. Once the home page has
    // loaded again, its script brings the edit button back.
    v.tabButton[0]->sendTouchUpInside();
    EXPECT_EQ(v.title->text(), "A");
    EXPECT_TRUE(v.backButton->isHidden());
    EXPECT_FALSE(v.backButton->isEnabled());
    EXPECT_EQ(v.editButton->superview(), nullptr);
    EXPECT_EQ(v.webViews.size(), 1u);
    this->WaitForTop();
    EXPECT_EQ(this->TopPath(), "/kelvo/");
    EXPECT_EQ(this->social().currentPage(), 0);

    // The edit button pushes its page, sliding from the top, and leaves the header.
    ASSERT_EQ(v.editButton->superview(), v.content.get());
    v.editButton->sendTouchUpInside();
    EXPECT_EQ(this->social().transition(), 3);
    EXPECT_EQ(v.editButton->superview(), nullptr);
    this->WaitForTop();
    ASSERT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(this->TopPath(), "/kelvo/account/edit/");
    EXPECT_EQ(v.content->layerTransitions().back().subtype, "fromTop");

    // Numbers that are no tab change nothing.
    const std::string before = platform::ui::DumpViewTree(*this->social().view());
    // The tabs are 0 to 3, so 4 and -1 are the nearest numbers outside on either side. Comparing
    // dumps of the whole view tree catches a change in any view it lists.
    this->social().resetButtonsImage(4);
    this->social().resetButtonsImage(-1);
    EXPECT_EQ(platform::ui::DumpViewTree(*this->social().view()), before);
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, BadgesDrawTheCountsOfThePagesAndATouchFiresTheirTab) {
    // The common test bundle has no badge images, so they are added for both builds before Start.
    this->sandbox.Write("Vesk3.app/KELVO_RES/badge1.png", kelvo_tests::Png(20, 18));
    this->sandbox.Write("Vesk3.app/KELVO_RES_IPAD/badge1.png", kelvo_tests::Png(20, 18));
    this->sandbox.Write("Vesk3.app/KELVO_RES/badge2_blue.png", kelvo_tests::Png(26, 18));
    this->sandbox.Write("Vesk3.app/KELVO_RES_IPAD/badge2_blue.png", kelvo_tests::Png(26, 18));
    // The number of digits picks the image: 3 draws badge1.png and 42 draws badge2_blue.png. No
    // count is declared for tab 3, so its badge stays empty.
    this->Serve("/kelvo/", Page("Home", "var iInboxMessages = 3; var iFriendsMessages = 42;"));
    this->Start();
    this->WaitForTop();
    const KelvoViews& v = this->social().views();
    ASSERT_EQ(v.badge[1]->displayList().size(), 2u);
    EXPECT_EQ(v.badge[1]->displayList()[0].imageName, "badge1.png");
    EXPECT_EQ(v.badge[1]->displayList()[0].rect.x, 42.0f);
    EXPECT_EQ(v.badge[1]->displayList()[1].text, "3");
    EXPECT_EQ(v.badge[2]->displayList()[0].imageName, "badge2_blue.png");
    EXPECT_TRUE(v.badge[3]->displayList().empty());

    // The friends badge covers its tab: a touch on it fires the friends tab at once. (The touch lands in the
    // container: an earlier test's first iPad rotation may have turned the root view.)
    EXPECT_TRUE(platform::ui::Tap(*v.container, v.tabButton[2]->center()));
    EXPECT_EQ(this->social().currentPage(), 2);
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, NoPageAndNoTapFor25SecondsClosesTheViewsWithTheAlert) {
    // Overwrites the settings from SetUp with an address where no test server listens, so the load
    // ends without a page.
    kelvo_tests::WriteKelvoBundle(this->sandbox, "http://127.0.0.1:1");
    this->Start(4);
    ASSERT_TRUE(NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
        [] { return !TestFixture::social().views().webViews.back()->isLoading(); }, 20.0));
    // Stepping 24 seconds and then 1 pins the limit from both sides: nothing has happened at 24,
    // and at 25 the frame is closed and the alert is up.
    this->Pass(24.0);
    EXPECT_TRUE(this->social().isInKelvo());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    this->Pass(1.0);
    EXPECT_FALSE(this->social().isInKelvo());
    EXPECT_EQ(this->social().view()->superview(), nullptr);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    const auto alert = UIAlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), KelvoText(kKelvoTextNoConnection, 4));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Acep.");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // Nothing fires afterwards.
    this->Pass(100.0);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, APageInTimeQuietsTheWatchdogsAndAStalledLoadWarnsOnce) {
    this->Start();
    this->WaitForTop();
    // Goes past the 25 second limit, so a watchdog still armed after the page arrived would have
    // closed the frame by now.
    this->Pass(30.0);
    EXPECT_TRUE(this->social().isInKelvo());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    const KelvoViews& v = this->social().views();
    v.webViews.back()->clickLink(this->server.base() + "/stall");
    ASSERT_EQ(v.webViews.size(), 2u);
    // Started by hand, so that the later checks can tell that the warning stopped and hid it.
    v.activityIndicator->startAnimating();
    // The same 25 seconds apply to a later load, but with a page already shown the result is
    // milder: an alert appears and the frame stays open.
    this->Pass(24.0);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    this->Pass(1.0);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->message(), KelvoText(kKelvoTextNoConnection, 0));
    EXPECT_FALSE(v.activityIndicator->isAnimating());
    EXPECT_TRUE(v.activityIndicator->isHidden());
    EXPECT_TRUE(this->social().isInKelvo());
    // Two more periods of 25 seconds with the load still stalled; a repeating watchdog would add
    // alerts.
    this->Pass(50.0);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, AnAlertFromAnotherThreadShowsItsOwnCopyOnTheNextPass) {
    this->Start();
    std::thread worker([] {
        auto text = std::make_unique<std::string>("Upload failed failed");
        // The text is freed right after this call, before the main thread gets to show the alert.
        // The message checked below can therefore come only from a copy taken during the call.
        TypeParam::startAlert(text->c_str());
        text.reset();
    });
    worker.join();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // A single pass of the run loop is enough to show the alert; until then the list of visible
    // alerts stays empty, even though the worker has finished.
    NSRunLoop::currentRunLoop().runOnce(RunLoopClock::now());
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->message(), "Upload failed failed");
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->buttonTitleAtIndex(0), "OK");
}

TYPED_TEST(KelvoTabsWatchdogsClosingTest, ClosingReleasesEverythingAndTwiceIsHarmless) {
    using Bridge = typename TypeParam::Bridge;
    this->Serve("/a", Page("A"));
    this->Start();
    this->WaitForTop();
    const KelvoViews& v = this->social().views();
    v.webViews.back()->clickLink(this->server.base() + "/a");
    this->WaitForTop();
    // Builds a stack of three, home, /a and a page still loading, so that closing has to deal with
    // a load in progress.
    v.webViews.back()->clickLink(this->server.base() + "/stall");
    ASSERT_EQ(v.webViews.size(), 3u);
    // This extra owner keeps the web view alive after the stack is emptied, so its loading state
    // can still be read.
    const std::shared_ptr<platform::ui::UIWebView> top = v.webViews.back();
    ASSERT_TRUE(top->isLoading());
    if constexpr (!TestFixture::kPad) {
        EXPECT_EQ(this->application->statusBarOrientation(), 1); // the iPhone start forces portrait
    }

    this->social().quitKELVO();
    EXPECT_FALSE(top->isLoading());
    EXPECT_TRUE(v.webViews.empty());
    EXPECT_TRUE(this->social().webPagesTitles().empty());
    EXPECT_EQ(v.container, nullptr);
    EXPECT_FALSE(this->social().isInKelvo());
    EXPECT_EQ(this->social().view()->superview(), nullptr);
    EXPECT_TRUE(this->social().view()->subviews().empty());
    EXPECT_EQ(this->social().connectionErrorTimer(), nullptr);
    EXPECT_EQ(this->social().connectionTimer(), nullptr);
    EXPECT_EQ(Bridge::Obtain().runningLoops(), 0);
    // The phone build returns to the 3 set before the start; the iPad build ends at 1.
    EXPECT_EQ(this->application->statusBarOrientation(), TestFixture::kPad ? 1 : 3);

    // Changing the orientation shows that a second quit still sets it, to the same value as the
    // first, with no frame open.
    this->application->setStatusBarOrientation(4);
    this->social().quitKELVO();
    EXPECT_EQ(this->application->statusBarOrientation(), TestFixture::kPad ? 1 : 3);
    // Well past the 25 seconds, so a timer that survived closing would have raised an alert.
    this->Pass(100.0);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    // Ten rounds leave nothing behind (the leak check sees the rest) and one loop at most.
    for (int round = 0; round < 10; ++round) {
        // No wait for the page here: each round closes while the first load may still be under
        // way.
        this->Start();
        this->social().quitKELVO();
    }
    EXPECT_EQ(Bridge::Obtain().runningLoops(), 0);
    EXPECT_EQ(this->gameView->subviews().size(), 0u);
}

} // namespace

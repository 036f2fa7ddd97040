// The popup notices over the social pages: their states tick by tick, the showing time and the checks on
// the stepped run-loop clock, the icons fetched from the social service's stand-in, and the controller's
// page loads, back button and touches.
#include "social/KelvoPopupMessages.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/HostAddressMapping.h"
#include "platform/net/TrustAnchors.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SocialStandIn.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using platform::app::NSRunLoop;
using platform::app::RunLoopClock;
using vesk::testing::SocialStandIn;

// The page area and resources of a controller, and whether a page is loading.
class PopupHost final : public KelvoPopupHost {
public:
    // The parent starts empty, so whatever subviews it has later were put there by the popup.
    platform::app::UIView* popupParent() override { return &parent; }
    bool pageIsLoading() const override { return loading; }
    std::shared_ptr<const platform::ui::UIImage> loadResourceImage(const std::string& name) const override {
        // Two by two pixels of four bytes make the 16 bytes. The image carries the name asked for,
        // so a test can tell which resource a view shows.
        return std::make_shared<platform::ui::UIImage>(2, 2, std::vector<uint8_t>(16, 255), name);
    }
    std::string serviceAddress() const override { return address; }

    platform::app::UIView parent;
    bool loading = false;
    // The icons at elsewhere.test in the lists below have another host than this, so those records
    // make no request.
    std::string address = "https://social.test:1";
};

std::string ImageName(const platform::ui::UIImageView& view) {
    return view.image() ? view.image()->name() : "(none)";
}

// Most tests here don't start the popup's own timers but call its tick and check methods directly,
// so ticks can be counted exactly. The showing time still runs on the stepped clock and needs
// Pass.
class KelvoPopupMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoopClock::useVirtualTime(); }
    void TearDown() override {
        // The popup is stopped while the stepped clock still applies, so none of its timers is
        // left over when system time returns.
        popups.stop();
        RunLoopClock::useSystemTime();
    }
    // Takes the list now, as the 15-second check does.
    void Take(const std::string& list) {
        // The source stays set after this call, so a later check would get the same list again.
        popups.setMessageSource([list] { return list; });
        popups.checkForPopupNewMessagesMethod();
    }
    // Ticks until the state leaves the given one; the number of ticks (at most the limit).
    int TicksWhile(int32_t state, int limit = 1000) {
        // The tick that changes the state is counted too. The limit ends the loop if the state
        // never changes, and the test then fails on the number instead of hanging.
        int ticks = 0;
        while (popups.animState() == state && ticks < limit) {
            popups.updatePopupMethod();
            ++ticks;
        }
        return ticks;
    }
    // Lets the stepped clock run, firing the timers due meanwhile (the showing time, the icon's time-out).
    static void Pass(double seconds) { NSRunLoop::currentRunLoop().runUntilDate(RunLoopClock::now() + seconds); }

    // The popups are built on the host, so it is declared first and destroyed last.
    PopupHost host;
    KelvoPopupMessages popups{host};
};

TEST_F(KelvoPopupMessagesTest, OneRecordSlidesInIsShownTwoSecondsAndFadesOut) {
    Take("7||Ann is online");
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_BUILD);
    EXPECT_FALSE(popups.popupMessagesJobsDone());
    // The first tick only builds the views and places them above the edge. The references below
    // can be taken only after it.
    popups.updatePopupMethod();
    ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_SLIDE_IN);
    ASSERT_EQ(host.parent.subviews().size(), 3u);
    const auto& window = *popups.windowView();
    const auto& label = *popups.messageLabel();
    const auto& icon = *popups.iconView();
    // The window is the first subview and so lies beneath the label and the icon.
    EXPECT_EQ(host.parent.subviews()[0].get(), &window);
    EXPECT_EQ(window.frame().x, 8);
    EXPECT_EQ(window.frame().y, -63) << "just above the top edge";
    EXPECT_EQ(window.frame().width, 303);
    EXPECT_EQ(ImageName(window), "popup_w.png");
    EXPECT_EQ(label.frame().x, 71);
    EXPECT_EQ(label.frame().width, 233);
    EXPECT_EQ(label.text(), "Ann is online");
    EXPECT_TRUE(label.font().bold);
    EXPECT_EQ(label.font().size, 14);
    EXPECT_TRUE(label.adjustsFontSizeToFitWidth());
    EXPECT_EQ(label.textAlignment(), platform::ui::UITextAlignment::Center);
    EXPECT_EQ(icon.frame().x, 20);
    EXPECT_EQ(icon.frame().y, -58);
    EXPECT_EQ(icon.frame().width, 48);
    EXPECT_EQ(ImageName(icon), "server_icon.png");

    // The window travels from -63 to 0 in nine ticks, 7 points a tick on average. The icon covers
    // the same 63 points, from -58 to 5, and so keeps its place in the window.
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN), 9);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
    EXPECT_EQ(window.frame().y, 0);
    EXPECT_EQ(icon.frame().y, 5);

    // A check while a list is shown takes nothing.
    int taken = 0;
    popups.setMessageSource([&taken] {
        ++taken;
        return std::string("8||Other");
    });
    popups.checkForPopupNewMessagesMethod();
    EXPECT_EQ(taken, 0);

    // The showing time is two seconds: after 1.9 the popup still stands, and after 2.1 it has
    // begun to fade.
    Pass(1.9);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
    Pass(0.2);
    ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_FADE_OUT) << "one record: no text fade";
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_FADE_OUT), 100);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_TRUE(popups.popupMessagesJobsDone());
    // The slow fade is only required to end near zero, while the quick fade and a page load must
    // give exactly 0.
    EXPECT_LT(window.alpha(), 0.02f);
    EXPECT_LT(label.alpha(), 0.02f);
}

TEST_F(KelvoPopupMessagesTest, FourRecordsFadeTheirTextsOutAndInBetweenThem) {
    // Semicolons separate records and double bars separate fields. With three fields the second is
    // the icon's address and the third the text; with two the second is the text.
    Take("1||https://elsewhere.test/a.png||First;2||Second;3||https://elsewhere.test/b.png||Third;4||Fourth");
    ASSERT_EQ(popups.numberOfMessages(), 4);
    popups.updatePopupMethod();
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN), 9);
    std::vector<std::string> shown{popups.messageLabel()->text()};
    // Four records mean three changes of text, each made of a fade out and a fade in of 100 ticks.
    for (int next = 1; next < 4; ++next) {
        SCOPED_TRACE(next);
        // Just over the two seconds of showing, which start anew whenever a text has come fully
        // in.
        Pass(2.05);
        ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_TEXT_FADE_OUT);
        EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_TEXT_FADE_OUT), 100);
        ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_TEXT_FADE_IN);
        EXPECT_EQ(popups.messageLabel()->alpha(), 0.0f) << "the next text starts hidden";
        EXPECT_EQ(popups.iconView()->alpha(), 0.0f);
        EXPECT_EQ(popups.windowView()->alpha(), 1.0f) << "the window stays";
        EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_TEXT_FADE_IN), 100);
        EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
        EXPECT_EQ(popups.messageLabel()->alpha(), 1.0f);
        shown.push_back(popups.messageLabel()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    Pass(2.05);
    // No record follows the fourth, so the whole popup fades instead of its text alone.
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_FADE_OUT);
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_FADE_OUT), 100);
    EXPECT_TRUE(popups.popupMessagesJobsDone());
}

TEST_F(KelvoPopupMessagesTest, RecordsWithoutAMessageAreSkippedAndAnEmptyListLeavesThePopupIdle) {
    // A record needs at least two fields to count. In "1;;2||Hi;x" only the middle one has them,
    // and the semicolon at the end of the last list adds no record.
    const struct {
        const char* list;
        int messages;
    } cases[] = {{"", 0}, {"lonely", 0}, {"1;;2||Hi;x", 1}, {"1||a||b||c;", 1}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.list);
        // A list under way makes the check take nothing, so the popup has to be idle before each
        // case.
        popups.stop();
        Take(entry.list);
        EXPECT_EQ(popups.numberOfMessages(), entry.messages);
        EXPECT_EQ(popups.animState(),
                  entry.messages > 0 ? KelvoPopupMessages::STATE_BUILD : KelvoPopupMessages::STATE_IDLE);
        EXPECT_EQ(popups.popupMessagesJobsDone(), entry.messages == 0);
    }
    // Builds the list of the last case in the table, which is still waiting.
    popups.updatePopupMethod();
    EXPECT_EQ(popups.messageLabel()->text(), "a") << "four fields: the second is the message";
}

TEST_F(KelvoPopupMessagesTest, ThePopupStandsStillWhileAPageLoads) {
    Take("1||Hi");
    popups.updatePopupMethod();
    // The first tick builds the views and this second one makes the first step of the slide, so
    // the popup is caught partway.
    popups.updatePopupMethod();
    const int32_t y = popups.windowY();
    host.loading = true;
    for (int tick = 0; tick < 50; ++tick) {
        popups.updatePopupMethod();
    }
    EXPECT_EQ(popups.windowY(), y);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_SLIDE_IN);
    host.loading = false;
    // One of the nine steps was made before the load, and the 50 ticks during it moved nothing, so
    // eight remain.
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN), 8) << "goes on where it stood";
}

TEST_F(KelvoPopupMessagesTest, APageLoadHidesThePopupAtOnceAndRestartsTheCheck) {
    popups.initAndPreparePopupMessages();
    // Five seconds of the check's fifteen go by first. A timer that was not restarted would then
    // be due in 10 seconds, not 15.
    Pass(5.0);
    Take("1||Hi");
    popups.updatePopupMethod();
    TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN);
    ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
    popups.hideForPageLoad();
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_TRUE(popups.popupMessagesJobsDone());
    EXPECT_EQ(popups.windowView()->alpha(), 0.0f);
    EXPECT_EQ(popups.messageLabel()->alpha(), 0.0f);
    EXPECT_EQ(popups.iconView()->alpha(), 0.0f);
    EXPECT_DOUBLE_EQ(popups.checkTimer()->fireDate(), RunLoopClock::now() + 15.0) << "the check starts over";
    EXPECT_TRUE(popups.checkTimer()->repeats());
}

TEST_F(KelvoPopupMessagesTest, AQuickFadeTakesTwentyTicksAndAShowingTimeEndingMeanwhileLeavesItClosed) {
    popups.initAndPreparePopupMessages();
    Take("1||Hi;2||There");
    // The popup's own timer ticks from here: through the slide and most of the showing time.
    Pass(1.9);
    ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
    const double closed = RunLoopClock::now();
    ASSERT_TRUE(popups.closeQuickly());
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_QUICK_FADE_OUT);
    // The showing time ends while it fades: it stays closed.
    Pass(0.37);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_QUICK_FADE_OUT);
    Pass(0.05);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_EQ(popups.windowView()->alpha(), 0.0f);
    EXPECT_TRUE(popups.popupMessagesJobsDone());
    // The fifteen seconds count from the end of the fade, not from the close. The tolerance covers
    // a tick's difference in when the fade ends.
    EXPECT_NEAR(popups.checkTimer()->fireDate(), closed + 0.4 + 15.0, 0.03) << "the next list 15 s later";
    EXPECT_FALSE(popups.closeQuickly()) << "nothing shows";

    // Counted tick by tick from full opacity.
    popups.stop();
    Take("1||Hi");
    popups.updatePopupMethod();
    TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN);
    ASSERT_TRUE(popups.closeQuickly());
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_QUICK_FADE_OUT), 20);
}

TEST_F(KelvoPopupMessagesTest, TheCycleTakesAListEveryFifteenSecondsOnItsOwnTimers) {
    int taken = 0;
    popups.setMessageSource([&taken] {
        ++taken;
        return std::string("1||Hi");
    });
    popups.initAndPreparePopupMessages();
    EXPECT_TRUE(popups.popupMessagesJobsDone());
    // The first check is due at 15 s: nothing is taken at 14.9 and one list at 15.1.
    Pass(14.9);
    EXPECT_EQ(taken, 0);
    Pass(0.2);
    EXPECT_EQ(taken, 1);
    EXPECT_NE(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    // Slide 0.2 s, show 2 s, fade 2 s: idle again before the next check, which takes the next list.
    Pass(4.6);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_EQ(taken, 1);
    Pass(10.5);
    EXPECT_EQ(taken, 2);
}

// Icons come from the social service's stand-in over HTTPS.
class KelvoPopupIconsTest : public KelvoPopupMessagesTest {
protected:
    void SetUp() override {
        // The stepped clock is set up first, as in the other popup tests; the service and its
        // address come on top of it.
        KelvoPopupMessagesTest::SetUp();
        ASSERT_TRUE(service.isRunning());
        // The service's certificate is made for this test, so its own authority has to be trusted
        // before an HTTPS request can succeed. The mapping lets the service be addressed by name
        // though it listens on this machine.
        platform::net::SetTrustAnchorFile(certificates.caPath);
        platform::net::SetHostAddressMapping(SocialStandIn::kHost, "127.0.0.1");
        host.address = service.base();
        service.setFile("/kelvo/images/ann.png", kelvo_tests::Png(8, 6));
        // Only the beginning of a PNG is given, and the reply is held there, so this icon is never
        // complete.
        service.setFile("/kelvo/images/stall.png", "\x89PNG", true);
    }
    void TearDown() override {
        // The popup is stopped before the name mapping and the trusted authority it fetches with
        // are taken away.
        KelvoPopupMessagesTest::TearDown();
        platform::net::ClearHostAddressMappings();
        platform::net::SetTrustAnchorFile("");
    }
    int IconRequests() const {
        int count = 0;
        for (const auto& request : service.requests()) {
            // rfind from position 0 matches only at the start of the path, so requests outside the
            // icon folder don't count.
            count += request.path.rfind("/kelvo/images/", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // The order matters: the certificates are written into the sandbox, and the service is built
    // from their paths.
    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates = [this] {
        vesk::testing::TestCertificates made;
        // EXPECT is used because ASSERT returns without a value, which a lambda that returns the
        // certificates can't do.
        EXPECT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Root() / "certificates", made));
        return made;
    }();
    SocialStandIn service{{certificates.server.certificatePath, certificates.server.keyPath}, "k3y"};
};

TEST_F(KelvoPopupIconsTest, AThreeFieldRecordShowsTheImageAtItsAddressAndATwoFieldOneTheServerIcon) {
    Take("1||" + service.base() + "/kelvo/images/ann.png||Ann;2||News");
    popups.updatePopupMethod();
    EXPECT_EQ(ImageName(*popups.iconView()), "server_icon.png") << "stands in while the icon comes";
    // The transfer needs real time, so the test waits for its completion instead of stepping the
    // clock, which could bring on the icon's time-out first.
    ASSERT_TRUE(NSRunLoop::currentRunLoop().runQueuedFunctionsUntil([this] { return !popups.isFetchingIcon(); }, 20.0));
    ASSERT_NE(popups.iconView()->image(), nullptr);
    // Eight by six is the size of the served image; the host's resource images are two by two, so
    // the two can't be confused.
    EXPECT_EQ(popups.iconView()->image()->width(), 8u);
    EXPECT_EQ(popups.iconView()->image()->height(), 6u);
    EXPECT_EQ(IconRequests(), 1);

    TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN);
    Pass(2.05);
    TicksWhile(KelvoPopupMessages::STATE_TEXT_FADE_OUT);
    EXPECT_EQ(popups.messageLabel()->text(), "News");
    // The first record's icon is not kept for the second, which names none.
    EXPECT_EQ(ImageName(*popups.iconView()), "server_icon.png");
    EXPECT_FALSE(popups.isFetchingIcon());
}

TEST_F(KelvoPopupIconsTest, IconsFromElsewhereAreNotFetchedAndAStalledOneGivesUpWithoutBlocking) {
    // Scheme and host both have to match the service's, and the host as a whole: the third address
    // begins with the right name but continues into another domain.
    const struct {
        std::string address;
        const char* why;
    } refused[] = {
        {"https://elsewhere.test/kelvo/images/ann.png", "another host"},
        {"http://social.test/kelvo/images/ann.png", "not https"},
        {"https://social.test.elsewhere.test/ann.png", "a host that only begins like the service's"},
        {"file:///etc/passwd", "not the web"},
    };
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.why);
        popups.stop();
        Take("1||" + entry.address + "||Ann");
        popups.updatePopupMethod();
        EXPECT_FALSE(popups.isFetchingIcon());
        EXPECT_EQ(ImageName(*popups.iconView()), "server_icon.png");
    }
    // Checked at the service as well, since the fetching flag alone wouldn't show a request that
    // was sent all the same.
    EXPECT_EQ(IconRequests(), 0);

    popups.stop();
    Take("1||" + service.base() + "/kelvo/images/stall.png||Ann");
    popups.updatePopupMethod();
    ASSERT_TRUE(popups.isFetchingIcon());
    // The ticks go on while the icon is awaited.
    EXPECT_EQ(TicksWhile(KelvoPopupMessages::STATE_SLIDE_IN), 9);
    // The request has to reach the service before the clock is stepped. Otherwise the time-out
    // could end the fetch first, and the count below would be 0.
    ASSERT_TRUE(vesk::testing::eventually([this] { return IconRequests() == 1; }));
    Pass(KelvoPopupMessages::kIconTimeoutSeconds + 0.1);
    EXPECT_FALSE(popups.isFetchingIcon()) << "given up after the time-out";
    EXPECT_EQ(ImageName(*popups.iconView()), "server_icon.png");
    // Still one request: after the time-out the icon is not asked for again.
    EXPECT_EQ(IconRequests(), 1);
}

// The popups in the controller of each build: off unless the bundle enables them; page loads, the back
// button and touches on the controller's view.
template <class Controller> class KelvoControllerPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the controller starts, so that the timers it creates follow the stepped
        // clock.
        RunLoopClock::useVirtualTime();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // The extra line in the bundle is what enables the popups; without it the controller
        // starts with no running check.
        kelvo_tests::WriteKelvoBundle(sandbox, server.base(), "KelvoPopupMessages: 1\n");
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
    }
    void TearDown() override {
        social().quitKELVO();
        // The controller outlives the test and its popups may not exist yet, hence the null check.
        // They are stopped before system time returns.
        if (KelvoPopupMessages* popups = social().popupMessages()) {
            popups->stop();
        }
        platform::app::NSBundle::setSandboxDirectory("");
        RunLoopClock::useSystemTime();
    }
    static Controller& social() { return Controller::sharedSingleton(); }
    void Start() {
        if constexpr (std::is_same_v<Controller, kelvoViewControllerIPad>) {
            social().startKELVO(0, gameView.get(), nullptr, "", 1, false);
        } else {
            social().startKELVO(0, gameView.get(), nullptr, "", false);
        }
        WaitForTop();
    }
    static void WaitForTop() {
        // The browser's activity has to end too, not only the top page's load, because a popup
        // stands still while a page is loading.
        ASSERT_TRUE(NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading() && !social().browserHaveActivity(); }, 20.0));
    }
    // Two pages on the stack, then a popup in place over them.
    KelvoPopupMessages& ShowPopup() {
        Start();
        // A second page is needed so that the back button has somewhere to go and a test can see
        // whether it went.
        social().views().webViews.back()->clickLink(server.base() + "/kelvo/friends/");
        WaitForTop();
        KelvoPopupMessages* popups = social().popupMessages();
        EXPECT_NE(popups, nullptr);
        popups->setMessageSource([] { return std::string("1||Hi;2||There"); });
        popups->checkForPopupNewMessagesMethod();
        // Longer than the 0.2 s of build and slide and far shorter than the showing time, so the
        // popup is fully in place.
        NSRunLoop::currentRunLoop().runUntilDate(RunLoopClock::now() + 0.3);
        // EXPECT and not ASSERT, since the function has to return a reference.
        EXPECT_EQ(popups->animState(), KelvoPopupMessages::STATE_SHOW);
        EXPECT_EQ(popups->windowView()->superview(), social().views().content.get()) << "over the page area";
        return *popups;
    }

    tests::TempSandbox sandbox;
    vesk::testing::LocalHttpServer server{[](const vesk::testing::LocalHttpServer::Exchange& exchange) {
        vesk::testing::LocalHttpServer::Reply reply;
        const std::string path = exchange.target.substr(0, exchange.target.find('?'));
        reply.body = kelvo_tests::Page(path == "/kelvo/friends/" ? "Friends list" : "Home");
        return reply;
    }};
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoControllerPopupsTest, Builds);

TYPED_TEST(KelvoControllerPopupsTest, TheCycleStartsWithTheFeatureOnlyWhenTheBundleAsks) {
    this->Start();
    // The pointer is kept across the quit and the second start below, so both timer checks look at
    // the same popup object.
    KelvoPopupMessages* popups = this->social().popupMessages();
    ASSERT_NE(popups, nullptr);
    ASSERT_NE(popups->checkTimer(), nullptr);
    EXPECT_TRUE(popups->checkTimer()->isValid());
    EXPECT_EQ(popups->checkTimer()->timeInterval(), 15.0);
    this->social().quitKELVO();

    // The bundle is written again without the setting, and the next start reads it.
    kelvo_tests::WriteKelvoBundle(this->sandbox, this->server.base());
    this->Start();
    EXPECT_FALSE(popups->checkTimer()->isValid()) << "a start without the setting ends the cycle";
}

TYPED_TEST(KelvoControllerPopupsTest, BackDuringAPopupOnlyClosesItQuickly) {
    KelvoPopupMessages& popups = this->ShowPopup();
    const double pressed = RunLoopClock::now();
    // The press is used up by the popup: it starts the quick fade and leaves both pages on the
    // stack.
    this->social().views().backButton->sendTouchUpInside();
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_QUICK_FADE_OUT);
    EXPECT_EQ(this->social().views().webViews.size(), 2u) << "the same page";
    // The quick fade takes 0.4 s, so the popup is idle by now and the next press reaches the page
    // stack.
    NSRunLoop::currentRunLoop().runUntilDate(RunLoopClock::now() + 0.45);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_NEAR(popups.checkTimer()->fireDate(), pressed + 0.4 + 15.0, 0.03);
    // Without a popup, back goes back.
    this->social().views().backButton->sendTouchUpInside();
    EXPECT_EQ(this->social().views().webViews.size(), 1u);
}

TYPED_TEST(KelvoControllerPopupsTest, ATouchOnTheControllersViewClosesThePopupQuickly) {
    KelvoPopupMessages& popups = this->ShowPopup();
    // The touch goes to the controller's own view, not to the popup's window, and closes the popup
    // all the same.
    this->social().view()->touchesBegan({}, nullptr);
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_QUICK_FADE_OUT);
}

TYPED_TEST(KelvoControllerPopupsTest, APageLoadHidesThePopupAtOnce) {
    KelvoPopupMessages& popups = this->ShowPopup();
    this->social().views().tabButton[0]->sendTouchUpInside();
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
    EXPECT_EQ(popups.windowView()->alpha(), 0.0f);
    // The stepped clock hasn't moved since the button was pressed, so the restarted check is due
    // exactly 15 s from now.
    EXPECT_DOUBLE_EQ(popups.checkTimer()->fireDate(), RunLoopClock::now() + 15.0);
    // The load has to end before another popup can be shown, as the slide doesn't advance while a
    // page is loading.
    this->WaitForTop();

    // A link the page follows hides it too.
    popups.checkForPopupNewMessagesMethod();
    NSRunLoop::currentRunLoop().runUntilDate(RunLoopClock::now() + 0.3);
    ASSERT_EQ(popups.animState(), KelvoPopupMessages::STATE_SHOW);
    this->social().views().webViews.back()->clickLink(this->server.base() + "/kelvo/friends/");
    EXPECT_EQ(popups.animState(), KelvoPopupMessages::STATE_IDLE);
}

} // namespace

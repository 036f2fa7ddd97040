// The cross-promotion window over an HTTPS stand-in with the test CA: its page, its layout, its links
// to the system and its close after 20 seconds on a stepped clock.
#include "Store/FreemiumXPMViewController.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIActivityIndicatorView.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIApplicationDelegate.h"
#include "platform/app/UIButton.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/net/TrustAnchors.h"
#include "platform/ui/UIImageView.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

using platform::app::CGRect;
using vesk::testing::LocalHttpServer;

// Compared as a prefix of the request's target, since the query with the page's parameters follows
// it.
constexpr const char* kPagePath = "/redir/freemium/ifreemium.php";

// A failed ASSERT leaves only this helper: a null view is reported without being read, and the
// test goes on to its next check.
void ExpectFrame(const platform::app::UIView* view, CGRect expected) {
    ASSERT_NE(view, nullptr);
    const CGRect frame = view->frame();
    EXPECT_EQ(frame.x, expected.x);
    EXPECT_EQ(frame.y, expected.y);
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
}

class FreemiumXPMViewControllerTest : public ::testing::Test {
protected:
    // The order matters. The certificates come first, as the server needs its key and the client
    // needs the CA file. The configuration is written after the server exists, because its address
    // comes from base(). The window is a singleton shared by the tests, so it is reset last, with
    // all settings in place.
    void SetUp() override {
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Root() / "certificates", certificates));
        platform::app::RunLoopClock::useVirtualTime(0.0);
        // An application that ended on this thread closed its run loop.
        platform::app::NSRunLoop::currentRunLoop().reopen();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::net::SetTrustAnchorFile(certificates.caPath);
        const LocalHttpServer::TlsFiles tls{certificates.server.certificatePath, certificates.server.keyPath};
        server = std::make_unique<LocalHttpServer>(
            [this](const LocalHttpServer::Exchange& exchange) {
                LocalHttpServer::Reply reply;
                reply.body = "<html><head><title>More games</title></head></html>";
                // The flag is read for each request, so a test has to set it before start() asks
                // for the page.
                reply.stallAfterBody = stall.load();
                // Requests for other paths are answered too, but must not overwrite the page
                // request that the test examines.
                if (exchange.target.rfind(kPagePath, 0) == 0) {
                    lastPage = exchange;
                }
                return reply;
            },
            &tls);
        sandbox.Write("Vesk3.app/oconf.bar", "XpmAddress: " + server->base() + "\n");
        platform::app::UIAlertView::dismissAll();
        xpm().reset();
    }
    // Trust file, bundle directory and clock are settings of the whole process and would carry
    // over into other tests. The window is closed first, while they still hold.
    void TearDown() override {
        xpm().reset();
        platform::app::UIAlertView::dismissAll();
        platform::net::SetTrustAnchorFile("");
        platform::app::NSBundle::setSandboxDirectory("");
        platform::app::RunLoopClock::useSystemTime();
    }
    static FreemiumXPMViewController& xpm() { return FreemiumXPMViewController::sharedSingleton(); }
    // A window that has closed ends the wait as well, so true does not mean that the page loaded;
    // callers check pageLoaded() for that.
    static bool WaitForPage() {
        return platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return xpm().webView() == nullptr || !xpm().webView()->isLoading(); }, 20.0);
    }
    // Moves the clock and lets the run loop fire what came due.
    static void Step(double seconds) {
        // The clock moves first, so that the single pass of the loop sees timers due up to the new
        // time.
        platform::app::RunLoopClock::advance(seconds);
        platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now());
    }

    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    std::atomic<bool> stall{false};
    LocalHttpServer::Exchange lastPage;
    // Declared after stall and lastPage, so it is destroyed before them and its handler cannot
    // touch members that are gone.
    std::unique_ptr<LocalHttpServer> server;
    platform::app::UIApplication application{std::make_unique<platform::app::UIApplicationDelegate>(),
                                             platform::app::RunSettings{}};
};

TEST_F(FreemiumXPMViewControllerTest, TheWindowLoadsThePageForTheGameAndLaysItselfOut) {
    xpm().start(0);
    ASSERT_TRUE(xpm().isInXPM());
    ASSERT_NE(xpm().childView(), nullptr);
    EXPECT_EQ(xpm().childView()->superview(), xpm().loadView().get());
    ASSERT_TRUE(WaitForPage());
    EXPECT_TRUE(xpm().pageLoaded());
    EXPECT_FALSE(xpm().activityIndicator()->isAnimating());
    EXPECT_EQ(xpm().activityIndicator()->style(), 2);
    EXPECT_EQ(lastPage.parameters.at("lg"), "EN");
    EXPECT_EQ(lastPage.parameters.at("from"), "VSK3");
    EXPECT_EQ(lastPage.parameters.at("udid"), platform::device::GetDeviceNetworkAddressText());
    EXPECT_EQ(lastPage.parameters.at("country").size(), 2u);
    EXPECT_FALSE(lastPage.parameters.at("ver").empty());
    ASSERT_NE(xpm().backdropView()->image(), nullptr);
    // Index 3 is the alpha byte of the first pixel, and 128 of 255 is about half.
    EXPECT_EQ(xpm().backdropView()->image()->pixels()[3], 128) << "black at half opacity";

    // Portrait at the start.
    ExpectFrame(xpm().headerView(), {10, 65, 300, 245});
    ExpectFrame(xpm().closeButton(), {255, 73, 45, 35});
    ExpectFrame(xpm().webView(), {13, 109, 294, 195});
    ExpectFrame(xpm().activityIndicator(), {145, 160, 32, 32});
    ExpectFrame(xpm().backdropView(), {0, -20, 320, 480});
    // Orientation 2 shares the portrait frames, while 3 switches to a landscape layout of 480 by
    // 320. The header then has equal margins: 12 + 456 + 12 = 480 across and 10 + 300 + 10 = 320
    // down.
    xpm().updateOrientation(2);
    ExpectFrame(xpm().webView(), {13, 109, 294, 195});
    xpm().updateOrientation(3);
    EXPECT_EQ(xpm().orientation(), 3);
    ExpectFrame(xpm().headerView(), {12, 10, 456, 300});
    ExpectFrame(xpm().closeButton(), {418, 15, 45, 34});
    ExpectFrame(xpm().webView(), {22, 58, 437, 242});
    ExpectFrame(xpm().activityIndicator(), {220, 140, 32, 32});
    ExpectFrame(xpm().backdropView(), {0, 0, 480, 320});
    // The view is now 480 wide, but its centre stays that of the upright screen, 320 / 2 and 480 /
    // 2.
    EXPECT_EQ(xpm().childView()->center().x, 160.0f);
    EXPECT_EQ(xpm().childView()->center().y, 240.0f);
    EXPECT_EQ(xpm().childView()->frame().width, 480.0f);

    // Loaded: the timer finds nothing to do; the close button closes.
    Step(FreemiumXPMViewController::kCloseSeconds);
    EXPECT_TRUE(xpm().isInXPM());
    EXPECT_TRUE(platform::app::UIAlertView::visibleAlerts().empty());
    // Closing takes effect within the tap: the web view is gone and the parent view empty without
    // another pass of the run loop.
    xpm().closeButton()->sendTouchUpInside();
    EXPECT_FALSE(xpm().isInXPM());
    EXPECT_EQ(xpm().webView(), nullptr);
    EXPECT_TRUE(xpm().loadView()->subviews().empty());
}

TEST_F(FreemiumXPMViewControllerTest, APageStillLoadingAfterTwentySecondsClosesTheWindowWithTheAlert) {
    // The server sends the body and then holds the connection open, so the page never counts as
    // finished by itself.
    stall = true;
    xpm().start(4);
    // Makes sure that loading is under way before the clock moves.
    ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
        [] { return xpm().activityIndicator()->isAnimating(); }, 20.0));
    // Stops half a second short of the limit, where the window must still be open. The next half
    // second reaches the limit exactly, so the test pins the moment of closing from both sides.
    Step(FreemiumXPMViewController::kCloseSeconds - 0.5);
    EXPECT_TRUE(xpm().isInXPM());
    Step(0.5);
    EXPECT_FALSE(xpm().isInXPM());
    ASSERT_EQ(platform::app::UIAlertView::visibleAlerts().size(), 1u);
    const auto alert = platform::app::UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(alert->title(), "");
    // The language number given to start() picks the text: 4 is Spanish, for the message and for
    // the button.
    EXPECT_EQ(alert->message(), "No hay ninguna conexión a internet disponible. Por favor, asegúrate de que tu "
                                "dispositivo esté conectado a internet.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Acep.");

    // The page ends at 25 s, long after the window closed: nothing opens again.
    Step(5.0);
    // Ending the server breaks the held connection, so a late result can reach the run loop. The
    // condition below is never true, which keeps the loop running for its full 0.2 seconds to let
    // such a result arrive.
    server.reset();
    platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil([] { return false; }, 0.2);
    EXPECT_FALSE(xpm().isInXPM());
    EXPECT_EQ(platform::app::UIAlertView::visibleAlerts().size(), 1u);
}

TEST_F(FreemiumXPMViewControllerTest, StoreAndPlayLinksGoToTheSystemAndTheWindowStays) {
    // The page cannot finish loading here, so pageLoaded() turning true below comes from the click
    // alone.
    stall = true;
    xpm().start(1);
    // The "play:" prefix is taken off and the rest goes to the system. The click also counts as
    // loaded, which later keeps the timer from closing the window.
    xpm().webView()->clickLink("play:https://127.0.0.1/x");
    EXPECT_EQ(application.openedURLs(), std::vector<std::string>{"https://127.0.0.1/x"});
    EXPECT_TRUE(xpm().pageLoaded());
    // A store link has no prefix to remove and is passed on whole.
    xpm().webView()->clickLink("http://itunes.apple.com/app/id1");
    EXPECT_EQ(application.openedURLs().back(), "http://itunes.apple.com/app/id1");
    // A loaded window outlives its timer.
    Step(FreemiumXPMViewController::kCloseSeconds);
    EXPECT_TRUE(xpm().isInXPM());
    EXPECT_TRUE(platform::app::UIAlertView::visibleAlerts().empty());
    xpm().quitXPMTD();
}

// The texts are looked up by the language number that start() takes, with no window or server
// needed. Of the numbers tried here, 2 is German, 4 Spanish and 7 Chinese.
TEST(FreemiumXPMTextsTest, EveryLanguageHasItsAlertAndButton) {
    EXPECT_STREQ(FreemiumXPMViewController::AlertButton(0), "OK");
    EXPECT_STREQ(FreemiumXPMViewController::AlertButton(4), "Acep.");
    EXPECT_STREQ(FreemiumXPMViewController::AlertButton(9), "OK");
    EXPECT_STREQ(FreemiumXPMViewController::AlertMessage(7), "无网络连接。请确认您的设备已经连入网络。");
    EXPECT_STREQ(FreemiumXPMViewController::AlertMessage(2),
                 "Keine Internetverbindung verfügbar. Versichere dich bitte, dass dein Gerät mit dem Internet "
                 "verbunden ist.");
}

} // namespace

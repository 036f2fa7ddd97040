/*
 * Loads pages through UIWebView from HTTP servers started inside the tests and compares the exact
 * list of delegate calls. A load asks the delegate first, then runs in the background and reports
 * through functions queued on the run loop, so the tests have to run that loop before an outcome
 * can appear. The virtual clock is held from an accepted request until the load ends by finishing,
 * failing, being stopped or having a redirect refused. Scripts are not executed: WebPageScript
 * reads the title and literal variables from the page text, which is tested separately first.
 */
#include "platform/app/NSRunLoop.h"
#include "platform/app/VirtualClockHold.h"
#include "platform/ui/UIWebView.h"
#include "platform/ui/WebPageScript.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::UIWebView;
using platform::ui::UIWebViewNavigationType;

// Whether a load holds a run's virtual clock.
bool ClockHeld() { return platform::app::VirtualClockHold::anyHeld(); }

// Covers the forms that are understood: tags in any case, both kinds of quotes, numbers,
// assignments without var, array elements, and strings holding escaped quotes or a semicolon.
TEST(WebPageScriptTest, TheTitleAndLiteralDeclarationsOfInlineScriptsAnswer) {
    const auto page =
        platform::ui::WebPageScript::Parse("<html><head><TITLE>Friends</TITLE><script type=\"text/javascript\">\n"
                                           "var sButton=\"login\"; var iUserId = 42;\n"
                                           "  sUserUid = 'u-7';\n"
                                           "var aNotFoundIds = [\"10\", '11' ,12];\n"
                                           "var strMessage = \"say \\\"hi\\\"; now\"; var after = 1;\n"
                                           "if (x) { var hidden = compute(); }\n"
                                           "</script></head><body>var notScript = 1;</body></html>");
    // Whatever can't be read as a literal answers with an empty string and not an error: an index
    // past the end, a variable set by a call, text outside a script, a function call or an unknown
    // name.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"document.title", "Friends"},
        {"sButton", "login"},
        {"iUserId", "42"},
        {"sUserUid", "u-7"},
        {"aNotFoundIds[0]", "10"},
        {"aNotFoundIds[1]", "11"},
        {"aNotFoundIds[2]", "12"},
        {"aNotFoundIds[3]", ""},
        {"strMessage", "say \"hi\"; now"},
        {"after", "1"},
        {"hidden", ""},
        {"notScript", ""},
        {"alert('x')", ""},
        {"iInboxMessages", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page.Evaluate(c.expression), c.value) << c.expression;
    }
    // Cut pages answer what they hold and nothing more.
    EXPECT_EQ(platform::ui::WebPageScript::Parse("<title>Cut").title, "");
    // The string has no closing quote, so its value is unknown and "open" must not be returned.
    EXPECT_EQ(platform::ui::WebPageScript::Parse("<script>var s = \"open").Evaluate("s"), "");
}

// Writes every delegate call as one line, so a test can compare the whole sequence, including
// calls that should not have come.
struct LoadRecorder : platform::ui::UIWebViewDelegate {
    std::vector<std::string> events;
    bool allow = true;
    bool webViewShouldStartLoadWithRequest(UIWebView&, const platform::net::NSURLRequest& request,
                                           UIWebViewNavigationType type) override {
        // Keeps the address from its last slash on, which drops the server's host and port and
        // makes the expected text the same in each run.
        events.push_back("ask " + std::to_string(static_cast<int>(type)) + " " +
                         request.url.substr(request.url.rfind('/')));
        return allow;
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView& view) override {
        // Asks for the title during the callback, which proves that the new page is already in
        // place when finish is told.
        events.push_back("finish " + view.stringByEvaluatingJavaScriptFromString("document.title"));
    }
    void webViewDidFailLoadWithError(UIWebView&, const platform::app::NSError&) override { events.push_back("fail"); }
};

TEST(UIWebViewTest, PagesAreFetchedAndTheDelegateHearsEachStep) {
    vesk::testing::LocalHttpServer server([](const std::string& path) -> std::unique_ptr<std::string> {
        return std::make_unique<std::string>("<title>Page " + path.substr(1) + "</title>");
    });
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    LoadRecorder recorder;
    auto view = std::make_shared<UIWebView>();
    view->setDelegate(&recorder);

    // The virtual clock is held while a page is on its way, whichever way its load ends.
    EXPECT_FALSE(ClockHeld());
    view->loadRequest(server.base() + "/home");
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(ClockHeld());
    // The wait ends when loading stops, whether by success or failure, or after 20 seconds. It
    // shows only that the load is over; the recorded events show how it ended.
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    EXPECT_FALSE(ClockHeld());
    view->clickLink(server.base() + "/next");
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ask 5 /home", "start", "finish Page home", "ask 0 /next",
                                                         "start", "finish Page next"}));
    EXPECT_EQ(view->describeContents(), "address=\"" + server.base() + "/next\"");

    // A refused request leaves the page as it is.
    recorder.events.clear();
    // The refusal comes before any request is sent: the old title remains, the clock isn't held,
    // and the server's count stays at the two pages fetched above.
    recorder.allow = false;
    view->clickLink(server.base() + "/elsewhere?secret=1");
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(ClockHeld());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Page next");
    EXPECT_EQ(server.requestCount(), 2);

    // A failure is told; a stopped load tells nothing more.
    recorder.allow = true;
    view->loadRequest("http://127.0.0.1:1/refused?pass=x");
    // The description leaves out the query, so the value after pass= does not appear, while the
    // delegate still sees the full address.
    EXPECT_EQ(view->describeContents(), "address=\"http://127.0.0.1:1/refused\"");
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    EXPECT_FALSE(ClockHeld());
    // Stopped before the loop runs again. Only the ask is recorded, so start isn't told from
    // within loadRequest itself.
    view->loadRequest(server.base() + "/stopped");
    view->stopLoading();
    EXPECT_FALSE(ClockHeld());
    // The condition is never true, so this simply runs the loop for 0.2 seconds and gives a late
    // callback the chance to show up in the list.
    loop.runQueuedFunctionsUntil([] { return false; }, 0.2);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ask 0 /elsewhere?secret=1", "ask 5 /refused?pass=x", "start",
                                                         "fail", "ask 5 /stopped"}));
}

// Each redirect hop is put to the delegate again, as Other, and followed in the same view; a refused
// hop ends the load with nothing more told.
TEST(UIWebViewTest, RedirectHopsAreAskedAgainAndFollowedInTheSameView) {
    // Answers /one with a redirect to /two and /two with one to /page, using relative locations
    // that the view has to resolve against the server's address.
    vesk::testing::LocalHttpServer server([](const vesk::testing::LocalHttpServer::Exchange& exchange) {
        vesk::testing::LocalHttpServer::Reply reply;
        if (exchange.target == "/one") {
            reply.status = 302;
            reply.headers.emplace_back("Location", "/two");
        } else if (exchange.target == "/two") {
            reply.status = 301;
            reply.headers.emplace_back("Location", "/page");
        } else {
            reply.body = "<title>Page</title>";
        }
        return reply;
    });
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    LoadRecorder recorder;
    auto view = std::make_shared<UIWebView>();
    view->setDelegate(&recorder);
    view->clickLink(server.base() + "/one");
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    // The click is asked as 0 and both hops as 5. Start and finish are each told once for the
    // whole chain, which also counts as a single load.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"ask 0 /one", "start", "ask 5 /two", "ask 5 /page", "finish Page"}));
    EXPECT_EQ(view->address(), server.base() + "/page");
    EXPECT_EQ(view->loadCount(), 1);

    struct RefuseSecondHop : LoadRecorder {
        bool webViewShouldStartLoadWithRequest(UIWebView& view, const platform::net::NSURLRequest& request,
                                               UIWebViewNavigationType type) override {
            // Called for its recording; its result is dropped, and the address decides instead, so
            // the chain is refused at its last hop.
            LoadRecorder::webViewShouldStartLoadWithRequest(view, request, type);
            return request.url.find("/page") == std::string::npos;
        }
    } refusing;
    view->setDelegate(&refusing);
    view->loadRequest(server.base() + "/one");
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    loop.runQueuedFunctionsUntil([] { return false; }, 0.2);
    EXPECT_FALSE(ClockHeld()) << "a refused hop ends the load";
    EXPECT_EQ(refusing.events, (std::vector<std::string>{"ask 5 /one", "start", "ask 5 /two", "ask 5 /page"}));
    // Three requests from the first chain and two from the second: the refused /page was asked
    // about but not fetched.
    EXPECT_EQ(server.requestCount(), 5);
}

// A page asked for over https never continues in the clear: its redirect to a plain address fails the load
// and that address gets nothing.
TEST(UIWebViewTest, ARedirectThatLeavesHttpsFailsTheLoad) {
    tests::TempSandbox folder;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(folder.Temp(), certificates));
    // Declared before the secure server, whose handler refers to it, so that it is destroyed after
    // that server.
    vesk::testing::LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("x"); });
    const vesk::testing::LocalHttpServer::TlsFiles tls{certificates.server.certificatePath,
                                                       certificates.server.keyPath};
    vesk::testing::LocalHttpServer secure(
        [&](const vesk::testing::LocalHttpServer::Exchange&) {
            vesk::testing::LocalHttpServer::Reply reply;
            reply.status = 302;
            reply.headers.emplace_back("Location", plain.base() + "/clear");
            return reply;
        },
        &tls);
    // Lets the client accept the certificate made for this test, so that the secure server's
    // redirect can be reached. The setting is process-wide and is changed again once the load is
    // over.
    platform::net::SetTrustAnchorFile(certificates.caPath);
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    LoadRecorder recorder;
    auto view = std::make_shared<UIWebView>();
    view->setDelegate(&recorder);
    view->loadRequest(secure.base() + "/one");
    ASSERT_TRUE(loop.runQueuedFunctionsUntil([&] { return !view->isLoading(); }, 20.0));
    platform::net::SetTrustAnchorFile("");
    // The redirect isn't put to the delegate as a further ask; the load goes from start straight
    // to fail.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ask 5 /one", "start", "fail"}));
    EXPECT_EQ(plain.requestCount(), 0);
}

} // namespace

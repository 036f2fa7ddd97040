/*
 * Runs the HTTP component against loopback servers with scripted replies and checks which events
 * each request ends in. A send call only accepts the request; repeated Update calls then connect,
 * send and read, and the outcome reaches the owner as one event: code 0 for a reply, 1 for a
 * failure, 2 for a time-out. The clock is virtual and stands still while a test polls, so a
 * time-out comes only when the test advances it. Many tests move it on by 31 s after the outcome
 * to prove that no second event follows.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "ScriptedSocket.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::BKXHttpComponent;
using BKBaseLib::BKXHttpEvent;
using BKBaseLib::BKXHttpEventResponseReady;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::SafePoint;
using bkonline_tests::BackEndLogCapture;
using platform::app::RunLoopClock;
using vesk::testing::ScriptedReplyServer;

// The length ends the reply without a close, so the connection can be kept for the next request.
const std::string kHello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// Owns a component as a service client does and keeps what it reports.
class HttpOwner {
public:
    HttpOwner() : component(BKBaseLib::CreateHttpComponent()) {
        // The loop relies on the event codes being consecutive from the reply to the time-out. A
        // code added outside that range would go unheard here.
        for (int32_t code = BKXHttpEvent::kResponseReady; code <= BKXHttpEvent::kRequestTimeout; ++code) {
            component->AddListener(code, Delegate::ForMember(this, &HttpOwner::Heard));
        }
    }
    ~HttpOwner() { ++*destroyed; }
    void Heard(EventDispatcher&, BKXEvent& event) {
        codes.push_back(event.GetType());
        messages.push_back(static_cast<BKXHttpEvent&>(event).GetMessage());
        if (event.GetType() == BKXHttpEvent::kResponseReady) {
            // The reply is copied, so tests can read it long after the dispatch that delivered it
            // has ended.
            replies.emplace_back(static_cast<BKXHttpEventResponseReady&>(event));
        }
        // This runs last, when the event is fully recorded, because the hook may ask for this
        // owner's deletion or send the next request from here.
        if (onEvent) {
            onEvent(*this);
        }
    }
    bool UpdateUntil(const std::function<bool()>& condition) {
        // The condition is tested after an Update, never before the first one. Polling takes real
        // time but leaves the virtual clock alone, so a slow machine cannot cause a time-out.
        return vesk::testing::eventually([&] {
            component->Update();
            return condition();
        });
    }
    bool UpdateUntilEvents(size_t count) {
        return UpdateUntil([&] { return codes.size() >= count; });
    }

    std::unique_ptr<BKXHttpComponent> component;
    std::vector<int32_t> codes;
    std::vector<std::string> messages;
    std::vector<BKXHttpEventResponseReady> replies;
    std::function<void(HttpOwner&)> onEvent;
    // Points to the owner's own counter unless a test sets it to a local of its own, which must
    // outlive the owner, as the destructor writes through it.
    int* destroyed = &m_ownDestroyed;

private:
    int m_ownDestroyed = 0;
};

std::string Url(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

class HttpComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        BackEndLogCapture::Install();
    }
    void TearDown() override {
        // As with the hooks and the clock below, lookups are process-wide. One still running must
        // end before they are reset.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        BKBaseLib::sConfiguration().SetCAFileFullPath(nullptr);
        SockUtility::SetReachabilityCheck(nullptr);
        RunLoopClock::useSystemTime();
    }
};

TEST_F(HttpComponentTest, RequestsShareOneConnectionPerHostAndPortAndEachReplyIsOneEvent) {
    ScriptedReplyServer::Script script{{kHello}};
    // The server repeats its reply for each request on a connection. Without this the second
    // request could not show that the connection is shared.
    script.everyRequest = true;
    ScriptedReplyServer server(script);
    ScriptedReplyServer other(script);
    HttpOwner owner;
    ASSERT_TRUE(owner.component->SendByGet(Url(server.port(), "/config/1224"), {{"b", "2"}, {"a", "1"}}));
    EXPECT_EQ(owner.component->GetState(), BKXHttpComponent::kNoConnection) << "nothing leaves before the connect";
    ASSERT_TRUE(owner.UpdateUntilEvents(1));
    // The query comes out in key order, a before b, although b was given first, and a GET carries
    // a Content-Length of 0. The whole request is compared, so a changed header order or a space
    // after Host: would fail here.
    EXPECT_EQ(server.lastRequest(), "GET /config/1224?a=1&b=2 HTTP/1.1\r\nHost:127.0.0.1:" +
                                        std::to_string(server.port()) + "\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(owner.replies.size(), 1u);
    EXPECT_EQ(owner.replies[0].GetStatusCode(), 200);
    EXPECT_EQ(owner.replies[0].GetBody(), "hello");
    EXPECT_EQ(owner.replies[0].GetUrl(), Url(server.port(), "/config/1224"));
    // The reason phrase of the status line is filed with the headers under response_msg.
    EXPECT_EQ(owner.replies[0].GetHeader("response_msg"), "OK");
    EXPECT_EQ(owner.component->GetState(), BKXHttpComponent::kIdle);

    // A second path on the same host and port: the same connection. A send while one is out is refused.
    const BKBaseLib::BKXProxy* firstProxy = owner.component->GetProxy();
    ASSERT_TRUE(owner.component->SendByPost(Url(server.port(), "/locate"), "body"));
    // A send is refused while a request is out, so the POST is first brought to the point where it
    // awaits its reply.
    ASSERT_TRUE(owner.UpdateUntil([&] { return owner.component->GetState() == BKXHttpComponent::kWaiting; }));
    EXPECT_FALSE(owner.component->SendByGet(Url(other.port(), "/elsewhere")));
    EXPECT_TRUE(BackEndLogCapture::Contains("Waiting response."));
    ASSERT_TRUE(owner.UpdateUntilEvents(2));
    EXPECT_EQ(owner.codes, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.requestCount(), 2);
    // The refused send named another port, yet it left the current connection untouched: same
    // proxy, and the POST was still answered.
    EXPECT_EQ(owner.component->GetProxy(), firstProxy);

    // The same host on another port replaces the connection.
    ASSERT_TRUE(owner.component->SendByGet(Url(other.port(), "/x")));
    // The port is what proves the change. A pointer comparison would not, since a new object may
    // be given a freed address.
    EXPECT_EQ(owner.component->GetProxy()->remotePort(), other.port()) << "a new proxy";
    ASSERT_TRUE(owner.UpdateUntilEvents(3));
    EXPECT_EQ(other.connectionCount(), 1);
    EXPECT_EQ(owner.codes.size(), 3u);
}

TEST_F(HttpComponentTest, UnusableUrlsAreRefusedAndLogged) {
    struct Case {
        std::string url;
        std::string logged;
    };
    // Each URL fails for a different reason: the scheme, a second colon in the host part, a port
    // above 65535, and a missing second slash. The refusal comes before any proxy is made and
    // raises no event, so the caller learns of it from the false result and the log alone.
    const std::vector<Case> cases = {
        {"ftp://h/x", "Only support http/https: url:ftp://h/x"},
        {"http://a:b:c/x", "Parse domain and port failed:url:http://a:b:c/x"},
        {"http://h:70000/x", "Parse domain and port failed:url:http://h:70000/x"},
        {"http:/", "Parse URL failed:url:http:/"},
    };
    HttpOwner owner;
    for (const Case& c : cases) {
        BackEndLogCapture::Lines().clear();
        EXPECT_FALSE(owner.component->SendByGet(c.url)) << c.url;
        EXPECT_TRUE(BackEndLogCapture::Contains(c.logged)) << c.url;
        EXPECT_EQ(owner.component->GetProxy(), nullptr);
    }
    std::string path;
    // The scheme is matched without regard to case and supplies the port when the URL has none:
    // 443 for https, 80 for http. The path is whatever follows the host, so a URL without a slash
    // gives an empty path and not "/".
    EXPECT_TRUE(owner.component->Initialize("HTTPS://127.0.0.1", path));
    EXPECT_EQ(path, "");
    EXPECT_TRUE(owner.component->GetProxy()->usesTls());
    EXPECT_EQ(owner.component->GetProxy()->remotePort(), 443);
    EXPECT_TRUE(owner.component->Initialize("http://127.0.0.1/", path));
    EXPECT_EQ(path, "/");
    EXPECT_EQ(owner.component->GetProxy()->remotePort(), 80);
    EXPECT_TRUE(owner.component->Initialize("http://127.0.0.1/a/b", path));
    EXPECT_EQ(path, "/a/b");
    owner.component->Update();
    EXPECT_TRUE(owner.codes.empty());
}

TEST_F(HttpComponentTest, RepliesOfEveryFramingAreReportedWhole) {
    struct Case {
        std::vector<std::string> pieces;
        std::string body;
        bool closed;
    };
    // The body's end is found in three ways: by the length, by the close of the connection when no
    // length is given, and by the chunk of size 0. The pieces also show that a body split over
    // several writes is joined. A 404 is a reply like the others, code 0, not a failure.
    const std::vector<Case> cases = {
        {{"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok"}, "ok", true},
        {{"HTTP/1.1 200 OK\r\n\r\nuntil ", "the close"}, "until the close", true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n" + std::string(300, 'b')}, std::string(300, 'b'), false},
        {{"HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nnot found\r\n", "0\r\n\r\n"},
         "not found",
         false},
    };
    for (const Case& c : cases) {
        ScriptedReplyServer server({c.pieces});
        HttpOwner owner;
        ASSERT_TRUE(owner.component->SendByGet(Url(server.port(), "/")));
        ASSERT_TRUE(owner.UpdateUntilEvents(1));
        ASSERT_EQ(owner.replies.size(), 1u) << c.body;
        EXPECT_EQ(owner.replies[0].GetBody(), c.body);
        // Only a reply that rules out reuse, by its header or by ending with the close, must leave
        // the state closed at once. For the other two the server's close may or may not have been
        // read by now, so nothing is checked yet.
        if (c.closed) {
            EXPECT_EQ(owner.component->GetState(), BKXHttpComponent::kClosed) << c.body;
        }
        // The server closes every connection after its reply; a kept one is known closed once its close is read.
        ASSERT_TRUE(owner.UpdateUntil([&] { return owner.component->GetState() != BKXHttpComponent::kIdle; }))
            << c.body;
        // The next request to the same server opens a new connection.
        ASSERT_TRUE(owner.component->SendByGet(Url(server.port(), "/again")));
        ASSERT_TRUE(owner.UpdateUntilEvents(2)) << c.body << " state " << owner.component->GetState();
        EXPECT_EQ(owner.codes, (std::vector<int32_t>{0, 0})) << c.body;
        // One connection for each request, since the first was known to be closed before the
        // second was sent.
        EXPECT_EQ(server.connectionCount(), 2);
    }
}

TEST_F(HttpComponentTest, AGetOnAKeptConnectionClosedBeforeItsReplyIsSentOnceMoreOnANewOne) {
    // closeAtRequest counts the server's requests from 1. In the first case they are /a, /b cut
    // off, and /b again on a second connection, so 3 requests on 2 connections. The POST is not
    // repeated, as the server may already have acted on it: 2 requests on 1 connection.
    const struct {
        const char* name;
        int closeAtRequest;
        bool post;
        std::vector<int32_t> codes;
        int requests;
        int connections;
    } cases[] = {
        {"a GET on the kept connection: sent again, answered", 2, false, {0, 0}, 3, 2},
        {"a POST on the kept connection: not idempotent, a failure", 2, true, {0, 1}, 2, 1},
        {"a GET on a new connection (as a retried one is): a failure", 1, false, {1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReplyServer::Script script{{kHello}};
        script.everyRequest = true;
        script.closeAtRequest = c.closeAtRequest;
        ScriptedReplyServer server(script);
        HttpOwner owner;
        // For a cut at the first request there is no warm-up, so /b goes out on a new connection.
        // That such a GET is not repeated also keeps a retry from being retried without end.
        if (c.closeAtRequest != 1) {
            ASSERT_TRUE(owner.component->SendByGet(Url(server.port(), "/a")));
            ASSERT_TRUE(owner.UpdateUntilEvents(1));
            ASSERT_EQ(owner.component->GetState(), BKXHttpComponent::kIdle);
        }
        const std::string url = Url(server.port(), "/b");
        ASSERT_TRUE(c.post ? owner.component->SendByPost(url, "body") : owner.component->SendByGet(url));
        ASSERT_TRUE(owner.UpdateUntilEvents(c.codes.size()));
        // Moves past the 30 s limit: neither a retried request nor a failed one may leave a timer
        // behind that reports a second time.
        RunLoopClock::advance(31.0);
        for (int update = 0; update < 5; ++update) {
            owner.component->Update();
        }
        EXPECT_EQ(owner.codes, c.codes);
        EXPECT_EQ(server.requestCount(), c.requests);
        EXPECT_EQ(server.connectionCount(), c.connections);
        if (c.codes.back() == 0) {
            EXPECT_EQ(owner.replies.back().GetBody(), "hello");
            // The repeated request must be the same GET for the same path. Comparing rfind from
            // position 0 with 0 means "starts with".
            EXPECT_EQ(server.lastRequest().rfind("GET /b HTTP/1.1\r\n", 0), 0u) << server.lastRequest();
        } else {
            EXPECT_EQ(owner.messages.back(), "Remote disconnect.");
        }
    }
}

TEST_F(HttpComponentTest, EveryFailureIsExactlyOneEvent) {
    struct Case {
        const char* name;
        ScriptedReplyServer::Script script;
        int32_t code;
        std::string message;
    };
    ScriptedReplyServer::Script silent;
    silent.neverAnswer = true;
    // 100,000 lines of 15 bytes are 1,500,000 bytes of headers. Each line is well formed, so the
    // reply is refused for their amount.
    const std::string lines = [] {
        std::string text = "HTTP/1.1 200 OK\r\n";
        for (int line = 0; line < 100000; ++line) {
            text += "X-Line: value\r\n";
        }
        return text + "\r\n";
    }();
    // 9223372036854775808 is one more than a signed 64-bit number can hold. It has to be refused
    // as a bad response, not wrap round to a negative length. The cut body differs from a reply
    // framed by the close: 100 bytes were promised and 5 came, so the close is a failure.
    const std::vector<Case> cases = {
        {"cut mid-body", {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"}}, 1, "Remote disconnect."},
        {"length 2^63",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n"}, false, false},
         1,
         "Bad response."},
        {"100,000 header lines", {{lines}, false, false}, 1, "Bad response."},
        {"silent", silent, 2, "Timeout"},
    };
    for (const Case& c : cases) {
        ScriptedReplyServer server(c.script);
        HttpOwner owner;
        ASSERT_TRUE(owner.component->SendByGet(Url(server.port(), "/")));
        ASSERT_TRUE(owner.UpdateUntil([&] { return owner.component->GetState() == BKXHttpComponent::kWaiting; }));
        // The three cases before this one have moved the clock by 3 x 31 = 93 s, so the limit must
        // count from this request and not from the start of the test. Exactly 30.000 s is still in
        // time; 30.001 s is not.
        if (c.code == 2) {
            // Still waiting at 30,000 ms; timed out past it.
            RunLoopClock::advance(30.0);
            owner.component->Update();
            EXPECT_TRUE(owner.codes.empty());
            RunLoopClock::advance(0.001);
        }
        ASSERT_TRUE(owner.UpdateUntilEvents(1)) << c.name;
        // Nothing more, not even a time-out, however long it goes on.
        RunLoopClock::advance(31.0);
        for (int update = 0; update < 5; ++update) {
            owner.component->Update();
        }
        EXPECT_EQ(owner.codes, std::vector<int32_t>{c.code}) << c.name;
        EXPECT_EQ(owner.messages.front(), c.message) << c.name;
    }

    // Nothing listening.
    int port = 0;
    ::close(vesk::testing::OpenLoopbackListener(port));
    // The port comes from a listener that was opened and closed again at once, so nothing accepts
    // there and the connect itself fails.
    HttpOwner refused;
    ASSERT_TRUE(refused.component->SendByGet(Url(port, "/")));
    ASSERT_TRUE(refused.UpdateUntilEvents(1));
    RunLoopClock::advance(31.0);
    refused.component->Update();
    EXPECT_EQ(refused.codes, std::vector<int32_t>{BKXHttpEvent::kIoError});
    // A connection that never came about is reported with this text, while one that the server cut
    // after the request gives "Remote disconnect." Both carry the same event code.
    EXPECT_EQ(refused.messages.front(), "IO error.");

    // A send that fails once the request is out.
    HttpOwner failing;
    // This only queues the request. The socket can therefore still be exchanged below, before the
    // first Update, and no server is needed on port 80.
    ASSERT_TRUE(failing.component->SendByGet(Url(80, "/")));
    // Both casts are unchecked. They hold only while a plain http request is given a BKXProxyNone
    // whose session runs on a BKXTcpConnect, so a change to either class choice must be followed
    // here.
    auto* proxy = static_cast<BKBaseLib::BKXProxyNone*>(failing.component->GetProxy());
    static_cast<BKBaseLib::BKXTcpConnect*>(proxy->session()->GetConnection())
        ->SetSockImp(std::make_unique<bkonline_tests::ScriptedSendSocket>(std::deque<int>{-2}));
    ASSERT_TRUE(failing.UpdateUntilEvents(1));
    RunLoopClock::advance(31.0);
    failing.component->Update();
    EXPECT_EQ(failing.codes, std::vector<int32_t>{BKXHttpEvent::kIoError}) << "no time-out after the failure";
}

TEST_F(HttpComponentTest, HttpsIsVerifiedAgainstTheTrustSetting) {
    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    BKBaseLib::sConfiguration().SetCAFileFullPath(certificates.caPath.c_str());
    // Both servers use the same address and code and differ only in their certificate files, so
    // the differing outcome comes from the trust check alone.
    for (const vesk::testing::CertificateFiles* files : {&certificates.server, &certificates.rogue}) {
        const vesk::testing::LocalHttpServer::TlsFiles tls{files->certificatePath, files->keyPath};
        vesk::testing::LocalHttpServer server(
            [](const std::string&) { return std::make_unique<std::string>("over tls"); }, nullptr, &tls);
        HttpOwner owner;
        ASSERT_TRUE(owner.component->SendByGet("HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/x"));
        ASSERT_TRUE(owner.UpdateUntilEvents(1));
        if (files == &certificates.server) {
            ASSERT_EQ(owner.replies.size(), 1u);
            EXPECT_EQ(owner.replies[0].GetBody(), "over tls");
        } else {
            EXPECT_EQ(owner.codes, std::vector<int32_t>{BKXHttpEvent::kIoError}) << "the rogue server is refused";
            // The refusal happens during the handshake, so the server never sees a request, not
            // even its path or headers.
            EXPECT_EQ(server.requestCount(), 0);
        }
    }
}

TEST_F(HttpComponentTest, AListenerMayDeleteTheOwnerOrSendElsewhereMidDispatch) {
    // This port is closed again on the next line, so it gives an IO error, while the server below
    // gives a reply.
    int port = 0;
    ::close(vesk::testing::OpenLoopbackListener(port));
    ScriptedReplyServer server({{kHello}});

    // Deleted on an IO error (raised inside the proxy's update) and on a reply (raised by the update).
    for (const int listening : {port, server.port()}) {
        int destroyed = 0;
        auto* owner = new HttpOwner;
        owner->destroyed = &destroyed;
        owner->onEvent = [](HttpOwner& self) { SafePoint::DeleteLater(&self); };
        ASSERT_TRUE(owner->component->SendByGet(Url(listening, "/")));
        // The check after Update reads only the local counter, because owner may be dangling by
        // then. The loop ends as soon as the count is 1, so Update is not called on a deleted
        // owner.
        ASSERT_TRUE(vesk::testing::eventually([&] {
            owner->component->Update();
            return destroyed == 1;
        })) << listening;
    }

    // A failure's listener sends to another server: the failed connection goes once the update is over.
    HttpOwner owner;
    owner.onEvent = [&server](HttpOwner& self) {
        // Only the first event, the failure, sends again. Without this check the reply to /retry
        // would start another request from its own listener.
        if (self.codes.size() == 1) {
            EXPECT_TRUE(self.component->SendByGet(Url(server.port(), "/retry")));
        }
    };
    // The new request is accepted from inside the dispatch of the old one's failure, so by then
    // the component must no longer count the failed request as waiting.
    ASSERT_TRUE(owner.component->SendByGet(Url(port, "/")));
    ASSERT_TRUE(owner.UpdateUntilEvents(2));
    EXPECT_EQ(owner.codes, (std::vector<int32_t>{BKXHttpEvent::kIoError, BKXHttpEvent::kResponseReady}));
}

} // namespace

/*
 * Runs URL connections against small HTTP and HTTPS servers on this machine and checks what the
 * caller gets back. In the asynchronous tests a recording delegate collects the callbacks while
 * the test thread turns its own run loop until an end is reported. The redirect test uses the
 * blocking call instead and reads the error or the body directly. The trust-anchor file is a
 * process-wide setting, so it is set before a request and put back at the end of the tests that
 * change it.
 */
#include "platform/app/NSRunLoop.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using namespace platform::net;

// Records what the connection tells, and on which thread.
class RecordingConnectionDelegate : public NSURLConnectionDelegate {
public:
    // Only this callback notes its thread, so one answer leaves exactly one entry in threads.
    void connectionDidReceiveResponse(NSURLConnection&, const NSURLResponse& response) override {
        events += "response " + std::to_string(response.statusCode) + ";";
        threads.push_back(std::this_thread::get_id());
    }
    // Data may come in several pieces, so they are joined here and leave no mark in events. The
    // expected event strings then do not depend on how the body was split.
    void connectionDidReceiveData(NSURLConnection&, const std::vector<uint8_t>& data) override {
        body.append(data.begin(), data.end());
    }
    void connectionDidFinishLoading(NSURLConnection&) override {
        events += "finished;";
        done = true;
    }
    // Only the domain is recorded, which keeps the expected text free of the error's code and
    // description.
    void connectionDidFailWithError(NSURLConnection&, const platform::app::NSError& error) override {
        events += "failed " + error.domain + ";";
        done = true;
    }

    std::string events;
    std::string body;
    std::vector<std::thread::id> threads;
    // Set by either ending, success or failure, as RunUntilDone waits for both.
    bool done = false;
};

// Runs the calling thread's run loop until the delegate heard the end.
void RunUntilDone(RecordingConnectionDelegate& delegate) {
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    // Gives up after 20 seconds. A timeout is recorded as a failure and the test goes on to its
    // own comparisons.
    EXPECT_TRUE(loop.runQueuedFunctionsUntil([&] { return delegate.done; }, 20.0));
}

TEST(NSURLConnection, TheAnswerArrivesOnTheRunLoopOfTheThreadThatAsked) {
    vesk::testing::LocalHttpServer server([](const std::string& path) {
        // Any other path gets null, so the body arrives only if the query string reaches the
        // server unchanged.
        return path == "/page?x=1" ? std::make_unique<std::string>("https://example.com/") : nullptr;
    });
    RecordingConnectionDelegate delegate;
    const auto connection = NSURLConnection::connectionWithRequest({server.base() + "/page?x=1", 1, 13.0}, &delegate);
    ASSERT_TRUE(connection);
    RunUntilDone(delegate);
    EXPECT_EQ(delegate.events, "response 200;finished;");
    EXPECT_EQ(delegate.body, "https://example.com/");
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(delegate.threads.size(), 1u);
    EXPECT_EQ(delegate.threads[0], std::this_thread::get_id());
}

TEST(NSURLConnection, ALongAnswerFailsOverTheCapOrIsCutWhenAsked) {
    vesk::testing::LocalHttpServer server([](const std::string&) { return std::make_unique<std::string>(5000, 'x'); });
    NSURLRequest request{server.base() + "/long"};
    // The body is 5000 bytes, five times this cap.
    request.maxBodyBytes = 1000;
    RecordingConnectionDelegate refused;
    const auto first = NSURLConnection::connectionWithRequest(request, &refused);
    ASSERT_TRUE(first);
    RunUntilDone(refused);
    // No "response" entry comes first: the delegate hears of an overlong answer only as a failure.
    EXPECT_EQ(refused.events, "failed NSURLErrorDomain;");
    // The same request with this flag set succeeds and delivers the first 1000 bytes.
    request.cutLongBody = true;
    RecordingConnectionDelegate cut;
    const auto second = NSURLConnection::connectionWithRequest(request, &cut);
    ASSERT_TRUE(second);
    RunUntilDone(cut);
    EXPECT_EQ(cut.events, "response 200;finished;");
    EXPECT_EQ(cut.body, std::string(1000, 'x'));
}

TEST(NSURLConnection, ARefusedConnectionFailsAndOnlyWebAddressesStart) {
    int port = 0;
    {
        // The server lives only for this block. Its port was free to bind a moment ago and has no
        // listener once the block ends, so connecting to it is refused.
        vesk::testing::LocalHttpServer closed([](const std::string&) { return nullptr; });
        port = closed.port();
    }
    RecordingConnectionDelegate delegate;
    const auto connection =
        NSURLConnection::connectionWithRequest({"http://127.0.0.1:" + std::to_string(port) + "/", 1, 5.0}, &delegate);
    // A connection that will be refused still starts. The failure comes later through the
    // delegate, unlike the addresses below, for which no connection is returned.
    ASSERT_TRUE(connection);
    RunUntilDone(delegate);
    EXPECT_EQ(delegate.events, std::string("failed ") + NSURLConnection::kErrorDomain + ";");

    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", ""}) {
        EXPECT_FALSE(NSURLConnection::connectionWithRequest({url, 1, 5.0}, &delegate)) << url;
    }
}

// HTTPS against the test CA: trusted only through the program's trust-anchor setting.
TEST(NSURLConnection, HttpsTrustsTheProgramsTrustAnchors) {
    // Declared before the server so that the folder with the certificate and key files outlives
    // it.
    tests::TempSandbox folder;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(folder.Temp(), certificates));
    const vesk::testing::LocalHttpServer::TlsFiles tls{certificates.server.certificatePath,
                                                       certificates.server.keyPath};
    vesk::testing::LocalHttpServer server([](const std::string&) { return std::make_unique<std::string>("sealed"); },
                                          nullptr, &tls);
    // The untrusted round comes first, and each round uses a new delegate and connection, so
    // nothing recorded carries over.
    for (const bool trusted : {false, true}) {
        SetTrustAnchorFile(trusted ? certificates.caPath : "");
        RecordingConnectionDelegate delegate;
        const auto connection = NSURLConnection::connectionWithRequest({server.base() + "/", 1, 20.0}, &delegate);
        ASSERT_TRUE(connection);
        RunUntilDone(delegate);
        EXPECT_EQ(delegate.body, trusted ? "sealed" : "") << "trusted " << trusted;
        // rfind with position 0 matches only at the start, so this asks whether events begins with
        // "failed".
        EXPECT_EQ(delegate.events.rfind("failed", 0) == 0, !trusted) << delegate.events;
    }
    SetTrustAnchorFile("");
}

// An https answer that redirects to a plain address fails with the redirect named, and that address gets
// nothing; a plain address may still redirect to another.
TEST(NSURLConnection, ARedirectNeverLeavesHttps) {
    tests::TempSandbox folder;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(folder.Temp(), certificates));
    vesk::testing::LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("plain"); });
    const vesk::testing::LocalHttpServer::TlsFiles tls{certificates.server.certificatePath,
                                                       certificates.server.keyPath};
    // The target is captured by value, because the returned handler outlives this call and its
    // parameter.
    const auto redirectTo = [](std::string target) {
        return [target](const vesk::testing::LocalHttpServer::Exchange&) {
            vesk::testing::LocalHttpServer::Reply reply;
            reply.status = 302;
            reply.headers.emplace_back("Location", target);
            return reply;
        };
    };
    vesk::testing::LocalHttpServer secure(redirectTo(plain.base() + "/login"), &tls);
    // Without this the request would already fail on the certificate and never get as far as the
    // redirect.
    SetTrustAnchorFile(certificates.caPath);
    platform::app::NSError error;
    NSURLResponse response;
    EXPECT_FALSE(NSURLConnection::sendSynchronousRequest({secure.base() + "/a", 1, 20.0}, &response, &error));
    EXPECT_EQ(error.description, "a redirect that leaves https is refused");
    // Checked before the plain hop below, which does send this server a request.
    EXPECT_EQ(plain.requestCount(), 0);

    vesk::testing::LocalHttpServer plainHop(redirectTo(plain.base() + "/page"));
    // Response and error may be null when the caller wants only the body.
    const auto body = NSURLConnection::sendSynchronousRequest({plainHop.base() + "/a", 1, 20.0}, nullptr, nullptr);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "plain");
    SetTrustAnchorFile("");
}

} // namespace

/*
 * Drives KelvoOwnRequests in two ways: over real connections with the run loop pumped until
 * nothing is running, and by calling the connection callbacks by hand to look at the buffer
 * between them.
 */
#include "social/kelvoViewController.h"

#include "platform/app/NSRunLoop.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(KelvoOwnRequestsTest, RepliesAreCollectedThenDroppedAndEachConnectionReleasedOnce) {
    vesk::testing::LocalHttpServer server([](const std::string& path) -> std::unique_ptr<std::string> {
        // A null body is a path the server doesn't have. 70000 bytes exceed 64 KiB, so a reply can
        // arrive in several pieces.
        return path == "/missing" ? nullptr : std::make_unique<std::string>(std::string(70000, 'r'));
    });
    KelvoOwnRequests& requests = kelvoViewController::sharedSingleton().ownRequests();
    ASSERT_TRUE(requests.start({server.base() + "/save?fb=1"}));
    ASSERT_TRUE(requests.start({server.base() + "/missing"}));
    // A port nobody listens on fails the transfer: it is let go all the same.
    ASSERT_TRUE(requests.start({"http://127.0.0.1:1/refused"}));
    EXPECT_FALSE(requests.start({"ftp://127.0.0.1/file"}));
    // The ftp address was turned down and adds nothing, so the three accepted requests remain.
    EXPECT_EQ(requests.running(), 3u);

    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    EXPECT_TRUE(loop.runQueuedFunctionsUntil([&requests] { return requests.running() == 0; }, 20.0));
    EXPECT_FALSE(requests.receivedData().has_value());
    // Only two of the three reach this server; the one to port 1 goes elsewhere.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST(KelvoOwnRequestsTest, DataArrivingInPiecesIsKeptUntilTheReplyEnds) {
    KelvoOwnRequests requests;
    auto connection = std::make_shared<platform::net::NSURLConnection>(
        platform::net::NSURLRequest{"http://127.0.0.1/"}, &requests, platform::app::NSRunLoop::currentRunLoop());
    // The second piece is appended to the first, giving {1, 2, 3}; replacing it would leave {3}.
    requests.connectionDidReceiveData(*connection, {1, 2});
    requests.connectionDidReceiveData(*connection, {3});
    ASSERT_TRUE(requests.receivedData().has_value());
    EXPECT_EQ(*requests.receivedData(), (std::vector<uint8_t>{1, 2, 3}));
    requests.connectionDidFinishLoading(*connection);
    EXPECT_FALSE(requests.receivedData().has_value());
}

} // namespace

/*
 * Exercises BKXPlayerHttp in two ways. The first tests compare the request text right after a send
 * call, so they need no reply. The last one runs the client against a local ScriptedReplyServer
 * that hands out a reply piece by piece. There the test moves the client on by calling
 * UpdateRequest until it is no longer busy, and then reads the error flag, the length and the
 * body.
 */
#include "BKXPlayer/src/Online/BKXPlayerHttp.h"
#include "OnlineTestSupport.h"
#include "tests/support/ScriptedReplyServer.h"

namespace {

using online_tests::OnlineTest;
using vesk::testing::ScriptedReplyServer;

class HttpClientTest : public OnlineTest {
protected:
    static bool PumpUntilIdle(BKXPlayerHttp& client) {
        // The update comes before the check, so each attempt lets the client work once. A false
        // result means it was still busy when the waiting ended.
        return vesk::testing::eventually([&] {
            client.UpdateRequest();
            return !client.IsBusy();
        });
    }
};

TEST_F(HttpClientTest, TheHostLineCarriesThePortUnlessItIsTheDefault) {
    struct Case {
        const char* server;
        bool secure;
        int port;
        const char* hostLine;
    };
    // A port in the server text wins; without one the secure flag picks 443 or 80. The last row
    // names 443 explicitly, and the Host line still leaves it out because it is the default for a
    // secure connection.
    const Case cases[] = {
        {"example.com:8080", false, 8080, "Host: example.com:8080\r\n"},
        {"example.com", false, 80, "Host: example.com\r\n"},
        {"example.com", true, 443, "Host: example.com\r\n"},
        {"example.com:443", true, 443, "Host: example.com\r\n"},
    };
    for (const Case& c : cases) {
        BKXPlayerHttp client(c.server, "3", "/xp", c.secure);
        EXPECT_EQ(client.port(), c.port) << c.server;
        ASSERT_TRUE(client.sendByGet("/xp/s.php", "b=x", c.secure)) << c.server;
        EXPECT_EQ(client.requestText(), std::string("GET /xp/s.php?b=x HTTP/1.1\r\n") + c.hostLine + "\r\n")
            << c.server;
        // The second send follows without a Cancel or an update, and must replace the first
        // request's text completely. The version given to the constructor is appended as v=3.
        ASSERT_TRUE(client.sendByGetWithVersion("/xp/s.php", "b=x", c.secure)) << c.server;
        EXPECT_EQ(client.requestText(), std::string("GET /xp/s.php?b=x&v=3 HTTP/1.1\r\n") + c.hostLine + "\r\n")
            << c.server;
        client.Cancel();
    }
}

TEST_F(HttpClientTest, RequestBuildersWriteTheirTexts) {
    BKXPlayerHttp client("example.com:8080", "3", "/xp", false);
    // A POST carries the version in its body, so the length must count it: "b=abc" is 5 bytes and
    // "&v=3" adds 4, giving 9.
    ASSERT_TRUE(client.sendByPostWithVersion("/xp/s.php", "b=abc", false));
    EXPECT_TRUE(client.IsSendByPost());
    EXPECT_EQ(client.requestText(), "POST /xp/s.php HTTP/1.1\r\nHost: example.com:8080\r\n"
                                    "Content-type: application/x-www-form-urlencoded\r\nContent-length: 9\r\n\r\n"
                                    "b=abc&v=3");
    struct Range {
        int first;
        int last;
        const char* line;
    };
    // An end below the start leaves the range open, so 100 and 50 give "100-". A negative start
    // drops the Range line, while 0 is a valid start.
    const Range ranges[] = {{100, 50, "Range: bytes=100-\r\n"}, {0, 99, "Range: bytes=0-99\r\n"}, {-1, 10, ""}};
    for (const Range& range : ranges) {
        // The same client has just sent a POST, so the POST flag has to be cleared again by a
        // download.
        ASSERT_TRUE(client.downloadFile("files.example", "/a.bin", "sid=1", nullptr, range.first, range.last));
        EXPECT_FALSE(client.IsSendByPost());
        EXPECT_EQ(client.requestText(),
                  std::string("GET /a.bin HTTP/1.1\r\nHost:files.example\r\nAccept:*/*\r\n"
                              "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\nConnection:Keep-Alive\r\n"
                              "Cookie: sid=1\r\n") +
                      range.line + "\r\n");
    }
    EXPECT_FALSE(client.sendByGet(nullptr, "b=x", false));
    const std::string tooLong(2000, 'q');
    EXPECT_FALSE(client.sendByGet("/xp", tooLong.c_str(), false));
    EXPECT_TRUE(client.IsError()) << "a request too long for its buffer fails instead of being cut";
    client.Cancel();
}

TEST_F(HttpClientTest, BodiesCompleteAtTheirAnnouncedLength) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string body;
    };
    // The cuts fall where a parser could stumble: inside the field name "Content-Length", and
    // twice inside the body, whose parts of 3, 5 and 3 bytes add up to 11.
    const Case cases[] = {
        {"an empty body", {"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"}, ""},
        {"one read", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, "hello"},
        {"several reads", {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhel", "lo wo", "rld"}, "hello world"},
        {"a header in two reads", {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 2\r\n\r\nok"}, "ok"},
    };
    for (const Case& c : cases) {
        // Each piece waits for the one before it to be taken, so it reaches the client in a read of its own.
        ScriptedReplyServer server(ScriptedReplyServer::Script{c.pieces, true, true, false});
        BKXPlayerHttp client(("127.0.0.1:" + std::to_string(server.port())).c_str(), "3", "/", false);
        ASSERT_TRUE(client.sendByGet("/", "q", false));
        // No piece has been released yet, so the client must get as far as waiting for the header
        // before any part of the reply exists.
        ASSERT_TRUE(vesk::testing::eventually([&] {
            client.UpdateRequest();
            return client.state() == BKXPlayerHttp::kStateReceiveHeader;
        }));
        // releasePieces takes the total released so far, not an increment. Three pieces go out as
        // 1 and 2 here and 3 after the loop; a reply of one piece skips the loop.
        for (size_t released = 1; released < c.pieces.size(); ++released) {
            server.releasePieces(static_cast<int>(released));
            // Many updates give the client every chance to finish too early on a partial reply.
            for (int frame = 0; frame < 50; ++frame) {
                client.UpdateRequest();
            }
            EXPECT_TRUE(client.IsBusy()) << c.name << ": not complete before its last piece";
        }
        server.releasePieces(static_cast<int>(c.pieces.size()));
        ASSERT_TRUE(PumpUntilIdle(client)) << c.name;
        EXPECT_FALSE(client.IsError()) << c.name;
        EXPECT_EQ(client.GetResponseLength(), static_cast<int>(c.body.size())) << c.name;
        // A null response is mapped to empty text first, because building a std::string from a
        // null pointer is undefined.
        EXPECT_EQ(std::string(client.GetResponse() == nullptr ? "" : client.GetResponse()), c.body) << c.name;
    }
}

} // namespace

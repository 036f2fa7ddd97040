/*
 * Checks the building of HTTP requests and the parsing of HTTP replies on plain strings, with no
 * socket involved. Requests are compared byte for byte with the expected text. Replies go through
 * Feed in one piece or several, and the parser keeps its state between feeds, so a test takes a
 * fresh parser for a new reply or calls ResetResponse first. A body that ends with the connection
 * needs FinishAtClose to complete it, and a refused reply shows in Failed until a reset.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BackEndLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXHttpProtocol;
using Method = BKBaseLib::BKXHttpProtocol::Method;
using TextMap = BKBaseLib::BKXHttpProtocol::TextMap;

// True means that this call completed the reply. False stands both for "more bytes needed" and for
// "refused", so a test of a refusal has to look at Failed as well.
bool Feed(BKXHttpProtocol& protocol, const std::string& bytes) {
    return protocol.ParseResponse(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(HttpRequestTest, RequestTextsAreExact) {
    struct Case {
        Method method;
        const char* host;
        uint16_t port;
        std::string path;
        TextMap parameters;
        TextMap headers;
        std::string body;
        std::string expected;
    };
    // The segments are encoded before they are joined, so the slash inside "a/b" becomes %2F while
    // the separating slashes stay. The expected request holds %3A and not %253A: BuildRequest must
    // leave a percent sign in the path as it is, though it does turn a space there into %20.
    const std::string userPath =
        "/users/" + BKXHttpProtocol::EncodePathSegment("kelvo:bob") + "/" + BKXHttpProtocol::EncodePathSegment("a/b");
    // The Host line carries the port unless it is 80, so 443 is written out too. An empty path is
    // sent as it is, which leaves two spaces after GET. Parameters come out in name order,
    // whatever order they were given in: z, a becomes a=...&z=...
    const std::vector<Case> cases = {
        {Method::kGet, "h", 8080, "/p", {}, {}, "", "GET /p HTTP/1.1\r\nHost:h:8080\r\nContent-Length: 0\r\n\r\n"},
        {Method::kGet, "h", 80, "/p", {}, {}, "", "GET /p HTTP/1.1\r\nHost:h\r\nContent-Length: 0\r\n\r\n"},
        {Method::kGet, "h", 443, "", {}, {}, "", "GET  HTTP/1.1\r\nHost:h:443\r\nContent-Length: 0\r\n\r\n"},
        {Method::kGet,
         "h",
         80,
         "/a b",
         {{"z", "1 2"}, {"a", "x&y"}},
         {},
         "",
         "GET /a%20b?a=x%26y&z=1%202 HTTP/1.1\r\nHost:h\r\nContent-Length: 0\r\n\r\n"},
        // Parameters go into the query even for a POST; headers follow in name order, unencoded.
        {Method::kPost,
         "h",
         80,
         "/x",
         {{"b", "2"}, {"a", "1"}},
         {{"X-B", "v w"}, {"A", "1"}},
         "",
         "POST /x?a=1&b=2 HTTP/1.1\r\nHost:h\r\nContent-Length: 0\r\nA: 1\r\nX-B: v w\r\n\r\n"},
        {Method::kPost, "h", 80, "/x", {}, {}, "hello", "POST /x HTTP/1.1\r\nHost:h\r\nContent-Length: 5\r\n\r\nhello"},
        {Method::kGet,
         "h",
         80,
         userPath,
         {},
         {},
         "",
         "GET /users/kelvo%3Abob/a%2Fb HTTP/1.1\r\nHost:h\r\nContent-Length: 0\r\n\r\n"},
    };
    const BKXHttpProtocol protocol;
    for (const Case& c : cases) {
        EXPECT_EQ(protocol.BuildRequest(c.method, c.host, c.port, c.path, c.parameters, c.headers, c.body), c.expected);
    }
    // The slash passes unchanged here, unlike in EncodePathSegment. The byte 0xC3 is negative
    // where char is signed, so the encoder has to work on its unsigned value to give %C3.
    EXPECT_EQ(BKXHttpProtocol::UrlEncode("aZ9_-./ ~+\xC3%"), "aZ9_-./%20%7E%2B%C3%25");
}

TEST(HttpRequestTest, SplitCutsFromTheLeftUpToItsLimit) {
    using Pieces = std::vector<std::string>;
    // The third argument is the text put in place of an empty piece, and the last one limits the
    // number of cuts, -1 meaning no limit. A separator at the very end still yields a last, empty
    // piece.
    EXPECT_EQ(BKXHttpProtocol::Split("http://h/a/", "/", "", -1), (Pieces{"http:", "", "h", "a", ""}));
    // Two cuts give three pieces, which keeps the space inside the reason phrase "Server Error".
    EXPECT_EQ(BKXHttpProtocol::Split("HTTP/1.1 500 Server Error", " ", "", 2),
              (Pieces{"HTTP/1.1", "500", "Server Error"}));
    EXPECT_EQ(BKXHttpProtocol::Split("a::b", ":", "-", -1), (Pieces{"a", "-", "b"}));
    EXPECT_EQ(BKXHttpProtocol::Split("name:", ":", "", 1), (Pieces{"name", ""}));
    // An empty text gives no pieces at all, not one empty piece, and so does an empty separator.
    // Callers must check the size before they index.
    EXPECT_TRUE(BKXHttpProtocol::Split("", ":", "", -1).empty());
    EXPECT_TRUE(BKXHttpProtocol::Split("a", "", "", -1).empty());
}

TEST(HttpResponseTest, StatusLinesAndHeadersAreParsed) {
    struct Case {
        std::string statusLine;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 404 Not Found", "404", "Not Found"},
        {"HTTP/1.1 500 Internal Server Error", "500", "Internal Server Error"},
        // No reason phrase: still a reply.
        {"HTTP/1.1 200", "200", ""},
        {"garbage", "", ""},
    };
    for (const Case& c : cases) {
        BKXHttpProtocol protocol;
        EXPECT_EQ(protocol.GetHeader("response_code"), "") << "nothing before a header block";
        // Even the "garbage" status line completes the reply: the code and message stay empty, but
        // the parser does not count it as a failure.
        ASSERT_TRUE(Feed(protocol, c.statusLine + "\r\nContent-Length: 0\r\n\r\n")) << c.statusLine;
        EXPECT_EQ(protocol.GetHeader("response_code"), c.code);
        EXPECT_EQ(protocol.GetHeader("response_msg"), c.message);
    }
    BKXHttpProtocol protocol;
    // One reply gathers the header edge cases: spaces before a value, a repeated name in another
    // case, an empty value, a line without a colon, and a header named like the key under which
    // the status code is kept.
    ASSERT_TRUE(Feed(protocol, "HTTP/1.1 200 OK\r\nContent-Type:   text/HTML\r\nSet-Cookie: a=1\r\n"
                               "set-cookie: b=2\r\nX-Empty:\r\nno colon\r\nResponse_Code: 999\r\n"
                               "Connection: Close\r\nContent-Length: 2\r\n\r\nok"));
    EXPECT_EQ(protocol.GetHeader("CONTENT-TYPE"), "text/HTML");
    EXPECT_EQ(protocol.GetHeader("set-cookie"), "a=1") << "the first wins";
    // GetHeader answers an empty text for a missing header as well as for an empty one, so only
    // the count in the map shows that the header was stored.
    EXPECT_EQ(protocol.GetHeaders().count("x-empty"), 1u);
    EXPECT_EQ(protocol.GetHeader("x-empty"), "");
    EXPECT_EQ(protocol.GetHeader("response_code"), "200") << "a header cannot override the status";
    EXPECT_EQ(protocol.GetHeader(nullptr), "");
    EXPECT_TRUE(protocol.ServerWillClose());
    EXPECT_EQ(protocol.GetReceived(), "ok");
    // "Content-Length: 2" has 17 characters, so this holds only if the header text ends right
    // after the last header, without its line end or the blank line.
    EXPECT_EQ(protocol.GetHeaderText().rfind("Content-Length: 2"), protocol.GetHeaderText().size() - 17);
}

TEST(HttpResponseTest, RepliesCompleteAcrossReadsAndExcessBytesAreCut) {
    BKXHttpProtocol protocol;
    // The cut falls inside the blank line, between its \r and \n, so the parser has to recognise
    // the end of the header across two reads.
    EXPECT_FALSE(Feed(protocol, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r"));
    EXPECT_FALSE(Feed(protocol, "\n0123")) << "blank line found, 4 of 10 bytes";
    EXPECT_TRUE(Feed(protocol, "456789"));
    EXPECT_EQ(protocol.GetReceived(), "0123456789");
    EXPECT_FALSE(protocol.ParseResponse("x", 0));

    // Twelve bytes past a 10-byte body belong to no reply; the next reply parses whole.
    protocol.ResetResponse();
    EXPECT_TRUE(Feed(protocol, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789EXTRA-BYTES!"));
    EXPECT_EQ(protocol.GetReceived(), "0123456789");
    protocol.ResetResponse();
    // The status line would not read as 201 if any of the surplus bytes were still in front of it.
    EXPECT_TRUE(Feed(protocol, "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n\r\nnew"));
    EXPECT_EQ(protocol.GetHeader("response_code"), "201");
    EXPECT_EQ(protocol.GetReceived(), "new");

    // A status with no body is complete at its blank line.
    protocol.ResetResponse();
    EXPECT_TRUE(Feed(protocol, "HTTP/1.1 204 No Content\r\n\r\n"));
    EXPECT_EQ(protocol.GetReceived(), "");
}

TEST(HttpResponseTest, ChunkedAndCloseEndedBodiesComeOutExact) {
    // Chunk sizes are hexadecimal: E is 14, the length of " in\r\n\r\nchunks.". That chunk holds a
    // blank line of its own, which must not end the body. The text after the semicolon is no part
    // of the size, and the trailer header has to be consumed before the reply is complete.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "4\r\nWiki\r\n5;name=x\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: t\r\n\r\n";
    // Whole, and a byte at a time (the parser resumes where it stopped).
    for (const size_t step : {chunked.size(), size_t{1}}) {
        BKXHttpProtocol protocol;
        bool complete = false;
        // With the first step the loop runs once, with the second once for each byte. The check at
        // its head then proves that no byte but the last completes the reply.
        for (size_t at = 0; at < chunked.size(); at += step) {
            EXPECT_FALSE(complete) << "complete before its last byte";
            complete = Feed(protocol, chunked.substr(at, step));
        }
        EXPECT_TRUE(complete);
        EXPECT_EQ(protocol.GetReceived(), "Wikipedia in\r\n\r\nchunks.");
    }

    BKXHttpProtocol protocol;
    EXPECT_FALSE(protocol.FinishAtClose()) << "no reply under way";
    // A 200 with neither a length nor chunks has no end of its own, unlike the 204 above, so
    // feeding alone does not complete it.
    EXPECT_FALSE(Feed(protocol, "HTTP/1.1 200 OK\r\n\r\nuntil "));
    EXPECT_FALSE(Feed(protocol, "the close"));
    EXPECT_TRUE(protocol.FinishAtClose());
    EXPECT_EQ(protocol.GetReceived(), "until the close");
    EXPECT_FALSE(protocol.FinishAtClose()) << "once";
}

TEST(HttpResponseTest, HostileRepliesFailWithoutGrowing) {
    bkonline_tests::BackEndLogCapture::Install();
    // The first length is 2^63, one more than a signed 64-bit number holds. The 3-byte chunk is
    // followed by "def" where its line end belongs, and the 2000 digits form a size line that does
    // not end, so only a bound on its length can stop it.
    const std::vector<std::string> hostile = {
        "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(2000, '1'),
    };
    for (const std::string& reply : hostile) {
        BKXHttpProtocol protocol;
        EXPECT_FALSE(Feed(protocol, reply));
        EXPECT_TRUE(protocol.Failed()) << reply.substr(0, 80);
        EXPECT_FALSE(Feed(protocol, "more")) << "stays failed";
    }
    // 100,000 header lines: refused once the header passes its bound, long before the end.
    BKXHttpProtocol protocol;
    EXPECT_FALSE(Feed(protocol, "HTTP/1.1 200 OK\r\n"));
    int fed = 0;
    // The count ends the loop even if the parser never refuses. A line has 17 bytes, so fewer than
    // 2000 of them means a refusal within about 34,000 bytes of header.
    while (!protocol.Failed() && fed < 100000) {
        Feed(protocol, "X-Header: value\r\n");
        ++fed;
    }
    EXPECT_TRUE(protocol.Failed());
    EXPECT_LT(fed, 2000);
    EXPECT_TRUE(protocol.GetReceived().empty());
    protocol.ResetResponse();
    EXPECT_TRUE(Feed(protocol, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")) << "usable again after a reset";
}

} // namespace

/*
 * Checks the text functions that find the end of an HTTP header, read its body length, detect
 * chunking and decode a chunked body. They work on plain strings, so tables of inputs are enough
 * and no connection is needed.
 */
#include "BKXPlayer/src/Online/HttpReplyFraming.h"

#include <gtest/gtest.h>

namespace {

using namespace http_reply;

TEST(HttpReplyFraming, ContentLengthFieldsOfAHeader) {
    struct Case {
        const char* header;
        bool present;
        bool invalid;
        int64_t value;
    };
    // The field name matches in any letter case but must be the whole name, so X-Content-Length
    // does not count. Blanks around the number are skipped. 4194305 is well formed, yet too large
    // to be accepted.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", true, false, 10},
        {"HTTP/1.1 200 OK\r\ncontent-length:7 \r\n", true, false, 7},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:\t0\r\n", true, false, 0},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n", false, false, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n", true, true, 1},
        {"HTTP/1.1 200 OK\r\nContent-Length:\r\n", true, true, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n", true, true, 4194305},
        {"HTTP/1.1 200 OK\r\n", false, false, 0},
    };
    for (const Case& c : cases) {
        const ContentLength length = ReadContentLength(c.header);
        EXPECT_EQ(length.present, c.present) << c.header;
        EXPECT_EQ(length.invalid, c.invalid) << c.header;
        // The values in the invalid rows are not compared.
        if (!c.invalid) {
            EXPECT_EQ(length.value, c.value) << c.header;
        }
    }
    EXPECT_TRUE(IsChunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n"));
    EXPECT_FALSE(IsChunked("HTTP/1.1 200 OK\r\nX-Note: chunked\r\n"));
    EXPECT_EQ(FindHeaderEnd("\r\n\r\nbody"), std::string_view::npos) << "found at an offset of 1 or more only";
    // The status line has 15 characters, so 15 is the offset of the first of the four line-end
    // characters.
    EXPECT_EQ(FindHeaderEnd("HTTP/1.1 200 OK\r\n\r\nbody"), 15u);
}

TEST(HttpReplyFraming, ChunkedBodies) {
    struct Case {
        const char* body;
        bool decoded;
        const char* result;
    };
    // Sizes are hexadecimal, so "a" announces 10 bytes, and an extension after the semicolon is
    // ignored. Text ending after a complete chunk decodes even without the closing zero chunk, but
    // a cut inside a chunk fails.
    const Case cases[] = {
        {"4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", true, "Wikipedia"},
        {"a; name=x\r\n0123456789\r\n0\r\n\r\n", true, "0123456789"},
        {"4\r\nWiki\r\n", true, "Wiki"},
        {"", true, ""},
        {"4\r\nWi", false, "4\r\nWi"},
        {"g\r\nWiki\r\n", false, "g\r\nWiki\r\n"},
        {"-4\r\nWiki\r\n", false, "-4\r\nWiki\r\n"},
        {"4000000000000000\r\nWiki\r\n", false, "4000000000000000\r\nWiki\r\n"},
    };
    for (const Case& c : cases) {
        // Decoding happens in place, hence the copy. On failure the text must come back unchanged.
        std::string text = c.body;
        EXPECT_EQ(DecodeChunkedBody(text), c.decoded) << c.body;
        EXPECT_EQ(text, c.result) << c.body;
    }
}

} // namespace

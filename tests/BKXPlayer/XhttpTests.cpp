#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/NtlmMessage.h"
#include "BKXPlayer/src/Online/NtlmResponse.h"
#include "BKXPlayer/src/Online/Xhttp.h"
#include "tests/support/ProxyStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads two hex digits per byte, so "0501" gives 05 01; a lone digit left at the end is dropped.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    }
    return bytes;
}

// The length must be at least 5: a failed build's -1 would turn into a huge size in the cast. The
// tests therefore assert the length before they call this.
std::vector<uint8_t> MessageOf(const char* text, int length) {
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(std::string(text, 5), "NTLM ");
    return Base64Decode(std::string_view(text + 5, static_cast<size_t>(length - 5)));
}

TEST(XhttpTest, StatusLinesParseOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        int length;
        int status;
        const char* reason;
    };
    // The length counts everything up to and including the CR-LF. For the 407 line that is 13
    // characters up to the reason, 29 of reason and 2 for the line end, 44 in all; the Via line in
    // the second case is not counted. The rest fail on the protocol name, a missing version, a
    // two-digit status, and a CR with no LF right after it.
    const Case cases[] = {
        {"HTTP/1.1 407 Proxy Authentication Required\r\n", 44, 407, "Proxy Authentication Required"},
        {"HTTP/1.0 200 Connection established\r\nVia: x\r\n", 37, 200, "Connection established"},
        {"HTTPS/1.1 200 OK\r\n", 0, 0, ""},
        {"HTTP 200 OK\r\n", 0, 0, ""},
        {"HTTP/1.1 20 OK\r\n", 0, 0, ""},
        {"HTTP/1.1 200 OK\r", 0, 0, ""},
        {"HTTP/1.1 200 OK\rX\n", 0, 0, ""},
    };
    for (const Case& c : cases) {
        int major = 0;
        int minor = 0;
        int status = 0;
        std::string reason;
        EXPECT_EQ(Xhttp::HttpParseStatusLine(c.text, static_cast<int>(std::strlen(c.text)), major, minor, status,
                                             reason),
                  c.length)
            << c.text;
        // A refused line has its zero length checked and nothing else, so these tests promise
        // nothing about the out-parameters then.
        if (c.length != 0) {
            EXPECT_EQ(status, c.status) << c.text;
            EXPECT_EQ(reason, c.reason) << c.text;
            EXPECT_EQ(major, '1') << "the version's characters, not their values";
        }
    }
}

TEST(XhttpTest, HeadersKeepTheFirstValueAndMatchNamesInAnyCase) {
    // The repeated name in other letter case shows which value wins, 5 or 9, and the four bytes of
    // "body" show where the parser stops.
    const std::string block = "Content-Length: 5\r\ncontent-length: 9\r\nNoColon\r\nProxy-Authenticate: NTLM\r\n\r\nbody";
    Xhttp::HeaderMap headers;
    headers.emplace("Stale", "x");
    // The count includes the blank line that ends the headers, so the whole block less the 4 body
    // bytes.
    EXPECT_EQ(Xhttp::HttpParseHeaders(block.data(), static_cast<int>(block.size()), headers),
              static_cast<int>(block.size()) - 4);
    EXPECT_EQ(headers.size(), 2u) << "the map is emptied first; a line without \": \" adds nothing";
    EXPECT_EQ(Xhttp::ContentLengthOf(headers), 5);
    EXPECT_EQ(headers.at("PROXY-AUTHENTICATE"), "NTLM");
    // Without the closing blank line the headers are incomplete, and that is a failure even though
    // each line is whole.
    const std::string unfinished = "Content-Length: 5\r\nVia: x\r\n";
    EXPECT_EQ(Xhttp::HttpParseHeaders(unfinished.data(), static_cast<int>(unfinished.size()), headers), -1);
}

TEST(XhttpTest, ResponsesGiveTheirLengthAndBodyOrAClearFailure) {
    struct Case {
        std::string text;
        int headerLength;
        long long contentLength;
        std::string body;
    };
    // The header length is the status line, the header lines and the blank line: 17 + 19 + 2 = 38
    // in the first case. A body that has not arrived yet is no failure, and bytes after the
    // headers are not taken as a body when no length is given. A length that is not a plain
    // number, or is too large, gives -1 while the headers still parse.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", 38, 4, "abcd"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", 38, 4, ""},
        {"HTTP/1.1 200 OK\r\nVia: x\r\n\r\nleft", 27, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", 40, -1, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", 48, -1, ""},
        {"HTTP/1.1 200 OK\r\nVia: x\r\n", -1, 0, ""},
        {"SIP/2.0 200 OK\r\n\r\n", -1, 0, ""},
    };
    for (const Case& c : cases) {
        int major = 0;
        int minor = 0;
        int status = 0;
        std::string reason;
        Xhttp::HeaderMap headers;
        // A value no case expects, so the zeros below prove that the parser sets the length even
        // when it returns -1.
        long long contentLength = 77;
        std::string body;
        EXPECT_EQ(Xhttp::HttpParseResponse(c.text.data(), static_cast<int>(c.text.size()), major, minor, status,
                                           reason, headers, contentLength, body),
                  c.headerLength)
            << c.text;
        EXPECT_EQ(contentLength, c.contentLength) << c.text;
        EXPECT_EQ(body, c.body) << c.text;
    }
}

TEST(XhttpTest, WritersRefuseWhatDoesNotFit) {
    char buffer[64] = {};
    EXPECT_EQ(Xhttp::HttpWriteMethod(buffer, sizeof buffer, "10.0.0.5", 443, Xhttp::kMethodConnect, 1, 1), 31);
    EXPECT_STREQ(buffer, "CONNECT 10.0.0.5:443 HTTP/1.1\r\n");
    // The line needs 31 characters, so 20 bytes cannot hold it.
    EXPECT_EQ(Xhttp::HttpWriteMethod(buffer, 20, "10.0.0.5", 443, Xhttp::kMethodConnect, 1, 1), -1);
    // The buffer is large enough here; it is the method number that is refused.
    EXPECT_EQ(Xhttp::HttpWriteMethod(buffer, sizeof buffer, "10.0.0.5", 443, 1, 1, 1), -1);
    EXPECT_EQ(Xhttp::HttpWriteHeader(buffer, sizeof buffer, "Proxy-Connection", "Keep-Alive"), 30);
    EXPECT_STREQ(buffer, "Proxy-Connection: Keep-Alive\r\n");
    // The header is 30 characters long, so 30 bytes leave no room for the terminating zero.
    // HttpWriteLineEnd differs: it accepts exactly 2 bytes for its 2 characters.
    EXPECT_EQ(Xhttp::HttpWriteHeader(buffer, 30, "Proxy-Connection", "Keep-Alive"), -1);
    EXPECT_EQ(Xhttp::HttpWriteLineEnd(buffer, 2), 2);
    EXPECT_EQ(Xhttp::HttpWriteLineEnd(buffer, 1), -1);
    EXPECT_EQ(Xhttp::HttpWriteLineEnd(nullptr, 8), -1);
}

TEST(NtlmMessageTest, TheNegotiateMessageIsFortyFixedBytes) {
    char text[512];
    const int length = NtlmBuildMessage(text, sizeof text, 1, ntlm::kNegotiateFlags, nullptr, nullptr, nullptr);
    // Forty bytes become 14 base64 groups of 4 characters, 56 in all, after the 5 characters of
    // "NTLM ".
    ASSERT_EQ(length, 5 + 56);
    EXPECT_EQ(MessageOf(text, length), Hex("4E544C4D53535000"
                                           "01000000"
                                           "078208A2"
                                           "0000000000000000"
                                           "0000000000000000"
                                           "0501280A0000000F"));
    // The text itself is 61 characters, so a buffer must have at least 62 bytes.
    EXPECT_EQ(NtlmBuildMessage(text, 61, 1, ntlm::kNegotiateFlags, nullptr, nullptr, nullptr), -1)
        << "no room for the terminating zero";
}

TEST(NtlmMessageTest, TheAuthenticateMessageCarriesTheSessionResponseAndTheUser) {
    const std::vector<uint8_t> challenge = Hex("0123456789ABCDEF");
    char text[512];
    const int length =
        NtlmBuildMessage(text, sizeof text, 3, ntlm::kAuthenticateFlags, "user", "Password", challenge.data());
    ASSERT_GT(length, 5);
    const std::vector<uint8_t> message = MessageOf(text, length);
    // 72 bytes of fixed part, two responses of 24 and 8 for the user name, which takes two bytes a
    // character.
    ASSERT_EQ(message.size(), 128u);
    // Numbers are little-endian, and each field is a length, the length again and an offset. 18
    // hex is 24 bytes; the offsets 48, 60 and 78 hex are 72, 96 and 120, where the checks below
    // look for the two responses and the name.
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 72),
              Hex("4E544C4D53535000"
                  "03000000"
                  "1800180048000000"
                  "1800180060000000"
                  "0000000000000048"
                  "0800080078000000"
                  "0000000000000048"
                  "0000000080000000"
                  "058288A2"
                  "0501280A0000000F"));
    EXPECT_EQ(std::vector<uint8_t>(message.begin() + 120, message.end()), Hex("7500730065007200"));
    uint8_t lm[24];
    uint8_t nt[24];
    // The nonce is read from the start of the first response, at byte 72. With it and the same
    // challenge and password, both responses must come out equal to those in the message.
    ASSERT_EQ(NtlmSessionResponseWithNonce(challenge.data(), message.data() + 72, "Password", lm, nt), 1);
    EXPECT_EQ(std::memcmp(lm, message.data() + 72, 24), 0);
    EXPECT_EQ(std::memcmp(nt, message.data() + 96, 24), 0);
    // A second reckoning by the test support code, so the check does not rest on the program's own
    // function alone.
    uint8_t standIn[24];
    ASSERT_TRUE(vesk::testing::ProxyStandIn::ExpectedNtResponse(challenge.data(), message.data() + 72, "Password",
                                                                standIn));
    EXPECT_EQ(std::memcmp(standIn, message.data() + 96, 24), 0);
}

TEST(NtlmMessageTest, NamesOrPasswordsBeyondTheWorkAreaAreRefused) {
    // A valid challenge, so that the name, password and type cases are not refused for a missing
    // one.
    const uint8_t challenge[8] = {};
    char text[512];
    const std::string longUser(ntlm::kMaxUserName + 1, 'u');
    const std::string longPassword(ntlm::kMaxPassword + 1, 'p');
    EXPECT_EQ(NtlmBuildMessage(text, sizeof text, 3, ntlm::kAuthenticateFlags, longUser.c_str(), "pw", challenge), -1);
    EXPECT_EQ(NtlmBuildMessage(text, sizeof text, 3, ntlm::kAuthenticateFlags, "user", longPassword.c_str(),
                               challenge),
              -1);
    EXPECT_EQ(NtlmBuildMessage(text, sizeof text, 3, ntlm::kAuthenticateFlags, "user", "pw", nullptr), -1);
    EXPECT_EQ(NtlmBuildMessage(text, sizeof text, 2, 0, "user", "pw", challenge), -1);
}

TEST(NtlmMessageTest, TheStandInReckonsTheMsNlmpSessionResponse) {
    const std::vector<uint8_t> challenge = Hex("0123456789ABCDEF");
    const std::vector<uint8_t> nonce = Hex("AAAAAAAAAAAAAAAA");
    uint8_t response[24];
    ASSERT_TRUE(vesk::testing::ProxyStandIn::ExpectedNtResponse(challenge.data(), nonce.data(), "Password", response));
    EXPECT_EQ(std::vector<uint8_t>(response, response + 24),
              Hex("7537F803AE367128CA458204BDE7CAF81E97ED2683267232"));
}

TEST(NtlmMessageTest, ChallengesAreReadFromTheirOffsets) {
    std::vector<uint8_t> message(48, 0);
    // Eight bytes are copied, so the string's terminating zero is part of the signature.
    std::memcpy(message.data(), "NTLMSSP", 8);
    message[8] = 2;
    // The flags are little-endian from byte 20: 05 00 00 A2 reads as 0xA2000005.
    message[20] = 0x05;
    message[23] = 0xA2;
    for (int i = 0; i < 8; ++i) {
        // The challenge fills bytes 24 to 31 with 0x10 to 0x17, so its last byte shows that all
        // eight were taken from the right place.
        message[24 + i] = static_cast<uint8_t>(0x10 + i);
    }
    const std::string text = "NTLM " + Base64Encode(message.data(), message.size());
    uint32_t type = 0;
    uint32_t flags = 0;
    uint8_t challenge[8] = {};
    ASSERT_EQ(NtlmParseChallenge(text.c_str(), type, flags, challenge), 1);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(flags, 0xA2000005u);
    EXPECT_EQ(challenge[7], 0x17);
    EXPECT_EQ(NtlmParseChallenge("Basic realm=x", type, flags, challenge), -1);
    // Four base64 characters decode to 3 bytes.
    EXPECT_EQ(NtlmParseChallenge("NTLM AAAA", type, flags, challenge), -1) << "too short to hold a challenge";
}

} // namespace

/*
 * Builds malformed or oversized replies as plain strings, one function for each kind of reader;
 * nothing here sends them.
 */
#include "tools/online/HostileReplies.h"

namespace tools::online {
namespace {

constexpr int kHostileFieldCount = 100000;

} // namespace

std::string HostileWebReply(const std::string& function) {
    std::string reply = "f|" + function + "|r|s|1000000|";
    // Each field, "9|", takes two characters, so the 200,000 that the loop adds fit without
    // growing the string again.
    reply.reserve(reply.size() + 2 * kHostileFieldCount);
    for (int i = 0; i < kHostileFieldCount; ++i) {
        reply += "9|";
    }
    return reply;
}

// The explicit length of 4 keeps the zero bytes, which would otherwise end the string at once.
// "abc" stands apart from the escapes because its letters are hexadecimal digits and would be read
// as part of \xFF.
std::string HostileLobbyPayload() {
    // Result 0, count 0xFFFF, then a text whose length (0xFFFF) runs past the frame.
    return std::string("\0\0\0\0", 4) + "\xFF\xFF" + "\xFF\xFF" + "abc";
}

std::string HostileTrackingReply() {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 18446744073709551615\r\n"
           "Connection: close\r\n\r\n200|" +
           std::string(kHostileFieldCount, '9');
}

std::string HostileAuthorizeReply() {
    std::string reply = "{\"access_token\":\"" + std::string(kHostileFieldCount, 't') + "\"";
    // The names run from f0 to f99999 without repeats, so a reader that merges equal keys still
    // ends up with all of them.
    for (int i = 0; i < kHostileFieldCount; ++i) {
        reply += ",\"f" + std::to_string(i) + "\":0";
    }
    return reply + "}";
}

std::string HostileStoreReply() {
    std::string reply = "{\"code\":0,\"validation_type\":\"consumable\",\"amount\":18446744073709551615,"
                        "\"virtual_cash_type\":\"gold\",\"id\":\"" +
                        std::string(kHostileFieldCount, 'c') + "\"";
    for (int i = 0; i < kHostileFieldCount; ++i) {
        reply += ",\"f" + std::to_string(i) + "\":0";
    }
    return reply + "}";
}

} // namespace tools::online

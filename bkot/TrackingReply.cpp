/*
 * Turns the text of a server reply into a yes or no answer or a package id. A null body or
 * malformed number becomes an empty optional, which the callers compare or return as it is.
 */
#include "bkot/TrackingReply.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace bkot {

namespace {

constexpr std::size_t kMaxIdCharacters = 128;
// Package ids count up from the server's; one this high would soon overflow the counter.
constexpr int32_t kMaxPackageId = 1000000000;

// The decimal number the body starts with, or none.
std::optional<int32_t> BodyStatus(const char* body) {
    if (body == nullptr) {
        return std::nullopt;
    }
    // from_chars stops at the first character that is not part of the number: "200|57" gives 200,
    // while a leading space gives none.
    const std::string_view text(body, strnlen(body, 16));
    int32_t status = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return status;
}

} // namespace

bool IsAcknowledgedReply(int32_t httpStatus, const char* body) {
    // An empty optional never equals 200, so HTTP 200 with an unreadable body is no success.
    return httpStatus == 200 && BodyStatus(body) == 200;
}

bool IsRejectedReply(int32_t httpStatus, const char* body) {
    return httpStatus == 409 || BodyStatus(body) == 409;
}

std::optional<int32_t> ReadLastPackageId(const char* body) {
    const char* bar = body != nullptr ? std::strchr(body, '|') : nullptr;
    if (bar == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(bar + 1, strnlen(bar + 1, kMaxIdCharacters));
    // "200|57" followed by a line break gives 57. "200|5-7" is kept as "5-7", where from_chars
    // stops at the minus, so the test for a whole number refuses it.
    const std::size_t digitsEnd = text.find_first_not_of("-0123456789");
    const std::string_view number = text.substr(0, digitsEnd);
    int32_t id = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
    if (error != std::errc() || end != number.data() + number.size() || number.empty() || id > kMaxPackageId) {
        return std::nullopt;
    }
    return id;
}

} // namespace bkot

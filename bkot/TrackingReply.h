#pragma once

#include <cstdint>
#include <optional>

namespace bkot {

// How the tracker reads the tracking server's replies. The body starts with the server's own status: "200"
// (a package kept), "200|ID" (the identity request: ID is the last package the server has) or "409" (a
// package refused for good).

// A success: the HTTP status line said 200 and the body's status is 200.
bool IsAcknowledgedReply(int32_t httpStatus, const char* body);
// A refusal: the HTTP status line or the body's status is 409.
bool IsRejectedReply(int32_t httpStatus, const char* body);
// The number after the body's first "|" (at most 128 characters read), when it is a whole decimal number
// of at most 1,000,000,000; none otherwise.
std::optional<int32_t> ReadLastPackageId(const char* body);

} // namespace bkot

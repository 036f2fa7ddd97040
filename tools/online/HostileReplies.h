#pragma once

#include <string>

namespace tools::online {

// Answers that a client must read bounded: lengths past their data, counts past their records and 100,000
// fields. Each is well framed on its own protocol, so the reader, not the transport, meets the fault.

// The web service's reply to a function: a success carrying a count of 1,000,000 and 100,000 fields.
std::string HostileWebReply(const std::string& function);
// A lobby frame body's payload: success, a count of 65,535 with no records, a text length of 65,535 over
// three bytes.
std::string HostileLobbyPayload();
// A whole tracking reply: a length of 2^64 - 1 and a package id of 100,000 digits.
std::string HostileTrackingReply();
// The back end's authorisation: a token of 100,000 characters among 100,000 fields.
std::string HostileAuthorizeReply();
// The e-commerce server's validation of a receipt: success, an amount past any counter, a product id of 100,000
// characters and 100,000 fields.
std::string HostileStoreReply();

} // namespace tools::online

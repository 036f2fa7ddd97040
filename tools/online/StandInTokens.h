#pragma once

namespace tools::online {

// The session token the web service's sign-in hands out: a fixed one, so that runs can look for it in their logs
// and files.
inline constexpr const char* kStandInWebToken = "wtk-4b7e9d2a";
// The back end's access tokens (tests/support/BackEndServicesStandIn) are this prefix and a count ("token-1", "token-2", ...).
inline constexpr const char* kStandInBackEndTokenPrefix = "token-";

} // namespace tools::online

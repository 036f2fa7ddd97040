#pragma once

#include <string>
#include <string_view>

namespace platform::net {

// The online libraries' log lines with their secrets taken out before anyone sees them: the value of
// every password, token, secret, key, session or nonce field, in the forms requests carry them ("name=value" in
// queries and bodies, up to '&', ';', a blank or a quote; "name: value" in headers, up to the line's
// end; "\"name\":\"value\"" in JSON), becomes "***". Names match without regard to case and by their
// ending ("access_token", "X-Session-Key").
std::string RedactSecrets(std::string_view line);

} // namespace platform::net

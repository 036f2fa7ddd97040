#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The social feature's auto-login page answers the login bound to the device as "NAME PASSWORD FLAG".
struct AutoLoginAnswer {
    bool stayLoggedIn = false;
    std::string name;
    std::string password;
};

// The longest answer read; a longer one is no login.
inline constexpr std::size_t kAutoLoginAnswerMaxBytes = 256;

// The answer's three parts split at each blank (the flag true when its number is 1); none for any
// other number of parts, or an answer longer than kAutoLoginAnswerMaxBytes.
std::optional<AutoLoginAnswer> ParseAutoLoginAnswer(std::string_view text);

#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// The number of a command made of a prefix and a number ("SelectSlide 3"): false when the command does not
// start with the prefix or its whole rest is no decimal number within 32 bits (atoi would read junk as 0).
inline bool ParseCommandIndex(std::string_view command, std::string_view prefix, int32_t& index) {
    if (command.substr(0, prefix.size()) != prefix) {
        return false;
    }
    const std::string_view rest = command.substr(prefix.size());
    const char* end = rest.data() + rest.size();
    const auto [at, error] = std::from_chars(rest.data(), end, index);
    return !rest.empty() && error == std::errc() && at == end;
}

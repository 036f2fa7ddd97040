#include "Store/AutoLoginAnswer.h"

#include <cstdlib>
#include <vector>

std::optional<AutoLoginAnswer> ParseAutoLoginAnswer(std::string_view text) {
    if (text.size() > kAutoLoginAnswerMaxBytes) {
        return std::nullopt;
    }
    // Every blank splits, so two blanks in a row make an empty part, as the service's own split does.
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const std::string flag(parts[2]);
    AutoLoginAnswer answer;
    answer.stayLoggedIn = std::strtol(flag.c_str(), nullptr, 10) == 1;
    answer.name = parts[0];
    answer.password = parts[1];
    return answer;
}

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The lines of a bundle configuration text ("KEY=VALUE", blanks around both trimmed). Calls
// visit(key, value, line) for each line that holds '=', and skipped(line) for every other line that is not
// blank, so that a reader may name what it ignored.
namespace key_value_lines {

inline std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::string();
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

template <class Visit, class Skipped> void ForEach(std::string_view text, Visit visit, Skipped skipped) {
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            if (!Trimmed(line).empty()) {
                skipped(Trimmed(line));
            }
            continue;
        }
        visit(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), Trimmed(line));
    }
}

} // namespace key_value_lines

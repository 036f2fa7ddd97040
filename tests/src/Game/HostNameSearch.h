#pragma once

// The search for the machine's host name in what a run sent: the payloads the stand-ins and a test's peers logged.
// A short host name ("vm") turns up by chance inside Base64, ciphertext and binary fields, so the search looks for
// it where a name would stand: in text, as a whole value (between delimiters of the text protocols: quotes, "=",
// "&", "|", ",", ":", ";", blanks, line ends, NUL); in a datagram, as the 20-byte name field of a join or a game's
// details (the name, then NULs to the field's end).

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace gametest {

inline std::string MachineHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

inline bool IsValueDelimiter(char c) {
    return std::strchr("\"'=&|,:; \t\r\n<>", c) != nullptr || c == '\0';
}

// Where the name stands in the text as a whole value; npos when nowhere.
inline size_t FindNameAsValue(std::string_view text, std::string_view name) {
    if (name.empty()) {
        return std::string_view::npos;
    }
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || IsValueDelimiter(text[at - 1])) && (end == text.size() || IsValueDelimiter(text[end]))) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The 20-byte name field a transport writes for the name: at most 19 of its characters, then NULs.
inline std::string NameField(std::string_view name) {
    constexpr size_t kFieldSize = 20;
    std::string field(name.substr(0, kFieldSize - 1));
    field.resize(kFieldSize, '\0');
    return field;
}

} // namespace gametest

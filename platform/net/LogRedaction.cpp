/*
 * Copies a log line to the output and replaces the values of secret fields with a mask.
 * RedactSecrets stops at each '=' or ':', looks back over the output for the name, and asks
 * EndsWithSecretName about it; for a secret one, ValueEnd finds how much input to skip. So
 * "user=ann&token=ab12;x=1" becomes "user=ann&token=***;x=1".
 */
#include "platform/net/LogRedaction.h"

#include <array>
#include <cctype>

namespace platform::net {
namespace {

// A sign-in's nonce is secret too: with the token it proves the sign-in.
constexpr std::array<std::string_view, 9> kSecretNames = {"password", "passwd",  "pwd",           "token", "secret",
                                                          "key",      "session", "authorization", "nonce"};
constexpr std::string_view kMask = "***";

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

bool EndsWithSecretName(std::string_view name) {
    for (const std::string_view secret : kSecretNames) {
        if (name.size() < secret.size()) {
            continue;
        }
        // Only the ending is compared: for "access_token", 12 characters, "token" is held against
        // the last 5.
        const std::string_view tail = name.substr(name.size() - secret.size());
        bool same = true;
        for (size_t i = 0; i < secret.size() && same; ++i) {
            // Only the name is lowered, so the entries of kSecretNames must be in lower case.
            same = std::tolower(static_cast<unsigned char>(tail[i])) == secret[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Where the value starting at from ends, for a value after '=' or ':'.
size_t ValueEnd(std::string_view line, size_t from, char separator, char quote) {
    size_t end = from;
    while (end < line.size()) {
        const char c = line[end];
        // A quoted value ends only at its own kind of quote, or at the end of the input. An
        // unquoted one after ':' runs to the line break, so both words of "Authorization: Bearer
        // abc" are masked.
        if (quote != 0 ? c == quote
                   : (c == '\r' || c == '\n' ||
                      (separator == '=' && (c == '&' || c == ';' || c == ' ' || c == '"' || c == '\'')))) {
            break;
        }
        ++end;
    }
    return end;
}

} // namespace

std::string RedactSecrets(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c != '=' && c != ':') {
            out += c;
            ++at;
            continue;
        }
        // The name before the separator, skipping a closing quote of a JSON name.
        size_t nameEnd = out.size();
        if (nameEnd > 0 && out[nameEnd - 1] == '"') {
            --nameEnd;
        }
        size_t nameStart = nameEnd;
        // The walk stops at the first character that cannot be in a name; '*' is one, so a name
        // never reaches back into an earlier mask.
        while (nameStart > 0 && IsNameCharacter(out[nameStart - 1])) {
            --nameStart;
        }
        out += c;
        ++at;
        if (nameStart == nameEnd || !EndsWithSecretName(std::string_view(out).substr(nameStart, nameEnd - nameStart))) {
            continue;
        }
        // Blanks after ':' are copied first so that an opening quote behind them is seen: "key":
        // "v1" becomes "key": "***", with its quotes kept.
        while (at < line.size() && c == ':' && line[at] == ' ') {
            out += line[at++];
        }
        const char quote = at < line.size() && (line[at] == '"' || line[at] == '\'') ? line[at] : 0;
        if (quote != 0) {
            out += line[at++];
        }
        const size_t end = ValueEnd(line, at, c, quote);
        if (end > at) {
            out += kMask;
        }
        // Resumes on the character that ended the value, which the loop then copies like any
        // other; an empty value gets no mask.
        at = end;
    }
    return out;
}

} // namespace platform::net

/*
 * Converts the lobby's "|" and "^" separated texts to values and back. The readers share
 * ReadRoomNumber, which accepts a field only as a whole, and the two that fill output parameters
 * parse into locals first, so a refused text changes nothing for the caller.
 */
#include "Screens/RoomSettingsText.h"

#include "vantor/os/Printer.h"

#include <charconv>

namespace {

// A whole field of an optional sign and decimal digits within 32 bits.
bool ReadRoomNumber(std::string_view field, int32_t& number) {
    // from_chars takes no "+"; a leading one is allowed as a sign.
    const std::string_view digits = !field.empty() && field.front() == '+' ? field.substr(1) : field;
    const char* end = digits.data() + digits.size();
    // from_chars stops at the first character that doesn't fit, so "12x" is refused by the end
    // check, yet number already holds 12. Callers must ignore it on false. 2147483648 fails with a
    // range error.
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    return !digits.empty() && error == std::errc() && stop == end;
}

bool RefuseRoomSettings(const char* reason) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "lobby: room settings refused (%s)\n", reason);
    return false;
}

} // namespace

bool ParseRoomSettings(std::string_view text, SRoomSettings& out) {
    SRoomSettings parsed;
    // Every number needs its own bar, the eleventh included, so what remains after the loop is the
    // trailing text, which may be empty or contain further bars.
    for (int32_t& number : parsed.numbers) {
        const size_t bar = text.find('|');
        if (bar == std::string_view::npos) {
            return RefuseRoomSettings("too few numbers");
        }
        if (!ReadRoomNumber(text.substr(0, bar), number)) {
            return RefuseRoomSettings("a field is not a 32-bit number");
        }
        text.remove_prefix(bar + 1);
    }
    if (text.size() > SRoomSettings::kMaxTextLength) {
        return RefuseRoomSettings("trailing text too long");
    }
    parsed.text = std::string(text);
    out = std::move(parsed);
    return true;
}

std::string FormatRoomSettings(const SRoomSettings& settings) {
    std::string text;
    for (const int32_t number : settings.numbers) {
        text += std::to_string(number);
        text += '|';
    }
    // Cut to the limit ParseRoomSettings enforces, since it refuses a longer text outright.
    text += settings.text.substr(0, SRoomSettings::kMaxTextLength);
    return text;
}

bool ParsePlayerLine(std::string_view text, int32_t& xp, int32_t& evolveCount) {
    const size_t bar = text.find('|');
    int32_t readXp = 0;
    int32_t readCount = 0;
    // The second field is everything after the first bar, so "1200|3" gives 1200 and 3, while
    // "1200|3|1" is refused.
    if (bar == std::string_view::npos || !ReadRoomNumber(text.substr(0, bar), readXp) ||
        !ReadRoomNumber(text.substr(bar + 1), readCount)) {
        return false;
    }
    xp = readXp;
    evolveCount = readCount;
    return true;
}

std::string FormatPlayerLine(int32_t xp, int32_t evolveCount) {
    return std::to_string(xp) + "|" + std::to_string(evolveCount);
}

std::vector<int32_t> ReadMemberLevels(std::string_view text, size_t limit) {
    std::vector<int32_t> levels;
    while (levels.size() < limit && !text.empty()) {
        const size_t mark = text.find('^');
        int32_t level = 0;
        // With no mark left, substr takes the whole rest as the last entry. "12^7^x^3" gives 12
        // and 7.
        if (!ReadRoomNumber(text.substr(0, mark), level)) {
            break;
        }
        levels.push_back(level);
        if (mark == std::string_view::npos) {
            break;
        }
        text.remove_prefix(mark + 1);
    }
    return levels;
}

std::string_view VisibleRoomName(std::string_view name) {
    const size_t bar = name.rfind('|');
    // "Duel|a|5" shows as "Duel|a". The result points into the caller's characters, which must
    // outlive it.
    return bar == std::string_view::npos ? name : name.substr(0, bar);
}

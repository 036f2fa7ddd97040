#include "Screens/RoomSettingsText.h"

#include "vantor/os/Printer.h"

#include <charconv>

namespace {

bool RefuseRoomSettings(const char* reason) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "lobby: room settings refused (%s)\n", reason);
    return false;
}

} // namespace

bool ParseRoomSettings(std::string_view text, SRoomSettings& out) {
    SRoomSettings parsed;
    for (int32_t& number : parsed.numbers) {
        const size_t bar = text.find('|');
        if (bar == std::string_view::npos) {
            return RefuseRoomSettings("too few numbers");
        }
        const std::string_view field = text.substr(0, bar);
        // from_chars takes no "+"; a leading one is allowed as a sign.
        const std::string_view digits = !field.empty() && field.front() == '+' ? field.substr(1) : field;
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, number);
        if (digits.empty() || error != std::errc() || stop != end) {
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

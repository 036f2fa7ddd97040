// Reads arbitrary bytes as a lobby room's line, its member levels and a player line: a line reads only
// with its eleven numbers and a short trailing text, member levels never exceed the limit, and the visible
// room name is a piece of the name.
#include "FuzzProperty.h"

#include "Screens/RoomSettingsText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

int FuzzRoomLine(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SRoomSettings settings;
    if (ParseRoomSettings(text, settings)) {
        RequireProperty(settings.text.size() <= SRoomSettings::kMaxTextLength, "the trailing text is bounded");
        RequireProperty(FormatRoomSettings(settings).size() <= size, "the line written back is no longer than the one read");
        constexpr size_t kLimit = 12;
        RequireProperty(ReadMemberLevels(settings.text, kLimit).size() <= kLimit, "member levels are bounded");
    }
    RequireProperty(ReadMemberLevels(text, 3).size() <= 3, "member levels are bounded");
    const std::string_view visible = VisibleRoomName(text);
    RequireProperty(visible.size() <= text.size() && text.substr(0, visible.size()) == visible,
                    "the visible name begins the name");
    int32_t xp = 0;
    int32_t evolveCount = 0;
    ParsePlayerLine(text, xp, evolveCount);
    return 0;
}

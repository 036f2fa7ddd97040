// Seeds of the room line: a quick-match host's line, a created room's, lines without bars, with a field
// too many, a huge field, empty member levels and a full room.
#include <filesystem>
#include <fstream>
#include <string>

bool WriteRoomLineSeeds(const std::filesystem::path& folder) {
    const struct {
        const char* name;
        std::string text;
    } seeds[] = {
        {"quick_host", "3|0|10|15|12|1|0|0|1|1|0|5"},
        {"created", "3|1|10|30|12|1|0|0|1|1|0|5^7^9"},
        {"no_bar", "roomline"},
        {"thirteen", "1|2|3|4|5|6|7|8|9|10|11|12|13"},
        {"huge_field", "1|2|3|4|5|6|7|8|9|10|11|" + std::string(10000, '9')},
        {"empty_levels", "1|2|3|4|5|6|7|8|9|10|0|^^^"},
        {"player_line", "1200|3"},
        {"visible_name", "Word|rest"},
    };
    for (const auto& seed : seeds) {
        std::ofstream file(folder / seed.name, std::ios::binary);
        file << seed.text;
        if (!file) {
            return false;
        }
    }
    return true;
}

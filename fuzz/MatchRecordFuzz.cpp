// Reads arbitrary bytes as a stored match record. Players and names are bounded; the match writes back
// within the text limit, and a written text short of the limit reads back to the same text.
#include "FuzzProperty.h"
#include "IO/Network/ConclaveManager/MatchRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzMatchRecord(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MH_Match match = match_record::Read(text);
    RequireProperty(match.players.size() <= match_record::kMaxPlayers, "the players are bounded");
    RequireProperty(match.bestPlayerName.size() <= match_record::kNameLimit, "the best player's name is bounded");
    for (const MH_Player& player : match.players) {
        RequireProperty(player.name.size() <= match_record::kNameLimit, "a player's name is bounded");
    }
    const std::string written = match_record::Write(match);
    RequireProperty(written.size() <= match_record::kTextLimit, "the written record is within its limit");
    if (written.size() < match_record::kTextLimit) {
        RequireProperty(match_record::Write(match_record::Read(written)) == written, "the written record reads back");
    }
    return 0;
}

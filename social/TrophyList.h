#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's trophy list as the web service sends it, and the choice of the trophies to award.
namespace kelvo {

// One entry of the list: a record split on '^' gives the id, two texts, the points and a third text.
struct TrophyInfo {
    int32_t id = 0;
    int32_t points = 0;
    std::string name;
    std::string description;
    std::string picture;
};

// The trophies to award and the points they bring.
struct TrophyAwards {
    std::vector<int32_t> ids;
    int32_t points = 0;
};

// Records are separated by '|' (each read from at most 255 characters, each text at most 127); an
// empty text gives no entry. The count follows the reply's own separators, never more than the reply
// holds.
std::vector<TrophyInfo> ParseTrophyList(std::string_view text);

// Entry j is awarded when flag byte j is set; at most flagCount entries are compared, so a list longer
// than the game's flags awards nothing beyond them.
TrophyAwards SelectTrophyAwards(const std::vector<TrophyInfo>& list, const uint8_t* flags, std::size_t flagCount);

} // namespace kelvo

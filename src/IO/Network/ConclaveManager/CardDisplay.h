#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// What the screens show of a player card: dates, durations and the favourites among its counts. The
// texts come back in static buffers of at most 31 characters, shared by every call of the function.
namespace card_display {

constexpr int32_t kNoFavouriteWeaponText = 251;
constexpr int32_t kNoFavouritePerkText = 712;
constexpr int32_t kMinutesSecondsString = 509;
constexpr int32_t kDaysHoursString = 1827;
constexpr int32_t kHoursMinutesString = 1828;

// The date of a time (seconds since 1970, local time) ordered for the game's language.
const char* FormatDate(time_t time);
// The same date for a language index given (0 English, 1 German ... 9 Russian).
std::string DateText(time_t time, int32_t language);

// "days hours", "hours minutes" or "minutes seconds" in the string table's format for the length.
const char* FormatDuration(int32_t seconds);
// The same with the format texts from the given lookup (string id -> format text).
std::string DurationText(int32_t seconds, const std::function<std::string(int32_t)>& strings);

// The name text id of the weapon with the largest total (the first on ties); 251 when none is above 0.
int32_t GetFavouriteWeaponTextId(const std::vector<int32_t>& weaponTotals, const std::vector<int32_t>& weaponNameIds);
// The index of the most played level among those open to the given game mode; 0 when none.
int32_t GetFavouriteLevelIndex(const std::vector<int32_t>& levelCounts, int32_t mode);
// The perks (ids 1 to 15) with the largest and second largest total above 0; 712 for a missing one.
void GetFavouritePerkTextIds(const std::vector<int32_t>& perkTotals, const std::function<int32_t(int32_t)>& perkNameId,
                             int32_t& first, int32_t& second);
// The name string of the most played of the 8 game modes.
int32_t GetFavouriteModeTextId(const std::vector<int32_t>& modeCounts);
// The name id of the most played level.
int32_t GetFavouriteLevelNameId(const std::vector<int32_t>& levelCounts);

} // namespace card_display

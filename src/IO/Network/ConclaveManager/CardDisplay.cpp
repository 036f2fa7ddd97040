/*
 * Turns raw card values into what the screens show: dates, durations, and the text ids or indices
 * of the most used weapon, level, perks and mode. Each text has a function that builds a
 * std::string from explicit inputs and a wrapper that takes language or formats from the running
 * game and copies the result into its own static buffer. The favourites all rest on LargestIndex
 * and differ in which indices they admit and what they return when nothing qualifies.
 */
#include "IO/Network/ConclaveManager/CardDisplay.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Progress/CLevelCatalogue.h"

#include "bkf/DataTextFormat.h"

#include <cstring>

namespace card_display {
namespace {

constexpr size_t kTextSize = 32;

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
// Longer text is cut after 31 bytes.
const char* Kept(char (&buffer)[kTextSize], const std::string& text) {
    std::strncpy(buffer, text.c_str(), kTextSize - 1);
    buffer[kTextSize - 1] = '\0';
    return buffer;
}

// The index of the largest value (the first on ties) among the indices the filter lets through, or -1.
template <class Filter> int32_t LargestIndex(const std::vector<int32_t>& values, Filter filter) {
    int32_t best = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        // While best is -1 the first admitted index wins whatever its value, so all-zero counts
        // still yield an index. The strict comparison keeps the earlier of equals: {3, 7, 7} gives
        // 1.
        if (filter(static_cast<int32_t>(i)) && (best < 0 || values[i] > values[static_cast<size_t>(best)])) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

const char* DateFormat(int32_t language) {
    switch (language) {
    case 1:
    case 3:
    case 4:
        return "%d/%m/%Y";
    case 2:
    case 8:
    case 9:
        return "%d.%m.%Y";
    case 5:
    case 6:
    case 7:
        return "%Y.%m.%d";
    default:
        return "%m/%d/%Y";
    }
}

} // namespace

std::string DateText(time_t time, int32_t language) {
    std::tm local{};
    // A time that cannot be expressed as a calendar date gives an empty text.
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    char text[kTextSize] = {};
    const size_t length = std::strftime(text, sizeof text, DateFormat(language), &local);
    return std::string(text, length);
}

const char* FormatDate(time_t time) {
    static char text[kTextSize];
    const CGame* game = GetGameIfCreated();
    // Before the game exists, language 0 applies, which gives the month-first order.
    return Kept(text, DateText(time, game != nullptr ? game->GetLanguage() : 0));
}

// Each form shows two units and drops the rest: 90000 seconds give 1 and 1 (day, hour), 3725 give
// 1 and 2 (hour, minutes), 125 give 2 and 5.
std::string DurationText(int32_t seconds, const std::function<std::string(int32_t)>& strings) {
    if (seconds >= 86400) {
        return bkf::FormatDataText(strings(kDaysHoursString), {seconds / 86400, seconds % 86400 / 3600});
    }
    if (seconds >= 3600) {
        return bkf::FormatDataText(strings(kHoursMinutesString), {seconds / 3600, seconds % 3600 / 60});
    }
    return bkf::FormatDataText(strings(kMinutesSecondsString), {seconds / 60, seconds % 60});
}

const char* FormatDuration(int32_t seconds) {
    static char text[kTextSize];
    return Kept(text, DurationText(seconds, [](int32_t id) {
                    const CGame* game = GetGameIfCreated();
                    return std::string(game != nullptr ? game->GetString(id) : "");
                }));
}

int32_t GetFavouriteWeaponTextId(const std::vector<int32_t>& weaponTotals, const std::vector<int32_t>& weaponNameIds) {
    // Totals beyond the end of the name list are passed over, so the index found is valid in both
    // vectors.
    const int32_t best =
        LargestIndex(weaponTotals, [&](int32_t i) { return static_cast<size_t>(i) < weaponNameIds.size(); });
    // LargestIndex also returns an index when every total is 0, hence the separate test for a
    // weapon really used.
    if (best < 0 || weaponTotals[static_cast<size_t>(best)] <= 0) {
        return kNoFavouriteWeaponText;
    }
    return weaponNameIds[static_cast<size_t>(best)];
}

int32_t GetFavouriteLevelIndex(const std::vector<int32_t>& levelCounts, int32_t mode) {
    const int32_t best =
        LargestIndex(levelCounts, [mode](int32_t i) { return CMenuManager::IsMPLevelAvailableForMode(i, mode); });
    // With no counts above 0 this is the first level open to the mode, not necessarily level 0.
    return best < 0 ? 0 : best;
}

void GetFavouritePerkTextIds(const std::vector<int32_t>& perkTotals, const std::function<int32_t(int32_t)>& perkNameId,
                             int32_t& first, int32_t& second) {
    auto isPerk = [&](int32_t i) { return i >= 1 && i <= 15 && perkTotals[static_cast<size_t>(i)] > 0; };
    const int32_t best = LargestIndex(perkTotals, isPerk);
    // The second search leaves out the winner's index, not its value, so perks with equal totals
    // can both appear: {0, 5, 5} gives perks 1 and 2.
    const int32_t next = LargestIndex(perkTotals, [&](int32_t i) { return i != best && isPerk(i); });
    first = best < 0 ? kNoFavouritePerkText : perkNameId(best);
    second = next < 0 ? kNoFavouritePerkText : perkNameId(next);
}

int32_t GetFavouriteModeTextId(const std::vector<int32_t>& modeCounts) {
    const int32_t best = LargestIndex(modeCounts, [](int32_t i) { return i < 8; });
    // An empty list falls back to the name of mode 0.
    return CMenuManager::GetGameModeStringId(best < 0 ? 0 : best);
}

int32_t GetFavouriteLevelNameId(const std::vector<int32_t>& levelCounts) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // Without a catalogue the filter admits nothing, and the result is -1 rather than a name id.
    const int32_t best = LargestIndex(
        levelCounts, [catalogue](int32_t i) { return catalogue != nullptr && i < catalogue->GetLevelCount(); });
    return best < 0 || catalogue == nullptr ? -1 : catalogue->GetLevelNameId(best);
}

} // namespace card_display

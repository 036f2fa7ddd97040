/*
 * Turns a language index into its text-table code and a device language code into an index, both
 * through fixed tables.
 */
#include "Game/GameLanguages.h"

#include <cstring>

namespace {

struct SCodeMatch {
    const char* code;
    int32_t language;
};

constexpr SCodeMatch kWholeCodes[] = {{"en", 0}, {"de", 2}, {"fr", 1}, {"it", 4}, {"es", 3}};
constexpr SCodeMatch kCodePrefixes[] = {{"ja", 5}, {"ko", 6}, {"zh", 7}, {"pt", 8}, {"ru", 9}};

} // namespace

const char* GetLanguageTextCode(int32_t language) {
    static const char* const kCodes[kLanguageCount] = {"EN", "FR", "DE", "SP", "IT", "JP", "KR", "CH", "BR", "RU"};
    return language >= 0 && language < kLanguageCount ? kCodes[language] : "unknown";
}

// Null gives English, as an unknown code does.
int32_t LanguageFromDeviceCode(const char* code) {
    if (code == nullptr) {
        return 0;
    }
    for (const SCodeMatch& match : kWholeCodes) {
        if (std::strcmp(code, match.code) == 0) {
            return match.language;
        }
    }
    for (const SCodeMatch& match : kCodePrefixes) {
        // The comparison stops at the terminator, so a code shorter than two characters is read no
        // further and matches none.
        if (std::strncmp(code, match.code, 2) == 0) {
            return match.language;
        }
    }
    return 0;
}

#pragma once

#include <cstdint>

// The texts of the alert that lets the player choose between the iCloud copy of the save and the local
// one, in the game's languages. The two date lines are strftime patterns.
struct SICloudConflictTexts {
    const char* conflict;
    const char* iCloudLine;
    const char* localLine;
    const char* iCloudButton;
    const char* localButton;
};

// The texts of a language index 0 to 9; English for an index outside (no language chosen yet).
const SICloudConflictTexts& GetICloudConflictTexts(int32_t language);

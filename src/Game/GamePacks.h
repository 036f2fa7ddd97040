#pragma once

#include <cstdint>

// Mounting the game's data packs (".bka") in the game's file system for the start-up.

// Which files of a pack are mounted: the plain name unless skipPlainName, then the variants asked for,
// each the name's stem with a number before its extension: the texture format's number for
// formatVariant, 5 for variant5 ("weapons5.bka") and 6 for variant6 (taken only together with one of
// the others).
struct SPackVariants {
    bool formatVariant = false;
    bool variant5 = false;
    bool variant6 = false;
    bool skipPlainName = false;
};

// True when every file asked for was mounted; false without the game's file system. A file that is
// missing, empty or cannot be opened (not mounted), and a pack whose header or directory is damaged
// (mounted with what can be read of it, often nothing), are logged with the file's name and the reason;
// the start-up goes on either way.
bool MountGamePack(const char* name, const SPackVariants& variants);

// The game file system's index of the colour look-up tables' pack ("lut.bka" in its texture-format
// variant); -1 while it is not mounted.
int32_t GetColorLookupArchiveIndex();
void SetColorLookupArchiveIndex(int32_t index);

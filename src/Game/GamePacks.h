#pragma once

// Mounting the game's data packs (".bka") for the start-up.

// Which files of a pack are mounted: the plain name unless skipPlainName, then the variants asked for,
// each the name's stem with a number before its extension: the texture format's number for
// formatVariant ("actors0.bka"), 5 for variant5 ("weapons5.bka") and 6 for variant6 (taken only
// together with one of the others).
struct SPackVariants {
    bool formatVariant = false;
    bool variant5 = false;
    bool variant6 = false;
    bool skipPlainName = false;
};

// True when every file asked for was mounted; the first one missing ends the mounting with false.
bool MountGamePack(const char* name, const SPackVariants& variants);

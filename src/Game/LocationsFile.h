#pragma once

#include "vantor/core/stringc.h"

#include <vector>

class CDataStream;

// "locations.bin", read at the second start-up stage: a dictionary data stream holding the level
// locations (each the base name of a pack pair "NAME.bka" and "NAME_stream.bka" to mount) and the names
// of the level packs, each list a count and its strings. Counts are capped by the bytes the file holds.
struct SLocationsFile {
    std::vector<vantor::core::stringc> locations;
    std::vector<vantor::core::stringc> packNames;
    // The file ended or was damaged before its last entry: only the entries before are listed.
    bool damaged = false;
};

SLocationsFile ReadLocationsFile(CDataStream& stream);

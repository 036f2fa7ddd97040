#pragma once

#include "vantor/core/stringc.h"

#include <vector>

// Appends the full names of the files in the game's mounted archives that are variants of the file name:
// names that begin with its lower-cased base (the part before its last '.') and end in its extension or,
// for an image (".psd", ".tga", ".dds"), the device's texture extension. Appends nothing without the
// game's file system.
void ListFileVariants(const char* fileName, std::vector<vantor::core::stringc>& names);

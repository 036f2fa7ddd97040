#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A seed of the menu container fuzz target.
struct SMenuContainerSeed {
    std::string name;
    std::string bytes;
    // The widget kind whose record the seed holds for the widget's Load to read; 0 for a seed of the
    // manager's own records or of damage.
    int32_t widgetKind = 0;
};

// The seeds of the menu container fuzz target: menus of screens and 2-D screens with and without a string
// dictionary, one with a menu script, one with a menu camera, a backdrop and card placements, damaged ones
// (an unknown kind, a huge record count, no end marker, a cut file, a widget record running into the
// string table) and one menu of each widget kind on a screen (a container's with a text inside it).
std::vector<SMenuContainerSeed> MenuContainerSeeds();

} // namespace tools

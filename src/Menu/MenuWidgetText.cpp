/*
 * Small stateless helpers that turn colours, commands, alignments and string keys into the values
 * text drawing needs.
 */
#include "Menu/MenuWidgetText.h"

#include "Game/CGame.h"

#include <cstring>

namespace menutext {

uint32_t ColourWord(const std::array<uint8_t, 4>& colour) {
    uint32_t word = 0;
    // Copying the bytes keeps their memory order: on a little-endian machine {80, 80, 80, 255}
    // becomes 0xFF505050.
    std::memcpy(&word, colour.data(), sizeof(word));
    return word;
}

bool CommandArgument(const std::string& command, const char* verb, std::string& argument) {
    const size_t length = std::strlen(verb);
    if (command.compare(0, length, verb) != 0) {
        return false;
    }
    // A command equal to the verb gives an empty argument; on a mismatch the argument is left
    // untouched.
    argument = command.substr(length);
    return true;
}

int32_t AlignOffset(int32_t alignment, int32_t extent) {
    // Halves round towards zero, so an extent of 15 centres at 7; values other than 1 and 2 count
    // as start.
    return alignment == 1 ? extent / 2 : alignment == 2 ? extent : 0;
}

int TextAnchor(int32_t vAlign, int32_t hAlign) {
    // One bit per axis: alignments 1 and 1 give 0x20 | 0x02 = 0x22, which is kAnchorCentre.
    const int vertical = vAlign == 1 ? 0x20 : vAlign == 2 ? 0x40 : 0x10;
    const int horizontal = hAlign == 1 ? 0x02 : hAlign == 2 ? 0x04 : 0x01;
    return vertical | horizontal;
}

int32_t StringIdOfKey(const std::string& key) {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStringByKey(key.c_str()) : -1;
}

} // namespace menutext

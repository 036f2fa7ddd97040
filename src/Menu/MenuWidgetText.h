#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the text-drawing widgets share: colour words, text commands, alignment and string keys.
namespace menutext {

// Colours the widgets take when enabled or disabled, bytes R, G, B, A.
constexpr std::array<uint8_t, 4> kWhite = {255, 255, 255, 255};
constexpr std::array<uint8_t, 4> kGrey = {80, 80, 80, 255};
constexpr std::array<uint8_t, 4> kBlack = {0, 0, 0, 255};
// Font anchors: top left, and centred both ways.
constexpr int kAnchorTopLeft = 0x11;
constexpr int kAnchorCentre = 0x22;

// Bytes R, G, B, A as the sprite and font colour word (the same bytes in memory order).
uint32_t ColourWord(const std::array<uint8_t, 4>& colour);
// True when the command starts with the verb; argument is then the rest of the command.
bool CommandArgument(const std::string& command, const char* verb, std::string& argument);
// The part of an extent that an alignment (0 start, 1 middle, 2 end) puts before the anchor.
int32_t AlignOffset(int32_t alignment, int32_t extent);
// The font anchor of a vertical and a horizontal alignment (0 start, 1 middle, 2 end).
int TextAnchor(int32_t vAlign, int32_t hAlign);
// The string id of a "STR_" key in the game's current table; -1 without a game or key.
int32_t StringIdOfKey(const std::string& key);

} // namespace menutext

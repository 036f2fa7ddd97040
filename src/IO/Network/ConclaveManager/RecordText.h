#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The stored records are texts of decimal numbers and names: "|" between top-level fields, "^" between
// the items of a list and "#" inside an item. These helpers split and join them. A record read from the
// storage service is outside input (another player's card above all), so every split is bounded.
namespace record_text {

// The pieces of text between separators, at most maxPieces of them (the rest of the text is dropped).
// An empty text has one empty piece, as the field reader of the lobby library answers.
std::vector<std::string_view> Split(std::string_view text, char separator, size_t maxPieces);
// The items of a list field: none when the field is empty, else as Split.
std::vector<std::string_view> SplitList(std::string_view text, char separator, size_t maxItems);
// Piece n, empty when missing.
std::string_view At(const std::vector<std::string_view>& pieces, size_t n);

// A leading decimal number as atoi reads it (blanks, a sign, digits; 0 when there is none), clamped to
// the int32 range instead of overflowing.
int32_t ToInt(std::string_view text);
int32_t IntAt(const std::vector<std::string_view>& pieces, size_t n);

// Appends the numbers with the separator between them.
void AppendJoined(std::string& out, const std::vector<int32_t>& values, char separator);
// The text cut to at most limit characters.
std::string Limited(std::string text, size_t limit);
// A name that can go into a record: "|", "^" and "#" become "_", so a name cannot forge fields.
std::string SafeName(std::string_view name);

} // namespace record_text

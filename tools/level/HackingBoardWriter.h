#pragma once

#include <array>
#include <string>

// Board files of the hacking minigame, for tests, fuzz seeds and the sample bundle: six rows of eight
// two-character cells, each cell followed by a blank and each row by CR LF, as the game's boards are written.
namespace HackingBoardWriter {

// Each row gives its cells as sixteen characters ("D0000000A1B0B0E0" ...); a shorter row is filled with
// blocks "B0".
std::string Text(const std::array<std::string, 6>& rows);
// Writes the text to the path; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::array<std::string, 6>& rows);

} // namespace HackingBoardWriter

/*
 * Turns six rows of cell characters into board text in memory, then writes those bytes to disk
 * unchanged.
 */
#include "tools/level/HackingBoardWriter.h"

#include <fstream>

namespace HackingBoardWriter {

std::string Text(const std::array<std::string, 6>& rows) {
    constexpr size_t kRowCharacters = 16;
    std::string text;
    for (std::string row : rows) {
        // A row of 14 characters gains one block; characters past the sixteenth are not emitted.
        while (row.size() < kRowCharacters) {
            row += "B0";
        }
        for (size_t cell = 0; cell < kRowCharacters; cell += 2) {
            text += row.substr(cell, 2);
            // The last cell's separator is the row's carriage return.
            text += cell + 2 < kRowCharacters ? " " : "\r";
        }
        text += '\n';
    }
    return text;
}

bool WriteFile(const std::string& path, const std::array<std::string, 6>& rows) {
    // Binary mode keeps each CR LF as it is; text mode on Windows would add another CR.
    std::ofstream file(path, std::ios::binary);
    const std::string text = Text(rows);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}

} // namespace HackingBoardWriter
